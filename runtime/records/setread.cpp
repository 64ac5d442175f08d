// SetRead: masters a batch at a time, the children of a batch by one query per child file; see
// setread.h for what the caller sees.
//
// A batch starts small and doubles while it is used up with the stored data unchanged; a write
// (ours or another station's commit) while a batch is handed out sends the reading back to the
// plain loop from the last record handed out, and the next batch starts at one master, so a loop
// that writes at every master costs what the plain loop costs.
//
// The children of a batch: the distinct linking values of its masters, in the child key's
// order, bound to one query "first component IN (...)" over the key's index in key order, at
// most MaxRows rows. Rows arrive grouped by value; when the limit cuts the rows, the values from
// the last one read on count as not read, and a master with such a value reads them again
// starting at its own value (or, when that value alone has more rows, by the plain loop).
#include "runtime/records/setread.h"

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

namespace {

using records::Value;
using Stamp = records::Connection::Stamp;

constexpr size_t MaxBatch = 256;   // masters per batch, and values bound per child query
constexpr size_t FirstBatch = 16;
constexpr int MaxRows = 4096;      // child rows one query keeps

// The stored data's stamp; false when it cannot be told (then nothing may be kept).
bool stampOf(const RecordFile::Private &p, Stamp *stamp)
{
    return p.isOpen && p.decl->kind != FileKind::TextLine && p.connection && p.connection->stamp(stamp);
}

bool isNumber(const Value &v)
{
    return v.kind == Value::Kind::Int || v.kind == Value::Kind::Real;
}

// SQLite's order of two stored values under the key component's collation.
int compareValues(const Value &a, const Value &b, bool noCase)
{
    if (isNumber(a) && isNumber(b)) {
        if (a.kind == Value::Kind::Int && b.kind == Value::Kind::Int)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const double x = a.kind == Value::Kind::Int ? double(a.i) : a.r;
        const double y = b.kind == Value::Kind::Int ? double(b.i) : b.r;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? -1 : 1;
    if (a.kind != b.kind)
        return a.kind == Value::Kind::Text ? -1 : 1;
    if (a.kind == Value::Kind::Text && noCase)
        return records::compareNoCase(a.bytes, b.bytes);
    const int common = int(qMin(a.bytes.size(), b.bytes.size()));
    const int c = std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(common));
    if (c != 0)
        return c;
    return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
}

} // namespace

struct SetRead::Private
{
    struct Children
    {
        RecordFile *file = nullptr;
        int key = 0;
        std::function<void()> link;
        bool noCase = false;     // the first component compares text case-insensitively
        bool descending = false; // and is read from high to low
        std::vector<Value> parentValue; // per master of the batch: its linking value

        // The rows of the last query: values[v] has rows [first[v], first[v] + count[v]);
        // count -1: not read (cut off by the row limit). valueOf: per master, its value's index.
        bool loaded = false;
        Stamp stamp;
        std::vector<Value> values;
        std::vector<int> first;
        std::vector<int> count;
        std::vector<int> valueOf;
        std::vector<qint64> rowids;
        QByteArray records;
        std::vector<QByteArray> memos;
        std::vector<Value> keyValues; // keyParts per row; kept (with their room) from query to query
        int keyParts = 0;

        // The current master's reading.
        enum class Mode : quint8 { NotStarted, Set, Cursor };
        Mode mode = Mode::NotStarted;
        int row = 0;
        int start = 0;
        int end = 0;

        int order(const Value &a, const Value &b) const
        {
            const int c = compareValues(a, b, noCase);
            return descending ? -c : c;
        }
    };

    explicit Private(RecordFile &m) : master(m) {}

    // A master record of the batch as next() left the file: its record is record i of
    // `records`, its cursor values `parts` values of `cursorValues` from `firstValue`.
    struct Master
    {
        qint64 current = 0;
        QByteArray memo;
        QByteArray savedMemo;
        bool savedIsRecord = true; // as stored is as read (else `saved`)
        QByteArray saved;
        int cursorKey = -1;
        int cursorMode = 0;
        qint64 cursorRowid = 0;
        size_t firstValue = 0;
        size_t parts = 0;
    };

    RecordFile &master;
    std::vector<Children> children;
    std::function<bool()> keep;
    std::function<bool()> end;
    // The batch: `count` masters; the arrays keep their room from batch to batch, and nothing
    // in them shares bytes with the file's own, so neither side allocates as it is filled again.
    std::vector<Master> batch;
    size_t count = 0;
    QByteArray records;
    std::vector<Value> cursorValues;
    size_t valuesUsed = 0;
    int at = -1;                 // the master handed out last, in batch
    bool ended = false;          // no master follows the batch
    bool failed = false;
    bool masterTells = false;    // the batch was read with a stamp
    Stamp masterStamp;
    size_t batchSize = FirstBatch;

