#include "production/export/exportrows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <queue>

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
    if (other.firstPosition != 0
        && (firstPosition == 0 || std::tie(other.firstNote, other.firstPosition) < std::tie(firstNote, firstPosition))) {
        firstNote = other.firstNote;
        firstPosition = other.firstPosition;
        date = other.date;
        agent = other.agent;
        std::memcpy(vatCode, other.vatCode, sizeof vatCode);
    }
}

bool sameKey(const Row &a, const Row &b)
{
    return a.account == b.account && a.type == b.type && a.crop == b.crop && a.item == b.item
           && a.textView() == b.textView();
}

bool rowBefore(const Row &a, const Row &b)
{
    // Text as bytes (std::string_view compares as unsigned bytes, as QByteArray does).
    return std::make_tuple(a.account, int(a.type), a.crop, a.item, a.textView(), a.met)
           < std::make_tuple(b.account, int(b.type), b.crop, b.item, b.textView(), b.met);
}

SortedRows::SortedRows(size_t batchRows) : m_batchRows(batchRows)
{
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

Row *SortedRows::joined(const Row &key)
{
    const auto it = m_index.find(keyOf(key));
    return it == m_index.end() ? nullptr : &m_batch[it->second];
}

bool SortedRows::writeBatch()
{
    std::sort(m_batch.begin(), m_batch.end(), rowBefore);
    // Unnamed: gone with the process, whatever way it ends.
    std::FILE *f = std::tmpfile();
    if (!f) {
        m_error = QStringLiteral("temporary file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_runs.push_back(f);
    if (std::fwrite(m_batch.data(), sizeof(Row), m_batch.size(), f) != m_batch.size() || std::fflush(f) != 0
        || std::fseek(f, 0, SEEK_SET) != 0) {
        m_error = QStringLiteral("temporary file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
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

// A sorted batch read back a slice at a time.
struct Run
{
    std::FILE *file = nullptr;
    std::vector<Row> slice;
    size_t at = 0;
    bool failed = false;

    bool load()
    {
        slice.resize(1024);
        const size_t n = std::fread(slice.data(), sizeof(Row), slice.size(), file);
        failed = n == 0 && std::ferror(file);
        slice.resize(n);
        at = 0;
        return n > 0;
    }
    const Row &row() const { return slice[at]; }
    bool advance() { return ++at < slice.size() || load(); }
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
    auto later = [&runs](size_t a, size_t b) { return rowBefore(runs[b].row(), runs[a].row()); };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> next(later);
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].file = m_runs[i];
        if (runs[i].load())
            next.push(i);
        else if (runs[i].failed)
            return m_error = QStringLiteral("temporary file: read failed"), false;
    }
    // Takes the smallest row and moves its run on.
    auto pop = [&](Row &row) {
        const size_t i = next.top();
        next.pop();
        row = runs[i].row();
        if (runs[i].advance())
            next.push(i);
        return !runs[i].failed;
    };
    while (!next.empty()) {
        Row row;
        if (!pop(row))
            return m_error = QStringLiteral("temporary file: read failed"), false;
        while (row.joins() && !next.empty() && sameKey(row, runs[next.top()].row())) {
            Row more;
            if (!pop(more))
                return m_error = QStringLiteral("temporary file: read failed"), false;
            row.join(more);
        }
        if (!take(row))
            return false;
    }
    return true;
}

} // namespace zrv06::accounting
