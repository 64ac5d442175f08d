// The main program's start-up and shut-down; see programstart.h.
#include "main/programstart.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStorageInfo>
#include <QSysInfo>
#include <QtDebug>

#include <sqlite3.h>

#include "base/services/languagesetup.h"
#include "base/services/protaalclass.h"
#include "base/services/servicemessages.h"
#include "base/services/windowplacement.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/datasetsfile.h"
#include "main/helpwindow.h"
#include "main/libraryentries.h"
#include "main/mainframe.h"
#include "main/mainstructures.h"
#include "main/programstate.h"
#include "main/settingsfiles.h"
#include "main/styling.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/wholefile.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace orva {

namespace {

// What a first start writes besides the language file (its index, the user database and the
// settings files) takes far less than this; a disk with less room left is full for every start,
// whose log-in and settings must be written too.
constexpr qint64 RoomToStart = 1024 * 1024;

std::optional<QString> loginUserName()
{
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        return std::nullopt;
    return user;
}

// Why the user may not write in `dir` (EROFS: a read-only disk, EACCES: no permission), or 0.
// A directory that could not be made is judged by the nearest one above it that exists.
int writeAccessError(const QString &dir)
{
    QString existing = dir;
    while (!QFileInfo(existing).isDir() && !QFileInfo(existing).isRoot())
        existing = QFileInfo(existing).absolutePath();
    if (::access(QFile::encodeName(existing).constData(), W_OK | X_OK) == 0)
        return 0;
    return errno;
}

} // namespace

StartEnvironment defaultEnvironment()
{
    StartEnvironment env;
    env.computerName = [] { return QSysInfo::machineHostName(); };
    env.userName = [] { return loginUserName(); };
    env.askMode = [] { return rt::popup(QStringLiteral("Save Text for translation|Translate Text")); };
    env.showMessage = [](const QString &caption, const QString &text) {
        (void)rt::message(text, caption, rt::MessageIcon::Exclamation);
    };
    env.libraries = {
        {QStringLiteral("ZRV01"), &ZRV01_INIT, &ZRV01_KILL},
        {QStringLiteral("ZRV04"), &ZRV04_INIT, &ZRV04_KILL},
        {QStringLiteral("ZRV05"), &ZRV05_INIT, &ZRV05_KILL},
        {QStringLiteral("ZRV06"), &ZRV06_INIT, &ZRV06_KILL},
        {QStringLiteral("ZRV02"), &ZRV02_INIT, &ZRV02_KILL},
        {QStringLiteral("ZRV03"), &ZRV03_INIT, &ZRV03_KILL},
    };
    return env;
}

struct ProgramStart::Private
{
    StartEnvironment env;
    rt::ErrorHandler errors;
    rt::FuzzyMatcher fuzzyMatcher;
    rt::IniFile settings;
    PROTAALCLASS translation;
    std::unique_ptr<MainFrame> frame;
    bool started = false;
    bool ended = false;
    bool setUpRefused = false;   // the program directory has no room or cannot be written: nothing was set up
    std::jthread keepingShipped;   // a first start's copy of the shipped language file, while it runs
};

ProgramStart::ProgramStart(StartEnvironment environment)
    : d(std::make_unique<Private>())
{
    d->env = std::move(environment);
    dataSetTitle().clear();
}

ProgramStart::~ProgramStart()
{
    if (d->started)
        shutDown();
}

// In English first (the language file is what would have given Afrikaans), then in Afrikaans.
void ProgramStart::reportLanguageFile(const QString &file, const QStringList &faults)
{
    const QString name = rt::messageLiteral(QDir::toNativeSeparators(file));
    QString text = QStringLiteral("The language file %1 is damaged and cannot be read. Orva carries on in English.").arg(name)
                   + QStringLiteral("|") + QStringLiteral("Die taallêer %1 is beskadig en kan nie gelees word nie. Orva gaan in Engels voort.").arg(name);
    if (!faults.isEmpty())
        text += QStringLiteral("||") + rt::messageLiteral(faults.join(QLatin1Char('\n')));
    if (d->env.showMessage)
        d->env.showMessage(QStringLiteral("Language file"), text);
    else
        qWarning().noquote() << text;
}

