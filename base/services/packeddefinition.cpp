// Packing and unpacking of language definitions. The layout is fixed by the language files
// already in use, so every offset here is part of the file format.
#include "base/services/packeddefinition.h"

#include <QtEndian>

#include "base/services/proutilclass.h"
#include "base/services/servicemessages.h"
#include "runtime/core/fixedstring.h"

namespace zrv01 {

namespace {

constexpr int CountOffset = 0;
constexpr int LengthOffset = 2;
constexpr int CrcOffset = 6;
constexpr int IndexOffset = 10;
constexpr int EntryHeader = 7;   // number, type and the three length bytes

QString clippedText(const QString &text)
{
    return rt::clipString(text);
}

// Texts are measured after this conversion, because the length bytes and the index count bytes,
// not QString characters.
QByteArray clippedBytes(const QString &text)
{
    return rt::toWindows1252(clippedText(text));
}

// The buffer comes in by value, so blanking the checksum field leaves the caller's bytes alone.
// pack() and unpack() both sum through here, which keeps the stored checksum out of its own input.
quint32 crcOf(QByteArray buffer)
{
    buffer.replace(CrcOffset, 4, "    ", 4);
    return PROUTILCLASS::CRC32STR(QByteArrayView(buffer));
}

// The value is signed, so negative control numbers survive, and positions up to 16384 still fit.
// There is no bounds check here: the caller makes sure that both bytes lie inside the buffer.
qint16 readShort(const QByteArray &b, int offset)
{
    return qFromLittleEndian<qint16>(b.constData() + offset);
}

void writeShort(QByteArray &b, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, b.data() + offset);
}

} // namespace

std::optional<QByteArray> PackedDefinition::pack(const QList<FieldEntry> &entries)
{
    QByteArray buffer(Size, ' ');
    const qsizetype n = entries.size();
    qint64 position = 4 * qint64(n) + 11;   // 1-based, as the index stores it
    // This has to come before the index is written, since writeShort() does not check its offset.
    // The buffer size is the tighter limit in practice: an entry takes at least 4 index bytes and
    // 7 of its own, so 10 + 11n must stay within 16384, which allows 1488 entries.
    if (n > IndexSlots) {
        ServiceMessages::show(QStringLiteral("Buffer >%1").arg(Size),
                              QStringLiteral("Pos: %1 : %2").arg(position).arg(position));
        return std::nullopt;
    }
    writeShort(buffer, CountOffset, qint16(n));

    for (qsizetype i = 0; i < n; ++i) {
        const FieldEntry &e = entries[i];
        const QByteArray full[3] = {clippedBytes(e.TEKS), clippedBytes(e.BDS), clippedBytes(e.TIP)};
        const qsizetype combined = full[0].size() + full[1].size() + full[2].size();
        if (combined > MaxEntryTextBytes || full[0].size() > MaxTextBytes || full[1].size() > MaxTextBytes
            || full[2].size() > MaxTextBytes) {
            const QString text = clippedText(e.TEKS), message = clippedText(e.BDS), tip = clippedText(e.TIP);
            ServiceMessages::show(QStringLiteral("Veld te lank: %1").arg(i + 1),
                                  QString::number(e.NO) + QStringLiteral(": ") + QString::number(e.TIPE)
                                      + QStringLiteral("|") + QString::number(full[0].size())
                                      + QStringLiteral(": ") + text + QStringLiteral("|")
                                      + QString::number(full[1].size()) + QStringLiteral(": ") + message
                                      + QStringLiteral("|") + QString::number(full[2].size())
                                      + QStringLiteral(": ") + tip + QStringLiteral("|")
                                      + QString::number(combined) + QStringLiteral(": ") + text + message
                                      + tip);
        }
        // A length byte holds at most 255: longer texts are cut rather than mis-counted.
        const QByteArray texts[3] = {full[0].left(MaxTextBytes), full[1].left(MaxTextBytes),
                                     full[2].left(MaxTextBytes)};
        const int length = EntryHeader + int(texts[0].size() + texts[1].size() + texts[2].size());
        // Both positions are 1-based and inclusive. With two entries the first starts at 4 * 2 +
        // 11 = 19; with 5 text bytes it is 12 long, ends at 30, and the next one starts at 31.
        const qint64 last = position + length - 1;
        if (position > Size || last > Size) {
            ServiceMessages::show(QStringLiteral("Buffer >%1").arg(Size),
                                  QStringLiteral("Pos: %1 : %2").arg(position).arg(last));
            return std::nullopt;
        }
        const int slot = IndexOffset + 4 * int(i);
        writeShort(buffer, slot, qint16(position));
        writeShort(buffer, slot + 2, qint16(length));

        const int at = int(position - 1);
        writeShort(buffer, at, qint16(e.NO));
        writeShort(buffer, at + 2, qint16(e.TIPE));
        // A length above 127 may turn negative as a char; unpack() reads it back through quint8 to
        // get the same number.
        buffer[at + 4] = char(texts[0].size());
        buffer[at + 5] = char(texts[1].size());
        buffer[at + 6] = char(texts[2].size());
        // Exactly as many bytes are replaced as are put in, so the buffer keeps its size and
        // nothing behind the entry shifts.
        buffer.replace(at + EntryHeader, length - EntryHeader, texts[0] + texts[1] + texts[2]);
        position += length;
    }

    qToLittleEndian<qint32>(qint32(position - 1), buffer.data() + LengthOffset);
    // The checksum goes in last because it covers the count, the used length, the index and the
    // entries. A change to the buffer after this line would make unpack() reject it.
    qToLittleEndian<quint32>(crcOf(buffer), buffer.data() + CrcOffset);
    Q_ASSERT(buffer.size() == Size);
    return buffer;
}

