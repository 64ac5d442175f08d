// The pack store, harvester and packaging-used gatherers; see receivedanalysis.h.
#include "analysis/receivedanalysis.h"

#include <cstring>

#include "analysis/analysisaccumulation.h"
#include "base/dictionary/farmfiles.h"
#include "base/services/workfilewriter.h"
#include "base/trade/pricingrules.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

// Reads the next record of `file`; false at the end or on a failure, which `failed` then tells.
bool nextOf(rt::RecordFile &file, bool &failed)
{
    if (file.next())
        return true;
    // Reaching the end of the file is not a failure: NoRecord sets `failed` to false, any other
    // error sets it to true. A successful read leaves `failed` as it was.
    failed = file.errorCode() != rt::fileerror::NoRecord;
    return false;
}

} // namespace

// Adds a received line to a row in which QtyDestroyed holds the average moisture, weighted by the
// own quantity, and ProdReceived the total of that quantity. A row of 100 at 12 and a line of 50
// at 15 give (50 * 15 + 100 * 12) / 150 = 13.
void addReceivedLine(MrW50Record &row, const MrDelNDRecord &line)
{
    row.QtyLoaded += line.QtyLoaded;
    // The old total is the weight of the old average, so it must be read before the line is added
    // to ProdReceived below.
    const double received = row.ProdReceived;
    const double own = line.OwnQty;
    if (received != 0 || own != 0) {
        const double mass = received + own;
        // The two weights can cancel, as 5 and -5 do; the average is then set to 0 instead of
        // dividing by zero.
        row.QtyDestroyed = mass != 0 ? (own * double(line.OwnMoisture) + received * row.QtyDestroyed) / mass : 0;
    }
    row.ProdReceived += own;
    row.CostAmount += line.PieceAmount;
    row.ConvMass += line.ConvMass;
}

MrW50Record KeyedRows::clearedRow()
{
    return clearedWorkRow();
}

// Returns null when no row has the key. The pointer leads into m_rows, so it must not be used
// after writeTo, which clears them.
const MrW50Record *KeyedRows::find(const Key &key) const
{
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : &found->second;
}

void KeyedRows::writeTo(zrv01::WorkFileWriter &writer)
{
    for (const auto &[key, row] : m_rows)
        writer.add(row);
    // With the rows gone, a second call writes nothing and the object can gather afresh.
    m_rows.clear();
}

// Looks each note up once and keeps the answer, also when the note does not exist, so callers must
// test `found`. A lookup overwrites the DELNH buffer, so a loop that walks the headers through
// that buffer, as addReceived does, cannot call this.
const NoteHeaders::Header &NoteHeaders::of(quint32 hAutoNumber)
{
    auto it = m_headers.find(hAutoNumber);
    if (it == m_headers.end()) {
        Header header;
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = hAutoNumber;
        if (ACCESS_MrDelNH().fetch(DELNH_HAUTONUMBERKEY))
            header = {.found = true, .type = DELNH().DeliveryType, .date = DELNH().DNDate, .store = DELNH().StoreNumber};
        it = m_headers.insert(hAutoNumber, header);
    }
    return *it;
}

StoreAnalysis::StoreAnalysis(int choice, qint32 start, qint32 end)
    : m_choice(choice >= 1 && choice <= 5 ? choice : 1)
    , m_start(start)
    , m_end(end)
{
}

// The store leads every key, so rows of different stores never merge, and parts a choice does not
// use are 0. Choices 1 and 3 share the default, store and crop; they differ in the lines addStore
// gathers for them.
KeyedRows::Key StoreAnalysis::keyOf(quint32 store, const MrDelNDRecord &line) const
{
    switch (m_choice) {
    case 2: return {store, line.CropNumber, line.GradeNumber, 0};
    case 4: return {store, line.PickByCode, line.CropNumber, 0};
    case 5: return {store, line.LandNumber, line.CropNumber, line.GradeNumber};
    default: return {store, line.CropNumber, 0, 0};
    }
}

bool StoreAnalysis::addStore()
{
    const quint32 store = PSTORE().StoreNumber;
    // Choices 1 and 2 analyse sales, 3 to 5 what the store received. The store comes from the
    // PSTORE buffer, which the caller must have filled.
    return m_choice <= 2 ? addSales(store) : addReceived(store);
}

