/*
 * Checks how field entries are packed into a 16384-byte buffer: a ten-byte header, a four-byte
 * index slot per entry, the entries themselves and a fill of spaces. Tests pack entries and then
 * compare raw bytes at known offsets or unpack them again. Stored positions count from 1, while
 * QByteArray offsets count from 0. Structural damage is followed by resign(), so that the checksum
 * does not hide what is being tested.
 */
#include "base/services/packeddefinition.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include "base/services/proutilclass.h"
#include "messagecatcher.h"

using zrv01::FieldEntry;
using zrv01::PackedDefinition;

namespace {

quint32 storedCrc(const QByteArray &d)
{
    return qFromLittleEndian<quint32>(d.constData() + 6);
}

qint32 storedLength(const QByteArray &d)
{
    return qFromLittleEndian<qint32>(d.constData() + 2);
}

// Rewrites the checksum so that only the damage under test remains.
void resign(QByteArray &d)
{
    // The checksum is taken with its own four bytes as spaces, since it cannot cover its own
    // value. Blanking a copy leaves the rest of d as the test damaged it.
    QByteArray blanked = d;
    blanked.replace(6, 4, "    ", 4);
    qToLittleEndian<quint32>(PROUTILCLASS::CRC32STR(QByteArrayView(blanked)), d.data() + 6);
}

// Packs to 10 header bytes, 8 index bytes and entries of 7 + 9 and 7 + 6 + 6 bytes: 53 in use. The
// offsets in the layout and damage tests depend on these exact texts.
const QList<FieldEntry> chooseLanguage = {
    {0, 99, QStringLiteral("Kies Taal"), QString(), QString()},
    {1, 14, QStringLiteral("~Taal~"), QStringLiteral("Choose"), QString()},
};

TEST(PackedDefinition, MatchesTheStoredLayoutByteForByte)
{
    const std::optional<QByteArray> d = PackedDefinition::pack(chooseLanguage);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->size(), 16384);
    EXPECT_EQ(storedLength(*d), 53);
    EXPECT_EQ(storedCrc(*d), 0x8C856AEFu);
    EXPECT_EQ(d->left(16).toHex(' '), QByteArray("02 00 35 00 00 00 ef 6a 85 8c 13 00 10 00 23 00"));
    // Entry 1 at 1-based position 19: number 0, type 99, lengths 9/0/0, then the text.
    EXPECT_EQ(d->mid(18, 16), QByteArray("\x00\x00\x63\x00\x09\x00\x00Kies Taal", 16));
    // The explicit size is needed because the zero bytes would otherwise end the literal early.
    EXPECT_EQ(d->mid(34, 19), QByteArray("\x01\x00\x0e\x00\x06\x06\x00~Taal~Choose", 19));
    EXPECT_EQ(d->mid(53), QByteArray(16384 - 53, ' '));
}

TEST(PackedDefinition, EmptyDefinitionHasOnlyItsHeader)
{
    const std::optional<QByteArray> d = PackedDefinition::pack({});
    ASSERT_TRUE(d);
    EXPECT_EQ(storedLength(*d), 10);
    EXPECT_EQ(storedCrc(*d), 0xDE7F41C7u);
    const auto entries = PackedDefinition::unpack(*d);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->isEmpty());
}

TEST(PackedDefinition, IndexPositionsAndLengthsFollowTheEntries)
{
    // Last field 3: four entries, the first at position 27; a button with a five-character
    // text and a fifteen-character tip is 27 bytes long.
    const QList<FieldEntry> window = {
        {0, 1, QStringLiteral("Window"), {}, {}},
        {1, 12, QStringLiteral("&Save"), {}, QStringLiteral("Save the record")},
        {2, 0, {}, {}, {}},
        {3, 12, QStringLiteral("Close"), {}, {}},
    };
    const std::optional<QByteArray> d = PackedDefinition::pack(window);
    ASSERT_TRUE(d);
    // Part 0 of a slot is the position, part 1 the length. Each position is the one before plus
    // its length: 27 + 13 = 40, 40 + 27 = 67. An entry without texts still takes its 7 header
    // bytes.
    auto slot = [&](int i, int part) { return qFromLittleEndian<qint16>(d->constData() + 10 + 4 * i + 2 * part); };
    EXPECT_EQ(slot(0, 0), 27);
    EXPECT_EQ(slot(0, 1), 13);
    EXPECT_EQ(slot(1, 0), 40);
    EXPECT_EQ(slot(1, 1), 27);
    EXPECT_EQ(slot(2, 0), 67);
    EXPECT_EQ(slot(2, 1), 7);
    EXPECT_EQ(storedLength(*d), 74 + 12 - 1);
}