    bool readBatch();
    void keepMaster();
    void handOut(size_t i);
    void restoreMaster(size_t i);
    bool load(Children &c, size_t from, bool fromOwnValue);
    void take(Children &c, int row);
    void startCursor(Children &c);
};

SetRead::SetRead(RecordFile &master)
    : d(std::make_unique<Private>(master))
{
}

SetRead::~SetRead() = default;

int SetRead::addChildren(RecordFile &file, int key, std::function<void()> link)
{
    Private::Children c;
    c.file = &file;
    c.key = key;
    c.link = std::move(link);
    const FileDecl &decl = file.decl();
    Q_ASSERT(key >= 0 && key < int(decl.keys.size()));
    const KeyDecl &k = decl.keys[size_t(key)];
    const KeyComponent &first = k.components.front();
    c.noCase = decl.fields[size_t(first.field)].type == FieldType::String && !k.caseSensitive;
    c.descending = first.descending;
    c.keyParts = int(k.components.size());
    d->children.push_back(std::move(c));
    return int(d->children.size()) - 1;
}

void SetRead::setFilter(std::function<bool()> keep)
{
    d->keep = std::move(keep);
}

void SetRead::setEnd(std::function<bool()> end)
{
    d->end = std::move(end);
}

bool SetRead::failed() const
{
    return d->failed;
}

void SetRead::Private::keepMaster()
{
    const RecordFile::Private &p = master.internals();
    const size_t size = size_t(p.decl->recordSize);
    const size_t i = count++;
    if (batch.size() <= i)
        batch.resize(i + 1);
    if (size_t(records.size()) < size * (i + 1))
        records.resize(qsizetype(size * qMax(i + 1, batch.capacity())));
    std::memcpy(records.data() + size * i, p.buf, size);
    Master &m = batch[i];
    m.current = p.current;
    m.memo = p.memo;
    m.savedMemo = p.savedMemo;
    m.savedIsRecord = p.saved.size() == qsizetype(size) && std::memcmp(p.saved.constData(), p.buf, size) == 0;
    m.saved = m.savedIsRecord ? QByteArray() : p.saved;
    m.cursorKey = p.cursorKey;
    m.cursorMode = p.cursorMode;
    m.cursorRowid = p.cursorRowid;
    m.firstValue = valuesUsed;
    m.parts = p.cursorValues.size();
    valuesUsed += m.parts;
    if (cursorValues.size() < valuesUsed)
        cursorValues.resize(valuesUsed);
    for (size_t k = 0; k < m.parts; ++k)
        records::copyValue(p.cursorValues[k], &cursorValues[m.firstValue + k]);
}

void SetRead::Private::handOut(size_t i)
{
    // The record only: the cursor stays at the batch's last record (setread.h, invariant 1).
    RecordFile::Private &p = master.internals();
    const size_t size = size_t(p.decl->recordSize);
    const char *rec = records.constData() + size * i;
    const Master &m = batch[i];
    std::memcpy(p.buf, rec, size);
    p.memo = m.memo;
    p.current = m.current;
    if (!m.savedIsRecord)
        p.saved = m.saved;
    else if (p.saved.size() == qsizetype(size) && p.saved.isDetached())
        std::memcpy(p.saved.data(), rec, size);
    else
        p.saved = QByteArray(rec, qsizetype(size));
    p.savedMemo = m.savedMemo;
    for (Children &c : children)
        c.mode = Children::Mode::NotStarted;
}

void SetRead::Private::restoreMaster(size_t i)
{
    const size_t size = size_t(master.decl().recordSize);
    const Master &m = batch[i];
    RecordFile::State s;
    s.buffer = QByteArray(records.constData() + size * i, qsizetype(size));
    s.memo = m.memo;
    s.current = m.current;
    s.saved = m.savedIsRecord ? s.buffer : m.saved;
    s.savedMemo = m.savedMemo;
    s.cursorKey = m.cursorKey;
    s.cursorMode = m.cursorMode;
    s.cursorValues.assign(cursorValues.begin() + ptrdiff_t(m.firstValue),
                          cursorValues.begin() + ptrdiff_t(m.firstValue + m.parts));
    s.cursorRowid = m.cursorRowid;
    master.restoreState(s);
}

