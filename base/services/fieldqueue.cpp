// The generic queue of the queue utility.
#include "base/services/fieldqueue.h"

#include <QRegularExpression>

#include "runtime/records/filedecl.h"

namespace zrv01 {

FieldQueue::FieldQueue(QList<QueueField> fields)
    : m_fields(std::move(fields))
{
    // Gives the buffer one slot per field; value() and setValue() index it without a check.
    clearRecord();
}

FieldQueue FieldQueue::lineQueue(int width)
{
    return FieldQueue({{QStringLiteral("Line"), QueueFieldKind::Text, width, 0}});
}

FieldQueue FieldQueue::fromRecordLayout(const rt::FileDecl &decl)
{
    QList<QueueField> fields;
    for (const rt::FieldDecl &f : decl.fields) {
        if (f.type == rt::FieldType::String)
            fields.append({f.name, QueueFieldKind::Text, f.size, 0});
        else
            fields.append({f.name, QueueFieldKind::Number, 0, 0});
    }
    return FieldQueue(std::move(fields));
}

QString FieldQueue::fieldName(int i) const
{
    const QString &label = m_fields[i].label;
    // Without a colon lastIndexOf() gives -1, so the cut starts at 0 and the whole label is kept.
    return label.mid(label.lastIndexOf(QLatin1Char(':')) + 1).toLower();
}

void FieldQueue::clearRecord()
{
    m_record.clear();
    // Groups get an empty slot too, which keeps a field's index equal to its index in the record.
    for (const QueueField &f : std::as_const(m_fields))
        m_record.append(f.kind == QueueFieldKind::Number ? QStringLiteral("0") : QString());
}

QString FieldQueue::value(int i) const
{
    const QueueField &f = m_fields[i];
    if (f.kind != QueueFieldKind::Group)
        return m_record[i];
    QString text;
    // A member count that runs past the layout is cut at the last field.
    const int last = std::min(int(m_fields.size()) - 1, i + f.members);
    for (int m = i + 1; m <= last; ++m) {
        const QueueField &member = m_fields[m];
        // A nested group adds nothing itself; its members take their own turn in this loop if the
        // outer count covers them.
        if (member.kind == QueueFieldKind::Group)
            continue;
        text += m_record[m];
        // Text "ab" in a field of 5 gives "ab" and three spaces, so the next member starts at a
        // fixed place. The count cannot go negative, as setValue() has already cut the text to the
        // width.
        if (member.kind == QueueFieldKind::Text && member.size > 0)
            text += QString(member.size - m_record[m].size(), QLatin1Char(' '));
    }
    return text;
}

void FieldQueue::setValue(int i, const QString &value)
{
    const QueueField &f = m_fields[i];
    switch (f.kind) {
    case QueueFieldKind::Text:
        m_record[i] = f.size > 0 ? value.left(f.size) : value;
        break;
    case QueueFieldKind::Number: {
        // Accepts forms such as "-3.5", "7.", ".5" and "1e3"; an empty text, "1,5" or "12abc"
        // becomes "0". The text is stored trimmed but otherwise as written.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString t = value.trimmed();
        m_record[i] = number.match(t).hasMatch() ? t : QStringLiteral("0");
        break;
    }
    case QueueFieldKind::Group: {
        // For Text members of 3 and 4 characters, "abcdefg" gives "abc" and "defg"; a shorter text
        // leaves the later ones empty. Number members keep their value and use up no characters.
        qsizetype at = 0;
        const int last = std::min(int(m_fields.size()) - 1, i + f.members);
        for (int m = i + 1; m <= last; ++m) {
            const QueueField &member = m_fields[m];
            if (member.kind != QueueFieldKind::Text)
                continue;
            const QString part = member.size > 0 ? value.mid(at, member.size) : value.mid(at);
            m_record[m] = part;
            // A member without a width has taken all the remaining text, so Text members after it
            // become empty.
            at += member.size > 0 ? member.size : part.size();
        }
        break;
    }
    }
}

void FieldQueue::get(qsizetype index)
{
    Q_ASSERT(index >= 0 && index < m_entries.size());
    // The buffer is a copy: a later setValue() does not change the entry.
    m_record = m_entries[index];
}

void FieldQueue::removeFirst(qsizetype count)
{
    // A negative count removes nothing, and one that is too large empties the queue.
    m_entries.remove(0, std::clamp<qsizetype>(count, 0, m_entries.size()));
}

} // namespace zrv01
