// Compound file writer. Design of the file written, in sector order:
//   header (512 bytes, not a numbered sector)
//   sectors 0..: the regular streams (each >= 4096 bytes), one after another
//   then the mini stream container (root entry's stream) holding every small stream
//   then the mini FAT, the directory, the FAT and, for files above ~7 MB, DIFAT sectors.
// Invariants: (1) every sector used has one FAT entry: a next sector, ENDOFCHAIN, FATSECT or
// DIFSECT; (2) unused FAT, mini FAT and DIFAT slots are FREESECT; (3) directory entries are
// padded to whole sectors with unused entries whose sibling and child links are NOSTREAM.
#include "runtime/office/compoundfile.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include <QStringList>
#include <QtEndian>

namespace rt::office {

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr int MiniStreamCutoff = 4096;
constexpr int EntriesPerSector = SectorSize / 4;   // FAT and mini FAT entries per sector
constexpr int HeaderDifatSlots = 109;
constexpr int DirEntrySize = 128;

enum EntryType : quint8 { Storage = 1, Stream = 2, Root = 5 };

struct Entry
{
    QString name;
    EntryType type = Stream;
    std::vector<int> children;   // entry indexes, storages only
    QByteArray data;             // streams only
    quint32 left = NoStream, right = NoStream, child = NoStream;
    quint32 start = EndOfChain;  // first sector (mini sector for small streams)
    quint64 size = 0;
};

// Directory order: shorter names first, then by upper-case code units.
bool nameLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).toUpper().unicode();
        const char16_t y = b.at(i).toUpper().unicode();
        if (x != y)
            return x < y;
    }
    return false;
}

void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void put64(QByteArray &b, qsizetype at, quint64 v) { qToLittleEndian(v, b.data() + at); }

quint32 sectorsFor(qint64 bytes, int sectorSize)
{
    return static_cast<quint32>((bytes + sectorSize - 1) / sectorSize);
}

// A chain of `count` consecutive sectors from `first` in `table`; returns the first or
// ENDOFCHAIN for none.
quint32 chain(std::vector<quint32> &table, quint32 first, quint32 count)
{
    for (quint32 i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? first + i + 1 : EndOfChain;
    return count ? first : EndOfChain;
}

} // namespace

