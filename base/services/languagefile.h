// The language file: one database in the program directory ("ZRVlan.vrx" for the prefix "ZRV")
// holding the tables pro100 (languages), pro101 (structures), pro102 (packed definitions, see
// PackedDefinition), pro103 and pro104 (words) and pro110 (control types). Only the translation
// engine opens it; this file declares its records, fields and keys. Every key is
// case-insensitive; integers are little-endian, strings Windows-1252 padded with blanks.
#pragma once

#include <QString>

#include "zrv01_export.h"

namespace rt {
struct FileDecl;
}

#pragma pack(push, 1)
// pro100: one row per language; the captions are the choose-language window's texts in it.
struct PRO100Record
{
    qint16 TAALNO;              // language number; 1 English (design language), 2 Afrikaans
    char TAALBESKRYF[25];       // the language's name
    char KIESTAALBYSKRIF[40];   // title of the choose-language window
    char TAALBYSKRIF[20];       // the word "language": list header and tab
    char KIESBYSKRIF[20];       // choose button
    char KLAARBYSKRIF[20];      // close button
    char HELPBYSKRIF[20];       // help button
};
static_assert(sizeof(PRO100Record) == 147);

// pro101: one row per translatable structure or single text.
struct PRO101Record
{
    qint32 STRUKTUURNO;         // highest number + 1; 1 for the first
    char APPNAAM[16];           // library key ("zrv04", "orva")
    char PROCNAAM[80];          // procedure name
    char STRUKTUURNAAM[32];     // "Window", "QuickWindow", ... or a single text's name
    quint8 TIPE;                // type code of the structure's control 0; 2 for a single text
    quint8 GEWYSIG;             // 1 once the recorded design texts changed; never cleared
};
static_assert(sizeof(PRO101Record) == 134);

// pro102: one row per structure and language; the memo DEFINISIE holds the packed definition
// (16384 bytes; 256 for a single text).
struct PRO102Record
{
    qint32 STRUKTUURNO;         // the structure (pro101)
    qint16 TAALNO;              // the language (pro100)
};
static_assert(sizeof(PRO102Record) == 6);

// pro103 and pro104: words and their translations; kept with the file, used by nothing.
struct PRO103Record
{
    qint32 WOORDNO;
    char WOORD[25];
};
static_assert(sizeof(PRO103Record) == 29);

struct PRO104Record
{
    qint32 WOORDNO;
    qint16 TAALNO;
    char WOORD[25];
};
static_assert(sizeof(PRO104Record) == 31);

// pro110: per control-type code, which of a control's three texts are translated.
struct PRO110Record
{
    qint32 CONTROLEQNO;         // the code stored in definitions
    char CONTROLNAAM[15];       // name of the control type
    quint8 TEXTTOELAATBAAR;     // 1: the text is translated
    quint8 HLPTOELAATBAAR;      // 1: the status-bar message is translated
    quint8 TIPTOELAATBAAR;      // 1: the tool tip is translated
};
static_assert(sizeof(PRO110Record) == 22);
#pragma pack(pop)

class ORVA_ZRV01_EXPORT LanguageFile
{
public:
    enum Table : int { Pro100, Pro101, Pro102, Pro103, Pro104, Pro110, TableCount };

    // Key numbers, in declaration order of each table.
    static constexpr int F100_TAALNOKEY = 0;
    static constexpr int F100_TAALBESKRYFKEY = 1;
    static constexpr int F101_STRUKTUURNOKEY = 0;
    static constexpr int F101_STRUKTUURIDKEY = 1;
    static constexpr int F102_STRUKTUURNOKEY = 0;
    static constexpr int F102_TAALNOKEY = 1;
    static constexpr int F110_CONTROLEQNOKEY = 0;

    static constexpr int DefinitionMemoSize = 16384;

    // The declaration of a table; its disk name is set when the engine opens it.
    static const rt::FileDecl &declaration(Table table);
    // "pro100" ... "pro110".
    static QString tableName(Table table);

    // The program directory: $ORVA_HOME when set, else ~/.local/share/orva.
    static QString programDirectory();
    // The directory that `path` names: the program directory for "Program Path" (any case,
    // trailing blanks ignored), else `path` itself; completed with "/" unless empty.
    static QString directoryFor(const QString &path);

    // A STRING field of a record: `text` as Windows-1252, cut to `size` and padded with blanks.
    static void setString(char *field, int size, const QString &text);
    // A STRING field's text without its trailing blanks.
    static QString string(const char *field, int size);
};