TEST(PackedDefinition, RoundTripKeepsTextsInWindows1252)
{
    const QList<FieldEntry> entries = {
        {0, 1, QStringLiteral("Vrugte \u2013 l\u00eaer"), QStringLiteral("Prys in \u20ac"), {}},
        {-1, 20, QStringLiteral("&L\u00eaer   "), {}, QStringLiteral("Maak oop  ")},
        {-2, 19, {}, {}, {}},
    };
    const std::optional<QByteArray> d = PackedDefinition::pack(entries);
    ASSERT_TRUE(d);
    // One byte per character: the text of entry 1 is 13 bytes.
    EXPECT_EQ(quint8(d->at(22 + 4)), 13);
    const auto back = PackedDefinition::unpack(*d);
    ASSERT_TRUE(back);
    // Trailing spaces are not kept, so only the two padded texts of entry 1 differ.
    QList<FieldEntry> expected = entries;
    expected[1].TEKS = QStringLiteral("&L\u00eaer");
    expected[1].TIP = QStringLiteral("Maak oop");
    EXPECT_EQ(*back, expected);
}

TEST(PackedDefinition, DefinitionThatOutgrowsItsBufferIsNeverMade)
{
    MessageCatcher messages;
    const QString long255(255, QLatin1Char('x'));
    // 45 entries of 7 + 255 + 128 bytes make 17550, and header and index add 190. Each text fits
    // its length byte, so only the total is at fault.
    QList<FieldEntry> entries;
    for (int i = 0; i < 45; ++i)
        entries.append({i, 12, long255, QString(128, QLatin1Char('m')), {}});   // 390 bytes each
    EXPECT_FALSE(PackedDefinition::pack(entries));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Buffer >16384")));

    // Here the index alone overflows: 10 + 4 * 4094 = 16386 bytes.
    QList<FieldEntry> tooMany(4094, FieldEntry{});
    EXPECT_FALSE(PackedDefinition::pack(tooMany));
}

TEST(PackedDefinition, OverlongTextsAreReportedAndCutToTheirLengthByte)
{
    MessageCatcher messages;
    const std::optional<QByteArray> d =
        PackedDefinition::pack({{0, 1, {}, {}, {}}, {1, 12, QString(300, QLatin1Char('a')), {}, QStringLiteral("tip")}});
    ASSERT_TRUE(d);
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Veld te lank: 2")));
    const auto back = PackedDefinition::unpack(*d);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1].TEKS, QString(255, QLatin1Char('a')));
    // The tip follows the cut text, so it reads back only if the stored length is 255 and not
    // derived from 300.
    EXPECT_EQ((*back)[1].TIP, QStringLiteral("tip"));
}

TEST(PackedDefinition, DamagedDefinitionReadsAsNone)
{
    const QByteArray good = *PackedDefinition::pack(chooseLanguage);
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // The first four cases keep the old checksum. The others renew it, or a mismatch alone would
    // be enough to reject them. For example, slot 1 starts at 35, so a length of 40 would end it
    // at 74, past the 53 bytes in use; entry 0 with a text length of 3 would need 10 bytes, while
    // its slot says 16.
    const Case cases[] = {
        {"empty", [](QByteArray &d) { d.clear(); }},
        {"shorter than its header", [](QByteArray &d) { d.truncate(8); }},
        {"longer than the buffer", [](QByteArray &d) { d.append('x'); }},
        {"text byte changed", [](QByteArray &d) { d[30] = 'X'; }},
        {"count too large", [](QByteArray &d) { qToLittleEndian<qint16>(5000, d.data()); resign(d); }},
        {"count negative", [](QByteArray &d) { qToLittleEndian<qint16>(-1, d.data()); resign(d); }},
        {"used length beyond the buffer", [](QByteArray &d) { qToLittleEndian<qint32>(20000, d.data() + 2); resign(d); }},
        {"slot points into the index", [](QByteArray &d) { qToLittleEndian<qint16>(3, d.data() + 10); resign(d); }},
        {"slot runs past the used bytes", [](QByteArray &d) { qToLittleEndian<qint16>(40, d.data() + 16); resign(d); }},
        {"slot length disagrees with the entry", [](QByteArray &d) { d[18 + 4] = 3; resign(d); }},
        {"slot length below an entry header", [](QByteArray &d) { qToLittleEndian<qint16>(2, d.data() + 12); resign(d); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The damage goes to a copy because good is read again after the loop, where the checksum
        // must still match without half of the fill.
        QByteArray d = good;
        c.damage(d);
        EXPECT_FALSE(PackedDefinition::unpack(d));
    }
    // An older, shorter buffer still reads when its bytes are sound.
    EXPECT_TRUE(PackedDefinition::unpack(good.left(8192)));
}

TEST(PackedDefinition, SingleTextCarriesItsLengthByte)
{
    const QByteArray d = PackedDefinition::packText(QStringLiteral("Taal  "));
    // One length byte and 255 bytes of text or fill. Trailing spaces are dropped before the length
    // is taken, so it is 4 here.
    ASSERT_EQ(d.size(), 256);
    EXPECT_EQ(d.left(5), QByteArray("\x04Taal"));
    EXPECT_EQ(d.mid(5), QByteArray(251, ' '));
    EXPECT_EQ(PackedDefinition::unpackText(d), QStringLiteral("Taal"));
    EXPECT_EQ(PackedDefinition::unpackText(PackedDefinition::packText(QString(300, QLatin1Char('z')))),
              QString(255, QLatin1Char('z')));
}

} // namespace
