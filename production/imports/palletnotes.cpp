// Delivery notes from imported pallets; see palletnotes.h. The pallets waiting are read inside
// the run's transaction (BEGIN IMMEDIATE), so a pallet placed by another station meanwhile is not
// placed twice.
#include "production/imports/palletnotes.h"

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <QByteArray>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/packagingstock.h"
#include "base/trade/palletcontent.h"
#include "base/trade/pricingrules.h"
#include "base/trade/reconciliationdue.h"
#include "production/imports/openedfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

constexpr int LockSeconds = 1;

using rt::inLanguage;

template<size_t N, size_t M>
void copyCode(char (&to)[N], const char (&from)[M])
{
    static_assert(N == M);
    std::memcpy(to, from, N);
}

using zrv01::trade::PalletCode;
using zrv01::trade::PalletContent;

// The warning for a pallet left waiting: the first code not on file, or no contents at all. The
// pallet number is shown in its full width.
QString refusal(const QString &pallet, std::optional<PalletCode> invalid)
{
    if (invalid)
        return zrv01::trade::invalidPalletCode(pallet, *invalid);
    return inLanguage("Pallet %1 has no contents ...", "Palet %1 het geen inhoud nie ...").arg(pallet);
}

// What the run has read or written that it need not ask the data set again: the run's
// transaction keeps the files as they are but for what the run writes itself, and the run writes
// no master file a content names, no tariff, no pack's items and no item's break-up.
struct RunMemory
{
    // Tariffs by transporter, market, crop and pack.
    std::map<std::tuple<quint32, qint32, quint32, quint32>, std::vector<MrTranCoRecord>> tariffs;
    std::map<quint32, std::vector<zrv01::trade::PackItem>> packItems;   // by pack
    std::map<qint32, std::optional<std::pair<qint32, qint32>>> breakUps;   // item -> number and quantity
    // The packaging units the lines take from each item so far, written once at the end (the
    // stock comes to the same as item by item).
    std::map<qint32, qint64> stockTaken;
    std::set<quint32> notesAdded;   // the notes this run added: their only lines are the run's
    // What a content's codes stand for (lookUpPalletContent), by its codes as stored.
    std::map<QByteArray, std::pair<std::optional<PalletCode>, PalletContent>> contents;

    // lookUpPalletContent of `row`, the numbers of its codes looked up once per run.
    std::optional<PalletCode> lookUp(const MrPallCRecord &row, PalletContent &c)
    {
        QByteArray codes;
        for (const auto &[field, size] : {std::pair<const char *, size_t>{row.CropCode, sizeof row.CropCode},
                                          {row.VarietyCode, sizeof row.VarietyCode}, {row.GradeCode, sizeof row.GradeCode},
                                          {row.PackCode, sizeof row.PackCode}, {row.CountCode, sizeof row.CountCode},
                                          {row.LandCode, sizeof row.LandCode}, {row.StoreCode, sizeof row.StoreCode}})
            codes.append(field, qsizetype(size));
        auto it = contents.find(codes);
        if (it == contents.end()) {
            PalletContent found;
            const std::optional<PalletCode> invalid = zrv01::trade::lookUpPalletContent(row, false, found);
            it = contents.emplace(codes, std::make_pair(invalid, found)).first;
        }
        c = it->second.second;
        c.cartons = row.Cartons;
        return it->second.first;
    }

    const std::vector<MrTranCoRecord> &tariffsOf(const MrDelNHRecord &note, const MrDelNDRecord &line)
    {
        // The records' fields are packed: copied out, never bound by reference.
        const quint32 transport = note.TransportNumber, crop = line.CropNumber, pack = line.PackNumber;
        const qint32 market = note.MarketNumber;
        const auto key = std::make_tuple(transport, market, crop, pack);
        auto it = tariffs.find(key);
        if (it == tariffs.end())
            it = tariffs.emplace(key, zrv01::trade::transportTariffs(note.TransportNumber, note.MarketNumber,
                                                                     line.CropNumber, line.PackNumber))
                     .first;
        return it->second;
    }

    // The item's break-up number and quantity; nullopt when the item is not on file.
    const std::optional<std::pair<qint32, qint32>> &breakUpOf(qint32 item)
    {
        auto it = breakUps.find(item);
        if (it == breakUps.end()) {
            std::optional<std::pair<qint32, qint32>> found;
            ACCESS_MrItem().file().clearBuffer();
            ITEM().ItemNumber = item;
            if (ACCESS_MrItem().fetch(ITEM_ITEMNUMBERKEY)) {
                const qint32 number = ITEM().BreakUpNumber, quantity = ITEM().BreakUpQuantity;
                found = std::make_pair(number, quantity);
            }
            it = breakUps.emplace(item, found).first;
        }
        return it->second;
    }

