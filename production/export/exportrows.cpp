/*
 * Collects export rows and gives them out sorted by account, type, crop, item and text, with
 * joinable rows of one key made into one. Rows gather in a batch in memory, indexed so that a row
 * can be found and added to; a full batch is sorted, packed and spilled to a temporary file.
 * giveOut() sorts the batch alone when nothing was spilled, and otherwise merges the files through
 * a heap. Adding and looking up must be over by then, because giveOut() reorders the batch without
 * updating the index. A failed spill or read-back leaves its message in m_error.
 */
#include "production/export/exportrows.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <queue>

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "runtime/core/language.h"

namespace zrv06::accounting {

void Row::join(const Row &other)
{
    if (type == RowType::Sale) {
        quantity += other.quantity;
        income += other.income;
        vat += other.vat;
        return;
    }
    // Transport: the date, agent and VAT code of the note's first line.
    costAmount += other.costAmount;
    vat += other.vat;
    // A firstPosition of 0 stands for no note line, so it never replaces one. Comparing the note
    // before the position finds the same first line in whatever order rows are joined: note 12
    // position 40 yields to note 12 position 25, and both yield to note 11.
    if (other.firstPosition != 0
        && (firstPosition == 0 || std::tie(other.firstNote, other.firstPosition) < std::tie(firstNote, firstPosition))) {
        firstNote = other.firstNote;
        firstPosition = other.firstPosition;
        date = other.date;
        agent = other.agent;
        std::memcpy(vatCode, other.vatCode, sizeof vatCode);
    }
}

// Must compare the fields rowBefore() sorts by, met aside: giveOut() joins only neighbours, and
// equal keys are neighbours only while the two functions agree.
bool sameKey(const Row &a, const Row &b)
{
    return a.account == b.account && a.type == b.type && a.crop == b.crop && a.item == b.item
           && a.textView() == b.textView();
}

// The order of adding, met, comes last, so no two added rows tie and std::sort, which is not
// stable, still gives one fixed order.
bool rowBefore(const Row &a, const Row &b)
{
    // Text as bytes (std::string_view compares as unsigned bytes, as QByteArray does).
    return std::make_tuple(a.account, int(a.type), a.crop, a.item, a.textView(), a.met)
           < std::make_tuple(b.account, int(b.type), b.crop, b.item, b.textView(), b.met);
}

SortedRows::SortedRows(size_t batchRows) : m_batchRows(batchRows), m_folder(QDir::tempPath())
{
    // Room for the full batch at once: add() spills before the batch would pass batchRows, so the
    // vector does not reallocate and the Row pointers handed out stay good until the next spill.
    m_batch.reserve(batchRows);
}

SortedRows::~SortedRows()
{
    for (std::FILE *f : m_runs)
        std::fclose(f);
}

SortedRows::Key SortedRows::keyOf(const Row &row)
{
    return {row.account, int(row.type), row.crop, row.item, std::string(row.textView())};
}

// Looks in the current batch only. A row already spilled is not found; a second one added for its
// key is joined to it in giveOut().
Row *SortedRows::joined(const Row &key)
{
    const auto it = m_index.find(keyOf(key));
    return it == m_index.end() ? nullptr : &m_batch[it->second];
}

namespace {

// A spilled row holds only what the merge gives out, packed: integers as variable-length
// numbers, texts without the blanks or zeros that fill their field, amounts as their scaled
// integers. A row is its length and then its bytes.
class Packer
{
public:
    void clear() { m_bytes.clear(); }
    const QByteArray &bytes() const { return m_bytes; }

    void number(quint64 v)
    {
        // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes
        // 0xAC 0x02.
        while (v >= 0x80) {
            m_bytes += char(v | 0x80);
            v >>= 7;
        }
        m_bytes += char(v);
    }
    // The sign moves to the lowest bit, so small negatives stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3.
    void signedNumber(qint64 v) { number((quint64(v) << 1) ^ quint64(v >> 63)); }
    void bytes(const void *from, size_t n) { m_bytes.append(static_cast<const char *>(from), qsizetype(n)); }
    // A text field: its length without the fill, how it is filled (0: zeros, 1: blanks, 2: as
    // it stands, whole), then its bytes.
    template<size_t N>
    void text(const char (&field)[N])
    {
        size_t n = N;
        while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == 0))
            --n;
        const bool zeros = std::all_of(field + n, field + N, [](char c) { return c == 0; });
        const bool blanks = std::all_of(field + n, field + N, [](char c) { return c == ' '; });
        // A tail that mixes zeros and blanks cannot be rebuilt from one fill byte, so such a field
        // is stored whole.
        const int fill = zeros ? 0 : blanks ? 1 : 2;
        if (fill == 2)
            n = N;
        // Length and fill share one number: AB in a blank-filled field of 6 gives 2 * 4 + 1 = 9,
        // then the two letters.
        number(quint64(n) * 4 + quint64(fill));
        bytes(field, n);
    }
    void real(double v)
    {
        if (v == 0 && !std::signbit(v)) {
            m_bytes += char(0);
            return;
        }
        m_bytes += char(1);
        bytes(&v, sizeof v);
    }
    // An amount: its places and scaled integer, or (too large, or invalid) its bytes as they stand.
    void amount(const rt::Decimal &v)
    {
        bool ok = v.isValid();
        const qint64 scaled = ok ? v.scaledTo(v.places(), &ok) : 0;
        if (ok) {
            number(quint64(v.places()));
            signedNumber(scaled);
            return;
        }
        // One more than the largest count of places marks the raw form. The bytes are read back by
        // the same process, so its memory layout still holds.
        number(quint64(rt::Decimal::MaxPlaces) + 1);
        bytes(&v, sizeof v);
    }

private:
    QByteArray m_bytes;
};

