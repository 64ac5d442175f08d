// Record groups: layouts from declarations, element text, and the check of typed values.
#include "base/support/recordgroup.h"

#include <cmath>
#include <limits>

#include "base/dictionary/globals.h"
#include "base/services/recordtext.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"

// Turns a record buffer into numbered fields whose elements can be read, checked and written as
// text. The group keeps just the pointer to the buffer, so the buffer has to outlive it. Fields
// and elements both count from 1; element() turns such a pair into the declaration of a single
// cell, which text() and setText() hand to RecordText. checkValue() touches no storage: it runs
// before setText(), and the text it returns is the form to write.
RecordGroup::RecordGroup(unsigned char *buffer, int size, std::vector<RecordLayoutField> fields)
    : m_buffer(buffer), m_size(size), m_fields(std::move(fields))
{
}

RecordGroup RecordGroup::ofFile(const rt::FileDecl &decl, unsigned char *buffer)
{
    std::vector<RecordLayoutField> fields;
    // Each declared field becomes one plain element with group false, so the array and group
    // branches below matter for layouts that callers build themselves.
    for (const rt::FieldDecl &f : decl.fields)
        fields.push_back({f.name.toUpper(), f.type, f.offset, f.size, f.places, 1, false});
    return RecordGroup(buffer, decl.recordSize, std::move(fields));
}

bool RecordGroup::sharesStorageWithPrevious(int n) const
{
    // Field 1 has no predecessor; the test also keeps both field() calls inside the vector.
    if (n <= 1 || n > fieldCount())
        return false;
    const RecordLayoutField &before = field(n - 1), &now = field(n);
    // A group covers all its members, so a comparison with its end would prove nothing; the equal
    // offset marks its first member.
    if (before.group)
        return now.offset == before.offset;
    // With field n-1 at offset 4, size 2 and 3 elements, its storage ends at 10: a field at 8
    // shares it, one at 10 does not.
    return now.offset < before.offset + before.size * before.elements;
}

rt::FieldDecl RecordGroup::element(int n, int e) const
{
    const RecordLayoutField &f = field(n);
    rt::FieldDecl d;
    d.type = f.group ? rt::FieldType::String : f.type;
    // For offset 10 and size 4, element 3 starts at 10 + 2 * 4 = 18. Neither n nor e is checked
    // here, so callers must pass numbers in range.
    d.offset = f.offset + (e - 1) * f.size;
    d.size = f.size;
    d.places = f.places;
    return d;
}

QString RecordGroup::text(int n, int e) const
{
    return zrv01::RecordText::fieldText(element(n, e), m_buffer);
}

void RecordGroup::setText(int n, int e, const QString &text)
{
    zrv01::RecordText::setFieldText(element(n, e), text, m_buffer);
}

std::optional<QString> RecordGroup::checkValue(int n, const QString &text, QString *refusal) const
{
    const RecordLayoutField &f = field(n);
    // Returns nullopt itself, so that a failed check can set the sentence and leave in one
    // statement.
    auto refuse = [&](const QString &why) -> std::optional<QString> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    const QString t = text.trimmed();
    const bool af = zrv01::inAfrikaans();
    if (f.group || f.type == rt::FieldType::String) {
        // Takes the text as typed, not the trimmed t, so that leading blanks count towards the
        // length.
        const QString value = rt::clipString(text);
        if (value.size() > f.size)
            return refuse((af ? QStringLiteral("\"%1\" is langer as die %2 karakters wat die veld hou.") : QStringLiteral("\"%1\" is longer than the %2 characters the field holds.")).arg(value).arg(f.size));
        return value;
    }
    if (f.type == rt::FieldType::Real || f.type == rt::FieldType::SReal) {
        bool ok = false;
        const double d = t.isEmpty() ? 0 : t.toDouble(&ok);
        if (!t.isEmpty() && (!ok || !std::isfinite(d)))
            return refuse((af ? QStringLiteral("\"%1\" is nie 'n getal nie.") : QStringLiteral("\"%1\" is not a number.")).arg(t));
        if (f.type == rt::FieldType::SReal && std::abs(d) > double(std::numeric_limits<float>::max()))
            return refuse((af ? QStringLiteral("%1 is te groot vir die veld.") : QStringLiteral("%1 is too large for the field.")).arg(t));
        return t.isEmpty() ? QStringLiteral("0") : t;
    }
    const std::optional<rt::Decimal> value = rt::Decimal::fromString(t.isEmpty() ? QStringLiteral("0") : t);
    if (!value)
        return refuse((af ? QStringLiteral("\"%1\" is nie 'n getal nie.") : QStringLiteral("\"%1\" is not a number.")).arg(t));
    if (f.type == rt::FieldType::Decimal) {
        // The digit count in the message comes from the size in bytes: 5 bytes give 2 * 5 - 1 = 9
        // digits.
        if (!rt::Decimal::fitsField(*value, f.size, f.places))
            return refuse((af ? QStringLiteral("%1 pas nie in die veld nie (%2 syfers, %3 na die punt).") : QStringLiteral("%1 does not fit the field (%2 digits, %3 after the point)."))
                              .arg(t).arg(2 * f.size - 1).arg(f.places));
        return value->roundedTo(f.places).toString();
    }
    // 12.5 differs from its rounded value and is refused, while 12.0 passes and is returned as
    // "12".
    if (!(value->roundedTo(0) - *value).isZero())
        return refuse((af ? QStringLiteral("\"%1\" is nie 'n heelgetal nie.") : QStringLiteral("\"%1\" is not a whole number.")).arg(t));
    bool ok = false;
    const qint64 whole = value->scaledTo(0, &ok);
    qint64 low = 0, high = 0;
    // A type without a case keeps both limits at 0, so nothing but 0 passes. For Byte, 256 is
    // refused with the range 0 to 255.
    switch (f.type) {
    case rt::FieldType::Byte: high = 255; break;
    case rt::FieldType::Short: low = -32768; high = 32767; break;
    case rt::FieldType::UShort: high = 65535; break;
    case rt::FieldType::Long: low = std::numeric_limits<qint32>::min(); high = std::numeric_limits<qint32>::max(); break;
    case rt::FieldType::ULong: high = std::numeric_limits<quint32>::max(); break;
    case rt::FieldType::Date: high = std::numeric_limits<qint32>::max(); break;
    default: break;
    }
    if (!ok || whole < low || whole > high)
        return refuse((af ? QStringLiteral("%1 val buite die waardes wat die veld hou (%2 tot %3).") : QStringLiteral("%1 is outside the range the field holds (%2 to %3).")).arg(t).arg(low).arg(high));
    return QString::number(whole);
}
