// The pallet movements: per pallet type the balance at the start of the period, then each
// movement of the period with the running balance; see transactions.h.
#include <QDateTime>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "listings/listreport.h"
#include "listings/transactions.h"
#include "listings/zrv02library.h"
#include "lookups/lookupprocedures.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv02 {

namespace {

// The least time in milliseconds between two looks at the window's events during a fill. keepAlive
// may be called for each pallet type read, and yielding at every call would slow the reading down.
constexpr int ProgressSliceMs = 40;

// A read loop stops both at the end of its records and on a read error, and next() answers false
// for either, so the error code has to tell them apart. Code 0 remains when the loop was left at a
// good record that lay past the wanted range.
bool endedCleanly(const rt::RecordFile &file)
{
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

// The word that stands for every code: "ALL", or "ALLE" in Afrikaans; either is taken in any case.
bool meansAll(const QString &code)
{
    const QString upper = rt::clipString(code).toUpper();
    return upper == QLatin1String("ALL") || upper == QLatin1String("ALLE");
}

QString allWord()
{
    return rt::inLanguage("ALL", "ALLE");
}

// Codes are compared with both sides brought to this form, so that the padding of a fixed-length
// field does not make equal codes differ.
QString folded(const QString &code)
{
    return rt::foldedString(rt::clipString(code));
}

} // namespace

// An empty agentCode or paletCode means no selection on it, and keepAlive may be empty. False
// comes back both for a failed read or write and for a stop asked by keepAlive; the caller has to
// tell these apart. Rows may then already be in the writer or the work file, and the last rows of
// a good fill still wait in the writer, so the caller clears or flushes.
bool fillPallets(const QString &agentCode, const QString &paletCode, qint32 from, qint32 to,
                 zrv01::WorkFileWriter &writer, const std::function<bool(int)> &keepAlive)
{
    const MrW50Record blank = clearedWorkRow();
    rt::RecordFile &types = ACCESS_MrPalH().file();
    rt::RecordFile &moves = ACCESS_MrPalT().file();
    const QString agent = folded(agentCode);
    const QString palet = folded(paletCode);
    const QString opening = rt::inLanguage("Opening Stock", "Begin Voorraad");
    // The percentage counts pallet types against the whole file: the third of 50 types gives 3 *
    // 100 / 50 = 6. A run for one pallet code therefore does not reach 100.
    const qint64 total = types.records();
    qint64 read = 0;
    qint64 steps = 0;

    types.clearBuffer();
    // The reading starts at this code in key order; a blank code starts it at the first type.
    rt::toStringField(rt::clipString(paletCode), PALH().PaletCode, int(sizeof PALH().PaletCode));
    types.setFromBuffer(PALH_PALETCODEKEY);
    while (types.next()) {
        // A copy, because keepAlive handles window events, and an accepted pallet code loads
        // another type into the same buffer. The copy is written back before the next type is
        // read.
        const MrPalHRecord type = PALH();
        ++read;
        if (keepAlive && !keepAlive(total > 0 ? int(read * 100 / total) : 100))
            return false;
        // The types come in code order, so the first other code ends the selection. When the code
        // does not exist, this happens at once and no row is written.
        if (!palet.isEmpty() && folded(rt::fromStringField(type.PaletCode, int(sizeof type.PaletCode))) != palet)
            break;
        // The running balance starts from the type's own opening balance, and movements before the
        // period are added to it unprinted. With 100 at the opening and an earlier movement of 20
        // in and 50 out, the opening row shows 70; a movement of 10 in then brings it to 80.
        qint32 balance = type.OpeningBalance;
        bool pending = true;
        // Writes the opening stock row from the balance as it stands at the call and clears
        // `pending`, so that a type gets exactly one. It must run before the first printed
        // movement changes the balance.
        auto openingRow = [&](qint32 date) {
            MrW50Record row = blank;
            row.PalNumber = type.PalNumber;
            row.Transdate = date;
            rt::toStringField(opening, row.Reference, int(sizeof row.Reference));
            rt::toStringField(rt::fromStringField(type.Description, int(sizeof type.Description)), row.Description,
                              int(sizeof row.Description));
            row.ItemAutoNumber = balance;
            // A balance below zero stands in the Out column as a negative count, so that it keeps
            // its sign there and in the column's sum.
            if (balance >= 0)
                row.AccNumber = balance;
            else
                row.FarmNumber = balance;
            writer.add(row);
            pending = false;
        };

        // The movements of the type are read in date order, and the loop below depends on that:
        // earlier ones must be in the balance before the first printed row, and the first one
        // after the period ends the loop.
        moves.clearBuffer();
        PALT().PalNumber = type.PalNumber;
        moves.setFromBuffer(PALT_PALDATEKEY, 1);
        while (moves.next() && PALT().PalNumber == type.PalNumber) {
            const MrPalTRecord m = PALT();
            // A movement carries only the agent's number, so the code is fetched for the
            // comparison. If the agent record is gone the code is empty, which cannot equal the
            // wanted one, and the movement is passed over. A movement passed over here does not
            // change the balance either.
            if (!agent.isEmpty()) {
                ACCESS_MrAgent().file().clearBuffer();
                AGENT().AgentNumber = m.AgentNumber;
                const QString code = ACCESS_MrAgent().tryFetch(AGENT_AGENTNUMBERKEY)
                                         ? folded(rt::fromStringField(AGENT().AgentCode, int(sizeof AGENT().AgentCode)))
                                         : QString();
                if (code != agent)
                    continue;
            }
            // Before the period only the balance moves. The difference is taken in signed numbers,
            // so 5 in and 8 out lower it by 3.
            if (m.TranDate < from) {
                balance += qint32(m.CountIn) - qint32(m.CountOut);
                continue;
            }
            if (m.TranDate > to)
                break;
            // Only now are all the earlier movements in the balance, which is why the opening row
            // waits for the first movement inside the period.
            if (pending)
                openingRow(from);
            // The delivery note gives the order number and, if needed, the reference. The buffer
            // is cleared when there is no such note, so that nothing of a failed fetch gets into
            // the row.
            ACCESS_MrDelNH().file().clearBuffer();
            DELNH().HAutoNumber = m.HAutoNumber;
            if (!ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY))
                ACCESS_MrDelNH().file().clearBuffer();
            balance += qint32(m.CountIn) - qint32(m.CountOut);
            // The work row's fields are borrowed: AccNumber holds the count in, FarmNumber the
            // count out, ItemAutoNumber the balance after this movement and PalletNo the order
            // number. palletsLayout reads them under the same meanings, so the two must change
            // together.
            MrW50Record row = blank;
            row.PalNumber = type.PalNumber;
            row.Transdate = m.TranDate;
            row.MarketNumber = m.MarketNumber;
            row.AgentNumber = m.AgentNumber;
            // A movement without its own reference shows its delivery note instead: note 1234
            // gives "# 1234".
            const QString reference = rt::clipString(rt::fromStringField(m.Reference, int(sizeof m.Reference)));
            rt::toStringField(reference.isEmpty()
                                  ? QStringLiteral("# ") + rt::fromStringField(DELNH().DNNumber, int(sizeof DELNH().DNNumber))
                                  : reference,
                              row.Reference, int(sizeof row.Reference));
            rt::toStringField(rt::fromStringField(m.Description, int(sizeof m.Description)), row.Description,
                              int(sizeof row.Description));
            row.AccNumber = qint32(m.CountIn);
            row.FarmNumber = qint32(m.CountOut);
            row.ItemAutoNumber = balance;
            rt::toStringField(rt::fromStringField(DELNH().OrderNumber, int(sizeof DELNH().OrderNumber)), row.PalletNo,
                              int(sizeof row.PalletNo));
            writer.add(row);
            if (!writer.flushIfFull())
                return false;
            // Within a long type the window is also looked at after every thousandth printed
            // movement, counted on across the types. Movements before the period or of another
            // agent leave the loop body earlier and do not count.
            if (keepAlive && ++steps % 1000 == 0 && !keepAlive(total > 0 ? int(read * 100 / total) : 100))
                return false;
        }
        if (!endedCleanly(moves))
            return false;
        // A type without a movement in the period still gets its row, dated with its opening date
        // instead of the start of the period. Each selected type thus writes at least one row.
        if (pending)
            openingRow(type.OpeningDate);
        if (!writer.flushIfFull())
            return false;
        // Puts the type back into the shared buffer, which handled events may have changed, before
        // the next one is read.
        PALH() = type;
    }
    return endedCleanly(types);
}