class Unpacker
{
public:
    Unpacker(const char *from, size_t n) : m_at(from), m_end(from + n) {}
    // Bytes left over count as failure too, which catches a row whose fields were read out of
    // step.
    bool ok() const { return m_ok && m_at == m_end; }

    quint64 number()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at == m_end)
                return m_ok = false, 0;
            const auto b = quint8(*m_at++);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        return m_ok = false, 0;
    }
    qint64 signedNumber()
    {
        const quint64 v = number();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    void bytes(void *to, size_t n)
    {
        // The failure sticks, so unpack() can read on through its fields and ask ok() once at the
        // end.
        if (size_t(m_end - m_at) < n) {
            m_ok = false;
            return;
        }
        std::memcpy(to, m_at, n);
        m_at += n;
    }
    template<size_t N>
    void text(char (&field)[N])
    {
        const quint64 word = number();
        const size_t n = size_t(word / 4);
        const int fill = int(word % 4);
        if (n > N || fill > 2 || (fill == 2 && n != N)) {
            m_ok = false;
            return;
        }
        bytes(field, n);
        std::memset(field + n, fill == 1 ? ' ' : 0, N - n);
    }
    double real()
    {
        double v = 0;
        char present = 0;
        bytes(&present, 1);
        if (present)
            bytes(&v, sizeof v);
        return v;
    }
    rt::Decimal amount()
    {
        const quint64 places = number();
        if (places <= quint64(rt::Decimal::MaxPlaces))
            return rt::Decimal::fromScaled(signedNumber(), int(places));
        rt::Decimal v;
        bytes(&v, sizeof v);
        return v;
    }

private:
    const char *m_at;
    const char *m_end;
    bool m_ok = true;
};

void pack(const Row &row, Packer &p)
{
    // The order of the fields is the format: unpack() reads them in the same one, and a field
    // added to Row must go into both or a spill loses it.
    p.clear();
    p.signedNumber(row.account);
    p.number(quint64(row.type) | (row.cost ? 0x100 : 0));
    p.number(row.crop);
    p.signedNumber(row.item);
    p.number(row.textSize);
    p.bytes(row.text, row.textSize);
    p.number(row.met);
    p.signedNumber(row.date);
    p.text(row.dnNumber);
    p.number(row.agent);
    p.text(row.landCode);
    p.text(row.description);
    p.text(row.vatCode);
    p.real(row.quantity);
    for (const rt::Decimal *v : {&row.income, &row.paid, &row.costAmount, &row.vat})
        p.amount(*v);
    p.signedNumber(row.palNumber);
    p.number(row.firstNote);
    p.signedNumber(row.firstPosition);
}

bool unpack(const char *from, size_t n, Row &row)
{
    Unpacker u(from, n);
    row = Row();
    row.account = u.signedNumber();
    const quint64 type = u.number();
    row.type = RowType(quint8(type));
    row.cost = (type & 0x100) != 0;
    row.crop = quint32(u.number());
    row.item = u.signedNumber();
    row.textSize = quint8(std::min<quint64>(u.number(), sizeof row.text));
    u.bytes(row.text, row.textSize);
    row.met = u.number();
    row.date = qint32(u.signedNumber());
    u.text(row.dnNumber);
    row.agent = quint32(u.number());
    u.text(row.landCode);
    u.text(row.description);
    u.text(row.vatCode);
    row.quantity = u.real();
    for (rt::Decimal *v : {&row.income, &row.paid, &row.costAmount, &row.vat})
        *v = u.amount();
    row.palNumber = u.signedNumber();
    row.firstNote = quint32(u.number());
    row.firstPosition = u.signedNumber();
    return u.ok();
}

} // namespace

QString SortedRows::spillFailed(int error) const
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return rt::inLanguage("There is no room left for the export's temporary files in %1. Free some space there, "
                              "or name a folder with more room in TMPDIR, and export again.",
                              "Daar is nie meer plek vir die uitvoer se tydelike lêers in %1 nie. Maak plek daar, "
                              "of noem 'n gids met meer plek in TMPDIR, en voer weer uit.")
            .arg(QDir::toNativeSeparators(m_folder));
    return rt::inLanguage("The export's temporary file in %1 could not be written: %2",
                          "Die uitvoer se tydelike lêer in %1 kon nie geskryf word nie: %2")
        .arg(QDir::toNativeSeparators(m_folder), QString::fromLocal8Bit(std::strerror(error)));
}

