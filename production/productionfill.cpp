// The fill of the production views (see productionfill.h). The outer file and the delivery lines
// are read through record files of the fill's own, so the window's buffers are left alone; the
// notes and packs a line needs are looked up in maps read once, which keeps a fill over a
// million lines to one pass over each file.
#include "production/productionfill.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>
#include <unordered_map>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "base/trade/pricingrules.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06 {
namespace {

using zrv01::FileId;

// Pairs a record file, `file`, with the buffer it reads into, `rec`. An instance is built from the
// FileId that names the file and must be opened before it is read.
template<typename Record>
using File = zrv01::OwnRecord<Record>;

// A loop on next() ends in the same way after the last record and on an error, so each reading
// loop is followed by this check. NoRecord is the ordinary end and doesn't count as a failure.
bool readFailed(const rt::RecordFile &file)
{
    return file.errorCode() != rt::fileerror::NoError && file.errorCode() != rt::fileerror::NoRecord;
}

// Keeps infinities and NaN out of the work rows: an income of 50 over 0 sold units is stored as 0.
double ratio(double value, double divisor)
{
    return divisor == 0 ? 0 : value / divisor;
}

// The part of a delivery note that cropView() needs for each line, kept in memory so that no note
// is looked up in the file during the pass over the lines.
struct Note
{
    quint32 agent;
    quint8 deliveryType;
};

// The sums of one group.
struct Sums
{
    // The zeros matter: a group comes into being through the map's operator[] at its first line
    // and is added to at once. `received` is filled by storeView() only.
    double loaded = 0, sold = 0, destroyed = 0, shortQty = 0, income = 0, mass = 0, received = 0;
};

// (agent or store or land, crop, grade)
using Group = std::tuple<quint32, quint32, quint32>;

// A group of three numbers, taken by value: record fields are packed, and a reference to one
// (as the tuple's own constructor takes) may be misaligned.
Group groupOf(quint32 first, quint32 crop, quint32 grade)
{
    return {first, crop, grade};
}

// One instance serves one fill. The views share `lines`, whose position linesOf() moves, the pack
// map that packUnits() reads, and the writer that writeRows() adds to and outer() flushes.
class Fill
{
public:
    Fill(ProductionView view, const std::function<bool(int)> &keepAlive) : m_view(view), m_keepAlive(keepAlive) {}

    FillOutcome run()
    {
        if (!lines.file.open() || !packs.file.open())
            return FillOutcome::Failed;
        // Has to come before any view runs, since each of them multiplies quantities by
        // packUnits() to get a mass.
        if (!readPacks())
            return FillOutcome::Failed;
        switch (m_view) {
        case ProductionView::Crop:
            return cropView();
        case ProductionView::Land:
            return landView();
        case ProductionView::PackStore:
            return storeView();
        }
        // Reached only when m_view holds a value outside the enumerators.
        return FillOutcome::Failed;
    }

private:
    bool readPacks()
    {
        packs.file.set(-1);
        // Should a pack number occur twice, the record read last decides its units.
        while (packs.file.next())
            m_packUnits[quint32(packs.rec.PackNumber)] = packs.rec.Units;
        return !readFailed(packs.file);
    }

    double packUnits(quint32 pack) const
    {
        const auto it = m_packUnits.find(pack);
        // A line with an unknown pack adds 0 to the mass, while its quantities and income still
        // count.
        return it == m_packUnits.end() ? 0 : it->second;
    }

