// The shared globals the main program uses; see globals.h.
#include "main/globals.h"

#include <QDir>

#include "base/dictionary/sharedfilenames.h"
#include "runtime/core/inifile.h"

namespace orva::glo {

// Keeps the program's shared values as function-local statics handed out by reference, so each is
// created at its first call and callers read and assign it through the same function.
// SETCONTROLFILES builds the shared file names and the Secwin.Ini settings from PROGRAMDIR and
// LANGUAGENO; both must be set before it runs, and its results keep the old directory and language
// until it runs again.
QString &INIFILE() { static QString v; return v; }
QString &PROGRAMDIR() { static QString v; return v; }
QString &DATADIR() { static QString v; return v; }
QString &COMPUTERNAME() { static QString v; return v; }
QString &WINDOWSUSERNAME() { static QString v; return v; }
int &LANGUAGENO() { static int v = 0; return v; }
int &LANGUAGEMODE() { static int v = 0; return v; }
std::int32_t &AppNum() { static std::int32_t v = 0; return v; }
AnyFontSettings &AnyFont() { static AnyFontSettings v; return v; }

QString FCVERSION()
{
    return QStringLiteral("6.0c");
}

void SETCONTROLFILES()
{
    const QString dir = PROGRAMDIR().trimmed();
    // A number other than 2, also the initial 0, takes the English names.
    const bool afrikaans = LANGUAGENO() == 2;
    GLO_SYS90() = dir + QStringLiteral("/QzS90");
    GLO_SYS92() = dir + QStringLiteral("/QzS92");
    GLO_A01() = dir + (afrikaans ? QStringLiteral("/MrA01a") : QStringLiteral("/MrA01e"));
    rt::IniFile secwin(dir + QStringLiteral("/Secwin.Ini"));
    (void)secwin.setValue(u"SecWin", u"Path", dir);
    (void)secwin.setValue(u"SecWin", u"LanguageFile", afrikaans ? QStringLiteral("Afrik.Irf") : QStringLiteral("Eng.Irf"));
    (void)secwin.setValue(u"SecWin", u"LanguagePath", dir);
}

} // namespace orva::glo
