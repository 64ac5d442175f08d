// The description table: one row per file and field of the dictionary's declarations.
#include "base/support/describeallfiles.h"

#include <algorithm>
#include <vector>

#include "base/dictionary/dictionary.h"
#include "base/support/prodictionaryclass.h"
#include "runtime/records/filedecl.h"

namespace zrv01 {

// Walks the declared files in label order and passes each file, its fields and then its memo to
// the dictionary object, deriving type keywords and pictures from the declarations. The queue of
// file entries is sorted by name at the end.
QString fieldTypeKeyword(const rt::FieldDecl &field)
{
    switch (field.type) {
    case rt::FieldType::Byte: return QStringLiteral("BYTE");
    case rt::FieldType::Short: return QStringLiteral("SHORT");
    case rt::FieldType::UShort: return QStringLiteral("USHORT");
    case rt::FieldType::Long: return QStringLiteral("LONG");
    case rt::FieldType::ULong: return QStringLiteral("ULONG");
    case rt::FieldType::SReal: return QStringLiteral("SREAL");
    case rt::FieldType::Real: return QStringLiteral("REAL");
    case rt::FieldType::Decimal: return QStringLiteral("DECIMAL");
    case rt::FieldType::String: return QStringLiteral("STRING");
    case rt::FieldType::Date: return QStringLiteral("DATE");
    }
    return QString();
}

QString recordDriverName()
{
    return QStringLiteral("SQLite");
}

} // namespace zrv01

void DescribeAllFiles(PRODICTIONARYCLASS &dictionary)
{
    std::vector<zrv01::FileId> ids;
    for (int f = 0; f < zrv01::FileCount; ++f)
        ids.push_back(zrv01::FileId(f));
    // Comparing Latin-1 bytes keeps the order independent of the locale, with capitals before
    // small letters.
    std::stable_sort(ids.begin(), ids.end(), [](zrv01::FileId a, zrv01::FileId b) {
        return zrv01::fileDecl(a).label.toLatin1() < zrv01::fileDecl(b).label.toLatin1();
    });
    for (zrv01::FileId id : ids) {
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        const QString driver = decl.kind == rt::FileKind::TextLine ? QStringLiteral("ASCII") : zrv01::recordDriverName();
        // ADDFIELD is given no file name, so the fields of a file have to follow its ADDFILE and
        // precede the next one.
        dictionary.ADDFILE(decl.label, decl.description, decl.prefix, driver);
        for (const rt::FieldDecl &field : decl.fields) {
            // A string's picture comes from its size, so size 30 gives "@s30".
            const QString picture = field.type == rt::FieldType::String
                ? QStringLiteral("@s%1").arg(field.size)
                : field.picture;
            dictionary.ADDFIELD(field.column, field.description, zrv01::fieldTypeKeyword(field), picture);
        }
        if (!decl.memo.name.isEmpty()) {
            // Drops the prefix: "ABC:NOTES" becomes "NOTES". Without a colon indexOf gives -1, so
            // mid(0) keeps the whole name.
            const QString name = decl.memo.name.mid(decl.memo.name.indexOf(QLatin1Char(':')) + 1);
            dictionary.ADDFIELD(name, QString(), QStringLiteral("MEMO"), QStringLiteral("@s255"));
        }
    }
    // The queue pointer may be null. This sort also covers entries present before the call, and
    // equal names keep their order.
    if (dictionary.FILEDEFQ)
        std::stable_sort(dictionary.FILEDEFQ->begin(), dictionary.FILEDEFQ->end(),
                         [](const FileDefEntry &a, const FileDefEntry &b) {
                             return a.FILENAME.toLatin1() < b.FILENAME.toLatin1();
                         });
}
