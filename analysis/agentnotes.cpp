// The note-listing report windows and their fills; see agentnotes.h.
#include "analysis/agentnotes.h"

#include <map>

#include "analysis/agentrange.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

// Collects delivery notes into work rows and runs the windows that ask for the range. A procedure
// at the end opens a window for its kind; fillFor passes the dates and the writer to
// fillAgentNotes, which walks one agent's note heads through readNotes, and printReport hands the
// same range to the matching print procedure. The current agent, head and line live in the global
// AGENT, DELNH and DELND buffers, so the agent must be loaded before a fill. A failed read comes
// back as false and ends in fillFor's message.
struct WindowKind
{
    const char *name;
    const char *caption;
};

WindowKind windowKind(AgentNotesReport report)
{
    switch (report) {
    case AgentNotesReport::Outstanding: return {"PrnAgentOutstanding", "Print Agent Outstanding Payments"};
    case AgentNotesReport::Completed: return {"PrnAgentCompleted", "Print Agent Completed Payments"};
    case AgentNotesReport::Short: return {"PrnAgentDeliveriesShort", "Print Agent Short Sales on Delivery Notes"};
    case AgentNotesReport::Crates: break;
    }
    return {"PrnCrateAnalysis", "Print Crate Analysis"};
}

// Short is the one kind whose fill goes down to the note lines, so it alone needs MrDelND.
std::vector<rt::FileManager *> filesOf(AgentNotesReport report)
{
    if (report == AgentNotesReport::Short)
        return {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND()};
    return {&ACCESS_MrW50(), &ACCESS_MrDelNH()};
}

// A work row with every field cleared.
MrW50Record clearedRow()
{
    rt::RecordFile &work = ACCESS_MrW50().file();
    // The work buffer is saved, cleared, copied and put back, so the caller finds its current row
    // unchanged.
    const MrW50Record kept = W50();
    work.clearBuffer();
    const MrW50Record row = W50();
    W50() = kept;
    return row;
}

// A false from next() can mean the end of the file or a failure, and the error code tells them
// apart. Code 0 has to pass as well, since a loop may stop on a record that was read properly but
// belongs to another note.
bool endedCleanly(const rt::RecordFile &file)
{
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

// The agent's notes dated from `start` to `end`, in date and note order, each handed to `take`.
template<typename Take>
bool readNotes(qint32 start, qint32 end, Take take)
{
    rt::RecordFile &heads = ACCESS_MrDelNH().file();
    MrDelNHRecord &h = DELNH();
    // Copied, so the comparison below stays fixed even if `take` were to disturb the AGENT buffer.
    const quint32 agent = AGENT().AgentNumber;
    // Clearing first keeps leftovers of an earlier note out of the key; then the two leading
    // fields, agent and date, set the starting point.
    heads.clearBuffer();
    h.AgentNumber = agent;
    h.DNDate = start;
    heads.setFromBuffer(DELNH_AGENTNUMBERKEY, 2);
    while (heads.next()) {
        // In key order nothing wanted can follow the first head of another agent or a later date.
        // The end date itself is included: with an end of 110, a note of 110 is taken and one of
        // 111 stops the loop.
        if (h.AgentNumber != agent || h.DNDate > end)
            return true;
        // False from `take` means failure and ends the whole read; a note that is merely to be
        // skipped must return true.
        if (!take())
            return false;
    }
    return endedCleanly(heads);
}

} // namespace

QString agentNotesWindowName(AgentNotesReport report)
{
    return QString::fromLatin1(windowKind(report).name);
}