// Returns null for a pack that does not exist, which differs from a pack whose units are 0. Both
// answers are kept, so lines with the same pack cost one fetch.
const double *StoreAnalysis::packUnits(quint32 pack)
{
    auto it = m_packs.find(pack);
    if (it == m_packs.end()) {
        ACCESS_MrPack().file().clearBuffer();
        PACK().PackNumber = pack;
        const bool found = ACCESS_MrPack().fetch(PACK_PACKNUMBERKEY);
        it = m_packs.insert(pack, {found, found ? PACK().Units : 0.0});
    }
    return it->first ? &it->second : nullptr;
}

// Every line that carries the store's number, whatever kind of note it is on.
bool StoreAnalysis::addSales(quint32 store)
{
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    DELND().StoreNumber = store;
    lines.setFromBuffer(DELND_STORENUMBERKEY, 1);
    bool failed = false;
    // The read must come first in the condition, as the buffer holds the next line only after it
    // succeeds. The walk relies on the key keeping a store's lines together and ends at the first
    // line of another store.
    while (nextOf(lines, failed) && DELND().StoreNumber == store) {
        const MrDelNDRecord line = DELND();
        const NoteHeaders::Header &header = m_headers.of(line.HAutoNumber);
        // A line has no date of its own here, so one without a header cannot be placed in the
        // period and is left out. Both ends of the period count as inside.
        if (!header.found || header.date < m_start || header.date > m_end)
            continue;
        MrW50Record &row = m_rows.row(keyOf(store, line), [&](MrW50Record &r) {
            r.StoreNumber = store;
            r.CropNumber = line.CropNumber;
            if (m_choice == 2)
                r.GradeNumber = line.GradeNumber;
        });
        // A line whose pack is missing adds nothing to the mass, though its quantities and income
        // still count below.
        if (const double *units = packUnits(line.PackNumber))
            row.ConvMass += (line.QtySold + line.Destroyed) * *units;
        row.QtyLoaded += line.QtyLoaded;
        row.QtySold += line.QtySold;
        row.QtyDestroyed += line.Destroyed;
        row.QtyShort += line.QtyShort;
        row.SalesIncome = zrv01::trade::cents(row.SalesIncome + zrv01::trade::cents(line.SalesIncome));
        // Destroyed units share in the average: an income of 900 over 80 sold and 20 destroyed
        // gives 9. The averages are worked out anew from the totals after each line, so the last
        // line leaves the final figures.
        const double units = row.QtySold + row.QtyDestroyed;
        if (row.QtySold != 0 || row.QtyDestroyed != 0)
            row.AveIncome = units != 0 ? row.SalesIncome / units : 0;
        // A mass of 0 leaves the income per mass as it was and avoids a division by zero.
        if (row.ConvMass != 0)
            row.AveMassUnit = row.SalesIncome / row.ConvMass;
    }
    // On a failure the rows gathered so far stay in m_rows; the caller learns of it only by the
    // result.
    return !failed;
}

// The lines of the internal deliveries into the store, dated in the period.
bool StoreAnalysis::addReceived(quint32 store)
{
    rt::RecordFile &headers = ACCESS_MrDelNH().file();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    headers.clearBuffer();
    DELNH().StoreNumber = store;
    DELNH().DNDate = m_start;
    // The walk starts from the store and the first date of the period, and ends at another store
    // or at the first date past the period, which relies on the key running by date within a
    // store.
    headers.setFromBuffer(DELNH_STORENUMBERKEY);
    bool failed = false;
    while (nextOf(headers, failed) && DELNH().StoreNumber == store && DELNH().DNDate <= m_end) {
        if (DELNH().DeliveryType != 1 || DELNH().DNDate < m_start)
            continue;
        const quint32 note = DELNH().HAutoNumber;
        lines.clearBuffer();
        DELND().HAutoNumber = note;
        lines.setFromBuffer(DELND_HAUTONUMBERKEY);
        while (nextOf(lines, failed) && DELND().HAutoNumber == note) {
            const MrDelNDRecord line = DELND();
            MrW50Record &row = m_rows.row(keyOf(store, line), [&](MrW50Record &r) {
                r.StoreNumber = store;
                r.CropNumber = line.CropNumber;
                if (m_choice == 4)
                    r.PickByCode = line.PickByCode;
                if (m_choice == 5) {
                    r.LandNumber = line.LandNumber;
                    r.GradeNumber = line.GradeNumber;
                }
            });
            // Land rows take only sums: QtyLoaded and the moisture average in QtyDestroyed are not
            // filled for this choice.
            if (m_choice == 5) {
                row.ProdReceived += line.OwnQty;
                row.CostAmount += line.PieceAmount;
                row.ConvMass += line.ConvMass;
            } else {
                addReceivedLine(row, line);
            }
        }
        // Leave before the next header is read: reaching the end of the headers would set `failed`
        // back to false and hide the failed read of a line.
        if (failed)
            break;
    }
    return !failed;
}