    // The line's transport from its tariffs (TRANSPORTTARIFF).
    void transport()
    {
        zrv01::trade::transportTariff([this]() -> const std::vector<MrTranCoRecord> & { return tariffsOf(DELNH(), DELND()); });
    }

    // Takes the packaging of `cartons` of `pack` (movePackagingStock), counted until writeStock().
    void takeStock(quint32 pack, qint32 cartons)
    {
        if (pack == 0)
            return;
        auto it = packItems.find(pack);
        if (it == packItems.end())
            it = packItems.emplace(pack, zrv01::trade::packItems(pack)).first;
        for (const zrv01::trade::PackItem &row : it->second)
            stockTaken[row.item] += zrv01::trade::packagingUnits(cartons, row.quantity);
    }

    // Writes the stock taken into each item; false when a write failed (thread's error status).
    bool writeStock()
    {
        for (const auto &[item, units] : stockTaken)
            if (!zrv01::trade::moveItemStock(item, -units))
                return false;
        stockTaken.clear();
        return true;
    }
};

// The contents of the pallet in the MrPallet buffer, in key order, each looked up; the first
// content with a code not on file ends the look-up with `invalid` set.
std::vector<PalletContent> contentsOf(const MrPalletRecord &pallet, std::optional<PalletCode> &invalid, RunMemory &memory)
{
    std::vector<PalletContent> found;
    invalid.reset();
    rt::RecordFile &rows = ACCESS_MrPallC().file();
    rows.clearBuffer();
    copyCode(PALC().PalletNumber, pallet.PalletNumber);
    rows.setFromBuffer(PALC_KEYPALLETNUMBER, 1);
    rows.readAhead(2);   // one content row or more than one: two rows tell
    while (rows.next() && std::memcmp(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber) == 0) {
        // The look-ups move other buffers only; the walk goes on from this row.
        const MrPallCRecord row = PALC();
        PalletContent c;
        invalid = memory.lookUp(row, c);
        if (invalid)
            return found;
        found.push_back(c);
    }
    return found;
}

// The note the pallet names, found by its number or added, into the MrDelNH buffer (see noteOf()).
bool noteFoundOrAdded(const MrPalletRecord &pallet, bool &added)
{
    added = false;
    MrDelNHRecord &note = DELNH();
    ACCESS_MrDelNH().file().clearBuffer();
    copyCode(note.DNNumber, pallet.DelNNumber);
    if (ACCESS_MrDelNH().fetch(DELNH_DNNUMBERKEY))
        return true;

    // A code that is not on file leaves its buffer cleared: number 0, blank names.
    ACCESS_MrMark().file().clearBuffer();
    copyCode(MARK().MarketCode, pallet.MarkCode);
    (void)ACCESS_MrMark().fetch(MARK_MARKETCODEKEY);
    ACCESS_MrAgent().file().clearBuffer();
    copyCode(AGENT().AgentCode, pallet.AgentCode);
    (void)ACCESS_MrAgent().fetch(AGENT_AGENTCODEKEY);
    ACCESS_MrTrans().file().clearBuffer();
    copyCode(TRANS().TransportCode, pallet.TransportCode);
    (void)ACCESS_MrTrans().fetch(TRANS_TRANSPORTCODEKEY);

    // The header number is drawn by the add: one above the highest, 1 for the first note.
    ACCESS_MrDelNH().file().clearBuffer();
    copyCode(note.DNNumber, pallet.DelNNumber);
    note.DNDate = rt::dayNumberFromDateField(pallet.DatePacked);
    note.MarketNumber = MARK().MarketNumber;
    note.AgentNumber = AGENT().AgentNumber;
    copyCode(note.DeliverTo, AGENT().Name);
    copyCode(note.DeliverToAdd1, AGENT().Add1);
    copyCode(note.DeliverToAdd2, AGENT().Add2);
    copyCode(note.OrderNumber, pallet.OrderNumber);
    note.TransportNumber = TRANS().TransportNumber;
    copyCode(note.VehRegistration, pallet.VehRegistration);
    note.IsExport = 1;
    if (!ACCESS_MrDelNH().tryInsert())
        return false;
    added = true;
    return true;
}