// Describes the printed page only; the values come from the work row that is current when a
// column's callback runs. The range callback runs later too, hence its captures by value.
zrv01::WorkFileLayout palletsLayout(const QString &paletCode, qint32 from, qint32 to)
{
    zrv01::WorkFileReportSpec spec;
    spec.name = QStringLiteral("PrintPallets");
    spec.title = QStringLiteral("Pallet Movements");
    spec.landscape = true;
    spec.range = [paletCode, from, to] {
        static const std::optional<rt::Picture> d17 = rt::Picture::parse(u"@d17");
        // The code arrives padded to four characters, so "all" comes in as four blanks and must be
        // clipped before the test.
        const bool all = rt::clipString(paletCode).isEmpty();
        if (zrv01::inAfrikaans())
            return QStringLiteral("Pallettipe .: ") + (all ? QStringLiteral("ALLE") : paletCode) + QStringLiteral("     Vanaf ")
                   + d17->format(qint64(from)) + QStringLiteral("  tot  ") + d17->format(qint64(to));
        return QStringLiteral("Pallet type .: ") + (all ? QStringLiteral("ALL") : paletCode) + QStringLiteral("     From ")
               + d17->format(qint64(from)) + QStringLiteral("  to  ") + d17->format(qint64(to));
    };
    // A column gets a total only when a total picture is given. Balance has none, since a running
    // balance cannot be summed.
    auto column = [](const char *head, int chars, rt::ValueCallback value, const char *picture, bool left,
                     const char *totalPicture = nullptr) {
        return zrv01::ReportColumn{.head = QString::fromLatin1(head), .chars = chars, .value = std::move(value),
                                   .picture = QString::fromLatin1(picture),
                                   .totalPicture = totalPicture ? QString::fromLatin1(totalPicture) : QString(),
                                   .left = left};
    };
    // The opening row counts in the In column's total: an opening of 70, then 10 in and 25 out,
    // gives totals of 80 and 25 and a last balance of 55.
    spec.columns = {
        column("Date", 10, [] { return W50().Transdate; }, "@d17", true),
        column("Reference", 20, [] { return text(W50().Reference); }, "@s20", true),
        column("Description", 40, [] { return text(W50().Description); }, "@s40", true),
        column("Market", 25, [] { return text(MARK().Description); }, "@s25b", true),
        column("Agent", 25, [] { return text(AGENT().Name); }, "@s25b", true),
        column("In", 13, [] { return W50().AccNumber; }, "@n-13b", false, "@n-13"),
        column("Out", 13, [] { return W50().FarmNumber; }, "@n13", false, "@n13"),
        column("Balance", 13, [] { return W50().ItemAutoNumber; }, "@n-13", false),
        column("Order No", 12, [] { return text(W50().PalletNo); }, "@s12", true),
    };
    // Each pallet type forms its own group with its own totals. Report totals are switched off
    // below, as they would add up different types.
    spec.groups = {zrv01::ReportGroup{.breakValue = [] { return W50().PalNumber; }, .closingRule = true}};
    spec.reportTotals = false;
    return zrv01::buildWorkFileReport(spec);
}

