// Hostile backups made by hand, small in their archive: a zip whose entry holds gigabytes of zero
// bytes deflated once, and database pages shaped into what SQLite would not write.
#pragma once

#include <sqlite3.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace okabacktest {

// Appends `value` to `to` in `bytes` bytes, least significant first, as a zip's records hold it.
inline void putLittleEndian(QByteArray *to, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to->append(char((value >> (8 * i)) & 0xFF));
}

// An entry of writeZipWithZeros: `content`, `zeros` zero bytes, then `tail`.
struct ZerosEntry
{
    QByteArray name;
    QByteArray content;
    qint64 zeros = 0;
    QByteArray tail = {};
    // More than 0: the entry declares this size, and its deflate stream ends, without its last
    // block, after what it holds: a stream cut short.
    qint64 cutFrom = 0;
};

// Writes a zip whose entries each hold `content`, then `zeros` zero bytes, then `tail`, under any
// name (twice too, as no zip library writes). The zeros
// are never held or compressed whole: one block of them is deflated once, after a full flush, and
// repeated, so that an entry of gigabytes takes a few megabytes and well under a second.
inline bool writeZipWithZeros(const QString &path, const std::vector<ZerosEntry> &entries)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto number = putLittleEndian;
    constexpr qint64 Block = 1 << 20;
    QByteArray directory;
    for (const auto &[name, content, zeros, tail, cutFrom] : entries) {
        z_stream z{};
        if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        auto deflated = [&z](const QByteArray &in, int flush) {
            QByteArray packed;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            z.avail_in = uInt(in.size());
            do {
                char buffer[65536];
                z.next_out = reinterpret_cast<Bytef *>(buffer);
                z.avail_out = sizeof buffer;
                deflate(&z, flush);
                packed.append(buffer, qsizetype(sizeof buffer - z.avail_out));
            } while (z.avail_out == 0);
            return packed;
        };
        const QByteArray head = deflated(content, Z_FULL_FLUSH);
        const qint64 blocks = zeros / Block;
        const QByteArray block = blocks > 0 ? deflated(QByteArray(Block, '\0'), Z_FULL_FLUSH) : QByteArray();
        const QByteArray rest = deflated(QByteArray(zeros % Block, '\0'), Z_FULL_FLUSH);
        const QByteArray end = deflated(tail, cutFrom > 0 ? Z_FULL_FLUSH : Z_FINISH);
        deflateEnd(&z);
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size()));
        if (blocks > 0) {
            const QByteArray zeroBlock(Block, '\0');
            const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(zeroBlock.constData()), uInt(Block));
            for (qint64 i = 0; i < blocks; ++i)
                crc = crc32_combine(crc, blockCrc, Block);
        }
        const QByteArray restZeros(zeros % Block, '\0');
        crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(restZeros.constData()), uInt(restZeros.size())),
                            restZeros.size());
        crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())), tail.size());
        if (cutFrom > 0)
            crc = ~crc;   // the whole's, not what is there
        const quint64 size = cutFrom > 0 ? quint64(cutFrom) : quint64(content.size() + zeros + tail.size());
        const quint64 packedSize = quint64(head.size() + blocks * block.size() + rest.size() + end.size());
        if (size >= 0xFFFFFFFFull)
            return false;
        const quint64 offset = quint64(out.pos());
        QByteArray local;
        number(&local, 0x04034b50, 4);
        number(&local, 20, 2);
        number(&local, 0, 2);
        number(&local, 8, 2);
        number(&local, 0, 2);
        number(&local, 0x21, 2);
        number(&local, crc, 4);
        number(&local, packedSize, 4);
        number(&local, size, 4);
        number(&local, quint64(name.size()), 2);
        number(&local, 0, 2);
        out.write(local + name + head);
        for (qint64 i = 0; i < blocks; ++i)
            out.write(block);
        out.write(rest + end);
        number(&directory, 0x02014b50, 4);
        number(&directory, 0x031e, 2);
        directory.append(local.mid(4, 26));
        number(&directory, 0, 2);   // comment
        number(&directory, 0, 2);   // disk
        number(&directory, 0, 2);   // internal attributes
        number(&directory, quint64(S_IFREG | 0644) << 16, 4);
        number(&directory, offset, 4);
        directory.append(name);
    }
    QByteArray end;
    number(&end, 0x06054b50, 4);
    number(&end, 0, 4);
    number(&end, entries.size(), 2);
    number(&end, entries.size(), 2);
    number(&end, quint64(directory.size()), 4);
    number(&end, quint64(out.pos()), 4);
    number(&end, 0, 2);
    out.write(directory + end);
    return out.flush();
}

// Gives the zip at `path` a zip64 end record (found through its locator) that counts `entries`
// entries, beside its classic end record, which keeps its own count. False when the zip cannot
// be read or written.
inline bool countInZip64EndRecord(const QString &path, quint64 entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 22 || !bytes.endsWith(QByteArray("\0\0", 2)))   // no comment
        return false;
    const QByteArray end = bytes.right(22);
    bytes.chop(22);
    const auto number = putLittleEndian;
    auto field = [&end](int at, int size) {
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | quint8(end.at(at + i));
        return value;
    };
    const quint64 record = quint64(bytes.size());
    QByteArray zip64;
    number(&zip64, 0x06064b50, 4);
    number(&zip64, 44, 8);
    number(&zip64, 45, 2);
    number(&zip64, 45, 2);
    number(&zip64, 0, 4);
    number(&zip64, 0, 4);
    number(&zip64, entries, 8);
    number(&zip64, entries, 8);
    number(&zip64, field(12, 4), 8);   // the directory's size and place, as the classic record has them
    number(&zip64, field(16, 4), 8);
    number(&zip64, 0x07064b50, 4);
    number(&zip64, 0, 4);
    number(&zip64, record, 8);
    number(&zip64, 1, 4);
    return file.seek(0) && file.write(bytes + zip64 + end) == bytes.size() + zip64.size() + end.size() && file.flush();
}

