// Making a data set current; see datasetchoice.h.
#include "main/datasetchoice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/systemfiles.h"
#include "base/support/browseanytable.h"
#include "companions/backup/backupfiles.h"
#include "companions/conversion/conversion.h"
#include "main/frametext.h"
#include "main/programstate.h"
#include "main/settingsfiles.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/yield.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/securityservice.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace orva {

namespace {

ConversionRun &conversionRun()
{
    static ConversionRun run;
    return run;
}

int g_numberInUse = 0;

// Tells what opening the set did about a restore cut short; false when the set is left half
// restored and must not be opened.
bool tellRecovery(const okaback::Recovery &recovery, const QString &dir)
{
    QString text;
    switch (recovery.restore) {
    case okaback::Interrupted::RestoreFinished:
        text = inLanguage("A restore of the data set %1 was cut short. It has now been finished: the data set holds the backup.",
                         "'n Herstel van die datastel %1 is onderbreek. Dit is nou voltooi: die datastel bevat die rugsteun.")
                   .arg(rt::messageLiteral(dir));
        break;
    case okaback::Interrupted::RestoreUndone:
        text = inLanguage("A restore of the data set %1 was cut short and could not be finished. The data set is as it was "
                         "before it.",
                         "'n Herstel van die datastel %1 is onderbreek en kon nie voltooi word nie. Die datastel is soos dit "
                         "voor die herstel was.")
                   .arg(rt::messageLiteral(dir));
        break;
    case okaback::Interrupted::RestoreLeft:
        text = inLanguage("A restore of the data set %1 was cut short and could neither be finished nor undone (%2). It is "
                         "tried again the next time the data set is opened; it was not opened now.",
                         "'n Herstel van die datastel %1 is onderbreek en kon nie voltooi of ongedaan gemaak word nie (%2). "
                         "Dit word weer probeer wanneer die datastel volgende keer oopgemaak word; dit is nie nou oopgemaak "
                         "nie.")
                   .arg(rt::messageLiteral(dir), rt::messageLiteral(recovery.detail));
        break;
    default:
        return true;
    }
    rt::message(text, inLanguage("Restore", "Herstel"), rt::MessageIcon::Exclamation);
    return recovery.restore != okaback::Interrupted::RestoreLeft;
}

// The text with each control character shown as "^X" (or its code), so that a message can show it.
QString printable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
        else if (c.unicode() < 0x20)
            out += QLatin1Char('^') + QChar(c.unicode() + 0x40);
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString field(const char *text, int width)
{
    return rt::clipString(rt::fromStringField(text, width));
}

QString setDirectory(const QzS90Record &set)
{
    return field(set.DataSetDirectory, int(sizeof set.DataSetDirectory));
}

// The backups the backup program keeps of the set in `dir`: "<Prog>01.Zip" to "<Prog>03.Zip"
// beside its files, newest first, each with the time it was made.
QStringList backupsOf(const QString &dir)
{
    const rt::IniFile shared(QDir(GLO_PROGRAMDIR()).filePath(QString::fromUtf16(SharedSettingsName)));
    QString prog = rt::clipString(shared.value(QStringLiteral("USER"), QStringLiteral("Prog"), QStringLiteral("QzSys"))).left(7);
    if (prog.isEmpty())
        prog = QStringLiteral("QzSys");
    QStringList found;
    for (int n = 1; n <= 3; ++n) {
        const QFileInfo zip(rt::findFileNoCase(QDir(dir).filePath(QStringLiteral("%1%2.Zip").arg(prog).arg(n, 2, 10, QLatin1Char('0')))));
        if (zip.isFile())
            found << QStringLiteral("%1 (%2)").arg(rt::messageLiteral(QDir::toNativeSeparators(zip.filePath())),
                                                  zip.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    }
    return found;
}

// A set that has been used keeps its records in its database; an empty (0-byte) database file
// would open as an empty data set, so that the user may think the data are gone or start over
// in it. Such a set is told as damaged, with the backups to restore it from, and not opened.
bool refusedAsDamaged(const QString &dir)
{
    const QString database = rt::findFileNoCase(QDir(dir).filePath(rt::dataSetDatabaseName()));
    const QFileInfo file(database);
    // The database's newest pages may still wait in its write-ahead log, which then holds them.
    const QFileInfo log(database + QStringLiteral("-wal"));
    if (!file.isFile() || file.size() != 0 || (log.isFile() && log.size() != 0) || !hasDataSetVersion(dir))
        return false;
    const QStringList backups = backupsOf(dir);
    const QString text =
        backups.isEmpty()
            ? inLanguage("The data set's database %1 is empty (0 bytes): it is damaged, and the data set was not opened.|"
                        "No backup of it was found in %2. Restore the data set from a copy kept elsewhere.",
                        "Die datastel se databasis %1 is leeg (0 grepe): dit is beskadig, en die datastel is nie oopgemaak nie.|"
                        "Geen rugsteun daarvan is in %2 gevind nie. Herstel die datastel uit 'n kopie wat elders gehou word.")
                  .arg(rt::messageLiteral(QDir::toNativeSeparators(database)), rt::messageLiteral(QDir::toNativeSeparators(dir)))
            : inLanguage("The data set's database %1 is empty (0 bytes): it is damaged, and the data set was not opened.|"
                        "Restore the data set with the backup program from one of its backups:|%2",
                        "Die datastel se databasis %1 is leeg (0 grepe): dit is beskadig, en die datastel is nie oopgemaak nie.|"
                        "Herstel die datastel met die rugsteunprogram uit een van sy rugsteune:|%2")
                  .arg(rt::messageLiteral(QDir::toNativeSeparators(database)), backups.join(QLatin1Char('|')));
    rt::message(text, inLanguage("Damaged Data Set", "Beskadigde Datastel"), rt::MessageIcon::Hand);
    return true;
}

// A set whose own settings file is there but cannot be read (a pipe, a device, a folder, a file
// of the system, one too large, one this account may not read) is not opened: read as missing,
// its version would be the first, and the conversion would run at every open, with the repairs
// meant for the data of old versions. Told, naming the file; nothing of the set is written.
bool refusedAsUnreadable(const QString &dir)
{
    const rt::IniFile settings(dataSetSettingsFile(dir));
    const QString why = settings.unreadable();
    if (why.isEmpty())
        return false;
    rt::message(inLanguage("The data set's settings file %1 cannot be read (%2). The data set %3 was not opened, and "
                           "nothing of it was converted or written.|See that the file is the data set's settings file and "
                           "that it may be read, then choose the data set again.",
                           "Die datastel se instellingslêer %1 kan nie gelees word nie (%2). Die datastel %3 is nie "
                           "oopgemaak nie, en niks daarvan is omgeskakel of geskryf nie.|Sorg dat die lêer die datastel se "
                           "instellingslêer is en dat dit gelees kan word, en kies dan die datastel weer.")
                    .arg(rt::messageLiteral(QDir::toNativeSeparators(settings.path())), rt::messageLiteral(why),
                         rt::messageLiteral(dir)),
                inLanguage("Data Sets", "Datastelle"), rt::MessageIcon::Hand);
    return true;
}

} // namespace

void setConversionRun(ConversionRun run)
{
    conversionRun() = std::move(run);
}

bool isInsideDirectory(const QString &directory, const QString &parent)
{
    const QString d = QDir::cleanPath(directory);
    const QString p = QDir::cleanPath(parent);
    return d == p || d.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
}

QString unusableDirectoryName(const QString &directory)
{
    // A "\" is a letter of a name here, but the settings files and the programs that follow
    // them read it as a separator and would look elsewhere; a control character cannot be typed
    // or shown again.
    for (const QChar c : directory)
        if (c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return inLanguage("The data set directory %1 holds a character that Orva cannot use in a directory name "
                             "(\\ or a control character). Choose a name without it.",
                             "Die datastel se gids %1 bevat 'n karakter wat Orva nie in 'n gidsnaam kan gebruik nie "
                             "(\\ of 'n beheerkarakter). Kies 'n naam daarsonder.")
                .arg(rt::messageLiteral(printable(directory)));
    return QString();
}

bool CreateDataDirectory()
{
    const QString target = setDirectory(S90());
    if (const QString unusable = unusableDirectoryName(target); !unusable.isEmpty()) {
        rt::message(unusable, inLanguage("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
        return false;
    }
    if (!QDir::isAbsolutePath(target)) {
        rt::message(inLanguage("The data set directory \"%1\" is not a full path: it must start with \"/\".",
                              "Die datastel se gids \"%1\" is nie 'n volle pad nie: dit moet met \"/\" begin.")
                        .arg(rt::messageLiteral(target)),
                    inLanguage("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
        return false;
    }
    if (!QFileInfo(target).isDir()) {
        // A set's directory outside the program directory may be a drive that is not mounted:
        // creating an empty one there unasked would look like a set that lost its data.
        if (!isInsideDirectory(target, GLO_PROGRAMDIR())
            && rt::message(inLanguage("The directory %1 does not exist. Do you want to create it now?",
                                     "Die gids %1 bestaan nie. Wil u dit nou skep?")
                               .arg(rt::messageLiteral(target)),
                           inLanguage("Create Directory", "Skep Gids"), rt::MessageIcon::Question,
                           inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                   != 1)
            return false;
        if (!QDir().mkpath(target)) {
            rt::message(rt::messageLiteral(target), inLanguage("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
            return false;
        }
    }
    if (!QDir::setCurrent(target)) {
        rt::message(rt::messageLiteral(target), inLanguage("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
        return false;
    }
    GLO_DATADIR() = target;
    return true;
}

bool UseDataSet()
{
    const QzS90Record &set = S90();
    const QString name = field(set.DataSetName, int(sizeof set.DataSetName));
    const QString dir = setDirectory(set);
    if (refusedAsDamaged(dir))
        return false;
    // A restore at work in the set puts the backup's database in place before its version: the
    // set is read once the restore has ended, and held against backups and restores until its
    // version is read and, where it must be, converted and stamped. A restore of the set cut short
    // by a kill or a power loss is finished, or undone, before anything of the set is read or
    // written.
    std::unique_ptr<okaback::DataSetLock> held;
    okaback::Recovery recovery;
    {
        const rt::BusyCursor busy;
        bool told = false;
        recovery = okaback::holdDataSet(dir, &held, [&told] {
            if (rt::AppFrame *frame = rt::AppFrame::instance(); frame && !told) {
                frame->setStatusText(1, inLanguage("Waiting for the backup or restore of the data set to end ...",
                                                   "Wag dat die rugsteun of herstel van die datastel klaarmaak ..."));
                told = true;
            }
            rt::yieldProcedureThread();
        });
        if (rt::AppFrame *frame = rt::AppFrame::instance(); frame && told)
            frame->setStatusText(1, QString());
    }
    // A lock that cannot be read may be another account's backup or restore at work: nothing of
    // the set is read meanwhile.
    if (!recovery.heldUnreadably.isEmpty()) {
        rt::message(inLanguage("%1|The data set %2 was not opened.", "%1|Die datastel %2 is nie oopgemaak nie.")
                        .arg(rt::messageLiteral(recovery.heldUnreadably), rt::messageLiteral(dir)),
                    inLanguage("Restore", "Herstel"), rt::MessageIcon::Exclamation);
        return false;
    }
    // A set that has neither data nor a stored version is new; looked at before anything of the
    // set is opened or written.
    const bool fresh = !hasDataSetVersion(dir) && !QFileInfo::exists(QDir(dir).filePath(rt::dataSetDatabaseName()));
    if (!tellRecovery(recovery, dir) || refusedAsUnreadable(dir))
        return false;
    // A set last used by a newer version of the program may hold what this one does not know:
    // converting it "back" would lose that, so it is left as it is, before anything of it is
    // written.
    const QString stored = dataSetVersion(dir).trimmed();
    if (const QString line = dataSetVersionLine(dir); !fresh && !orvaconv::isVersion(line)) {
        rt::message(inLanguage("The data set %1 names the version \"%2\" in its settings, which is no version of Orva. "
                               "It was not opened and is left as it is.",
                               "Die datastel %1 noem die weergawe \"%2\" in sy instellings, wat geen weergawe van Orva "
                               "is nie. Dit is nie oopgemaak nie en bly soos dit is.")
                        .arg(rt::messageLiteral(dir), rt::messageLiteral(orvaconv::versionShown(line))),
                    inLanguage("Data Conversion", "Dataomskakeling"), rt::MessageIcon::Exclamation);
        return false;
    }
    if (!fresh && orvaconv::compareVersions(stored, FCVERSION()) > 0) {
        rt::message(inLanguage("The data set %1 was last used by Orva version %2, which is newer than this program "
                              "(version %3). It was not opened and is left as it is: open it with Orva %2 or later.",
                              "Die datastel %1 is laas deur Orva weergawe %2 gebruik, wat nuwer as hierdie program "
                              "(weergawe %3) is. Dit is nie oopgemaak nie en bly soos dit is: maak dit met Orva %2 "
                              "of later oop.")
                        .arg(rt::messageLiteral(dir), stored, FCVERSION()),
                    inLanguage("Data Conversion", "Dataomskakeling"), rt::MessageIcon::Exclamation);
        return false;
    }
    (void)writeChosenDataSet(GLO_PROGRAMDIR(), {set.DataSetNumber, name, dir});

    DataSetSpecs specs;
    specs.programDir = GLO_PROGRAMDIR();
    specs.user = name;
    specs.add1 = rt::fromStringField(set.Add1, int(sizeof set.Add1));
    specs.add2 = rt::fromStringField(set.Add2, int(sizeof set.Add2));
    specs.add3 = rt::fromStringField(set.Add3, int(sizeof set.Add3));
    specs.postCode = rt::fromStringField(set.PostCode, int(sizeof set.PostCode));
    specs.telephone = rt::fromStringField(set.Telephone, int(sizeof set.Telephone));
    specs.cell = rt::fromStringField(set.Cell, int(sizeof set.Cell));
    specs.fax = rt::fromStringField(set.Fax, int(sizeof set.Fax));
    specs.vatNo = rt::fromStringField(set.VATRegistration, int(sizeof set.VATRegistration));
    (void)writeDataSetSpecs(dir, specs);
    (void)SETCONTROLFILES();

    // A new set (no database yet) starts at the program's version and needs no conversion. A
    // failed conversion leaves the stored version alone, so that it runs again next time, and
    // the set is not opened: its files may be half converted.
    const bool convert = !fresh && stored.toUpper() != FCVERSION().trimmed().toUpper();
    if (convert) {
        const CompanionResult conversion =
            conversionRun() ? conversionRun()() : runCompanionProgram(QStringLiteral("orvaconv"));
        if (!conversion.ok) {
            rt::message(inLanguage("%1|The data set %2 was not opened.", "%1|Die datastel %2 is nie oopgemaak nie.")
                            .arg(conversion.message, rt::messageLiteral(dir)),
                        inLanguage("Data Conversion", "Dataomskakeling"), rt::MessageIcon::Exclamation);
            return false;
        }
    }
    (void)writeDataSetVersion(dir, FCVERSION(), stored);
    held.reset();
    if (convert)
        rt::message(inLanguage("The data set %1 was last used by Orva version %2. It has been converted to version %3.",
                              "Die datastel %1 is laas deur Orva weergawe %2 gebruik. Dit is na weergawe %3 omgeskakel.")
                        .arg(rt::messageLiteral(dir), stored, FCVERSION()),
                    inLanguage("Data Conversion", "Dataomskakeling"), rt::MessageIcon::Information);
    // The set is opened all the same: its data are whole, and its settings files as they were.
    if (const QString unwritten = unwrittenSettingsMessage(); !unwritten.isEmpty())
        rt::message(unwritten, settingsMessageCaption(), rt::MessageIcon::Exclamation);
    dataSetTitle() = (name + QStringLiteral(" - ") + dir).left(128);
    g_numberInUse = set.DataSetNumber;
    setDataSetChosen(true);
    return true;
}

namespace {

// Windows open on the set in use would go on reading and writing it, and open the chosen set's
// files beside their own, while the frame names the chosen set: before another set is made
// current they close, each form the user changed asking first. False when the user kept a form
// or a window would not close: the set in use then stays current.
bool windowsOfSetInUseClosed()
{
    rt::AppFrame *frame = rt::AppFrame::instance();
    const QString inUse = GLO_DATADIR().trimmed();
    if (!frame || inUse.isEmpty() || QDir::cleanPath(inUse) == QDir::cleanPath(setDirectory(S90())))
        return true;
    switch (frame->closeOtherProcedures()) {
    case rt::AppFrame::OthersClosed::Closed:
        return true;
    case rt::AppFrame::OthersClosed::KeptByUser:
        return false;
    case rt::AppFrame::OthersClosed::StillRunning:
        break;
    }
    rt::message(inLanguage("A window of the data set in use is still busy and did not close, so the data set was not "
                           "changed. Choose the data set again once that window has closed.",
                           "'n Venster van die datastel in gebruik is nog besig en het nie toegegaan nie, dus is die "
                           "datastel nie verander nie. Kies die datastel weer sodra daardie venster toe is."),
                inLanguage("Data Sets", "Datastelle"), rt::MessageIcon::Exclamation);
    return false;
}

} // namespace

bool chooseDataSet()
{
    if (!windowsOfSetInUseClosed())
        return false;
    const QString previousDir = QDir::currentPath();
    const QString previousDataDir = GLO_DATADIR();
    if (!CreateDataDirectory())
        return false;
    if (UseDataSet())
        return true;
    QDir::setCurrent(previousDir);
    GLO_DATADIR() = previousDataDir;
    return false;
}

int dataSetNumberInUse()
{
    return g_numberInUse;
}

std::vector<QzS90Record> allDataSets()
{
    std::vector<QzS90Record> sets;
    QzS90Record buffer{};
    rt::RecordFile file(zrv01::fileDecl(zrv01::FileId::QzS90), &buffer);
    if (!file.open(rt::openmode::ReadOnly | rt::openmode::DenyNone))
        return sets;
    file.set(S90_DATASETNUMBERKEY);
    while (file.next())
        sets.push_back(buffer);
    file.close();
    return sets;
}

void moveAccessCodesOutOfDataSets()
{
    QStringList dirs;
    for (const QzS90Record &set : allDataSets())
        if (const QString dir = setDirectory(set); QDir::isAbsolutePath(dir))
            dirs.append(dir);
    (void)zrv01::anytable::moveCodesOutOfDataSets(dirs);
}

QString firstUnusedDataDirectory()
{
    const std::vector<QzS90Record> sets = allDataSets();
    const QString base = QDir::cleanPath(GLO_PROGRAMDIR().trimmed());
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("/DATA%1").arg(n, 3, 10, QLatin1Char('0'));
        bool used = QFileInfo::exists(candidate);
        for (const QzS90Record &s : sets)
            used = used || QDir::cleanPath(setDirectory(s)) == candidate;
        if (!used)
            return candidate;
    }
}

bool freeRemovedSetName(const QString &name)
{
    QzS90Record set{};
    rt::RecordFile file(zrv01::fileDecl(zrv01::FileId::QzS90), &set);
    if (!file.open())
        return false;
    file.set(S90_DATASETNAMEKEY);
    while (file.next()) {
        if (!set.Removed || !rt::equalsNoCase(field(set.DataSetName, int(sizeof set.DataSetName)), name))
            continue;
        rt::toStringField(QStringLiteral("#%1 %2").arg(set.DataSetNumber).arg(name), set.DataSetName,
                          int(sizeof set.DataSetName));
        return file.put();
    }
    return true;
}

int removedSetUsing(const QString &directory)
{
    const QString wanted = QDir::cleanPath(directory);
    for (const QzS90Record &s : allDataSets())
        if (s.Removed && QDir::cleanPath(setDirectory(s)) == wanted)
            return s.DataSetNumber;
    return 0;
}

bool userMayBringBackDataSets()
{
    rt::SecurityService *service = rt::LoginSecurity::service();
    const std::optional<rt::UserInfo> user =
        service ? service->sessionUser(rt::LoginSecurity::currentHandle()) : std::nullopt;
    return user && user->supervisor;
}

bool bringBackDataSet(int number)
{
    S90().DataSetNumber = quint16(number);
    if (!ACCESS_QzS90().fetch(S90_DATASETNUMBERKEY) || !S90().Removed)
        return false;
    S90().Removed = 0;
    return ACCESS_QzS90().update();
}

bool removeDataSet()
{
    S90().Removed = 1;
    return ACCESS_QzS90().update();
}

} // namespace orva
