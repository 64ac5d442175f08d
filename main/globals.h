// The shared globals as the main program uses them (settings file, directories, language,
// computer and user, login handle, the user's font) and the two shared procedures it calls:
// FCVERSION, the data version of the program, and SETCONTROLFILES, the shared-file names of the
// current language.
#pragma once

#include <cstdint>

#include <QString>

namespace orva::glo {

QString &INIFILE();          // full path of the program directory's "Bramb.Ini"
QString &PROGRAMDIR();       // the program directory
QString &DATADIR();          // the chosen data set's directory
QString &COMPUTERNAME();     // 160 characters
QString &WINDOWSUSERNAME();  // 80 characters; empty when the user name could not be read
int &LANGUAGENO();           // 1 English, 2 Afrikaans
int &LANGUAGEMODE();         // 1 translate, 2 save texts for translation
std::int32_t &AppNum();      // the login handle; 0: nobody logged in

struct AnyFontSettings
{
    QString Fontname;        // empty: each window's own
    int FontSize = -1;       // -1: each window's own
    int FontColor = -1;
    int FontStyle = -1;
    int FontCharset = -1;
    int Disable = 0;         // non-zero: windows keep their own fonts
    int Save = 0;            // bit 1 and 2: through the main settings manager; bit 4: read once
    QString SaveName;
    QString SaveSection;
};
AnyFontSettings &AnyFont();

QString FCVERSION();         // "6.0c"
void SETCONTROLFILES();

} // namespace orva::glo
