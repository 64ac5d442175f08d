// The main program's settings keys; see settingsfiles.h.
#include "main/settingsfiles.h"

#include <mutex>
#include <utility>

#include <QRect>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "runtime/core/language.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/ui/message.h"

namespace orva {

namespace {

const QString Language = QStringLiteral("Language");
const QString User = QStringLiteral("USER");
const QString Specs = QStringLiteral("SPECS");

QString programSettings(const QString &programDir)
{
    return rt::clipString(programDir) + QLatin1Char('/') + QString::fromUtf16(SharedSettingsName);
}

// Guards g_unwritten, which is filled by told() and emptied by takeUnwrittenSettings().
std::mutex g_unwrittenMutex;
QStringList g_unwritten;

// A failed write keeps the file as it was; the failure is kept for the caller to tell.
bool told(const rt::IniFile &file, bool written)
{
    if (written)
        return true;
    const std::lock_guard lock(g_unwrittenMutex);
    // The same error text is kept once, so a file that fails in the same way on several writes
    // gives the user one line, not many.
    if (!g_unwritten.contains(file.errorString()))
        g_unwritten.append(file.errorString());
    return false;
}

// Several keys of one file are written with one replacement of it.
bool put(rt::IniFile &file, const QList<rt::IniFile::Entry> &entries)
{
    // All writers in this file except the conditional version writer end here, so their failures
    // reach the list that unwrittenSettingsMessage() shows.
    return told(file, file.setValues(entries));
}

bool put(rt::IniFile &file, const QString &section, const QString &key, const QString &value)
{
    return put(file, {{section, key, value}});
}

} // namespace

QStringList takeUnwrittenSettings()
{
    const std::lock_guard lock(g_unwrittenMutex);
    // Reading and emptying happen under one lock, so a failure added by another thread meanwhile
    // is neither lost nor told twice.
    return std::exchange(g_unwritten, {});
}

QString unwrittenSettingsMessage()
{
    // This empties the list, so the caller must show the returned text: a second call returns an
    // empty string unless another write has failed since.
    const QStringList failed = takeUnwrittenSettings();
    if (failed.isEmpty())
        return QString();
    return rt::inLanguage("These settings could not be written; each file keeps its former settings:|%1",
                     "Hierdie instellings kon nie geskryf word nie; elke lêer behou sy vorige instellings:|%1")
        .arg(rt::messageLiteral(failed.join(QLatin1Char('\n'))));
}

QString settingsMessageCaption()
{
    return rt::inLanguage("Settings Files", "Instellingslêers");
}

QString perUserLanguageKey(const QString &computerName, const QString &userName)
{
    // Computer "DESK" and user "anna" give "No_DESK_anna". Reader and writer both build the key
    // here; a change in its form would orphan the languages already stored.
    return QStringLiteral("No_") + rt::clipString(computerName) + QLatin1Char('_') + rt::clipString(userName);
}

LanguageChoice readLanguageChoice(const rt::IniFile &shared, const QString &computerName,
                                  const QString &userName, const std::function<int()> &askMode)
{
    LanguageChoice choice;
    // Zero stands for "no language of its own": a missing key and a stored 0 both fall through to
    // the shared "No" key, and without that to language 1.
    choice.language = int(shared.intValue(Language, perUserLanguageKey(computerName, userName), 0));
    if (choice.language == 0)
        choice.language = int(shared.intValue(Language, QStringLiteral("No"), 1));

    // Upper-casing lets "ask" and "Ask" match too; a missing Mode reads as "1", the translating
    // case.
    const QString mode = rt::clipString(shared.value(Language, QStringLiteral("Mode"), QStringLiteral("1"))).toUpper();
    if (mode == QLatin1String("SAVE") || mode == QLatin1String("2")) {
        choice.mode = ModeSaveTexts;
        // Saving texts works from language 1, so the language read above is overridden for this
        // run.
        choice.language = 1;
    } else if (mode == QLatin1String("TRANSLATE") || mode == QLatin1String("1")) {
        choice.switchEngine = true;
    } else if (mode == QLatin1String("ASK") || mode == QLatin1String("3")) {
        // With no callback the result is 0, the same as a menu closed without a choice.
        const int item = askMode ? askMode() : 0;
        // Turns the menu item into the mode number: item 1 gives 2, item 2 gives 1. Item 0 would
        // give 3, which the last branch below replaces.
        choice.mode = 3 - item;
        if (item == 1)
            choice.language = 1;
        else if (item == 2)
            choice.switchEngine = true;
        else
            choice.mode = ModeSaveTexts;   // closed without a choice: the language stays as read
    } else {
        // An unknown Mode falls back to language 1 and leaves the mode and switchEngine at the
        // defaults of LanguageChoice.
        choice.language = 1;
    }
    return choice;
}

bool writePerUserLanguage(rt::IniFile &shared, const QString &computerName, const QString &userName,
                          int language)
{
    // This is the key readLanguageChoice() looks at first; writing 0 makes the shared default
    // apply again.
    return put(shared, Language, perUserLanguageKey(computerName, userName), QString::number(language));
}

bool writeDefaultLanguage(rt::IniFile &shared, int language)
{
    return put(shared, Language, QStringLiteral("No"), QString::number(language));
}

bool writeProgramKey(const QString &programDir)
{
    rt::IniFile file(programSettings(programDir));
    return put(file, User, QStringLiteral("Prog"), QStringLiteral("ZRV"));
}

bool writeChosenDataSet(const QString &programDir, const ChosenDataSet &set)
{
    rt::IniFile file(programSettings(programDir));
    // Name, directory and number go out in one replacement, so a failed write cannot leave the
    // name of one data set beside the directory of another.
    return put(file, {{User, QStringLiteral("Name"), set.name},
                      {User, QStringLiteral("Datadrive"), rt::clipString(set.directory)},
                      {User, QStringLiteral("LastUsed"), QString::number(set.number)}});
}

QString dataSetSettingsFile(const QString &dataSetDirectory)
{
    QString dir = rt::clipString(dataSetDirectory);
    // Either kind of slash counts as an ending, so "/data/a" and "/data/a/" lead to the same file.
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + QString::fromUtf16(SharedSettingsName);
}

bool writeDataSetSpecs(const QString &dataSetDirectory, const DataSetSpecs &specs)
{
    rt::IniFile file(dataSetSettingsFile(dataSetDirectory));
    // Version is not among these keys; it has its own writers below.
    return put(file, {{Specs, QStringLiteral("Path"), rt::clipString(specs.programDir)},
                      {Specs, QStringLiteral("User"), rt::clipString(specs.user)},
                      {Specs, QStringLiteral("Add1"), specs.add1},
                      {Specs, QStringLiteral("Add2"), specs.add2},
                      {Specs, QStringLiteral("Add3"), specs.add3},
                      {Specs, QStringLiteral("PCode"), specs.postCode},
                      {Specs, QStringLiteral("Telephone"), specs.telephone},
                      {Specs, QStringLiteral("Cell"), specs.cell},
                      {Specs, QStringLiteral("Faxnumber"), specs.fax},
                      {Specs, QStringLiteral("VATNo"), specs.vatNo}});
}

namespace {
QString versionOf(const std::optional<QString> &stored)
{
    // Only a missing key gives "1"; a key stored empty stays empty. The text is cut to five
    // characters, so "12.3456" becomes "12.34".
    return stored.value_or(QStringLiteral("1")).left(5);
}
} // namespace

QString dataSetVersion(const QString &dataSetDirectory)
{
    return versionOf(rt::IniFile(dataSetSettingsFile(dataSetDirectory)).find(Specs, QStringLiteral("Version")));
}

QString dataSetVersionLine(const QString &dataSetDirectory)
{
    // Unlike dataSetVersion(), this gives the whole line without the cut, and a blank value counts
    // as missing and becomes "1".
    const QString line = rt::IniFile(dataSetSettingsFile(dataSetDirectory)).value(Specs, QStringLiteral("Version"), QString()).trimmed();
    return line.isEmpty() ? QStringLiteral("1") : line;
}

bool hasDataSetVersion(const QString &dataSetDirectory)
{
    // Tells a stored version from the "1" that the two readers above supply when there is none.
    return !rt::IniFile(dataSetSettingsFile(dataSetDirectory)).value(Specs, QStringLiteral("Version"), QString()).trimmed().isEmpty();
}

bool writeDataSetVersion(const QString &dataSetDirectory, const QString &version)
{
    rt::IniFile file(dataSetSettingsFile(dataSetDirectory));
    return put(file, Specs, QStringLiteral("Version"), version);
}

bool writeDataSetVersion(const QString &dataSetDirectory, const QString &version, const QString &read)
{
    rt::IniFile file(dataSetSettingsFile(dataSetDirectory));
    // Writes only while the stored version still equals the one the caller read, so a change made
    // in between is not overwritten. The stored side is cut to five characters and a missing key
    // counts as "1", so the value to pass is the one from dataSetVersion(); a longer line such as
    // "12.3456" would not match "12.34".
    return told(file, file.setValueIf(Specs, QStringLiteral("Version"), version, [&](const std::optional<QString> &now) {
        return versionOf(now).trimmed() == read.trimmed();
    }));
}

StoredFont userFontGlobals()
{
    // The values are matched to the fields of StoredFont by position, so this order must follow
    // the struct's declaration.
    return {AnyFont_Fontname(), AnyFont_FontSize(), AnyFont_FontColor(), AnyFont_FontStyle(), AnyFont_FontCharset(),
            AnyFont_Disable()};
}

void setUserFontGlobals(const StoredFont &font)
{
    AnyFont_Fontname() = font.name;
    AnyFont_FontSize() = font.size;
    AnyFont_FontColor() = font.color;
    AnyFont_FontStyle() = font.style;
    AnyFont_FontCharset() = font.charset;
    AnyFont_Disable() = font.disable;
}

void readStoredFont(const rt::IniFile &settings, const QString &section, StoredFont &font)
{
    // A missing key keeps the name already in the font, while a key stored empty replaces it.
    if (auto v = settings.find(section, QStringLiteral("FontName")))
        font.name = *v;
    // The font's present values serve as defaults, so the caller must fill it before the call;
    // keys absent from the section leave their fields unchanged.
    font.size = int(settings.intValue(section, QStringLiteral("FontSize"), font.size));
    font.color = int(settings.intValue(section, QStringLiteral("FontColor"), font.color));
    font.style = int(settings.intValue(section, QStringLiteral("FontStyle"), font.style));
    font.charset = int(settings.intValue(section, QStringLiteral("FontCharset"), font.charset));
    font.disable = int(settings.intValue(section, QStringLiteral("Disable"), font.disable));
}

bool writeStoredFont(rt::IniFile &settings, const QString &section, const StoredFont &font)
{
    // Disable is read by readStoredFont() but is not among the keys written here.
    return put(settings, {{section, QStringLiteral("FontName"), font.name},
                          {section, QStringLiteral("FontSize"), QString::number(font.size)},
                          {section, QStringLiteral("FontColor"), QString::number(font.color)},
                          {section, QStringLiteral("FontStyle"), QString::number(font.style)},
                          {section, QStringLiteral("FontCharset"), QString::number(font.charset)}});
}

void restoreWindowPosition(const rt::IniFile &settings, const QString &name, QWidget *window)
{
    const qint64 w = settings.intValue(name, QStringLiteral("Width"), 0);
    const qint64 h = settings.intValue(name, QStringLiteral("Height"), 0);
    // Missing sizes read as 0, so a window never stored keeps the geometry it has, and its
    // maximised state is not read either.
    if (w <= 0 || h <= 0)
        return;
    const int x = int(settings.intValue(name, QStringLiteral("XPos"), window->x()));
    const int y = int(settings.intValue(name, QStringLiteral("YPos"), window->y()));
    // The geometry is set before the maximised state, so that un-maximising returns the window to
    // the stored rectangle.
    window->setGeometry(QRect(x, y, int(w), int(h)));
    if (settings.intValue(name, QStringLiteral("Maximize"), 0) != 0)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool storeWindowPosition(rt::IniFile &settings, const QString &name, const QWidget *window)
{
    // For a maximised window the rectangle it would return to is stored; its current geometry
    // would make the full-screen size the normal one at the next start.
    const QRect r = window->isMaximized() ? window->normalGeometry() : window->geometry();
    return put(settings, {{name, QStringLiteral("XPos"), QString::number(r.x())},
                          {name, QStringLiteral("YPos"), QString::number(r.y())},
                          {name, QStringLiteral("Width"), QString::number(r.width())},
                          {name, QStringLiteral("Height"), QString::number(r.height())},
                          {name, QStringLiteral("Maximize"), window->isMaximized() ? QStringLiteral("1") : QStringLiteral("0")}});
}

StyleSettings readStyleSettings(const rt::IniFile &profile, const QString &programOwnDir)
{
    StyleSettings s;
    const QString own = programOwnDir + QLatin1Char('/') + QString::fromUtf16(StyleFileName);
    // The style file beside the program is used only when the profile has no Theme key.
    s.styleFile = profile.value(QStringLiteral("orva"), QStringLiteral("Theme"), own);
    // Styling is on when the key is missing; only a value of 0 turns it off.
    s.enabled = profile.intValue(QStringLiteral("orva"), QStringLiteral("Enabled"), 1) != 0;
    return s;
}

} // namespace orva
