// Building record-file declarations: offsets follow the declaration order, names are checked
// once here so that the driver can use columns as SQL identifiers without further tests.
#include "runtime/records/filedecl.h"
#include "runtime/records/memoname.h"

#include <algorithm>
#include <cstring>

#include <QRegularExpression>

namespace rt {

namespace {

// Builds the declaration of a record file step by step and answers questions about it. The builder
// gathers everything in one FileDecl beside a running offset, which each added field moves on, and
// build() compares that offset with the expected record size before returning a copy. Fields must
// be added before the keys that use them, because a key looks up its components at once. The
// finished declaration finds fields and keys by name, sameRecord compares two buffers through the
// keys, and alias derives a second declaration under another prefix.
QString afterColon(const QString &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Columns become SQL identifiers; only plain names are declared, so quoting is never relied on
// to keep a declaration from changing a statement.
bool isPlainIdentifier(const QString &name)
{
    // One leading letter or underscore and up to 63 more characters, 64 in all; a blank, a quote
    // or a leading digit fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

} // namespace

// 0 means that the type has no width of its own. field() asserts a width above 0, so strings and
// decimals have to be added through string() and decimal().
int fixedFieldSize(FieldType type)
{
    switch (type) {
    case FieldType::Byte: return 1;
    case FieldType::Short:
    case FieldType::UShort: return 2;
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::SReal:
    case FieldType::Date: return 4;
    case FieldType::Real: return 8;
    case FieldType::Decimal:
    case FieldType::String: return 0;
    }
    return 0;
}

// A name with a colon must match the field's full name, prefix included; a bare name is compared
// with the column. Case is ignored, the first match wins, and -1 means that there is none.
int FileDecl::fieldIndex(const QString &name) const
{
    const QString bare = afterColon(name);
    const bool qualified = name.contains(QLatin1Char(':'));
    for (size_t i = 0; i < fields.size(); ++i) {
        if (qualified ? fields[i].name.compare(name, Qt::CaseInsensitive) == 0
                      : fields[i].column.compare(bare, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool namesTextMemo(const FileDecl &decl, const QString &name)
{
    const MemoDecl &memo = decl.memo;
    // A field of the same name goes before the memo, so the name then does not count as the
    // memo's.
    if (memo.name.isEmpty() || memo.binary || decl.fieldIndex(name) >= 0)
        return false;
    return name.contains(QLatin1Char(':')) ? memo.name.compare(name, Qt::CaseInsensitive) == 0
                                           : afterColon(memo.name).compare(afterColon(name), Qt::CaseInsensitive) == 0;
}

// An auto-number key must always match. If there are other unique keys, one of them matching is
// enough, so a record may change its code and still be known by another. The remaining keys decide
// when there is no such unique key, or when asWritten is set. Example: with a unique code and a
// plain name key, a changed name alone is still the same record, but not with asWritten. Without
// keys the answer is true.
bool sameRecord(const FileDecl &decl, const unsigned char *a, const unsigned char *b, bool asWritten)
{
    const auto same = [&](const KeyDecl &k) {
        return std::all_of(k.components.begin(), k.components.end(), [&](const KeyComponent &c) {
            const FieldDecl &f = decl.fields[size_t(c.field)];
            // Compares the packed bytes, whatever the key's case setting: "Abc" and "ABC" differ
            // here.
            return std::memcmp(a + f.offset, b + f.offset, size_t(f.size)) == 0;
        });
    };
    bool otherUnique = false, oneOtherSame = false, restSame = true;
    for (const KeyDecl &k : decl.keys) {
        // Tested before unique, so an auto-number key that is also unique does not count among the
        // other unique keys.
        if (k.autoNumber) {
            if (!same(k))
                return false;
        } else if (k.unique) {
            otherUnique = true;
            oneOtherSame = oneOtherSame || same(k);
        } else {
            restSame = restSame && same(k);
        }
    }
    if (otherUnique && !oneOtherSame)
        return false;
    // The keys that are not unique tell the record where no other unique key does, and always
    // for a record as written.
    return restSame || (otherUnique && !asWritten);
}

// Unlike fieldIndex, this ignores the prefix on both sides, so a key is found under whatever
// prefix it is asked for.
int FileDecl::keyIndex(const QString &name) const
{
    const QString bare = afterColon(name);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (afterColon(keys[i].name).compare(bare, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// The offset is the sum of the widths added so far, and so the place of the next field.
struct FileDeclBuilder::Private
{
    FileDecl decl;
    int offset = 0;

    void add(const QString &name, FieldType type, int size, int places, const QString &picture,
             const QString &description)
    {
        FieldDecl f;
        f.name = name;
        f.column = afterColon(name);
        Q_ASSERT_X(isPlainIdentifier(f.column), "FileDeclBuilder", "field name is not plain");
        f.type = type;
        f.offset = offset;
        f.size = size;
        f.places = places;
        f.picture = picture;
        f.description = description;
        // No padding is put in for alignment: a Long, a string of 10 and a Short lie at 0, 4 and
        // 14 and fill 16 bytes.
        offset += size;
        decl.fields.push_back(std::move(f));
    }
};

FileDeclBuilder::FileDeclBuilder(const QString &label, const QString &prefix,
                                 const QString &description)
    : d(std::make_unique<Private>())
{
    d->decl.label = label;
    d->decl.prefix = prefix;
    d->decl.description = description;
    // Only a default, which diskName() replaces.
    d->decl.diskName = label.toUpper();
}

// Defined here because unique_ptr needs the complete Private to delete it, and the type is
// complete only in this file.
FileDeclBuilder::~FileDeclBuilder() = default;

FileDeclBuilder &FileDeclBuilder::diskName(const QString &name)
{
    d->decl.diskName = name;
    return *this;
}

FileDeclBuilder &FileDeclBuilder::diskNameFrom(std::function<QString()> source)
{
    // The function is stored, not called, so building a declaration does not yet ask for the name.
    d->decl.diskNameSource = std::move(source);
    return *this;
}

FileDeclBuilder &FileDeclBuilder::textLine()
{
    d->decl.kind = FileKind::TextLine;
    return *this;
}

FileDeclBuilder &FileDeclBuilder::threadPrivate()
{
    d->decl.threadPrivate = true;
    return *this;
}

FileDeclBuilder &FileDeclBuilder::field(const QString &name, FieldType type,
                                        const QString &picture, const QString &description)
{
    Q_ASSERT(fixedFieldSize(type) > 0);
    d->add(name, type, fixedFieldSize(type), 0, picture, description);
    return *this;
}

FileDeclBuilder &FileDeclBuilder::string(const QString &name, int size, const QString &picture,
                                         const QString &description)
{
    Q_ASSERT(size > 0);
    d->add(name, FieldType::String, size, 0, picture, description);
    return *this;
}

FileDeclBuilder &FileDeclBuilder::decimal(const QString &name, int size, int places,
                                          const QString &picture, const QString &description)
{
    // 2w-1 digits must fit a 64-bit scaled integer: widths up to 9 bytes (17 digits).
    Q_ASSERT(size >= 1 && size <= 9 && places >= 0 && places <= 2 * size - 1);
    d->add(name, FieldType::Decimal, size, places, picture, description);
    return *this;
}

FileDeclBuilder &FileDeclBuilder::memo(const QString &name, int size, bool binary)
{
    Q_ASSERT(d->decl.memo.name.isEmpty() && size > 0);
    Q_ASSERT(isPlainIdentifier(afterColon(name)));
    // The offset stays as it is: a memo lies outside the record buffer and does not count in the
    // record size. The assertion above allows one memo to a file.
    d->decl.memo = MemoDecl{name, size, binary};
    return *this;
}

FileDeclBuilder &FileDeclBuilder::key(const QString &name,
                                      std::initializer_list<const char *> components,
                                      unsigned flags, const QString &description)
{
    KeyDecl k;
    k.name = name;
    // alias() relies on this: a description equal to the name is one that nobody wrote.
    k.description = description.isEmpty() ? name : description;
    Q_ASSERT(isPlainIdentifier(afterColon(name)));
    for (const char *c : components) {
        QString fieldName = QString::fromLatin1(c);
        KeyComponent comp;
        // A leading minus marks a descending component and is taken off before the look-up:
        // "-CUS:Date" looks for "CUS:Date".
        if (fieldName.startsWith(QLatin1Char('-'))) {
            comp.descending = true;
            fieldName.remove(0, 1);
        }
        comp.field = d->decl.fieldIndex(fieldName);
        Q_ASSERT_X(comp.field >= 0, "FileDeclBuilder::key", "unknown component field");
        k.components.push_back(comp);
    }
    Q_ASSERT(!k.components.empty());
    k.primary = flags & KeyPrimary;
    // A primary key is unique even when the caller leaves out that flag.
    k.unique = (flags & KeyUnique) || k.primary;
    k.caseSensitive = flags & KeyCaseSensitive;
    k.autoNumber = flags & KeyAutoNumber;
    d->decl.keys.push_back(std::move(k));
    return *this;
}

FileDecl FileDeclBuilder::build(int recordSize)
{
    // A forgotten field or a wrong width shows up here as a sum that differs from the record size.
    Q_ASSERT_X(d->offset == recordSize, "FileDeclBuilder::build",
               "fields do not fill the record size");
    // A file that is not keyed must consist of one string field and have no keys.
    Q_ASSERT(d->decl.kind == FileKind::Keyed
             || (d->decl.fields.size() == 1 && d->decl.fields[0].type == FieldType::String
                 && d->decl.keys.empty()));
    d->decl.recordSize = recordSize;
    return d->decl;
}

FileDecl FileDeclBuilder::alias(const FileDecl &original, const QString &label,
                                const QString &prefix, const QString &description)
{
    FileDecl a = original;
    a.label = label;
    a.prefix = prefix;
    a.description = description;
    // Keeps the address of the original, which must therefore outlive the alias and stay where it
    // is.
    a.aliasOf = &original;
    // Changes only the prefix, "CUS:Name" to "CU2:Name". The columns stay as copied, so both
    // declarations name the same ones.
    const auto rename = [&](QString &name) { name = prefix + QLatin1Char(':') + afterColon(name); };
    for (FieldDecl &f : a.fields)
        rename(f.name);
    for (KeyDecl &k : a.keys) {
        // Must be read before the rename, after which the name would differ from the description
        // in any case.
        const bool ownText = k.description != k.name;
        rename(k.name);
        if (!ownText)
            k.description = k.name;
    }
    if (!a.memo.name.isEmpty())
        rename(a.memo.name);
    return a;
}

} // namespace rt