std::optional<QList<FieldEntry>> PackedDefinition::unpack(QByteArrayView definition)
{
    if (definition.size() < IndexOffset || definition.size() > Size)
        return std::nullopt;
    QByteArray buffer = definition.toByteArray();
    // The size test above keeps this count from going negative. With the buffer at full size, the
    // fixed offsets below can be read even from a short definition.
    buffer.append(Size - buffer.size(), ' ');

    const int n = readShort(buffer, CountOffset);
    if (n < 0 || n > IndexSlots)
        return std::nullopt;
    const qint32 used = qFromLittleEndian<qint32>(buffer.constData() + LengthOffset);
    // The used bytes must at least cover the header and the index, so two entries need 18 or more.
    if (used < IndexOffset + 4 * n || used > Size)
        return std::nullopt;
    if (qFromLittleEndian<quint32>(buffer.constData() + CrcOffset) != crcOf(buffer))
        return std::nullopt;

    QList<FieldEntry> entries;
    entries.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int slot = IndexOffset + 4 * i;
        const int position = readShort(buffer, slot);
        const int length = readShort(buffer, slot + 2);
        // An entry may not reach back into the index or past the used bytes. With two entries and
        // 30 bytes used, position 19 with length 12 passes and length 13 fails. The length bytes
        // are read only after this test.
        if (length < EntryHeader || position < 11 + 4 * n || position + length - 1 > used)
            return std::nullopt;
        const int at = position - 1;
        const int textLength = quint8(buffer[at + 4]);
        const int messageLength = quint8(buffer[at + 5]);
        const int tipLength = quint8(buffer[at + 6]);
        // The three lengths must add up to the indexed length; this keeps the text reads below
        // inside the entry.
        if (EntryHeader + textLength + messageLength + tipLength != length)
            return std::nullopt;

        FieldEntry e;
        e.NO = readShort(buffer, at);
        e.TIPE = readShort(buffer, at + 2);
        const char *texts = buffer.constData() + at + EntryHeader;
        e.TEKS = rt::fromWindows1252(QByteArrayView(texts, textLength));
        e.BDS = rt::fromWindows1252(QByteArrayView(texts + textLength, messageLength));
        e.TIP = rt::fromWindows1252(QByteArrayView(texts + textLength + messageLength, tipLength));
        entries.append(e);
    }
    // A count of 0 gives an empty list, which callers can tell apart from the missing value of a
    // damaged definition.
    return entries;
}

QByteArray PackedDefinition::packText(const QString &text)
{
    const QByteArray bytes = clippedBytes(text).left(MaxTextBytes);
    QByteArray buffer(SingleTextSize, ' ');
    buffer[0] = char(bytes.size());
    buffer.replace(1, bytes.size(), bytes);
    return buffer;
}

QString PackedDefinition::unpackText(QByteArrayView definition)
{
    // The smaller of 1 and the size is skipped, because sliced(1) on an empty view would break its
    // precondition.
    QByteArrayView text = definition.sliced(std::min<qsizetype>(1, definition.size()));
    text = text.first(std::min<qsizetype>(text.size(), SingleTextSize - 1));
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return rt::fromWindows1252(text);
}

} // namespace zrv01
