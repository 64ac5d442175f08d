// The process-wide globals of ZRV01, each one instance with its initial value.
#include "base/dictionary/globals.h"

#include "runtime/core/language.h"

namespace {

// Every process-wide global in one place, so their initial values read as a table.
struct Globals
{
    QString iniFile;
    QString computerName;
    QString windowsUserName;
    QString programDir;
    QString dataDir;
    quint8 languageMode = 0;
    AppNumQueueType appNumQueue;
    QString fontName;
    // The three -1 defaults below and this one need a value outside the normal range, since 0 is
    // itself a real setting: as an RGB colour it is black.
    qint32 fontSize = -1;
    qint32 fontColor = -1;
    qint32 fontStyle = -1;
    qint32 fontCharset = -1;
    qint32 fontDisable = 0;
    qint32 fontSave = 0;
    QString fontSaveName;
    QString fontSaveSection;
};

Globals &globals()
{
    // A function-local static is built on the first call, so an accessor used during another
    // file's static initialisation still finds a constructed object. Later calls return the same
    // instance, so references stay valid until the program's static destruction.
    static Globals g;
    return g;
}

} // namespace

// Returning a reference makes the call assignable: GLO_INIFILE() = path writes straight into the
// shared field, and every later caller sees it.
QString &GLO_INIFILE() { return globals().iniFile; }
QString &GLO_COMPUTERNAME() { return globals().computerName; }
QString &GLO_WINDOWSUSERNAME() { return globals().windowsUserName; }
QString &GLO_PROGRAMDIR() { return globals().programDir; }
QString &GLO_DATADIR() { return globals().dataDir; }
// The language number has no field in Globals; a write here changes the runtime's own value.
qint16 &GLO_LANGUAGENO() { return rt::languageNumber(); }
quint8 &GLO_LANGUAGEMODE() { return globals().languageMode; }
AppNumQueueType &AppNumQueue() { return globals().appNumQueue; }
QString &AnyFont_Fontname() { return globals().fontName; }
qint32 &AnyFont_FontSize() { return globals().fontSize; }
qint32 &AnyFont_FontColor() { return globals().fontColor; }
qint32 &AnyFont_FontStyle() { return globals().fontStyle; }
qint32 &AnyFont_FontCharset() { return globals().fontCharset; }
qint32 &AnyFont_Disable() { return globals().fontDisable; }
qint32 &AnyFont_Save() { return globals().fontSave; }
QString &AnyFont_SaveName() { return globals().fontSaveName; }
QString &AnyFont_SaveSection() { return globals().fontSaveSection; }