bool SetRead::Private::readBatch()
{
    count = 0;
    valuesUsed = 0;
    at = -1;
    for (Children &c : children) {
        c.parentValue.clear();
        c.loaded = false;
    }
    masterTells = stampOf(master.internals(), &masterStamp);
    const size_t limit = masterTells ? batchSize : 1;
    while (count < limit) {
        if (!master.next()) {
            ended = true;
            failed = master.errorCode() != fileerror::NoRecord;
            break;
        }
        if (end && end()) {
            ended = true;
            break;
        }
        if (keep && !keep())
            continue;
        keepMaster();
        for (Children &c : children) {
            RecordFile::Private &p = c.file->internals();
            c.file->clearBuffer();
            c.link();
            const KeyComponent &first = p.decl->keys[size_t(c.key)].components.front();
            c.parentValue.push_back(records::encodeField(p.decl->fields[size_t(first.field)], p.buf));
        }
    }
    if (failed || count == 0)
        return false;
    for (Children &c : children)
        if (!load(c, 0, false))
            return false;
    at = 0;
    handOut(0);
    return true;
}

bool SetRead::nextMaster()
{
    if (d->failed)
        return false;
    if (d->at + 1 < int(d->count)) {
        Stamp now;
        if (!d->masterTells || (stampOf(d->master.internals(), &now) && now == d->masterStamp)) {
            ++d->at;
            d->handOut(size_t(d->at));
            return true;
        }
        // Changed since the batch was read: on from the last master handed out, one at a time.
        d->restoreMaster(size_t(d->at));
        d->batchSize = 1;
        d->ended = false;
    } else if (d->ended) {
        return false;
    } else if (d->count > 0) {
        d->batchSize = qMin(d->batchSize * 2, MaxBatch);
    }
    return d->readBatch();
}

bool SetRead::Private::load(Children &c, size_t from, bool fromOwnValue)
{
    RecordFile::Private &p = c.file->internals();
    c.loaded = false;
    Stamp now;
    if (!stampOf(p, &now))
        return true;   // nothing can be kept: the plain loop
    // The distinct values of the masters from `from` on, in reading order.
    std::vector<int> masters;
    for (size_t i = from; i < c.parentValue.size(); ++i)
        masters.push_back(int(i));
    std::sort(masters.begin(), masters.end(), [&](int a, int b) {
        return c.order(c.parentValue[size_t(a)], c.parentValue[size_t(b)]) < 0;
    });
    c.values.clear();
    for (int m : masters) {
        const Value &v = c.parentValue[size_t(m)];
        if (fromOwnValue && c.order(v, c.parentValue[from]) < 0)
            continue;
        if (c.values.empty() || c.order(c.values.back(), v) != 0)
            c.values.push_back(v);
        if (c.values.size() == MaxBatch)
            break;
    }

    records::Statement q = p.cached(RecordFile::Private::sqlCode(RecordFile::Private::ChildSet, c.key), [&] {
        // Plain "?" parameters, numbered 1 to MaxBatch + 1 in the order they stand: SQLite looks
        // each numbered one up in a list while it prepares, which for this many adds up.
        QByteArray in = "?";
        for (size_t i = 2; i <= MaxBatch; ++i)
            in += ", ?";
        return "SELECT " + p.selectList + " FROM " + p.table + " WHERE " + p.keyExpr(c.key, 0) + " IN (" + in
               + ")" + p.orderBy(c.key, true) + " LIMIT ?";
    });
    if (!q) {
        failed = true;
        return p.failDatabase();
    }
    for (size_t i = 0; i < MaxBatch; ++i)
        records::bindValue(q.get(), int(i) + 1, c.values[qMin(i, c.values.size() - 1)]);
    sqlite3_bind_int(q.get(), int(MaxBatch) + 1, MaxRows);

    const FileDecl &decl = *p.decl;
    const size_t size = size_t(decl.recordSize);
    const bool withMemo = !decl.memo.name.isEmpty();
    const std::vector<KeyComponent> &components = decl.keys[size_t(c.key)].components;
    c.first.assign(c.values.size(), 0);
    c.count.assign(c.values.size(), 0);
    c.rowids.clear();
    c.memos.clear();
    c.records.resize(0);
    const size_t parts = components.size();
    int rows = 0;
    int last = -1;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        c.rowids.push_back(sqlite3_column_int64(q.get(), 0));
        c.records.resize(qsizetype(size) * (rows + 1));
        auto *rec = reinterpret_cast<unsigned char *>(c.records.data()) + size * size_t(rows);
        for (size_t f = 0; f < decl.fields.size(); ++f)
            records::decodeColumn(decl.fields[f], q.get(), int(f) + 1, rec);
        if (withMemo)
            c.memos.push_back(records::decodeMemo(decl.memo, q.get(), int(decl.fields.size()) + 1));
        if (c.keyValues.size() < size_t(rows + 1) * parts)
            c.keyValues.resize(size_t(rows + 1) * parts);
        Value *values = c.keyValues.data() + size_t(rows) * parts;
        for (size_t k = 0; k < parts; ++k)
            records::columnValue(q.get(), components[k].field + 1, &values[k]);
        const Value &value = values[0];
        // Rows come in key order, so a value's rows follow each other and the values come in
        // the order of c.values.
        while (last + 1 < int(c.values.size()) && (last < 0 || c.order(c.values[size_t(last)], value) < 0))
            c.first[size_t(++last)] = rows;
        if (last >= 0 && c.order(c.values[size_t(last)], value) == 0)
            ++c.count[size_t(last)];
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        failed = true;
        return p.failDatabase();
    }
    if (rows == MaxRows && last >= 0)
        for (size_t v = size_t(last); v < c.values.size(); ++v)
            c.count[v] = -1;
    c.valueOf.assign(c.parentValue.size(), -1);
    for (size_t m = from; m < c.parentValue.size(); ++m) {
        const auto found = std::lower_bound(c.values.begin(), c.values.end(), c.parentValue[m],
                                            [&](const Value &a, const Value &b) { return c.order(a, b) < 0; });
        if (found != c.values.end() && c.order(*found, c.parentValue[m]) == 0)
            c.valueOf[m] = int(found - c.values.begin());
    }
    c.stamp = now;
    c.loaded = true;
    return true;
}