// The note the pallet names in the MrDelNH buffer: found by its number, or added from the
// pallet's market, agent, transporter and order. `last`, the note of the pallet before (as read or
// added in the run, whose transaction keeps it as it is: the run changes no note), serves again
// for the pallets of one note that follow each other. False when the add failed.
bool noteOf(const MrPalletRecord &pallet, std::optional<MrDelNHRecord> &last, bool &added)
{
    added = false;
    MrDelNHRecord &note = DELNH();
    static_assert(sizeof note.DNNumber == sizeof pallet.DelNNumber);
    if (last && std::memcmp(last->DNNumber, pallet.DelNNumber, sizeof pallet.DelNNumber) == 0) {
        note = *last;
        return true;
    }
    last.reset();
    if (!noteFoundOrAdded(pallet, added))
        return false;
    last = note;
    return true;
}

// Puts one content on the pallet's line of the note in the MrDelNH buffer, making the line for
// the first content with the land, its farm and the store of `from`; `first` tells the pallet's
// first content. The line's number, or 0 when a write failed (thread's error status). A line added
// to that a transport reconciliation links puts the reconciliation into `reconciled`.
qint32 putOnLine(const PalletContent &c, const MrPalletRecord &pallet, const PalletContent &from, bool first, bool &added,
                 std::set<qint32> &reconciled, RunMemory &memory)
{
    const MrDelNHRecord &note = DELNH();
    MrDelNDRecord &line = DELND();
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    added = false;
    lines.clearBuffer();
    line.HAutoNumber = note.HAutoNumber;
    copyCode(line.PalletNo, pallet.PalletNumber);
    // A note this run added has no line of this pallet before its first content is put on it.
    const bool mayHaveLine = !first || !memory.notesAdded.contains(quint32(note.HAutoNumber));
    if (mayHaveLine && ACCESS_MrDelND().fetch(DELND_PALLETNRKEY)) {
        // The line carries all the pallet's cartons, so its transport is that of all of them.
        line.QtyLoaded += c.cartons;
        memory.transport();
        memory.takeStock(c.pack, c.cartons);
        if (!ACCESS_MrDelND().tryUpdate())
            return 0;
        if (line.ReconNumber != 0)
            reconciled.insert(qint32(line.ReconNumber));   // a copy: the record is packed
        return line.ItemAutoNumber;
    }
    // The line number is drawn by the add: one above the highest, 1 for the first line.
    lines.clearBuffer();
    line.HAutoNumber = note.HAutoNumber;
    copyCode(line.DNNumber, note.DNNumber);
    line.DNDate = note.DNDate;
    line.LandNumber = from.land;
    line.FarmNumber = from.farm;
    line.StoreNumber = from.store;
    line.CropNumber = c.crop;
    line.VarietyNumber = c.variety;
    line.GradeNumber = c.grade;
    line.PackNumber = c.pack;
    line.CountNumber = c.count;
    line.ItemNumber = c.item;
    copyCode(line.PalletNo, pallet.PalletNumber);
    line.QtyLoaded = c.cartons;
    if (c.item != 0) {
        if (const auto &breakUp = memory.breakUpOf(c.item)) {
            line.BreakUpNumber = breakUp->first;
            line.BreakUpQuantity = breakUp->second;
        }
    }
    memory.transport();
    memory.takeStock(c.pack, c.cartons);
    if (!ACCESS_MrDelND().tryInsert())
        return 0;
    added = true;
    return line.ItemAutoNumber;
}

// The pallets waiting now, in pallet-number order: each one's position and number.
std::vector<std::pair<qint64, QByteArray>> waitingPallets()
{
    std::vector<std::pair<qint64, QByteArray>> waiting;
    rt::RecordFile &pallets = ACCESS_MrPallet().file();
    pallets.set(PALL_KEYPALLETNUMBER);
    while (pallets.next())
        if (PALL().MarkRecord == PalletWaitingForNote)
            waiting.emplace_back(pallets.position(), QByteArray(PALL().PalletNumber, int(sizeof PALL().PalletNumber)));
    return waiting;
}

} // namespace