// Payment and short rows go to the writer as they are read, so rows added before a failure stay
// there. Crates are gathered first and written at the end.
bool fillAgentNotes(AgentNotesReport report, qint32 start, qint32 end, zrv01::WorkFileWriter &writer)
{
    // Every row starts as a copy of this one, so fields a kind does not set are blank instead of
    // left over from the row before.
    const MrW50Record blank = clearedRow();
    const MrDelNHRecord &h = DELNH();
    // Reads the live head buffer through `h`, so it must be called while the wanted note is still
    // current.
    auto noteRow = [&] {
        MrW50Record row = blank;
        row.AgentNumber = h.AgentNumber;
        row.Transdate = h.DNDate;
        // The size is that of the target, so DNNumber must be at least as long as DnNumber.
        std::memcpy(row.DnNumber, h.DNNumber, sizeof row.DnNumber);
        return row;
    };
    switch (report) {
    case AgentNotesReport::Outstanding:
    case AgentNotesReport::Completed:
        return readNotes(start, end, [&] {
            const rt::Decimal outstanding = rt::Decimal::fromPackedBcd(h.TotalOutstanding, 7, 2);
            // Decoding to a decimal makes the zero test exact. A zero amount is kept for Completed
            // and skipped for Outstanding; 5.00 or -5.00 goes the other way.
            if (outstanding.isZero() != (report == AgentNotesReport::Completed))
                return true;
            MrW50Record row = noteRow();
            row.TotalSales = zrv01::trade::cents(h.TotalSales);
            row.ProvDeductions = h.ProvDeductions;
            row.TotalPaid = h.TotalPaid;
            row.Outstanding = outstanding.toDouble();
            // The report orders its rows by this field and takes its progress from it.
            rt::toStringField(rt::fromStringField(AGENT().AgentCode, int(sizeof AGENT().AgentCode)), row.SortCodes,
                              int(sizeof row.SortCodes));
            writer.add(row);
            return true;
        });
    case AgentNotesReport::Short:
        return readNotes(start, end, [&] {
            rt::RecordFile &lines = ACCESS_MrDelND().file();
            MrDelNDRecord &l = DELND();
            lines.clearBuffer();
            l.HAutoNumber = h.HAutoNumber;
            lines.setFromBuffer(DELND_HAUTONUMBERKEY);
            while (lines.next() && l.HAutoNumber == h.HAutoNumber) {
                // Of 100 loaded, 80 sold and 15 destroyed leave 5 short and make a row. With 20
                // destroyed nothing is left over, and the line is skipped, as it is when more was
                // sold than loaded.
                if (!(l.QtyLoaded > l.QtySold + l.Destroyed))
                    continue;
                MrW50Record row = noteRow();
                // The market comes from the note head, while crop, grade and variety differ from
                // line to line.
                row.MarketNumber = h.MarketNumber;
                row.CropNumber = l.CropNumber;
                row.GradeNumber = l.GradeNumber;
                row.VarietyNumber = l.VarietyNumber;
                row.QtyLoaded = l.QtyLoaded;
                row.QtySold = l.QtySold;
                row.QtyDestroyed = l.Destroyed;
                row.QtyShort = l.QtyLoaded - (l.QtySold + l.Destroyed);
                row.SalesIncome = zrv01::trade::cents(l.SalesIncome);
                row.AveIncome = l.AveIncome;
                writer.add(row);
            }
            return endedCleanly(lines);
        });
    case AgentNotesReport::Crates:
        break;
    }
    // One row per note with crates, found or added by (date, note number).
    std::map<std::pair<qint32, QString>, MrW50Record> rows;
    // The map would hand the rows back sorted by key; this list keeps the order in which the notes
    // were first met.
    std::vector<std::pair<qint32, QString>> order;
    const bool ok = readNotes(start, end, [&] {
        if (h.CratesOut == 0 && h.CratesIn == 0)
            return true;
        // Trailing blanks and letter case are removed from the comparison, so two spellings of a
        // number on the same date share one row.
        const std::pair<qint32, QString> key{
            qint32(h.DNDate), rt::foldedString(rt::clipString(rt::fromStringField(h.DNNumber, int(sizeof h.DNNumber))))};
        // An existing row is left as it is, so the printed number is the one of the first note.
        // Later notes add their crates: 5 in and then 3 in give 8.
        auto [it, added] = rows.try_emplace(key, noteRow());
        if (added)
            order.push_back(key);
        // Crates out are kept in the row's unsigned number with their bits, so that the report
        // can print a negative count with its sign.
        it->second.PalNumber = quint32(qint32(it->second.PalNumber) + h.CratesOut);
        it->second.CountNumber += h.CratesIn;
        return true;
    });
    // Runs even after a failed read; the result still reports the failure.
    for (const auto &key : order)
        writer.add(rows.at(key));
    return ok;
}

PrnAgentNotesWindow::PrnAgentNotesWindow(AgentNotesReport report)
    : zrv01::ParameterWindow(agentNotesWindowName(report), QString::fromLatin1(windowKind(report).caption),
                             agentRange(), filesOf(report), QSize(282, 100))
    , m_report(report)
{
    finishControls(OptionsTop + 4);
}

bool PrnAgentNotesWindow::fillFor()
{
    if (fillAgentNotes(m_report, startDate(), endDate(), writer()))
        return true;
    // The error text belongs to the current thread and is fetched at once, before other file work
    // can replace it.
    rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

// There is no default, so a new kind prints nothing until it gets a case here.
void PrnAgentNotesWindow::printReport()
{
    switch (m_report) {
    case AgentNotesReport::Outstanding: PRINTAGENTOUTSTANDING(fromCode(), toCode(), startDate(), endDate()); break;
    case AgentNotesReport::Completed: PRINTAGENTCOMPLETED(fromCode(), toCode(), startDate(), endDate()); break;
    case AgentNotesReport::Short: PRINTAGENTDELIVERIESSHORT(fromCode(), toCode(), startDate(), endDate()); break;
    case AgentNotesReport::Crates: PRINTAGENTCRATEANALYSIS(fromCode(), toCode(), startDate(), endDate()); break;
    }
}

} // namespace zrv03

namespace {

// The window lives for this one run, and its result is dropped on purpose as no caller waits for
// it.
void runNotesWindow(zrv03::AgentNotesReport report)
{
    zrv03::PrnAgentNotesWindow window(report);
    (void)window.run(zrv03::GlobalErrors());
}

} // namespace

void PRNAGENTOUTSTANDING()
{
    runNotesWindow(zrv03::AgentNotesReport::Outstanding);
}

void PRNAGENTCOMPLETED()
{
    runNotesWindow(zrv03::AgentNotesReport::Completed);
}

void PRNAGENTDELIVERIESSHORT()
{
    runNotesWindow(zrv03::AgentNotesReport::Short);
}

void PRNCRATEANALYSIS()
{
    runNotesWindow(zrv03::AgentNotesReport::Crates);
}