QString SortedRows::readFailed() const
{
    return rt::inLanguage("The export's temporary file in %1 could not be read back.",
                          "Die uitvoer se tydelike lêer in %1 kon nie teruggelees word nie.")
        .arg(QDir::toNativeSeparators(m_folder));
}

bool SortedRows::writeBatch()
{
    std::sort(m_batch.begin(), m_batch.end(), rowBefore);
    // Named only until it is open: gone with the process, whatever way it ends.
    QByteArray name = QFile::encodeName(m_folder + QStringLiteral("/orva-export-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return m_error = spillFailed(errno), false;
    ::unlink(name.constData());
    std::FILE *f = ::fdopen(fd, "w+b");
    if (!f) {
        const int error = errno;
        ::close(fd);
        return m_error = spillFailed(error), false;
    }
    // Owned by m_runs from here, so the destructor closes it even when a write below fails.
    m_runs.push_back(f);
    Packer p;
    for (const Row &row : m_batch) {
        pack(row, p);
        const auto size = quint16(p.bytes().size());
        if (std::fwrite(&size, sizeof size, 1, f) != 1
            || std::fwrite(p.bytes().constData(), 1, size_t(size), f) != size_t(size))
            return m_error = spillFailed(errno), false;
    }
    // Buffered bytes may meet a full disk only here; going back to the start also turns the stream
    // from writing to reading.
    if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0)
        return m_error = spillFailed(errno), false;
    // The index holds positions in the batch just sorted and written, so both are emptied
    // together.
    m_batch.clear();
    m_index.clear();
    return true;
}

Row *SortedRows::add(const Row &row)
{
    if (m_batch.size() >= m_batchRows && !writeBatch())
        return nullptr;
    m_batch.push_back(row);
    Row &added = m_batch.back();
    added.met = m_count++;
    if (added.joins())
        m_index.emplace(keyOf(added), m_batch.size() - 1);
    return &added;
}

namespace {

// A sorted batch read back a row at a time (through the file's own buffer).
struct Run
{
    std::FILE *file = nullptr;
    Row current;
    QByteArray packed;
    bool failed = false;

    bool load()
    {
        quint16 size = 0;
        // Nothing more to read is the normal end of a run; failed tells it apart from a read
        // error.
        if (std::fread(&size, sizeof size, 1, file) != 1) {
            failed = std::ferror(file) != 0;
            return false;
        }
        packed.resize(size);
        if (std::fread(packed.data(), 1, size, file) != size || !unpack(packed.constData(), size, current)) {
            failed = true;
            return false;
        }
        return true;
    }
    const Row &row() const { return current; }
    bool advance() { return load(); }
};

} // namespace

bool SortedRows::giveOut(const std::function<bool(const Row &)> &take)
{
    if (m_runs.empty()) {
        std::sort(m_batch.begin(), m_batch.end(), rowBefore);
        for (size_t i = 0; i < m_batch.size();) {
            Row row = m_batch[i++];
            while (row.joins() && i < m_batch.size() && sameKey(row, m_batch[i]))
                row.join(m_batch[i++]);
            if (!take(row))
                return false;
        }
        return true;
    }
    if (!m_batch.empty() && !writeBatch())
        return false;

    std::vector<Run> runs(m_runs.size());
    // The arguments are swapped because priority_queue keeps its largest element on top, and the
    // smallest row is wanted there.
    auto later = [&runs](size_t a, size_t b) { return rowBefore(runs[b].row(), runs[a].row()); };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> next(later);
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].file = m_runs[i];
        if (runs[i].load())
            next.push(i);
        else if (runs[i].failed)
            return m_error = readFailed(), false;
    }
    // Takes the smallest row and moves its run on.
    auto pop = [&](Row &row) {
        // The run leaves the heap before it loads its next row: the heap compares through runs[i],
        // and a row changed while still inside would break its order.
        const size_t i = next.top();
        next.pop();
        row = runs[i].row();
        if (runs[i].advance())
            next.push(i);
        return !runs[i].failed;
    };
    while (!next.empty()) {
        Row row;
        // The row itself was copied, but its run could not load the next one; merging on would
        // silently leave out the rest of that run.
        if (!pop(row))
            return m_error = readFailed(), false;
        // Several runs can hold rows of the same key, so joining goes on across them: a key met in
        // three batches comes out as one row.
        while (row.joins() && !next.empty() && sameKey(row, runs[next.top()].row())) {
            Row more;
            if (!pop(more))
                return m_error = readFailed(), false;
            row.join(more);
        }
        if (!take(row))
            return false;
    }
    return true;
}

} // namespace zrv06::accounting
