// The backup program's texts built in code and its start of translation; see okabacktexts.h.
#include "companions/backup/okabacktexts.h"

#include <QDir>
#include <QFileInfo>

#include "base/dictionary/globals.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"
#include "base/services/translationtarget.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/okabackwindows.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/picture.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/message.h"

namespace okaback {

namespace {

// Lookups and registrations meet on this key: registerStructures spells the same "okaback" for the
// frame and windows, so a change here alone would part translateFrame from the structure it names.
const QString LibraryKey = QStringLiteral("okaback");
const QString TextOwner = QStringLiteral("OkaBack");

// One row serves both sides: programText looks a text up by the name and English that
// registerProgramTexts registered it with, so the two cannot drift apart.
struct TextEntry
{
    // Rows are found by this value, not by position, so the table need not follow the order of the
    // enum: ClosesWhenDone stands last here but before FolderTooLong there.
    Text text;
    // Read as Latin-1, while the English text is read as UTF-8; only the latter may hold
    // characters beyond Latin-1.
    const char *name;      // the single text's name in the language file
    const char *english;   // its design text
};

// "|" starts a new line of a message.
constexpr TextEntry Texts[] = {
    {Text::FrameCaption, "FrameCaption", "Bramblecode Backup / Restore"},
    {Text::ProgramCaption, "ProgramCaption", "Backup / Restore"},
    {Text::BackupCaption, "BackupCaption", "Backup"},
    {Text::RestoreCaption, "RestoreCaption", "Restore"},
    {Text::ExtDrive, "ExtDrive", "Ext drive"},
    {Text::InsertForBackup, "InsertForBackup", "If not internal drive, insert disk/CD in drive %1 ..."},
    {Text::InsertForRestore, "InsertForRestore", "If not internal drive, insert disk/CD in drive %1"},
    {Text::BackupDone, "BackupDone", "Data backup was successful.|The backup is %1 and its copy is %2."},
    {Text::CountNotRecorded, "CountNotRecorded",
     "The backup was made, but the number of delivery notes at this backup could not be recorded."},
    {Text::HardDiskFailed, "HardDiskFailed", "Error in ZIP file on harddisk|%1"},
    {Text::DriveFailed, "DriveFailed", "Error with ZIP file on disk %1|%2"},
    {Text::Busy, "Busy", "A backup or restore of this data set is already running."},
    {Text::SafetyKept, "SafetyKept",
     "The former backups could not all be put back; their copies ending in .Old are kept in %1."},
    {Text::AskRestore, "AskRestore",
     "Restore the data set %1 from the backup of %2 at %3?|Everything entered in it since then will be replaced."},
    {Text::YesNo, "YesNo", "&Yes|&No"},
    {Text::RestoreDone, "RestoreDone", "Restore was successful"},
    {Text::RestoreFailed, "RestoreFailed", "Error - Restore was unsuccessful|%1"},
    {Text::RestoreFinishedOnOpen, "RestoreFinishedOnOpen",
     "A restore of this data set was cut short. It has now been finished: the data set holds the backup."},
    {Text::RestoreUndoneOnOpen, "RestoreUndoneOnOpen",
     "A restore of this data set was cut short and could not be finished. The data set is as it was before it."},
    {Text::RestoreLeftOnOpen, "RestoreLeftOnOpen",
     "A restore of this data set was cut short and could neither be finished nor undone (%1). It is tried again the next time the data set is opened."},
    {Text::BackupFinishedOnOpen, "BackupFinishedOnOpen",
     "A backup that was cut short has now been finished: its archive is the newest backup."},
    {Text::BackupUndoneOnOpen, "BackupUndoneOnOpen",
     "A backup that was cut short was removed. The former backups are as they were; make the backup again."},
    {Text::BackupLeftOnOpen, "BackupLeftOnOpen",
     "A backup that was cut short could not be undone (%1). Its copies ending in .Old are kept."},
    {Text::FolderTooLong, "FolderTooLong",
     "The folder typed is longer than the %1 characters this field holds: only %2 was taken.|Choose the folder with Drive, or use a folder with a shorter name, and try again."},
    {Text::HardDiskAdvice, "HardDiskAdvice",
     "The former backups are as they were. See that the folder %1 may be written and has room, then make the backup again."},
    {Text::DriveAdvice, "DriveAdvice",
     "The former backups are as they were. See that the disk is in its drive and that the folder %1 exists, may be written and has room, then make the backup again."},
    {Text::AskRestoreIntoEmpty, "AskRestoreIntoEmpty",
     "The folder %1 holds no data set yet.|Restore the backup of %2 at %3 into it as a new data set?"},
    {Text::ChooseFolderForRestore, "ChooseFolderForRestore",
     "\"Ext drive\" restores the backup of a drive or folder: choose it with Drive, or type it, then press Restore."},
    {Text::BackupRefused, "BackupRefused",
     "The backup was not made.|%1|The former backups are as they were."},
    {Text::ClosesWhenDone, "ClosesWhenDone",
     "A backup or restore is still running and cannot be stopped halfway.|The program closes by itself as soon as it has ended."},
};

// The one translation engine of the program: the language startTranslation sets on it is the one
// programText and translateFrame then work in.
PROTAALCLASS &engine()
{
    // Built on first use, so no other static object's construction order matters to it.
    static PROTAALCLASS e;
    return e;
}

// The language the main program runs in, else the program directory's default.
qint16 userLanguage(const QString &programDir)
{
    bool ok = false;
    // An unset variable or one that is no number leaves ok false, and 0 or less is passed over
    // too: "3" gives language 3, while "" and "0" both lead to the settings file.
    const int passed = qEnvironmentVariable("ORVA_LANGUAGE").toInt(&ok);
    if (ok && passed > 0)
        return qint16(passed);
    const rt::IniFile shared(QDir(programDir).filePath(QStringLiteral("Bramb.Ini")));
    // A missing entry gives 1, and a stored 0 or negative number is raised to 1, so a language
    // number from here is never below 1.
    return qint16(qMax<qint64>(1, shared.intValue(u"Language", u"No", 1)));
}

} // namespace

// Placeholders such as %1 and the "|" line marks stay in the returned text; the caller fills in
// the former, after translation, so a translated text must keep them.
QString programText(Text text)
{
    for (const TextEntry &e : Texts)
        if (e.text == text)
            return rt::clipString(engine().VERTAALSTRING(LibraryKey, TextOwner, QString::fromLatin1(e.name),
                                                         QString::fromUtf8(e.english), 0));
    // Reached only by a Text without a row in the table: a new enum value compiles without one and
    // would then show as an empty message.
    return QString();
}

// Restore and backup are judged separately, so the list holds none, one or two texts, the
// restore's first. The caller shows each as a message of its own.
QStringList recoveryTexts(const Recovery &recovery)
{
    QStringList texts;
    switch (recovery.restore) {
    case Interrupted::RestoreFinished:
        texts << programText(Text::RestoreFinishedOnOpen);
        break;
    case Interrupted::RestoreUndone: texts << programText(Text::RestoreUndoneOnOpen); break;
    // The reason may hold a path or other foreign text; messageLiteral keeps a "|" in it from
    // starting a new line of the message.
    case Interrupted::RestoreLeft: texts << programText(Text::RestoreLeftOnOpen).arg(rt::messageLiteral(recovery.detail)); break;
    // Any other outcome adds no text, so an opening with nothing to settle stays silent.
    default: break;
    }
    switch (recovery.backup) {
    case Interrupted::BackupFinished: texts << programText(Text::BackupFinishedOnOpen); break;
    case Interrupted::BackupUndone: texts << programText(Text::BackupUndoneOnOpen); break;
    case Interrupted::BackupLeft: texts << programText(Text::BackupLeftOnOpen).arg(rt::messageLiteral(recovery.detail)); break;
    default: break;
    }
    return texts;
}

// The order matters: structures are registered first, the engine is opened next, its language is
// set, and only then is window translation installed. A return on the way leaves the later steps
// undone, and the program goes on.
void startTranslation(const QString &programDir)
{
    QString dir = programDir.trimmed();
    // An empty directory counts as relative too and becomes the current directory.
    if (QDir::isRelativePath(dir))
        dir = QDir::current().filePath(dir);
    // Done before the language file is looked for, so the structures and texts are registered even
    // when the program stays in English.
    registerStructures();
    // Without a language file the program stays in English; none is made here.
    if (!QFileInfo::exists(rt::findFileNoCase(QDir(dir).filePath(QStringLiteral("ZRVlan.vrx")))))
        return;
    const qint16 language = userLanguage(dir);
    // An empty answer ends the start here: the global language number and the picture language
    // keep their values and no window translation is installed.
    if (engine().INIT(QStringLiteral("ZRV"), dir, PROTAALCLASS::ModeTranslate, language, 0, 0).isEmpty())
        return;
    engine().STELTAAL(language);
    engine().SETTAALMODE(PROTAALCLASS::ModeTranslate);
    // Taken back from the engine after STELTAAL rather than from the number asked for, so that the
    // rest of the program follows the language the engine reports.
    GLO_LANGUAGENO() = engine().GETTAALNO();
    // Pictures get the same number as the texts, so that values formatted for a message do not
    // differ from it in language.
    rt::setPictureLanguage(GLO_LANGUAGENO());
    zrv01::installWindowTranslation();
}

// Works on a frame whose menus and buttons are already declared, since `lastControl` is the number
// declareFrame returns for its last tool button; runFrame calls it after both that and
// startTranslation.
void translateFrame(rt::AppFrame &frame, int lastControl)
{
    const std::unique_ptr<zrv01::TranslationTarget> target = zrv01::TranslationTarget::of(frame);
    // These names must equal those under which registerStructures adds the frame.
    engine().VERTAALSTRUKTUUR(*target, LibraryKey, QStringLiteral("OkaBackMain"), QStringLiteral("AppFrame"),
                              lastControl, 0);
}

// Called at the end of registerStructures, and so by startTranslation as well as by the language
// library. The fourth field stays empty because a single text has no window or frame to open,
// where the structures give a function that builds one.
void registerProgramTexts()
{
    for (const TextEntry &e : Texts)
        zrv01::StructureRegistry::add({LibraryKey, TextOwner, QString::fromLatin1(e.name), {}, QString::fromUtf8(e.english)});
}

} // namespace okaback
