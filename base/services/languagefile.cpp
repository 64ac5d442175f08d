// Declarations of the language file's tables.
#include "base/services/languagefile.h"

#include <cstring>

#include <QDir>

#include "base/services/proutilclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/filenames.h"
#include "runtime/records/filedecl.h"

namespace {

// Declares the language file's six tables and converts text between QString and the blank-padded
// fields of their records. Each builder lists its fields in the order and widths of the matching
// packed struct in the header, because records are read and written through that struct. The Table
// enum indexes both the declarations and the table names, so the enum and the two arrays must keep
// one order. The directory functions turn a configured path, or the words "Program Path", into a
// directory prefix.
rt::FileDecl makePro100()
{
    return rt::FileDeclBuilder(QStringLiteral("pro100"), QStringLiteral("F100"), QStringLiteral("Languages"))
        .diskName(QStringLiteral("pro100"))
        .field(QStringLiteral("F100:TAALNO"), rt::FieldType::Short)
        .string(QStringLiteral("F100:TAALBESKRYF"), 25)
        .string(QStringLiteral("F100:KIESTAALBYSKRIF"), 40)
        .string(QStringLiteral("F100:TAALBYSKRIF"), 20)
        .string(QStringLiteral("F100:KIESBYSKRIF"), 20)
        .string(QStringLiteral("F100:KLAARBYSKRIF"), 20)
        .string(QStringLiteral("F100:HELPBYSKRIF"), 20)
        .key(QStringLiteral("F100:TAALNOKEY"), {"F100:TAALNO"}, rt::KeyPrimary | rt::KeyUnique)
        .key(QStringLiteral("F100:TAALBESKRYFKEY"), {"F100:TAALBESKRYF"}, rt::KeyUnique)
        .build(sizeof(PRO100Record));
}

// STRUKTUURIDKEY finds a structure by library, procedure and structure name. Merging two files
// relies on it, since each file numbers its structures itself and the same structure can have
// different numbers.
rt::FileDecl makePro101()
{
    return rt::FileDeclBuilder(QStringLiteral("pro101"), QStringLiteral("F101"), QStringLiteral("Structures"))
        .diskName(QStringLiteral("pro101"))
        .field(QStringLiteral("F101:STRUKTUURNO"), rt::FieldType::Long)
        .string(QStringLiteral("F101:APPNAAM"), 16)
        .string(QStringLiteral("F101:PROCNAAM"), 80)
        .string(QStringLiteral("F101:STRUKTUURNAAM"), 32)
        .field(QStringLiteral("F101:TIPE"), rt::FieldType::Byte)
        .field(QStringLiteral("F101:GEWYSIG"), rt::FieldType::Byte)
        .key(QStringLiteral("F101:STRUKTUURNOKEY"), {"F101:STRUKTUURNO"}, rt::KeyPrimary | rt::KeyUnique)
        .key(QStringLiteral("F101:STRUKTUURIDKEY"), {"F101:APPNAAM", "F101:PROCNAAM", "F101:STRUKTUURNAAM"},
             rt::KeyUnique)
        .build(sizeof(PRO101Record));
}

// The memo lies outside the record, so the fields add up to 4 + 2 = 6 bytes. Both keys cover the
// same pair in opposite order: the first groups a structure's languages together, which lets a
// reader stop as soon as STRUKTUURNO changes; the second groups a language's structures.
rt::FileDecl makePro102()
{
    return rt::FileDeclBuilder(QStringLiteral("pro102"), QStringLiteral("F102"), QStringLiteral("Definitions"))
        .diskName(QStringLiteral("pro102"))
        .field(QStringLiteral("F102:STRUKTUURNO"), rt::FieldType::Long)
        .field(QStringLiteral("F102:TAALNO"), rt::FieldType::Short)
        .memo(QStringLiteral("F102:DEFINISIE"), LanguageFile::DefinitionMemoSize, true)
        .key(QStringLiteral("F102:STRUKTUURNOKEY"), {"F102:STRUKTUURNO", "F102:TAALNO"}, rt::KeyUnique)
        .key(QStringLiteral("F102:TAALNOKEY"), {"F102:TAALNO", "F102:STRUKTUURNO"}, rt::KeyUnique)
        .build(sizeof(PRO102Record));
}

rt::FileDecl makePro103()
{
    return rt::FileDeclBuilder(QStringLiteral("pro103"), QStringLiteral("F103"), QStringLiteral("Words"))
        .diskName(QStringLiteral("pro103"))
        .field(QStringLiteral("F103:WOORDNO"), rt::FieldType::Long)
        .string(QStringLiteral("F103:WOORD"), 25)
        .key(QStringLiteral("F103:WOORDNOKEY"), {"F103:WOORDNO"}, rt::KeyPrimary | rt::KeyUnique)
        .key(QStringLiteral("F103:WOORDKEY"), {"F103:WOORD"}, rt::KeyUnique)
        .build(sizeof(PRO103Record));
}

// TAALNOKEY is not unique, so two words may share one translation within a language.
rt::FileDecl makePro104()
{
    return rt::FileDeclBuilder(QStringLiteral("pro104"), QStringLiteral("F104"), QStringLiteral("Translated words"))
        .diskName(QStringLiteral("pro104"))
        .field(QStringLiteral("F104:WOORDNO"), rt::FieldType::Long)
        .field(QStringLiteral("F104:TAALNO"), rt::FieldType::Short)
        .string(QStringLiteral("F104:WOORD"), 25)
        .key(QStringLiteral("F104:WOORDNOKEY"), {"F104:WOORDNO", "F104:TAALNO"}, rt::KeyPrimary | rt::KeyUnique)
        .key(QStringLiteral("F104:TAALNOKEY"), {"F104:TAALNO", "F104:WOORD"})
        .build(sizeof(PRO104Record));
}

// The key numbers in the header follow the order of the key calls; CONTROLEQNOKEY must stay first
// to remain key 0.
rt::FileDecl makePro110()
{
    return rt::FileDeclBuilder(QStringLiteral("pro110"), QStringLiteral("F110"), QStringLiteral("Control types"))
        .diskName(QStringLiteral("pro110"))
        .field(QStringLiteral("F110:CONTROLEQNO"), rt::FieldType::Long)
        .string(QStringLiteral("F110:CONTROLNAAM"), 15)
        .field(QStringLiteral("F110:TEXTTOELAATBAAR"), rt::FieldType::Byte)
        .field(QStringLiteral("F110:HLPTOELAATBAAR"), rt::FieldType::Byte)
        .field(QStringLiteral("F110:TIPTOELAATBAAR"), rt::FieldType::Byte)
        .key(QStringLiteral("F110:CONTROLEQNOKEY"), {"F110:CONTROLEQNO"}, rt::KeyPrimary | rt::KeyUnique)
        .key(QStringLiteral("F110:CONTROLNAAMKEY"), {"F110:CONTROLNAAM"}, rt::KeyUnique)
        .build(sizeof(PRO110Record));
}

} // namespace