void SetRead::Private::take(Children &c, int row)
{
    // As next() would leave the file: the record current, the cursor at it.
    RecordFile::Private &p = c.file->internals();
    const size_t size = size_t(p.decl->recordSize);
    const char *rec = c.records.constData() + size * size_t(row);
    p.dropReadAhead();
    std::memcpy(p.buf, rec, size);
    p.current = c.rowids[size_t(row)];
    if (p.saved.size() == qsizetype(size) && p.saved.isDetached())
        std::memcpy(p.saved.data(), rec, size);
    else
        p.saved = QByteArray(rec, qsizetype(size));
    if (!p.decl->memo.name.isEmpty()) {
        p.memo = c.memos[size_t(row)];
        p.savedMemo = p.memo;
    }
    p.cursorKey = c.key;
    p.cursorMode = RecordFile::Private::AtRecord;
    p.cursorRowid = p.current;
    // Copied, not shared: the next query fills the row's values again in their own room.
    const Value *values = c.keyValues.data() + size_t(row) * size_t(c.keyParts);
    p.cursorValues.resize(size_t(c.keyParts));
    for (int k = 0; k < c.keyParts; ++k)
        records::copyValue(values[k], &p.cursorValues[size_t(k)]);
    p.succeed();
}

void SetRead::Private::startCursor(Children &c)
{
    c.mode = Children::Mode::Cursor;
    c.file->clearBuffer();
    c.link();
    c.file->setFromBuffer(c.key, 1);
}

bool SetRead::nextChild(int i)
{
    Q_ASSERT(i >= 0 && i < int(d->children.size()) && d->at >= 0);
    Private::Children &c = d->children[size_t(i)];
    RecordFile::Private &p = c.file->internals();
    const size_t master = size_t(d->at);
    if (c.mode == Private::Children::Mode::NotStarted) {
        Stamp now;
        int v = -1;
        if (c.loaded && stampOf(p, &now) && now == c.stamp) {
            v = c.valueOf[master];
            if (v < 0 || c.count[size_t(v)] < 0) {
                // Not among the values read, or cut off by the row limit: read again from this
                // master's value on.
                if (!d->load(c, master, true))
                    return false;
                v = c.loaded ? c.valueOf[master] : -1;
            }
        }
        if (v >= 0 && c.count[size_t(v)] >= 0) {
            c.mode = Private::Children::Mode::Set;
            c.start = c.row = c.first[size_t(v)];
            c.end = c.row + c.count[size_t(v)];
        } else {
            d->startCursor(c);
        }
    }
    if (c.mode == Private::Children::Mode::Set) {
        Stamp now;
        if (stampOf(p, &now) && now == c.stamp) {
            if (c.row < c.end) {
                d->take(c, c.row++);
                return true;
            }
            return p.fail(fileerror::NoRecord);
        }
        // Changed meanwhile: on from the last child handed out, by the plain loop.
        if (c.row == c.start)
            d->startCursor(c);
        c.mode = Private::Children::Mode::Cursor;
    }
    if (c.file->next())
        return true;
    if (c.file->errorCode() != fileerror::NoRecord)
        d->failed = true;
    return false;
}

} // namespace rt
