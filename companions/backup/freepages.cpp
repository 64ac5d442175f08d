// Clearing the free pages of a snapshot; see freepages.h. The file's format, as far as it is used
// here: its header (the first 100 bytes) tells the page size at 16 (1 for 65536), the bytes each
// page keeps for itself at 20, the page count at 28 (valid while the counter at 24 equals the one
// at 92), the first page of the free-page list at 32 and the number of free pages at 36. The list
// is a chain of listing pages ("trunks"), each naming the next at 0, the number of pages it lists
// at 4 and those pages' numbers from 8; the listing pages are free pages themselves.
#include "companions/backup/freepages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "runtime/core/language.h"
#include "runtime/core/systemreason.h"
#include "runtime/core/wholefile.h"

namespace okaback {

namespace {

quint32 bigEndian(const unsigned char *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void putBigEndian(unsigned char *p, quint32 value)
{
    p[0] = (unsigned char)(value >> 24);
    p[1] = (unsigned char)(value >> 16);
    p[2] = (unsigned char)(value >> 8);
    p[3] = (unsigned char)value;
}

bool readWhole(int fd, unsigned char *into, qint64 bytes, qint64 offset)
{
    return rt::readWhole(fd, reinterpret_cast<char *>(into), bytes, offset);
}

// Makes `bytes` bytes at `offset` zeros: a hole where the file system makes one, else written.
bool makeZeros(int fd, qint64 offset, qint64 bytes)
{
    if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(bytes)) == 0)
        return true;
    static const std::vector<char> zeros(size_t(1) << 20, '\0');
    for (qint64 done = 0; done < bytes;) {
        const qint64 piece = std::min<qint64>(bytes - done, qint64(zeros.size()));
        if (!rt::writeWhole(fd, zeros.data(), piece, offset + done))
            return false;
        done += piece;
    }
    return true;
}

} // namespace

bool clearFreePages(const QString &path, QString *error)
{
    auto failed = [&](int number) {
        *error = QStringLiteral("%1: %2").arg(path, rt::systemReason(number));
        return false;
    };
    auto unsound = [&] {
        *error = rt::inLanguage("%1: its list of free pages is damaged", "%1: sy lys van vrye bladsye is beskadig").arg(path);
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    unsigned char header[100];
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !readWhole(fd, header, sizeof header, 0))
        return failed(errno);
    const quint32 pageSize = header[16] << 8 | header[17];
    const qint64 size = pageSize == 1 ? 65536 : pageSize;
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || size < 512 || (size & (size - 1)) != 0 || header[20] >= size)
        return unsound();
    const qint64 usable = size - header[20];
    const qint64 pages = bigEndian(header + 24) == bigEndian(header + 92) ? bigEndian(header + 28) : st.st_size / size;
    const quint32 freeCount = bigEndian(header + 36);
    if (pages < 1 || pages * size > st.st_size || freeCount >= pages)
        return unsound();
    if (freeCount == 0)
        return bigEndian(header + 32) == 0 || unsound();

    // Every free page, from the list as it stands: each listing page and what it lists, each once.
    std::vector<quint32> free;
    free.reserve(freeCount);
    std::vector<bool> seen(size_t(pages) + 1, false);
    auto take = [&](quint32 page) {
        if (page < 2 || page > pages || seen[page] || free.size() >= freeCount)
            return false;
        seen[page] = true;
        free.push_back(page);
        return true;
    };
    std::vector<unsigned char> listing(static_cast<size_t>(size));
    for (quint32 trunk = bigEndian(header + 32); trunk != 0;) {
        if (!take(trunk))
            return unsound();
        if (!readWhole(fd, listing.data(), size, qint64(trunk - 1) * size))
            return failed(errno);
        const quint32 listed = bigEndian(listing.data() + 4);
        if (listed > usable / 4 - 2)
            return unsound();
        for (quint32 i = 0; i < listed; ++i)
            if (!take(bigEndian(listing.data() + 8 + 4 * i)))
                return unsound();
        trunk = bigEndian(listing.data());
    }
    if (free.size() != freeCount)
        return unsound();

    // The list anew, in page order: as many pages on each listing page as SQLite itself puts on
    // one, so that the listing pages are as few as it would keep.
    std::sort(free.begin(), free.end());
    const qint64 perTrunk = usable / 4 - 8;
    const qint64 trunks = (qint64(freeCount) + perTrunk) / (perTrunk + 1);
    const qint64 leaves = qint64(freeCount) - trunks;
    for (qint64 t = 0; t < trunks; ++t) {
        std::fill(listing.begin(), listing.end(), 0);
        const qint64 first = trunks + t * perTrunk;
        const qint64 count = std::min<qint64>(perTrunk, trunks + leaves - first);
        putBigEndian(listing.data(), t + 1 < trunks ? free[size_t(t + 1)] : 0);
        putBigEndian(listing.data() + 4, quint32(count));
        for (qint64 i = 0; i < count; ++i)
            putBigEndian(listing.data() + 8 + 4 * i, free[size_t(first + i)]);
        if (!rt::writeWhole(fd, reinterpret_cast<const char *>(listing.data()), size, qint64(free[size_t(t)] - 1) * size))
            return failed(errno);
    }
    // The pages listed hold nothing, in runs of neighbouring pages.
    for (qint64 i = trunks; i < qint64(free.size());) {
        qint64 run = 1;
        while (i + run < qint64(free.size()) && free[size_t(i + run)] == free[size_t(i)] + run)
            ++run;
        if (!makeZeros(fd, qint64(free[size_t(i)] - 1) * size, run * size))
            return failed(errno);
        i += run;
    }
    putBigEndian(header + 32, free[0]);
    if (!rt::writeWhole(fd, reinterpret_cast<const char *>(header + 32), 4, 32))
        return failed(errno);
    return true;
}

} // namespace okaback