const rt::FileDecl &LanguageFile::declaration(Table table)
{
    // The first call builds all six declarations, whichever table is asked for; later calls return
    // references to the same objects, which live until the program exits.
    static const rt::FileDecl decls[TableCount] = {makePro100(), makePro101(), makePro102(),
                                                   makePro103(), makePro104(), makePro110()};
    // TableCount is a count and not a table. The check vanishes in builds without assertions, so
    // callers must pass a real table.
    Q_ASSERT(table >= 0 && table < TableCount);
    return decls[table];
}

QString LanguageFile::tableName(Table table)
{
    static const char *const names[TableCount] = {"pro100", "pro101", "pro102", "pro103", "pro104", "pro110"};
    return QString::fromLatin1(names[table]);
}

QString LanguageFile::programDirectory()
{
    // An unset variable reads as an empty string, so unset and empty both lead to the default
    // below.
    const QString home = qEnvironmentVariable("ORVA_HOME");
    if (!home.isEmpty())
        return home;
    return QDir::homePath() + QStringLiteral("/.local/share/orva");
}

QString LanguageFile::directoryFor(const QString &path)
{
    QString dir = path;
    // Blanks go before the comparison, so "program path  " still matches; a path of blanks alone
    // becomes empty.
    while (dir.endsWith(QLatin1Char(' ')))
        dir.chop(1);
    if (dir.compare(QLatin1StringView("Program Path"), Qt::CaseInsensitive) == 0)
        dir = programDirectory();
    else
        dir = rt::posixName(dir);
    PROUTILCLASS::ADDSLASHTOPATH(dir);
    return dir;
}

void LanguageFile::setString(char *field, int size, const QString &text)
{
    // The cut comes after conversion, so size counts bytes of the field, at one byte per
    // character.
    const QByteArray bytes = rt::toWindows1252(text).left(size);
    // Blanks first, so no tail of an older value survives: "Taal" in a 20-byte field becomes 4
    // letters and 16 blanks. A full field has no terminating zero.
    std::memset(field, ' ', size_t(size));
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString LanguageFile::string(const char *field, int size)
{
    int n = size;
    // Counts back from the end, so inner and leading blanks stay and an all-blank field gives an
    // empty string.
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return rt::fromWindows1252(QByteArrayView(field, n));
}