PrnPalletsWindow::PrnPalletsWindow()
    : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Print Pallet Movements"), QSize(200, 104))
{
    setProcedureName(QStringLiteral("PrnPallets"));
    using rt::ControlType;
    add({.type = ControlType::Prompt, .text = QStringLiteral("Agent .:"), .at = {8, 9, 62, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:Agent"), .picture = QStringLiteral("@s4"),
         .at = {72, 8, 34, 12}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("Palet Code .:"), .at = {8, 27, 62, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:PaletCode"), .picture = QStringLiteral("@s4"),
         .tip = QStringLiteral("The Palet Code"), .at = {72, 26, 34, 12}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("&From Date .:"), .at = {8, 45, 62, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:FromDate"), .picture = QStringLiteral("@d17"),
         .at = {72, 44, 62, 12}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("&To Date .:"), .at = {8, 63, 62, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:ToDate"), .picture = QStringLiteral("@d17"),
         .at = {72, 62, 62, 12}});
    add({.type = ControlType::Progress, .useName = QStringLiteral("?LOC:Percent"), .at = {8, 86, 80, 10},
         .hidden = true});
    add({.type = ControlType::Button, .useName = QStringLiteral("?Print"), .text = QStringLiteral("Print"),
         .tip = QStringLiteral("Print the report"), .at = {96, 84, 48, 14}, .defaultButton = true});
    add({.type = ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel"),
         .tip = QStringLiteral("Cancel the report"), .at = {148, 84, 48, 14}});

    // Printing without changing anything gives all agents and all pallet types for today only.
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(Agent, allWord());
        setValue(PaletCode, allWord());
        setValue(FromDate, qint64(rt::today()));
        setValue(ToDate, qint64(rt::today()));
    });
    setEnterAcceptsEntry(Agent);
    setEnterAcceptsEntry(PaletCode);
    on(rt::Event::Accepted, Agent, [this] { codeAccepted(Agent); });
    on(rt::Event::Accepted, PaletCode, [this] { codeAccepted(PaletCode); });
    on(rt::Event::Accepted, PrintButton, [this] { print(); });
    // During a fill the window must not be closed under fillPallets, which still calls keepAlive
    // on it, so Cancel then only sets the flag.
    on(rt::Event::Accepted, CancelButton, [this] {
        if (m_filling)
            m_cancelled = true;   // the fill stops at its next look at the window
        else
            post(rt::Event::CloseWindow);
    });
}

// Makes sure that an entry holds "all" or an existing code. The code is fetched by key; failing
// that, the user picks from the selection list. Either way the record ends up in the shared
// buffer, from which the entry is filled.
void PrnPalletsWindow::codeAccepted(int entry)
{
    const QString code = value(entry).toString();
    if (meansAll(code))
        return;
    const bool agent = entry == Agent;
    rt::FileManager &file = agent ? ACCESS_MrAgent() : ACCESS_MrPalH();
    file.file().clearBuffer();
    if (agent)
        rt::toStringField(code, AGENT().AgentCode, int(sizeof AGENT().AgentCode));
    else
        rt::toStringField(code, PALH().PaletCode, int(sizeof PALH().PaletCode));
    bool found = file.fetch(agent ? AGENT_AGENTCODEKEY : PALH_PALETCODEKEY);
    if (!found) {
        // The list procedure reads its task from the thread's request, so Select is set for the
        // call and the old request put back after it. Its response tells whether a record was
        // chosen.
        rt::ThreadContext &thread = rt::ThreadContext::current();
        const int request = thread.globalRequest;
        thread.globalRequest = rt::request::Select;
        if (agent)
            SELECTAGENTS();
        else
            SELECTPALLETS();
        thread.globalRequest = request;
        found = thread.globalResponse == rt::response::Completed;
    }
    if (!found) {
        select(entry);
        return;
    }
    setValue(entry, rt::clipString(agent ? rt::fromStringField(AGENT().AgentCode, int(sizeof AGENT().AgentCode))
                                         : rt::fromStringField(PALH().PaletCode, int(sizeof PALH().PaletCode))));
}

// Called by fillPallets while it reads; false makes it stop. Events are handled only inside this
// call, so Cancel takes effect no sooner than the next one.
bool PrnPalletsWindow::keepAlive(int percent)
{
    setValue(Percent, qBound(0, percent, 100));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_sliceStart >= ProgressSliceMs) {
        rt::yieldProcedureThread();
        if (!handlePending())
            m_cancelled = true;   // the window was closed or the program ends
        // The slice starts anew after the events, so that the time spent on them does not count.
        m_sliceStart = QDateTime::currentMSecsSinceEpoch();
    }
    return !m_cancelled;
}

// Fills the work file, prints from it and empties it again. An "all" code is passed on as an empty
// one, which fillPallets takes as no selection.
void PrnPalletsWindow::print()
{
    QString agent = value(Agent).toString();
    QString palet = value(PaletCode).toString();
    if (meansAll(agent))
        agent.clear();
    if (meansAll(palet))
        palet.clear();
    const qint32 from = qint32(value(FromDate).toLongLong());
    const qint32 to = qint32(value(ToDate).toLongLong());
    zrv01::WorkFileWriter writer;
    bool ok = false;
    {
        // The inner block ends the busy cursor before a message or the report appears.
        rt::BusyCursor busy;
        (void)FCCLEARWORK();
        setValue(Percent, 0);
        setHidden(Percent, false);
        m_filling = true;
        m_cancelled = false;
        m_sliceStart = QDateTime::currentMSecsSinceEpoch();
        // The flush writes the rows still held by the writer; without it the record count below
        // could miss them.
        ok = fillPallets(agent, palet, from, to, writer, [this](int percent) { return keepAlive(percent); })
             && writer.flush();
        m_filling = false;
    }
    if (!ok) {
        // A cancelled fill ends without a message, because there is no error text to show for it.
        if (!m_cancelled)
            rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
        writer.clear();
        (void)FCCLEARWORK();
        // Events handled during the fill may already have closed the window.
        if (isOpen())
            close(rt::response::Cancelled);
        return;
    }
    // Every type read writes a row, so an empty work file means that no pallet type matched.
    if (ACCESS_MrW50().file().records() > 0) {
        PRINTPALLETS(agent.leftJustified(4, QLatin1Char(' '), true), palet.leftJustified(4, QLatin1Char(' '), true),
                     from, to);
        (void)FCCLEARWORK();
    } else {
        zrv01::sayNoRecords();
    }
    close(rt::response::Completed);
}

} // namespace zrv02

