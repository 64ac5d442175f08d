/*
 * Reads a compound file with 512-byte sectors from memory into a map of stream paths and contents,
 * and gives up at the first structure that does not hold. Each part is found through the one
 * before it: the header leads to the FAT sectors, the FAT to the directory, and the root entry to
 * the mini stream that holds the small streams. The directory tree is walked last, when both
 * allocation tables are loaded. A failure returns no streams, even if some were already read.
 */
#include "compoundreader.h"

#include <functional>
#include <set>
#include <vector>

#include <QtEndian>

namespace rt::office::test {

namespace {

// Ends a chain in the FAT, the mini FAT and the DIFAT alike; NoStream below marks an absent link
// between directory entries.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;

// One 128-byte directory record. `left`, `right` and `child` are indexes into the entry list;
// `start` is a sector number of the FAT or of the mini FAT, depending on `size`.
struct DirEntry
{
    QString name;
    int type = 0;
    quint32 left = NoStream, right = NoStream, child = NoStream;
    quint32 start = 0;
    quint64 size = 0;
};

quint32 at32(const QByteArray &b, qsizetype i) { return qFromLittleEndian<quint32>(b.constData() + i); }
quint16 at16(const QByteArray &b, qsizetype i) { return qFromLittleEndian<quint16>(b.constData() + i); }

// Length decides before letters, so "Zeta" comes before "alpha"; equal lengths compare in upper
// case, so "S1" comes before "s2". Names that differ only in case are not less than each other, so
// the walk refuses them as siblings.
bool directoryLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// Holds the file by reference, so the bytes must outlive it. `fat` has to be filled before
// sectors() is called; `why` keeps the reason of the last failure.
struct Reader
{
    const QByteArray &file;
    QString why;
    std::vector<quint32> fat;

    bool fail(const QString &reason)
    {
        why = reason;
        return false;
    }

    // The header takes the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    qsizetype sectorOffset(quint32 s) const { return 512 + qsizetype(s) * 512; }

    // Follows a chain in `table` from `start`, handing each sector number to `piece`.
    bool follow(const std::vector<quint32> &table, quint32 start, QByteArray &out,
                const std::function<bool(quint32, QByteArray &)> &piece)
    {
        // A sector met twice means a loop that would never end. Marks other than EndOfChain are
        // larger than the table and fail the range test.
        std::set<quint32> seen;
        for (quint32 s = start; s != EndOfChain;) {
            if (s >= table.size() || !seen.insert(s).second)
                return fail(QStringLiteral("broken chain at %1").arg(s));
            if (!piece(s, out))
                return false;
            s = table[s];
        }
        return true;
    }

