// Data sets of the shapes the program itself leaves, made through its own code for the backup
// program's tests and benchmarks: a season's lines with figures that vary from line to line, most
// of them closed off, and files first used once the set had grown.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/keepingfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace okabacktest {

// Sets line `l`'s figures in DELND() and its sales advice's in SADV(), as a season gives them.
inline void seasonFigures(qint64 l)
{
    DELND().QtyLoaded = double(l % 97);
    DELND().QtySold = double(l % 89);
    DELND().SalesIncome = double(l % 8191) / 4;
    SADV().SalesDate = 80001 + qint32(l % 365);
    SADV().QtySold = double(l % 89);
    SADV().PriceSold = double(l % 127);
    SADV().SalesIncome = double(l % 8191) / 4;
}

// Takes all but one in `kept` records of the open file `file` out, in the caller's transaction:
// the file is emptied and the records kept added again, as a close-off leaves the few of a season
// that stay. The pages freed are zeros. False when a read or write failed.
inline bool closeOff(rt::RecordFile &file, int kept)
{
    const size_t size = file.decl().recordSize;
    std::vector<unsigned char> stays;
    file.set(-1);
    for (qint64 n = 0; file.next(); ++n)
        if (n % kept == 0)
            stays.insert(stays.end(), file.buffer(), file.buffer() + size);
    return file.empty() && file.addRecords(stays.data(), stays.size() / size);
}

// Opens, and so makes, the files that a set's farms, agents, imports and exports use: once the set
// has grown, their tables, indexes and rows of the schema lie at the end of its database. False
// when one cannot be opened.
inline bool openFilesFirstUsedLate()
{
    for (rt::FileManager *file : {&ACCESS_MrFarm(), &ACCESS_MrAgent()}) {
        if (!file->open())
            return false;
        file->close();
    }
    for (const rt::FileDecl *decl : zrv01::keepingFiles()) {
        QByteArray buffer(int(decl->recordSize), '\0');
        rt::RecordFile file(*decl, buffer.data());
        if (!file.open())
            return false;
        file.close();
    }
    return true;
}

// The number of `bytes` bytes at `at`, most significant first.
inline quint32 bigEndian(const char *at, int bytes = 4)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | quint8(at[i]);
    return value;
}

inline void putBigEndian(char *at, quint32 value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        at[i] = char(value & 0xFF);
}

// What the free pages of the database `bytes` hold beyond their list: the number of free pages
// holding anything but zeros (a listing page beyond the numbers it lists), and the number of
// listing pages. {-1, -1} when its list cannot be followed.
inline std::pair<int, int> freePagesHoldingData(const QByteArray &bytes)
{
    if (bytes.size() < 100)
        return {-1, -1};
    const qsizetype size = bigEndian(bytes.constData() + 16, 2) == 1 ? 65536 : bigEndian(bytes.constData() + 16, 2);
    auto page = [&](quint32 n) { return QByteArrayView(bytes).sliced(qsizetype(n - 1) * size, size); };
    auto zeros = [](QByteArrayView data) { return data.count('\0') == data.size(); };
    const quint32 free = bigEndian(bytes.constData() + 36);
    int filled = 0;
    int trunks = 0;
    quint32 seen = 0;
    for (quint32 trunk = bigEndian(bytes.constData() + 32); trunk != 0 && seen <= free; ++trunks) {
        if (qsizetype(trunk) * size > bytes.size())
            return {-1, -1};
        const QByteArrayView t = page(trunk);
        const quint32 listed = bigEndian(t.data() + 4);
        if (8 + 4 * qsizetype(listed) > size)
            return {-1, -1};
        filled += zeros(t.sliced(8 + 4 * listed)) ? 0 : 1;
        for (quint32 i = 0; i < listed; ++i) {
            const quint32 leaf = bigEndian(t.data() + 8 + 4 * i);
            if (qsizetype(leaf) * size > bytes.size())
                return {-1, -1};
            filled += zeros(page(leaf)) ? 0 : 1;
        }
        seen += 1 + listed;
        trunk = bigEndian(t.data());
    }
    return seen == free ? std::pair{filled, trunks} : std::pair{-1, -1};
}

// Appends `bytes` bytes of free pages to the database file `path`, which no connection has open,
// as a close-off leaves the pages it frees (zeros), and as holes of the file where the disk
// allows: they head its list of free pages highest first, so that the tables and schema pages
// made next lie past them. False when the file cannot be read or written.
inline bool growWithFreePages(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    const qint64 size = bigEndian(header.constData() + 16, 2) == 1 ? 65536 : bigEndian(header.constData() + 16, 2);
    const quint32 pages = bigEndian(header.constData() + 28);
    const quint32 added = quint32(bytes / size);
    const qint64 perTrunk = (size - quint8(header.at(20))) / 4 - 8;
    if (!file.resize(qint64(pages + added) * size))
        return false;
    // Every new page but the one that holds the file's lock bytes at 1 GiB, which SQLite never
    // uses.
    std::vector<quint32> fresh;
    for (quint32 n = pages + 1; n <= pages + added; ++n)
        if (n != quint32((qint64(1) << 30) / size + 1))
            fresh.push_back(n);
    quint32 next = bigEndian(header.constData() + 32);   // the list as it was follows the new pages
    // From the lowest new pages up, so that the last listing page written, the list's head, lists
    // the highest.
    for (size_t from = 0; from < fresh.size();) {
        const size_t count = size_t(std::min<qint64>(perTrunk + 1, qint64(fresh.size() - from)));
        QByteArray listing(size, '\0');
        putBigEndian(listing.data(), next);
        putBigEndian(listing.data() + 4, quint32(count - 1));
        for (size_t i = 1; i < count; ++i)
            putBigEndian(listing.data() + 4 + 4 * i, fresh[from + count - i]);
        if (!file.seek(qint64(fresh[from] - 1) * size) || file.write(listing) != size)
            return false;
        next = fresh[from];
        from += count;
    }
    putBigEndian(header.data() + 28, pages + added);
    putBigEndian(header.data() + 32, next);
    putBigEndian(header.data() + 36, bigEndian(header.constData() + 36) + quint32(fresh.size()));
    // The change counter moves on with the counter that says the page count is valid.
    putBigEndian(header.data() + 24, bigEndian(header.constData() + 24) + 1);
    putBigEndian(header.data() + 92, bigEndian(header.constData() + 24));
    return file.seek(0) && file.write(header) == 100 && file.flush();
}

} // namespace okabacktest