    // Reads the outer file in `key` order and calls `each` per record; progress after each.
    template<typename Record, typename Each>
    FillOutcome outer(File<Record> &f, int key, Each each)
    {
        if (!f.file.open())
            return FillOutcome::Failed;
        // Taken once, before the loop, as the base of the percentage. A negative count is treated
        // as a failure.
        const qint64 count = f.file.records();
        if (count < 0)
            return FillOutcome::Failed;
        qint64 done = 0;
        f.file.set(key);
        while (f.file.next()) {
            // `each` gets a copy, so what it works with doesn't depend on the buffer that the next
            // next() fills again.
            const Record record = f.rec;
            if (!each(record))
                return FillOutcome::Failed;
            // Flushed before progress is reported, so a fill that is cancelled has already flushed
            // the rows of the records it counts as done.
            if (!m_writer.flush())
                return FillOutcome::Failed;
            ++done;
            // Whole percent, rounded down: 3 of 8 records gives 37. An empty keepAlive is not
            // asked, and a false answer gives Cancelled even after the last record.
            if (m_keepAlive && !m_keepAlive(int(done * 100 / qMax<qint64>(count, 1))))
                return FillOutcome::Cancelled;
        }
        // An outer file without records passes this check too and ends as Completed with no rows.
        if (readFailed(f.file))
            return FillOutcome::Failed;
        return m_writer.flush() ? FillOutcome::Completed : FillOutcome::Failed;
    }

    // The lines from the key values `set` puts in the buffer while `same` holds.
    template<typename Set, typename Same, typename Each>
    bool linesOf(int key, int components, Set set, Same same, Each each)
    {
        // Cleared first so that no field of the line read before is left in the key. Because
        // `lines` is shared, `each` must not call linesOf() itself: that would move the position
        // this loop reads on from.
        lines.file.clearBuffer();
        set(lines.rec);
        lines.file.setFromBuffer(key, components);
        // Stops at the first line with another key value, which relies on the key keeping equal
        // values together. Finding no line is a success: `each` is not called and the result is
        // true.
        while (lines.file.next() && same(lines.rec))
            each(lines.rec);
        return !readFailed(lines.file);
    }

    // `mass` comes from the caller because the views weigh different quantities: loaded units for
    // crops and lands, sold units for pack stores.
    void addLine(Sums &s, const MrDelNDRecord &l, bool withRejects, double mass)
    {
        s.loaded += l.QtyLoaded;
        s.sold += l.QtySold;
        // With 3 destroyed and 2 export rejects, the crop and pack-store views add 5 and the land
        // view adds 3.
        s.destroyed += l.Destroyed + (withRejects ? l.ExportRejected : 0);
        s.shortQty += l.QtyShort;
        // Both the line's income and the running sum go through cents() at every line, so the
        // total depends on these steps and may differ from one pass at the end.
        s.income = zrv01::trade::cents(s.income + zrv01::trade::cents(l.SalesIncome));
        s.mass += mass;
    }

    // The rows of the groups summed for one outer record, to the writer.
    void writeRows(const std::map<Group, Sums> &groups, double landUnits = 0)
    {
        rt::RecordFile &work = ACCESS_MrW50().file();
        // The map's order puts the rows of one outer record in order of first number, crop and
        // grade. A crop, land or store without groups gets no row.
        for (const auto &[g, s] : groups) {
            // `row` starts as a copy of the cleared buffer, so fields this view doesn't set, such
            // as AveYield outside the land view, hold nothing from another row.
            work.clearBuffer();
            MrW50Record row = W50();
            const auto [first, crop, grade] = g;
            switch (m_view) {
            case ProductionView::Crop:
                row.AgentNumber = first;
                // For an income of 500 with 125 loaded, 90 sold and 10 destroyed, the crop view
                // gives 500 / 100 = 5, the land view 500 / 125 = 4 and the pack-store view 500 /
                // 90, about 5.56.
                row.AveIncome = ratio(s.income, s.sold + s.destroyed);
                break;
            case ProductionView::Land:
                row.LandNumber = first;
                row.AveIncome = ratio(s.income, s.loaded);
                row.AveYield = ratio(s.mass, landUnits);
                break;
            case ProductionView::PackStore:
                row.StoreNumber = first;
                row.AveIncome = ratio(s.income, s.sold);
                row.ProdReceived = s.received;
                break;
            }
            row.CropNumber = crop;
            row.GradeNumber = grade;
            row.QtyLoaded = s.loaded;
            row.QtySold = s.sold;
            row.QtyDestroyed = s.destroyed;
            row.QtyShort = s.shortQty;
            row.SalesIncome = s.income;
            row.ConvMass = s.mass;
            // Income per unit of mass: 500 over a mass of 1000 gives 0.5.
            row.AveMassUnit = ratio(s.income, s.mass);
            m_writer.add(row);
        }
    }

