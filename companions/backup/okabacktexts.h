// The backup program's language: the texts it builds in code (single texts of the language file,
// so that they come in the user's language like its windows), the start of translation from the
// program directory's language file, and the translation of its frame.
#pragma once

#include <QString>
#include <QStringList>

namespace rt {
class AppFrame;
}

namespace okaback {

struct Recovery;

enum class Text : quint8 {
    FrameCaption,
    ProgramCaption,
    BackupCaption,
    RestoreCaption,
    ExtDrive,
    InsertForBackup,
    InsertForRestore,
    BackupDone,
    CountNotRecorded,
    HardDiskFailed,
    DriveFailed,
    Busy,
    SafetyKept,
    AskRestore,
    YesNo,
    RestoreDone,
    RestoreFailed,
    RestoreFinishedOnOpen,
    RestoreUndoneOnOpen,
    RestoreLeftOnOpen,
    BackupFinishedOnOpen,
    BackupUndoneOnOpen,
    BackupLeftOnOpen,
    ClosesWhenDone,
    FolderTooLong,
    HardDiskAdvice,
    DriveAdvice,
    AskRestoreIntoEmpty,
    ChooseFolderForRestore,
    BackupRefused,
};

// The text in the user's language (English until translation starts).
QString programText(Text text);
// The message texts that tell what opening the data set did about work that was cut short.
QStringList recoveryTexts(const Recovery &recovery);

// Opens the language file of `programDir` (relative: below the current directory), when it has
// one, in the user's language: the one the main program passes in ORVA_LANGUAGE, else the
// default language of the program directory's shared settings. From then on every window opens
// translated.
void startTranslation(const QString &programDir);
// Translates the frame's caption, menus and toolbar tips (numbers 0 down to `lastControl`).
void translateFrame(rt::AppFrame &frame, int lastControl);

// Registers the texts for the language build.
void registerProgramTexts();

} // namespace okaback