    // Appends whole sectors, so the result can be longer than the stream; the caller cuts it to
    // the recorded size.
    bool sectors(quint32 start, QByteArray &out)
    {
        return follow(fat, start, out, [this](quint32 s, QByteArray &o) {
            if (sectorOffset(s) + 512 > file.size())
                return fail(QStringLiteral("sector %1 beyond the end").arg(s));
            o += file.mid(sectorOffset(s), 512);
            return true;
        });
    }
};

} // namespace

std::optional<std::map<QString, QByteArray>> readCompoundFile(const QByteArray &file, QString *why)
{
    Reader r{file, {}, {}};
    auto failed = [&](const QString &reason) -> std::optional<std::map<QString, QByteArray>> {
        // An empty reason means that the Reader failed and has its own text.
        if (why)
            *why = reason.isEmpty() ? r.why : reason;
        return std::nullopt;
    };
    if (file.size() < 1024 || (file.size() - 512) % 512 != 0)
        return failed(QStringLiteral("size is not header plus whole sectors"));
    if (!file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return failed(QStringLiteral("no signature"));
    // Byte order mark, sector size 2^9, mini sector size 2^6 and cutoff 4096 are required here
    // because the code below uses 512, 64 and 4096 as fixed numbers.
    if (at16(file, 26) != 3 || at16(file, 28) != 0xFFFE || at16(file, 30) != 9 || at16(file, 32) != 6
        || at32(file, 40) != 0 || at32(file, 56) != 4096)
        return failed(QStringLiteral("not a version 3 header"));

    const quint32 fatCount = at32(file, 44);
    std::vector<quint32> fatSectors;
    for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(at32(file, 76 + 4 * i));
    quint32 difat = at32(file, 68);
    // A DIFAT sector holds 127 FAT sector numbers and, in its last four bytes, the next DIFAT
    // sector. With 150 FAT sectors, 109 come from the header and 41 from one DIFAT sector.
    for (quint32 n = 0; n < at32(file, 72); ++n) {
        if (r.sectorOffset(difat) + 512 > file.size())
            return failed(QStringLiteral("DIFAT sector beyond the end"));
        for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(at32(file, r.sectorOffset(difat) + 4 * i));
        difat = at32(file, r.sectorOffset(difat) + 4 * 127);
    }
    if (fatSectors.size() != fatCount || difat != EndOfChain)
        return failed(QStringLiteral("FAT sector list incomplete"));
    // The order of the list matters: entry i of FAT sector k describes sector 128 * k + i, so
    // sector 300 is entry 44 of the third one.
    for (quint32 s : fatSectors) {
        if (r.sectorOffset(s) + 512 > file.size())
            return failed(QStringLiteral("FAT sector beyond the end"));
        for (int i = 0; i < 128; ++i)
            r.fat.push_back(at32(file, r.sectorOffset(s) + 4 * i));
    }
    if (r.fat.size() < size_t((file.size() - 512) / 512))
        return failed(QStringLiteral("FAT does not cover the file"));
    // The index is in range because these sectors lie inside the file and the FAT was just found
    // to cover the whole file.
    for (quint32 s : fatSectors) {
        if (r.fat[s] != 0xFFFFFFFD)
            return failed(QStringLiteral("FAT sector not marked FATSECT"));
    }

    QByteArray dir;
    if (!r.sectors(at32(file, 48), dir))
        return failed({});
    std::vector<DirEntry> entries;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        DirEntry e;
        // The byte count includes the closing zero unit, which the loop leaves out: "S1" is stored
        // with 6 and reads units at 0 and 2.
        const int nameBytes = at16(dir, at + 64);
        for (int c = 0; c + 2 < nameBytes; c += 2)
            e.name += QChar(at16(dir, at + c));
        e.type = static_cast<unsigned char>(dir[at + 66]);
        e.left = at32(dir, at + 68);
        e.right = at32(dir, at + 72);
        e.child = at32(dir, at + 76);
        e.start = at32(dir, at + 116);
        e.size = qFromLittleEndian<quint64>(dir.constData() + at + 120);
        entries.push_back(e);
    }
    if (entries.empty() || entries[0].type != 5)
        return failed(QStringLiteral("no root entry"));

    // The root entry's own start and size describe the mini stream, which itself lies in regular
    // sectors.
    QByteArray miniStream, miniFatBytes;
    if (entries[0].size && !r.sectors(entries[0].start, miniStream))
        return failed({});
    if (at32(file, 64) && !r.sectors(at32(file, 60), miniFatBytes))
        return failed({});
    std::vector<quint32> miniFat;
    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
        miniFat.push_back(at32(miniFatBytes, i));

    std::map<QString, QByteArray> streams;
    QString problem;
    // Shared by the whole walk: an entry reached twice, through a loop or from two storages, is
    // refused, which also bounds the recursion.
    std::set<quint32> visited;
    // In-order walk of each sibling tree, checking directory order on the way.
    std::function<bool(quint32, const QString &, QString &)> walk =
        [&](quint32 id, const QString &prefix, QString &previous) -> bool {
        if (id == NoStream)
            return true;
        if (id >= entries.size() || !visited.insert(id).second)
            return (problem = QStringLiteral("bad directory link")), false;
        const DirEntry &e = entries[id];
        if (!walk(e.left, prefix, previous))
            return false;
        if (!previous.isNull() && !directoryLess(previous, e.name))
            return (problem = QStringLiteral("siblings out of order at %1").arg(e.name)), false;
        previous = e.name;
        const QString path = prefix + e.name;
        if (e.type == 1) {
            // Order holds among siblings only, so each storage starts with a null name, which
            // skips the first comparison.
            QString first;
            if (!walk(e.child, path + QLatin1Char('/'), first))
                return false;
        } else if (e.type == 2) {
            QByteArray data;
            if (e.size >= 4096) {
                if (!r.sectors(e.start, data))
                    return (problem = r.why), false;
            } else if (e.size > 0) {
                // Mini sector s lies at s * 64 in the mini stream. A stream of 65 bytes collects
                // two of them, 128 bytes, and is cut to 65 below.
                if (!r.follow(miniFat, e.start, data, [&](quint32 s, QByteArray &o) {
                        if (qsizetype(s + 1) * 64 > miniStream.size())
                            return r.fail(QStringLiteral("mini sector beyond the mini stream"));
                        o += miniStream.mid(qsizetype(s) * 64, 64);
                        return true;
                    }))
                    return (problem = r.why), false;
            }
            if (quint64(data.size()) < e.size)
                return (problem = QStringLiteral("stream %1 shorter than its size").arg(path)), false;
            streams[path] = data.left(qsizetype(e.size));
        } else {
            return (problem = QStringLiteral("unexpected entry type")), false;
        }
        return walk(e.right, prefix, previous);
    };
    QString first;
    if (!walk(entries[0].child, QString(), first))
        return failed(problem);
    return streams;
}

} // namespace rt::office::test