// A start on a disk too full to work in the program directory: said in both languages (the
// language file cannot be relied on), and every file this start made is taken away again, so
// that the next start begins afresh instead of with empty files.
void ProgramStart::reportDiskFull(const QString &programDir, const QStringList &before, bool madeDirectory,
                                  bool firstStart)
{
    d->setUpRefused = true;
    QDir dir(programDir);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!before.contains(name))
            QFile::remove(dir.filePath(name));
    if (madeDirectory && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(programDir);
    const QString name = rt::messageLiteral(QDir::toNativeSeparators(programDir));
    const QString text =
        firstStart ? QStringLiteral("The disk that holds %1 is full, so Orva cannot set itself up there. Nothing was left behind. Free some space on the disk and start Orva again.").arg(name)
                         + QStringLiteral("|") + QStringLiteral("Die skyf waarop %1 is, is vol, dus kan Orva hom nie daar opstel nie. Niks is agtergelaat nie. Maak plek op die skyf en begin Orva weer.").arg(name)
                   : QStringLiteral("The disk that holds %1 is full, so Orva cannot keep its users, settings and language there. Orva stops; nothing was changed. Free some space on the disk and start Orva again.").arg(name)
                         + QStringLiteral("|") + QStringLiteral("Die skyf waarop %1 is, is vol, dus kan Orva nie sy gebruikers, instellings en taal daar hou nie. Orva stop; niks is verander nie. Maak plek op die skyf en begin Orva weer.").arg(name);
    showStartMessage(QStringLiteral("Disk full / Skyf vol"), text);
}

// A program directory that Orva may not write in, said in both languages with where and why.
void ProgramStart::reportNoWriteAccess(const QString &programDir, int error)
{
    d->setUpRefused = true;
    const QString name = rt::messageLiteral(QDir::toNativeSeparators(programDir));
    const QString text =
        error == EROFS
            ? QStringLiteral("The disk that holds %1 is read-only, so Orva cannot write its users, settings and language there. Orva stops; nothing was changed. Make the disk writable and start Orva again.").arg(name)
                  + QStringLiteral("|") + QStringLiteral("Die skyf waarop %1 is, is leesalleen, dus kan Orva nie sy gebruikers, instellings en taal daar skryf nie. Orva stop; niks is verander nie. Maak die skyf skryfbaar en begin Orva weer.").arg(name)
            : QStringLiteral("You have no write access to %1 (%2), so Orva cannot write its users, settings and language there. Orva stops; nothing was changed. Ask whoever looks after this computer for write access to it and start Orva again.").arg(name, QString::fromLocal8Bit(std::strerror(error)))
                  + QStringLiteral("|") + QStringLiteral("U het nie skryftoegang tot %1 nie (%2), dus kan Orva nie sy gebruikers, instellings en taal daar skryf nie. Orva stop; niks is verander nie. Vra die persoon wat na hierdie rekenaar omsien om skryftoegang daartoe en begin Orva weer.").arg(name, QString::fromLocal8Bit(std::strerror(error)));
    showStartMessage(QStringLiteral("Program directory / Programgids"), text);
}

qint64 ProgramStart::bytesFree(const QString &dir) const
{
    return d->env.bytesFree ? d->env.bytesFree(dir) : QStorageInfo(dir).bytesAvailable();
}

void ProgramStart::showStartMessage(const QString &caption, const QString &text)
{
    if (d->env.showMessage)
        d->env.showMessage(caption, text);
    else
        qWarning().noquote() << text;
}

