// The main program's settings files and their keys: the shared "Bramb.Ini" of the program
// directory ([Language] and [USER]), the "Bramb.Ini" of each data set ([SPECS]), the main
// settings manager ".\orva.INI" (window positions, the user's font) and the window-styling keys
// [orva] of the desktop profile. Every read falls back to its default when the file, section or
// key is missing. A write that fails (a full disk) leaves the file as it was and returns false;
// the program goes on, and the failures are kept until a caller takes them to tell the user.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace rt {
class IniFile;
}

namespace orva {

// File names as the program writes them.
inline constexpr char16_t SharedSettingsName[] = u"Bramb.Ini";
inline constexpr char16_t MainSettingsName[] = u".\\orva.INI";
inline constexpr char16_t StyleFileName[] = u"OrvaS.Ini";

// The files whose writes failed since the last call, each with its reason, and forgets them.
QStringList takeUnwrittenSettings();
// Takes them as a message in the user's language ("|" between lines); empty when none failed.
QString unwrittenSettingsMessage();
QString settingsMessageCaption();

// The language modes of [Language] Mode and of the translation engine.
inline constexpr int ModeTranslate = 1;
inline constexpr int ModeSaveTexts = 2;

// "No_" + computer name + "_" + user name, both without trailing blanks.
QString perUserLanguageKey(const QString &computerName, const QString &userName);

// What [Language] decides at start-up.
struct LanguageChoice
{
    int mode = ModeTranslate;     // GLO:LANGUAGEMODE: 1 translate, 2 save texts
    int language = 1;             // GLO:LANGUAGENO
    bool switchEngine = false;    // the engine is to make `language` current (STELTAAL)
};

// Reads the per-user key, then "No", then "Mode" of [Language] in `shared` and applies the
// mode table: "SAVE"/"2" gives mode 2 and language 1; "TRANSLATE"/"1" mode 1 and a switch of
// the engine to the language read; "ASK"/"3" asks `askMode` (1: save texts, 2: translate, 0:
// closed without a choice, which saves texts and keeps the language read); anything else mode
// 1 and language 1. Letter case and trailing blanks of Mode do not count.
LanguageChoice readLanguageChoice(const rt::IniFile &shared, const QString &computerName,
                                  const QString &userName, const std::function<int()> &askMode);

// [Language] keys written by the program: the run's language under the per-user key at
// shut-down, and "No" when the user picks a language in the frame.
bool writePerUserLanguage(rt::IniFile &shared, const QString &computerName,
                          const QString &userName, int language);
bool writeDefaultLanguage(rt::IniFile &shared, int language);

// [USER] keys of the program directory's "Bramb.Ini".
bool writeProgramKey(const QString &programDir);               // "Prog" := "ZRV"
struct ChosenDataSet
{
    int number = 1;          // S90:DataSetNumber
    QString name;            // S90:DataSetName
    QString directory;       // S90:DataSetDirectory
};
bool writeChosenDataSet(const QString &programDir, const ChosenDataSet &set);

// [SPECS] of a data set's own "Bramb.Ini" (the set's directory followed by "Bramb.Ini").
QString dataSetSettingsFile(const QString &dataSetDirectory);
struct DataSetSpecs
{
    QString programDir;      // "Path"
    QString user;            // "User": the set's name
    QString add1, add2, add3, postCode, telephone, cell, fax, vatNo;
};
bool writeDataSetSpecs(const QString &dataSetDirectory, const DataSetSpecs &specs);
QString dataSetVersion(const QString &dataSetDirectory);      // "Version", default "1"
bool hasDataSetVersion(const QString &dataSetDirectory);      // whether "Version" is set at all
QString dataSetVersionLine(const QString &dataSetDirectory);  // "Version" whole and trimmed; "1" when not set
bool writeDataSetVersion(const QString &dataSetDirectory, const QString &version);
// Writes "Version" only while it still holds `read` (as dataSetVersion gave it when the set was
// chosen): a backup's version that a restore put there since stays with the backup's data, and
// the next choice of the set converts them.
bool writeDataSetVersion(const QString &dataSetDirectory, const QString &version, const QString &read);

// The user's stored font in the main settings manager, section `section` ("AnyFont").
struct StoredFont
{
    QString name;            // "FontName"; empty: the window's own
    int size = -1;           // "FontSize"; -1: the window's own
    int color = -1;          // "FontColor"
    int style = -1;          // "FontStyle"
    int charset = -1;        // "FontCharset"
    int disable = 0;         // "Disable": non-zero keeps every window's own font
};
// The AnyFont globals as one value, and back.
StoredFont userFontGlobals();
void setUserFontGlobals(const StoredFont &font);
// A missing key leaves the member as it was.
void readStoredFont(const rt::IniFile &settings, const QString &section, StoredFont &font);
// Writes the five font keys; "Disable" is never written.
bool writeStoredFont(rt::IniFile &settings, const QString &section, const StoredFont &font);

// A window's position and size under its procedure name in the main settings manager.
void restoreWindowPosition(const rt::IniFile &settings, const QString &name, QWidget *window);
bool storeWindowPosition(rt::IniFile &settings, const QString &name, const QWidget *window);

// The window-styling keys of the desktop profile, section [orva].
struct StyleSettings
{
    QString styleFile;       // "Theme", default: "OrvaS.Ini" in the program's own directory
    bool enabled = true;     // "Enabled", default 1
};
StyleSettings readStyleSettings(const rt::IniFile &profile, const QString &programOwnDir);

} // namespace orva