    FillOutcome cropView()
    {
        // The notes' agents and delivery types, read once.
        File<MrDelNHRecord> notes(FileId::MrDelNH);
        if (!notes.file.open())
            return FillOutcome::Failed;
        std::unordered_map<quint32, Note> byNumber;
        notes.file.set(-1);
        while (notes.file.next())
            byNumber[quint32(notes.rec.HAutoNumber)] = {notes.rec.AgentNumber, notes.rec.DeliveryType};
        if (readFailed(notes.file))
            return FillOutcome::Failed;
        // From here on the map answers for the notes, so the file isn't held open during the pass
        // over the lines.
        notes.file.close();

        File<MrCropRecord> crops(FileId::MrCrop);
        return outer(crops, CROP_CROPNUMBERKEY, [&](const MrCropRecord &crop) {
            const quint32 number = crop.CropNumber;
            std::map<Group, Sums> groups;
            const bool read = linesOf(
                DELND_CROPNUMBERKEY, 1, [number](MrDelNDRecord &l) { l.CropNumber = number; },
                [number](const MrDelNDRecord &l) { return l.CropNumber == number; },
                [&](const MrDelNDRecord &l) {
                    if (l.Posted != 0)
                        return;
                    const auto note = byNumber.find(quint32(l.HAutoNumber));
                    if (note == byNumber.end() || note->second.deliveryType != 0)
                        return;
                    // A line of 40 loaded units in a pack of 5 units adds a mass of 200. One crop
                    // can give several groups, one for each agent and grade.
                    addLine(groups[groupOf(note->second.agent, l.CropNumber, l.GradeNumber)], l, true,
                            l.QtyLoaded * packUnits(l.PackNumber));
                });
            // Runs even if the lines could not be read to the end; outer() then returns Failed
            // before it reaches its flush.
            writeRows(groups);
            return read;
        });
    }

    FillOutcome landView()
    {
        File<MrLandRecord> lands(FileId::MrLand);
        return outer(lands, LAND_LANDNUMBERKEY, [&](const MrLandRecord &land) {
            const quint32 number = land.LandNumber;
            std::map<Group, Sums> groups;
            const bool read = linesOf(
                DELND_LANDNUMBERKEY, 1, [number](MrDelNDRecord &l) { l.LandNumber = number; },
                [number](const MrDelNDRecord &l) { return l.LandNumber == number; },
                [&](const MrDelNDRecord &l) {
                    if (l.Posted == 0)
                        addLine(groups[groupOf(l.LandNumber, l.CropNumber, l.GradeNumber)], l, false,
                                l.QtyLoaded * packUnits(l.PackNumber));
                });
            // The land's own Units are the divisor of AveYield, the same for all groups of this
            // land.
            writeRows(groups, land.Units);
            return read;
        });
    }