HarvesterAnalysis::HarvesterAnalysis(bool byCrop, qint32 start, qint32 end)
    : m_byCrop(byCrop)
    , m_start(start)
    , m_end(end)
{
}

// The same pairs of harvester and crop make a row either way; the choice only decides which of the
// two leads the key.
KeyedRows::Key HarvesterAnalysis::keyOf(qint16 harvester, quint32 crop) const
{
    return m_byCrop ? KeyedRows::Key{crop, harvester, 0, 0} : KeyedRows::Key{harvester, crop, 0, 0};
}

bool HarvesterAnalysis::addHarvester()
{
    const qint16 harvester = RPICK().PickByCode;
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    DELND().PickByCode = harvester;
    lines.setFromBuffer(DELND_PICKBYCODEKEY, 1);
    bool failed = false;
    while (nextOf(lines, failed) && DELND().PickByCode == harvester) {
        const MrDelNDRecord line = DELND();
        const NoteHeaders::Header &header = m_headers.of(line.HAutoNumber);
        // Only lines on notes of type 1 within the period count, the same kind of note that
        // addReceived accepts for a store.
        if (!header.found || header.type != 1 || header.date < m_start || header.date > m_end)
            continue;
        MrW50Record &row = m_rows.row(keyOf(harvester, line.CropNumber), [&](MrW50Record &r) {
            r.PickByCode = harvester;
            r.CropNumber = line.CropNumber;
        });
        addReceivedLine(row, line);
    }
    return !failed;
}

PackagingUsed::PackagingUsed(qint32 start, qint32 end)
    : m_start(start)
    , m_end(end)
{
}

// Works on the note now in the DELNH buffer. A note outside the period returns true, since
// skipping it is no failure and the caller may go on.
bool PackagingUsed::addNote()
{
    if (DELNH().DNDate < m_start || DELNH().DNDate > m_end)
        return true;
    const quint32 note = DELNH().HAutoNumber;
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    DELND().HAutoNumber = note;
    lines.setFromBuffer(DELND_HAUTONUMBERKEY);
    bool failed = false;
    while (nextOf(lines, failed) && DELND().HAutoNumber == note) {
        const MrDelNDRecord line = DELND();
        // Clearing first keeps the code of the previous line's crop from being taken for this one
        // when the fetch finds nothing.
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = line.CropNumber;
        (void)ACCESS_MrCrop().fetch(CROP_CROPNUMBERKEY);   // a missing crop leaves its code blank
        ACCESS_MrPack().file().clearBuffer();
        PACK().PackNumber = line.PackNumber;
        // Without its pack a line has no row to go to, so its quantity is not counted at all.
        if (!ACCESS_MrPack().fetch(PACK_PACKNUMBERKEY))
            continue;
        MrW50Record &row = m_rows.row({line.PackNumber, 0, 0, 0}, [](MrW50Record &r) {
            r.PackNumber = PACK().PackNumber;
            // The size is that of the row's field, so that field must not be longer than the crop
            // record's code.
            std::memcpy(r.CropCode, CROP().CropCode, sizeof r.CropCode);
            // The crop code and the pack code, each in its full width, so that no two crops'
            // rows interleave.
            std::memcpy(r.SortCodes, CROP().CropCode, sizeof CROP().CropCode);
            // The pack code starts right after the full crop code, so SortCodes must have room for
            // both lengths.
            std::memcpy(r.SortCodes + sizeof CROP().CropCode, PACK().PackCode, sizeof PACK().PackCode);
        });
        row.QtyLoaded += line.QtyLoaded;
    }
    return !failed;
}

void PackagingUsed::writeTo(zrv01::WorkFileWriter &writer)
{
    m_rows.writeTo(writer);
}

} // namespace zrv03