void ProgramStart::startUp()
{
    if (d->started)
        return;
    d->started = true;

    // The program directory is the start directory: ".\orva.INI" and every relative name
    // resolve there until a data set is chosen.
    const bool madeDirectory = !QFileInfo::exists(rt::LoginSecurity::programDirectory());
    const QString programDir = programDirectory();
    QDir::setCurrent(programDir);
    const QString languageFile = rt::findFileNoCase(programDir + QLatin1Char('/') + zrv01::languagesetup::shippedFileName());
    const bool firstStart = !QFileInfo::exists(languageFile);
    const QStringList before = QDir(programDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // A program directory on a read-only or full disk, or one the user may not write in, is said
    // to be so at every start, before anything in it is opened: its language file and user
    // database would otherwise fail there as if they were damaged.
    if (const int error = writeAccessError(programDir); error != 0) {
        reportNoWriteAccess(programDir, error);
        return;
    }
    if (const qint64 room = bytesFree(programDir); room >= 0 && room < RoomToStart) {
        reportDiskFull(programDir, before, madeDirectory, firstStart);
        return;
    }
    // What a run killed while it replaced a file of the directory left goes now, as a data set's
    // goes when the set is opened.
    rt::removeLeftTemporariesIn(programDir);
    // First start: the shipped language file is copied into the program directory (an existing
    // one is kept); without one the engine makes an empty file and the program runs in English.
    // A copy that failed for want of room means a full disk, not a damaged language file.
    // The copy of the shipped file kept for the next update is left to the end of the start
    // where the disk has room for it besides the start's own files; else it is made now, as the
    // start would leave no room for it.
    std::function<void()> keepShipped;
    const bool installed = zrv01::languagesetup::installLanguageFile(programDir, QString(), &keepShipped);
    if (keepShipped
        && bytesFree(programDir) <= QFileInfo(zrv01::languagesetup::shippedFile()).size() + RoomToStart) {
        keepShipped();
        keepShipped = nullptr;
    }
    if (!installed && firstStart) {
        const QString shipped = zrv01::languagesetup::shippedFile();
        if (!shipped.isEmpty() && bytesFree(programDir) < QFileInfo(shipped).size()) {
            reportDiskFull(programDir, before, madeDirectory, true);
            return;
        }
    }
    registerMainStructures();

    rt::installErrorMessageBoxes();
    d->fuzzyMatcher.setOption(rt::FuzzyMatcher::NoCase, 1);
    d->fuzzyMatcher.setOption(rt::FuzzyMatcher::WordsOnly, 0);
    d->settings.setFileName(QString::fromUtf16(MainSettingsName));
    // A language file that cannot be read is told once, by name, before the program carries on
    // in English; the engine's own messages on it come with that one.
    QStringList languageFaults;
    zrv01::ServiceMessages::Handler previous = zrv01::ServiceMessages::setHandler(
        [&languageFaults](const QString &title, const QString &text) { languageFaults << title + QStringLiteral(": ") + text; });
    const bool languageOpened =
        !d->translation.INIT(QStringLiteral("ZRV"), QStringLiteral("Program Path"), 1, 1, 1, 1).isEmpty();

    GLO_INIFILE() = programDir + QLatin1Char('/') + QString::fromUtf16(SharedSettingsName);
    GLO_LANGUAGEMODE() = ModeTranslate;
    GLO_COMPUTERNAME() = (d->env.computerName ? d->env.computerName() : QString()).left(160);
    const std::optional<QString> user = d->env.userName ? d->env.userName() : std::nullopt;
    GLO_WINDOWSUSERNAME() = user ? user->left(80) : QString();

    const LanguageChoice language = readLanguageChoice(rt::IniFile(GLO_INIFILE()), GLO_COMPUTERNAME(),
                                                       GLO_WINDOWSUSERNAME(), d->env.askMode);
    GLO_LANGUAGEMODE() = language.mode;
    GLO_LANGUAGENO() = language.language;
    // The first supervisor's and the log-in windows come before the frame: they speak the
    // language chosen at the last run too.
    rt::ds_SetLanguage(GLO_LANGUAGENO() == 2 ? QStringLiteral("Afrik.Irf") : QStringLiteral("Eng.Irf"));
    if (language.switchEngine)
        d->translation.STELTAAL(qint16(GLO_LANGUAGENO()));
    d->translation.SETTAALMODE(quint8(GLO_LANGUAGEMODE()));
    zrv01::ServiceMessages::setHandler(std::move(previous));
    // The shipped file just copied is whole: when it cannot be opened on a first start, the disk
    // has no room left for its index.
    if (!languageOpened && firstStart && installed && bytesFree(programDir) < RoomToStart) {
        d->translation.KILL();
        reportDiskFull(programDir, before, madeDirectory, true);
        return;
    }
    if (!languageOpened || !languageFaults.isEmpty())
        reportLanguageFile(rt::findFileNoCase(programDir + QLatin1Char('/') + zrv01::languagesetup::shippedFileName()),
                           languageFaults);

    AnyFont_Fontname().clear();
    AnyFont_FontSize() = AnyFont_FontColor() = AnyFont_FontStyle() = AnyFont_FontCharset() = -1;
    AnyFont_Save() = 3;
    AnyFont_SaveName().clear();
    AnyFont_SaveSection() = QStringLiteral("AnyFont");

    (void)configureStyling(programOwnDirectory());

    rt::ds_InitFileCallback();
    rt::ds_SetAppName(QStringLiteral("Orva v6"));
    rt::ds_SetPath(QStringLiteral("EXEDIR"), QString(), QString(), 0, 1, 1);
    rt::LoginSecurity::setDataSetsListed([programDir] { return dataSetsListedIn(programDir); });
    // The layer's tables open here, in the program directory (loading the libraries touched no
    // file); when they cannot, the login reports what failed, unless a first start found the
    // disk full.
    if (!rt::ds_CreSec() && rt::LoginSecurity::openResult() == SQLITE_FULL) {
        d->translation.KILL();
        reportDiskFull(programDir, before, madeDirectory, firstStart);
        return;
    }
    rt::ds_SetDefaultFont(QStringLiteral("Ms Sans Serif"), 0, 8, 0, 0, 0, 400, 0);

    for (const LibraryEntry &library : d->env.libraries)
        if (library.init)
            library.init(&d->errors, &d->settings);
    // From here on every window opens translated, in the user's font and at its kept place.
    zrv01::installWindowServices();
    installWindowHelp();
    // The first start's copy of the shipped file for the next update is made while the first
    // window opens; shutDown() waits for it.
    if (keepShipped)
        d->keepingShipped = std::jthread(std::move(keepShipped));
}

bool ProgramStart::openFrame()
{
    startUp();
    if (d->setUpRefused)
        return false;
    d->frame = std::make_unique<MainFrame>(d->translation, d->settings, d->errors);
    if (!d->frame->init()) {
        d->frame.reset();
        return false;
    }
    d->frame->open();
    return true;
}

MainFrame *ProgramStart::frame() const
{
    return d->frame && d->frame->isOpen() ? d->frame.get() : nullptr;
}

void ProgramStart::shutDown()
{
    if (!d->started || d->ended)
        return;
    d->ended = true;
    if (d->keepingShipped.joinable())
        d->keepingShipped.join();
    // A start that found the disk full set nothing up and writes nothing now.
    if (d->setUpRefused)
        return;
    d->frame.reset();   // closes the frame (logging out) when it is still open
    if (QWidget *help = helpWindow())
        help->close();

    // The settings manager writes every key at once; there is nothing left to write out.
    for (const LibraryEntry &library : d->env.libraries)
        if (library.kill)
            library.kill();
    rt::ds_CloseTables();
    if (GLO_LANGUAGEMODE() != 0) {
        rt::IniFile shared(GLO_INIFILE());
        (void)writePerUserLanguage(shared, GLO_COMPUTERNAME(), GLO_WINDOWSUSERNAME(), GLO_LANGUAGENO());
    }
    // The language and what else could not be written since the frame closed.
    if (const QString unwritten = unwrittenSettingsMessage(); !unwritten.isEmpty()) {
        qWarning().noquote() << unwritten;
        if (d->env.showMessage)
            d->env.showMessage(settingsMessageCaption(), unwritten);
    }
    d->translation.KILL();
}

int ProgramStart::run()
{
    startUp();
    if (openFrame()) {
        auto *app = QCoreApplication::instance();
        // The program ends with its frame. Not through quit(): that asks every other top-level
        // window to close first and is dropped when one will not (a progress window waiting for
        // its run), which would leave the program running with no frame.
        QObject::connect(d->frame->frame()->widget(), &QObject::destroyed, app, [] { QCoreApplication::exit(0); });
        if (auto *gui = qobject_cast<QApplication *>(app))
            gui->setQuitOnLastWindowClosed(false);
        QCoreApplication::exec();
    }
    shutDown();
    return 0;
}

rt::ErrorHandler &ProgramStart::errors() { return d->errors; }
rt::IniFile &ProgramStart::settings() { return d->settings; }
rt::FuzzyMatcher &ProgramStart::fuzzyMatcher() { return d->fuzzyMatcher; }
PROTAALCLASS &ProgramStart::translation() { return d->translation; }

} // namespace orva