    FillOutcome storeView()
    {
        File<MrPStoreRecord> stores(FileId::MrPStore);
        File<MrDelNHRecord> notes(FileId::MrDelNH);
        // Opened once for the whole fill and positioned anew for each store.
        if (!notes.file.open())
            return FillOutcome::Failed;
        return outer(stores, PSTORE_STORENUMBERKEY, [&](const MrPStoreRecord &store) {
            const quint32 number = store.StoreNumber;
            std::map<Group, Sums> groups;
            bool read = linesOf(
                DELND_STORENUMBERKEY, 1, [number](MrDelNDRecord &l) { l.StoreNumber = number; },
                [number](const MrDelNDRecord &l) { return l.StoreNumber == number; },
                [&](const MrDelNDRecord &l) {
                    // First pass: the lines that carry the store's number themselves, weighed by
                    // sold units.
                    if (l.Posted == 0)
                        addLine(groups[groupOf(number, l.CropNumber, l.GradeNumber)], l, true,
                                l.QtySold * packUnits(l.PackNumber));
                });
            // What the store received: the lines of the notes that name it.
            notes.file.clearBuffer();
            notes.rec.StoreNumber = number;
            notes.file.setFromBuffer(DELNH_STORENUMBERKEY, 1);
            std::vector<quint32> named;
            while (read && notes.file.next() && notes.rec.StoreNumber == number)
                named.push_back(quint32(notes.rec.HAutoNumber));
            read = read && !readFailed(notes.file);
            // Once a read has failed, the && skips linesOf() for the remaining notes.
            for (const quint32 h : named)
                read = read
                    && linesOf(
                           DELND_HAUTONUMBERKEY, 1, [h](MrDelNDRecord &l) { l.HAutoNumber = h; },
                           [h](const MrDelNDRecord &l) { return l.HAutoNumber == h; },
                           [&](const MrDelNDRecord &l) {
                               // Adds to the same groups as the first pass, but only to
                               // `received`. A crop and grade met only here still gets a row, with
                               // zero quantities and income.
                               if (l.Posted == 0)
                                   groups[groupOf(number, l.CropNumber, l.GradeNumber)].received
                                       += l.ConvMass * packUnits(l.PackNumber);
                           });
            writeRows(groups);
            return read;
        });
    }

    ProductionView m_view;
    std::function<bool(int)> m_keepAlive;
    File<MrDelNDRecord> lines{FileId::MrDelND};
    File<MrPackRecord> packs{FileId::MrPack};
    std::unordered_map<quint32, double> m_packUnits;
    zrv01::WorkFileWriter m_writer;
};

} // namespace

FillOutcome fillProduction(ProductionView view, const std::function<bool(int percent)> &keepAlive)
{
    // The Fill is a temporary, so its files, pack map and writer last just for this call.
    return Fill(view, keepAlive).run();
}

} // namespace zrv06

namespace zrv06 {

ProductionTotals sumWorkRows(int key, quint32 value)
{
    ProductionTotals t;
    rt::FileManager &access = ACCESS_MrW50();
    rt::RecordFile &work = access.file();
    // The scan reads through the thread's own MrW50 buffer, so the row a caller has there is put
    // aside and brought back after the loop.
    access.saveBuffer();
    work.clearBuffer();
    // The keys the views list their rows by, each on one number.
    auto first = [key](const MrW50Record &r) -> quint32 {
        // Must name the same field for a key as the switch below, which fills the start value. An
        // unlisted key gives 0, so with a nonzero `value` the loop ends at its first row.
        switch (key) {
        case W50_GRADENUMBERKEY: return r.GradeNumber;
        case W50_CROPNUMBERKEY: return r.CropNumber;
        case W50_LANDNUMBERKEY: return r.LandNumber;
        case W50_STORENUMBERKEY: return r.StoreNumber;
        default: return 0;
        }
    };
    switch (key) {
    case W50_GRADENUMBERKEY: W50().GradeNumber = value; break;
    case W50_CROPNUMBERKEY: W50().CropNumber = value; break;
    case W50_LANDNUMBERKEY: W50().LandNumber = value; break;
    case W50_STORENUMBERKEY: W50().StoreNumber = value; break;
    default: break;
    }
    work.setFromBuffer(key, 1);
    while (work.next() && first(W50()) == value) {
        const MrW50Record &r = W50();
        t.loaded += r.QtyLoaded;
        t.sold += r.QtySold;
        t.destroyed += r.QtyDestroyed;
        t.shortQty += r.QtyShort;
        t.income += r.SalesIncome;
        t.mass += r.ConvMass;
        // For one land the sum is its whole yield, as its rows share a divisor: masses of 300 and
        // 100 over 100 units give 3 + 1 = 4, the same as 400 / 100.
        t.yield += r.AveYield;
        t.received += r.ProdReceived;
    }
    access.restoreBuffer();
    // A mass of 12.7 gives 12 and one of -12.7 gives -12, where rounding down would give -13.
    t.produced = qint64(std::trunc(t.mass));
    return t;
}

} // namespace zrv06