// Opens the files, runs the window and hands its answer back in the thread's response. If a file
// does not open, the window is not shown and the response stays Cancelled.
void PRNPALLETS()
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    rt::ErrorHandler *errors = zrv02::GlobalErrors();
    if (errors)
        errors->setProcedureName(QStringLiteral("PrnPallets"));
    std::vector<rt::FileManager *> opened;
    bool ok = true;
    for (rt::FileManager *f : {&ACCESS_MrW50(), &ACCESS_MrPalH(), &ACCESS_MrPalT(), &ACCESS_MrAgent(),
                               &ACCESS_MrDelNH()}) {
        // After the first failure no further file is opened, and only files in `opened` are closed
        // below, in reverse order.
        ok = ok && f->open();
        if (ok)
            opened.push_back(f);
    }
    int response = rt::response::Cancelled;
    if (ok) {
        // The window lives in this block so that it is gone before its files are closed.
        zrv02::PrnPalletsWindow window;
        response = window.ask();
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    thread.globalResponse = response;
    if (errors)
        errors->setProcedureName(QString());
}

// Prints what fillPallets left in the work file; filling it before and clearing it after are the
// caller's part.
void PRINTPALLETS(const QString &agentCode, const QString &paletCode, qint32 fromDate, qint32 toDate)
{
    Q_UNUSED(agentCode);   // the agent is not printed
    using namespace zrv02;
    const zrv01::WorkFileLayout layout = palletsLayout(paletCode, fromDate, toDate);
    zrv01::ListView view(ACCESS_MrW50(), W50_PALNUMBERKEY);
    // The row holds only the market and agent numbers; the lookups bring in the records whose
    // names the columns show.
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    zrv01::runWorkFileReport(QStringLiteral("zrv02"), GlobalErrors(), layout, view, W50_PALNUMBERKEY,
                             [] { return double(W50().PalNumber); });
}