QByteArray buildCompoundFile(const std::vector<CompoundStream> &streams)
{
    // The directory tree; entry 0 is the root.
    std::vector<Entry> entries(1);
    entries[0].name = QStringLiteral("Root Entry");
    entries[0].type = Root;
    for (const CompoundStream &s : streams) {
        const QStringList parts = s.path.split(QLatin1Char('/'));
        int parent = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            Q_ASSERT(!parts[i].isEmpty() && parts[i].size() <= 31);
            int found = -1;
            for (int c : entries[static_cast<size_t>(parent)].children) {
                if (entries[static_cast<size_t>(c)].name == parts[i])
                    found = c;
            }
            if (found < 0) {
                Entry e;
                e.name = parts[i];
                e.type = last ? Stream : Storage;
                entries.push_back(e);
                found = static_cast<int>(entries.size() - 1);
                entries[static_cast<size_t>(parent)].children.push_back(found);
            }
            parent = found;
        }
        entries[static_cast<size_t>(parent)].data = s.data;
        entries[static_cast<size_t>(parent)].size = static_cast<quint64>(s.data.size());
    }

    // Sibling trees: the middle entry of each sorted range is the parent of both halves.
    std::function<quint32(std::vector<int> &, size_t, size_t)> balance =
        [&](std::vector<int> &sorted, size_t lo, size_t hi) -> quint32 {
        if (lo >= hi)
            return NoStream;
        const size_t mid = lo + (hi - lo) / 2;
        Entry &e = entries[static_cast<size_t>(sorted[mid])];
        e.left = balance(sorted, lo, mid);
        e.right = balance(sorted, mid + 1, hi);
        return static_cast<quint32>(sorted[mid]);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        std::vector<int> sorted = entries[i].children;
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return nameLess(entries[static_cast<size_t>(a)].name, entries[static_cast<size_t>(b)].name);
        });
        entries[i].child = balance(sorted, 0, sorted.size());
    }

    // Regular streams first, then the mini stream container.
    quint32 nextSector = 0;
    quint32 nextMini = 0;
    QByteArray miniStream;
    for (Entry &e : entries) {
        if (e.type != Stream || e.data.isEmpty())
            continue;
        if (e.data.size() >= MiniStreamCutoff) {
            e.start = nextSector;
            nextSector += sectorsFor(e.data.size(), SectorSize);
        } else {
            e.start = nextMini;
            nextMini += sectorsFor(e.data.size(), MiniSectorSize);
            miniStream += e.data;
            miniStream.append(static_cast<qsizetype>(nextMini) * MiniSectorSize - miniStream.size(), '\0');
        }
    }
    const quint32 miniStreamStart = nextSector;
    const quint32 miniStreamSectors = sectorsFor(miniStream.size(), SectorSize);
    entries[0].start = miniStreamSectors ? miniStreamStart : EndOfChain;
    entries[0].size = static_cast<quint64>(miniStream.size());
    nextSector += miniStreamSectors;

    const quint32 miniFatStart = nextSector;
    const quint32 miniFatSectors = sectorsFor(qint64(nextMini) * 4, SectorSize);
    nextSector += miniFatSectors;
    const quint32 dirStart = nextSector;
    const quint32 dirSectors = sectorsFor(qint64(entries.size()) * DirEntrySize, SectorSize);
    nextSector += dirSectors;

    // The FAT must also cover its own sectors and the DIFAT sectors.
    quint32 fatSectors = 0, difatSectors = 0;
    for (;;) {
        const quint32 total = nextSector + fatSectors + difatSectors;
        const quint32 needFat = sectorsFor(qint64(total) * 4, SectorSize);
        const quint32 needDifat = needFat > HeaderDifatSlots
                                      ? (needFat - HeaderDifatSlots + EntriesPerSector - 2) / (EntriesPerSector - 1)
                                      : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 fatStart = nextSector;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    std::vector<quint32> fat(static_cast<size_t>(fatSectors) * EntriesPerSector, FreeSect);
    std::vector<quint32> miniFat(static_cast<size_t>(miniFatSectors) * EntriesPerSector, FreeSect);
    for (const Entry &e : entries) {
        if (e.type != Stream || e.data.isEmpty())
            continue;
        if (e.data.size() >= MiniStreamCutoff)
            chain(fat, e.start, sectorsFor(e.data.size(), SectorSize));
        else
            chain(miniFat, e.start, sectorsFor(e.data.size(), MiniSectorSize));
    }
    chain(fat, miniStreamStart, miniStreamSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = DifSect;

    QByteArray out(SectorSize + qint64(totalSectors) * SectorSize, '\0');
    auto sectorAt = [](quint32 sector) { return SectorSize + qsizetype(sector) * SectorSize; };

    // Header.
    static const unsigned char Signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(Signature), std::end(Signature), out.begin());
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, MiniStreamCutoff);
    put32(out, 60, miniFatSectors ? miniFatStart : EndOfChain);
    put32(out, 64, miniFatSectors);
    put32(out, 68, difatSectors ? difatStart : EndOfChain);
    put32(out, 72, difatSectors);
    for (quint32 i = 0; i < HeaderDifatSlots; ++i)
        put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : FreeSect);

    // DIFAT sectors: 127 FAT locations each, then the next DIFAT sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorAt(difatStart + d);
        for (quint32 i = 0; i < EntriesPerSector - 1; ++i) {
            const quint32 fatIndex = HeaderDifatSlots + d * (EntriesPerSector - 1) + i;
            put32(out, at + 4 * i, fatIndex < fatSectors ? fatStart + fatIndex : FreeSect);
        }
        put32(out, at + 4 * (EntriesPerSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }

    // Stream data.
    for (const Entry &e : entries) {
        if (e.type == Stream && e.data.size() >= MiniStreamCutoff)
            std::copy(e.data.begin(), e.data.end(), out.begin() + sectorAt(e.start));
    }
    std::copy(miniStream.begin(), miniStream.end(), out.begin() + sectorAt(miniStreamStart));
    for (size_t i = 0; i < miniFat.size(); ++i)
        put32(out, sectorAt(miniFatStart) + qsizetype(i) * 4, miniFat[i]);
    for (size_t i = 0; i < fat.size(); ++i)
        put32(out, sectorAt(fatStart) + qsizetype(i) * 4, fat[i]);

    // Directory.
    const qsizetype dirAt = sectorAt(dirStart);
    for (size_t i = 0; i < size_t(dirSectors) * (SectorSize / DirEntrySize); ++i) {
        const qsizetype at = dirAt + qsizetype(i) * DirEntrySize;
        if (i >= entries.size()) {
            put32(out, at + 68, NoStream);
            put32(out, at + 72, NoStream);
            put32(out, at + 76, NoStream);
            continue;
        }
        const Entry &e = entries[i];
        for (qsizetype c = 0; c < e.name.size(); ++c)
            put16(out, at + 2 * c, e.name.at(c).unicode());
        put16(out, at + 64, static_cast<quint16>((e.name.size() + 1) * 2));
        out[at + 66] = static_cast<char>(e.type);
        out[at + 67] = 1;  // black
        put32(out, at + 68, e.left);
        put32(out, at + 72, e.right);
        put32(out, at + 76, e.child);
        put32(out, at + 116, e.type == Storage ? 0 : (e.size ? e.start : EndOfChain));
        put64(out, at + 120, e.type == Storage ? 0 : e.size);
    }
    return out;
}

} // namespace rt::office