PalletNotesRun placeImportedPallets(const std::atomic<bool> *cancel, const RunProgress &progress)
{
    PalletNotesRun run;
    const auto failed = [&run](const QString &why) {
        run.error = why;
        run.placed = run.notesAdded = run.linesAdded = 0;
        return run;
    };
    const OpenedFiles files{&ACCESS_MrPallet(), &ACCESS_MrPallC(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
                            &ACCESS_MrMark(),   &ACCESS_MrAgent(), &ACCESS_MrTrans(), &ACCESS_MrCrop(),
                            &ACCESS_MrCropV(),  &ACCESS_MrGrade(), &ACCESS_MrPack(),  &ACCESS_MrCount(),
                            &ACCESS_MrLand(),   &ACCESS_MrPStore(), &ACCESS_MrTranCo(), &ACCESS_MrVat(),
                            &ACCESS_MrPackItem(), &ACCESS_MrItem()};
    if (!files.ok())
        return failed(rt::ThreadContext::current().errorText());
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&ACCESS_MrDelNH().file(), &ACCESS_MrDelND().file(), &ACCESS_MrPallet().file(),
                                         &ACCESS_MrItem().file()}))
        return failed(rt::ThreadContext::current().errorText());
    // The codes every pallet looks up again - its market, agent and transporter, its contents'
    // crop, variety, grade, pack, count, land and store, the pack's items - are answered from
    // memory: the run's transaction keeps those files as they are.
    const KeptLookups kept{&ACCESS_MrMark(), &ACCESS_MrAgent(), &ACCESS_MrTrans(), &ACCESS_MrCrop(), &ACCESS_MrCropV(),
                           &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount(), &ACCESS_MrLand(), &ACCESS_MrPStore(),
                           &ACCESS_MrVat(), &ACCESS_MrPackItem()};
    const std::vector<std::pair<qint64, QByteArray>> waiting = waitingPallets();
    std::set<qint32> reconciled;   // reconciliations whose lines took cartons
    std::optional<MrDelNHRecord> lastNote;
    RunMemory memory;
    const qint64 total = qint64(waiting.size());
    for (qint64 i = 0; i < total; ++i) {
        if (cancel && cancel->load()) {
            run.cancelled = true;
            return run;
        }
        if (progress)
            progress(i, total);
        const auto &[position, number] = waiting.at(size_t(i));
        // Read again where the walk found it: the run's transaction keeps every pallet in its place.
        if (!ACCESS_MrPallet().file().getPosition(position)
            || std::memcmp(PALL().PalletNumber, number.constData(), sizeof PALL().PalletNumber) != 0)
            continue;
        const MrPalletRecord pallet = PALL();

        // Every content is checked before anything is written for the pallet.
        std::optional<PalletCode> invalid;
        const std::vector<PalletContent> contents = contentsOf(pallet, invalid, memory);
        if (invalid || contents.empty()) {
            run.refused << refusal(rt::fromStringField(number.constData(), int(number.size())), invalid);
            continue;
        }

        bool noteAdded = false;
        if (!noteOf(pallet, lastNote, noteAdded))
            return failed(inLanguage("The delivery note %1 for pallet %2 could not be added ...|Error %3",
                                     "Die afleweringsbrief %1 vir palet %2 kon nie geskep word nie ...|Fout %3")
                              .arg(rt::clipString(rt::fromStringField(pallet.DelNNumber, int(sizeof pallet.DelNNumber))),
                                   rt::clipString(rt::fromStringField(number.constData(), int(number.size()))),
                                   rt::ThreadContext::current().errorText()));
        if (noteAdded) {
            ++run.notesAdded;
            memory.notesAdded.insert(quint32(DELNH().HAutoNumber));
        }

        // The line takes the land, its farm and the store of the pallet's last content.
        qint32 lineNumber = 0;
        for (const PalletContent &c : contents) {
            bool lineAdded = false;
            const qint32 n = putOnLine(c, pallet, contents.back(), &c == &contents.front(), lineAdded, reconciled, memory);
            if (n == 0)
                return failed(inLanguage("Problems creating detail record for pallet %1 ...|Error %2",
                                         "Probleem met skep van detail rekord ... %1|Fout %2")
                                  .arg(rt::clipString(rt::fromStringField(number.constData(), int(number.size()))),
                                       rt::ThreadContext::current().errorText()));
            if (lineNumber == 0)
                lineNumber = n;
            if (lineAdded)
                ++run.linesAdded;
        }

        // The pallet is still the one read above: nothing else read or wrote it since.
        PALL() = pallet;
        PALL().HAutoNumber = DELNH().HAutoNumber;
        PALL().ItemAutoNumber = lineNumber;
        PALL().MarkRecord = PalletOnDeliveryNote;
        if (!ACCESS_MrPallet().tryUpdate())
            return failed(rt::ThreadContext::current().errorText());
        ++run.placed;
    }
    if (cancel && cancel->load()) {
        run.cancelled = true;
        return run;
    }
    if (!memory.writeStock())
        return failed(rt::ThreadContext::current().errorText());
    // What those lines' transport now comes to, in the reconciliations' amounts due.
    if (QString why; !zrv01::trade::rewriteAmountsDue(reconciled, &why))
        return failed(why);
    if (!transaction.commit())
        return failed(rt::ThreadContext::current().errorText());
    if (progress)
        progress(total, total);
    run.ok = true;
    return run;
}

} // namespace zrv06::imports