// The pages of a database file, shaped by hand into what SQLite would not write.
class PageFile
{
public:
    explicit PageFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    int pageSize() const { return int(number(m_bytes.constData() + 16, 2)); }
    quint32 pages() const { return quint32(m_bytes.size() / pageSize()); }
    char *page(quint32 n) { return m_bytes.data() + qsizetype(n - 1) * pageSize(); }
    // Appends `count` zero pages.
    void grow(quint32 count)
    {
        m_bytes.append(QByteArray(qsizetype(count) * pageSize(), '\0'));
        tellPages(pages());
    }
    // The header tells `count` pages, and that it tells them.
    void tellPages(quint32 count)
    {
        put(m_bytes.data() + 28, count, 4);
        put(m_bytes.data() + 92, number(m_bytes.constData() + 24, 4), 4);
    }
    const QByteArray &bytes() const { return m_bytes; }

    // Makes the page `p` of `size` bytes an interior page of a table's b-tree over `children`
    // (the last one its right-most pointer); the keys are 1, 2, 3 and so on.
    static void interior(char *p, int size, const std::vector<quint32> &children)
    {
        std::memset(p, 0, size_t(size));
        p[0] = 0x05;
        put(p + 3, quint32(children.size() - 1), 2);
        put(p + 8, children.back(), 4);
        int end = size;
        for (size_t i = 0; i + 1 < children.size(); ++i) {
            end -= 6;
            put(p + end, children[i], 4);
            put(p + end + 4, quint32(0x8000 | ((i + 1) >> 7) << 8 | ((i + 1) & 0x7F)), 2);   // a two-byte key
            put(p + 12 + 2 * i, quint32(end), 2);
        }
        put(p + 5, quint32(end), 2);
    }
    // Makes the page `p` of `size` bytes a leaf of the table of layouts holding the one row
    // (`label`, 1) as `rowid` (below 16384).
    static void layoutLeaf(char *p, int size, quint32 rowid, const QByteArray &label)
    {
        std::memset(p, 0, size_t(size));
        QByteArray payload;
        payload.append(char(3)).append(char(13 + 2 * label.size())).append(char(9)).append(label);
        QByteArray cell;
        cell.append(char(payload.size())).append(char(0x80 | rowid >> 7)).append(char(rowid & 0x7F)).append(payload);
        const int end = size - int(cell.size());
        std::memcpy(p + end, cell.constData(), size_t(cell.size()));
        p[0] = 0x0D;
        put(p + 3, 1, 2);
        put(p + 5, quint32(end), 2);
        put(p + 8, quint32(end), 2);
    }
    // Most cells an interior page of `size` bytes holds.
    static size_t interiorCells(int size) { return size_t(size - 12) / 8; }
    // Makes the page `p` of `size` bytes, its b-tree header at `head` (100 on the first page), an
    // interior page of a table's b-tree whose every cell names the one page `child`, as does its
    // right-most pointer: all its cell pointers point at one cell, so it holds as many as fit.
    static void fanOut(char *p, int head, int size, quint32 child)
    {
        std::memset(p + head, 0, size_t(size - head));
        const int cell = size - 6;
        const quint32 cells = quint32(size - head - 12 - 6) / 2;
        p[head] = 0x05;
        put(p + head + 3, cells, 2);
        put(p + head + 5, quint32(cell), 2);
        put(p + head + 8, child, 4);
        put(p + cell, child, 4);
        put(p + cell + 4, 0x8101, 2);   // the key 129
        for (quint32 i = 0; i < cells; ++i)
            put(p + head + 12 + 2 * i, quint32(cell), 2);
    }

private:
    static quint32 number(const char *at, int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(at[i]);
        return value;
    }
    static void put(char *at, quint32 value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            at[i] = char(value & 0xFF);
    }
    QByteArray m_bytes;
};

// The root page of the table `table` of the database at `path`.
inline quint32 rootPage(const QString &path, const char *table)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    const quint32 root = sqlite3_step(stmt) == SQLITE_ROW ? quint32(sqlite3_column_int(stmt, 0)) : 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return root;
}

// Puts rows 1 to `leaves` of the layout table on pages behind `zeros` zero bytes after `head`'s
// pages, in descending order (row 1 on the last page), with the table's root page pointing at each;
// `head` is told its new page count. Returns those pages, to follow the zeros.
inline QByteArray backwardsLayoutPages(PageFile &head, quint32 root, quint32 leaves, qint64 zeros)
{
    const int size = head.pageSize();
    const quint32 zeroPages = quint32(zeros / size);
    QByteArray tail(qsizetype(leaves) * size, '\0');
    std::vector<quint32> children;
    for (quint32 row = 1; row <= leaves; ++row) {
        const quint32 at = leaves - row;
        PageFile::layoutLeaf(tail.data() + qsizetype(at) * size, size, row, "L" + QByteArray::number(row));
        children.push_back(head.pages() + zeroPages + at + 1);
    }
    PageFile::interior(head.page(root), size, children);
    head.tellPages(head.pages() + zeroPages + leaves);
    return tail;
}

} // namespace okabacktest
