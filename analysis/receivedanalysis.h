// The analyses of what the pack stores handled and the harvesters brought in, and of the packs
// loaded: widget-free gatherers that the windows call master record by master record (a pack
// store, a harvester, a delivery-note header), keeping one work row per key in memory and handing
// the rows to the work file in the order their report prints them.
//
// Internal deliveries (delivery notes of type 1) record produce brought from the lands into a pack
// store or silo: each line names its harvester and carries the received mass, its moisture, the
// converted mass, the pack units it makes and the harvester's piecework amount. A row's moisture
// is the mean of its lines' moisture weighted by their received mass. Every analysis tests the
// period on the delivery-note header's date, both ends included.
#pragma once

#include <array>
#include <map>

#include <QHash>
#include <QString>

#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "zrv03_export.h"

namespace zrv01 {
class WorkFileWriter;
} // namespace zrv01

namespace zrv03 {

// Adds an internal delivery line to a row: units, received mass, the moisture weighted by
// received mass (a row and a line without received mass keep the row's moisture; masses that
// cancel out give 0), piecework amount and converted mass.
ORVA_ZRV03_EXPORT void addReceivedLine(MrW50Record &row, const MrDelNDRecord &line);

// Work rows by a key of numbers, in the order the report prints them.
class ORVA_ZRV03_EXPORT KeyedRows
{
public:
    using Key = std::array<qint64, 4>;
    // The row of `key`; a new row is a cleared row that `init` fills with its own values.
    template<typename Init>
    MrW50Record &row(const Key &key, Init init)
    {
        auto [it, added] = m_rows.try_emplace(key);
        if (added) {
            it->second = clearedRow();
            init(it->second);
        }
        return it->second;
    }
    const MrW50Record *find(const Key &key) const;
    size_t size() const { return m_rows.size(); }
    // Hands the rows to `writer` in key order and forgets them.
    void writeTo(zrv01::WorkFileWriter &writer);

private:
    static MrW50Record clearedRow();
    std::map<Key, MrW50Record> m_rows;
};

// The header of a delivery line, fetched once per note: whether it exists, its type, date and store.
class ORVA_ZRV03_EXPORT NoteHeaders
{
public:
    struct Header
    {
        bool found = false;
        quint8 type = 0;
        qint32 date = 0;
        quint32 store = 0;
    };
    const Header &of(quint32 hAutoNumber);

private:
    QHash<quint32, Header> m_headers;
};

// The pack store and silo analysis: 1 sales per store and crop, 2 sales per store, crop and
// grade, 3 received per store and crop, 4 received per store, harvester and crop, 5 received per
// store, land, crop and grade.
class ORVA_ZRV03_EXPORT StoreAnalysis
{
public:
    StoreAnalysis(int choice, qint32 start, qint32 end);
    // Gathers the lines of the pack store in the MrPStore buffer. False when reading failed (the
    // thread's error status says why).
    [[nodiscard]] bool addStore();
    const KeyedRows &rows() const { return m_rows; }
    void writeTo(zrv01::WorkFileWriter &writer) { m_rows.writeTo(writer); }
    // The key a line of `store` falls under at this choice.
    KeyedRows::Key keyOf(quint32 store, const MrDelNDRecord &line) const;

private:
    bool addSales(quint32 store);
    bool addReceived(quint32 store);
    const double *packUnits(quint32 pack);

    int m_choice;
    qint32 m_start;
    qint32 m_end;
    KeyedRows m_rows;
    NoteHeaders m_headers;
    QHash<quint32, std::pair<bool, double>> m_packs;
};

// The harvester analysis: received per harvester and crop; `byCrop` orders the rows crop by crop
// (harvesters within a crop), else harvester by harvester.
class ORVA_ZRV03_EXPORT HarvesterAnalysis
{
public:
    HarvesterAnalysis(bool byCrop, qint32 start, qint32 end);
    // Gathers the internal delivery lines of the harvester in the MrPick buffer. False when
    // reading failed.
    [[nodiscard]] bool addHarvester();
    const KeyedRows &rows() const { return m_rows; }
    void writeTo(zrv01::WorkFileWriter &writer) { m_rows.writeTo(writer); }
    KeyedRows::Key keyOf(qint16 harvester, quint32 crop) const;

private:
    bool m_byCrop;
    qint32 m_start;
    qint32 m_end;
    KeyedRows m_rows;
    NoteHeaders m_headers;
};

// The packs loaded on the delivery notes of a period: one row per pack, under the crop of the
// first line read, with the units loaded; rows sort by crop code and pack code, each in its full
// 4 characters.
class ORVA_ZRV03_EXPORT PackagingUsed
{
public:
    PackagingUsed(qint32 start, qint32 end);
    // Gathers the lines of the delivery note in the MrDelNH buffer when it is dated in the period.
    // False when reading failed.
    [[nodiscard]] bool addNote();
    const KeyedRows &rows() const { return m_rows; }
    void writeTo(zrv01::WorkFileWriter &writer);

private:
    qint32 m_start;
    qint32 m_end;
    KeyedRows m_rows;
};

} // namespace zrv03
