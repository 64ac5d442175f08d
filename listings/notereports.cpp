// The delivery-note reports: the notes of each agent with their costs, the notes of each
// transporter with their transport costs, the notes of each agent with the sales advices of every
// line, and the sales detail of a range of notes; see transactions.h.
//
// Every fill writes one row per note and, where the report shows them, one row per line of the
// note. Line rows carry the line's item number, note rows none: that is what tells them apart in
// the reports (a note dated 0 is still a note).
#include <algorithm>
#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "base/trade/pricingrules.h"
#include "base/trade/quantitypicture.h"
#include "listings/listreport.h"
#include "listings/transactions.h"
#include "listings/zrv02library.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv02 {

namespace {

using rt::ControlKind;
using rt::TextAlign;

// Collects delivery notes and their lines into the work file and prints them from there. For the
// parameter windows, fillNotes walks the notes of the master in the buffer, writeNote turns each
// into work rows with sort codes, and printReport calls the matching print procedure. salesDetail
// makes its own pass by note number instead. Printing joins the work rows back to the master files
// through a ListView, and the layouts read the joined buffers. The file buffers are shared by
// these steps, so keys must be set before a seek, and a fill must be complete before its report
// runs.
constexpr qint32 Line = 170;     // one line of the 7-point report font, 1/1000 inch

// A read loop can stop in two normal ways: at the end of the file, which leaves NoRecord, or at a
// record past the wanted range, which leaves no error. Other codes mean the read broke off and the
// rows are incomplete.
bool endedCleanly(const rt::RecordFile &file)
{
    return file.errorCode() == rt::fileerror::NoRecord || file.errorCode() == 0;
}

// A zero divisor gives 0, so a note with no units sold has an average of 0 instead of an infinite
// or undefined one.
double ratio(double value, double divisor)
{
    return divisor != 0 ? value / divisor : 0.0;
}

// Decides which detail band printNotes uses and which rows LineRowsOnly lets through. A fill that
// left ItemAutoNumber unset on a line would have it treated as a note.
bool isLineRow()
{
    return W50().ItemAutoNumber != 0;
}

// A note's line as a work row: quantities, income, its share of the note's costs and its nett
// price per unit sold or destroyed.
MrW50Record lineRow(const MrW50Record &blank, const MrDelNHRecord &h, const MrDelNDRecord &l, const NoteCosts::Note *costs)
{
    // Starting from the cleared row keeps the note-level amounts empty on a line, which the
    // footers depend on when they sum both kinds of row.
    MrW50Record row = blank;
    row.AgentNumber = h.AgentNumber;
    // Copies as many bytes as the row's field holds, so the note's own field must be at least that
    // long.
    std::memcpy(row.DnNumber, h.DNNumber, sizeof row.DnNumber);
    row.HAutoNumber = h.HAutoNumber;
    row.ItemAutoNumber = l.ItemAutoNumber;
    row.LandNumber = l.LandNumber;
    row.CropNumber = l.CropNumber;
    row.GradeNumber = l.GradeNumber;
    row.PackNumber = l.PackNumber;
    row.QtyLoaded = l.QtyLoaded;
    row.QtySold = l.QtySold;
    row.QtyDestroyed = l.Destroyed;
    // What was loaded but neither sold nor destroyed: 100 loaded, 90 sold and 4 destroyed leave 6
    // short. It turns negative when more was sold and destroyed than loaded.
    row.QtyShort = l.QtyLoaded - (l.QtySold + l.Destroyed);
    row.SalesIncome = zrv01::trade::cents(l.SalesIncome);
    if (costs) {
        // The line's part of the note's costs follows from its loaded quantity. The price then
        // divides what is left by sold plus destroyed: income 500 less costs 50, over 86 + 4
        // units, is 5.00. Without costs both fields stay as the blank row had them.
        row.CostAmount = NoteCosts::share(*costs, l.QtyLoaded);
        row.AveIncome = ratio(row.SalesIncome - row.CostAmount, row.QtySold + row.QtyDestroyed);
    }
    return row;
}

// The lines of the note in `h`, each handed to `take`.
template<typename Take>
bool readLines(const MrDelNHRecord &h, Take take)
{
    // Seeks on the note's HAutoNumber from a cleared buffer, so that no value left by an earlier
    // read takes part in the key. As it positions the file itself, it can be called twice for the
    // same note, as the transporter report does. A note without lines is a success with no calls
    // to take.
    rt::RecordFile &lines = ACCESS_MrDelND().file();
    lines.clearBuffer();
    DELND().HAutoNumber = h.HAutoNumber;
    lines.setFromBuffer(DELND_HAUTONUMBERKEY);
    while (lines.next() && DELND().HAutoNumber == h.HAutoNumber) {
        // The line is copied out of the file buffer first, so take works on a record that stays
        // put even if something it calls moves the buffer.
        const MrDelNDRecord l = DELND();
        take(l);
    }
    return endedCleanly(lines);
}

// Writes the rows of one note for `report`.
bool writeNote(NotesReport report, const MrDelNHRecord &h, bool summarised, NoteCosts *costs,
               zrv01::WorkFileWriter &writer)
{
    const MrW50Record blank = clearedWorkRow();
    const QString number = sortCode(h.DNNumber, int(sizeof h.DNNumber));
    MrW50Record note = blank;
    note.Transdate = h.DNDate;
    std::memcpy(note.DnNumber, h.DNNumber, sizeof note.DnNumber);
    note.MarketNumber = h.MarketNumber;
    // The agent and detail reports need costs and dereference it without a test; the transporter
    // branch doesn't use it. The work row's fields are shared out differently by each report, so
    // the layouts must read them in the same sense as they are filled here.
    switch (report) {
    case NotesReport::Agent: {
        const NoteCosts::Note &c = costs->of(h);
        note.AgentNumber = h.AgentNumber;
        note.TotalSales = zrv01::trade::cents(h.TotalSales);
        note.TotalPaid = h.TotalPaid;
        note.Outstanding = rt::Decimal::fromPackedBcd(h.TotalOutstanding, int(sizeof h.TotalOutstanding), 2).toDouble();
        note.ProvDeductions = h.ProvDeductions;
        // TotalVat carries the note's costs in this report and prints under the Deductions
        // heading.
        note.TotalVat = c.costs;
        // The note's average is taken over the units sold, after costs: sales of 1,000 less costs
        // of 100 over 90 units is 10.00.
        note.AveYield = ratio(h.TotalSales - c.costs, h.UnitsSold);
        // A note's lines (dated 0) sort before its own row.
        setSortCodes(note, sortNumber(h.AgentNumber) + number + sortDay(h.DNDate));
        writer.add(note);
        // A summary stops after the note's row, and since no line rows are written, the report
        // needs no filter of its own.
        if (summarised)
            return true;
        return readLines(h, [&](const MrDelNDRecord &l) {
            MrW50Record row = lineRow(blank, h, l, &c);
            // The day part is the only difference from the note's sort text, and it brings the
            // lines in ahead of their note.
            setSortCodes(row, sortNumber(h.AgentNumber) + number + sortDay(0));
            writer.add(row);
        });
    }
    case NotesReport::Transporter: {
        note.TransportNumber = h.TransportNumber;
        rt::toStringField(rt::fromStringField(h.OrderNumber, int(sizeof h.OrderNumber)), note.Description,
                          int(sizeof note.Description));
        // A first pass adds up the lines, because the note's row has to hold their totals before
        // it is written. A failed read leaves before anything of this note has been added.
        if (!readLines(h, [&](const MrDelNDRecord &l) {
                note.CostAmount += l.TransportCosts;
                note.Outstanding += l.TransportVAT;
                note.QtySold += l.QtyLoaded;
            }))
            return false;
        // The amount including VAT: transport costs of 200 and VAT of 30, held in Outstanding,
        // give 230.
        note.ProvDeductions = note.CostAmount + note.Outstanding;
        setSortCodes(note, sortNumber(h.TransportNumber) + number + sortDay(h.DNDate));
        writer.add(note);
        if (summarised)
            return true;
        return readLines(h, [&](const MrDelNDRecord &l) {
            MrW50Record row = blank;
            row.TransportNumber = h.TransportNumber;
            std::memcpy(row.DnNumber, h.DNNumber, sizeof row.DnNumber);
            row.ItemAutoNumber = l.ItemAutoNumber;
            row.CropNumber = l.CropNumber;
            row.GradeNumber = l.GradeNumber;
            row.PackNumber = l.PackNumber;
            row.QtyLoaded = l.QtyLoaded;
            row.QtyDestroyed = l.Destroyed;
            // A line's transport cost and VAT go into TotalPaid and TotalVat, while the note's go
            // into CostAmount and Outstanding. Keeping them in separate fields lets one footer sum
            // the lines and the notes over the same rows without counting an amount twice.
            row.TotalPaid = l.TransportCosts;
            row.TotalVat = l.TransportVAT;
            setSortCodes(row, sortNumber(h.TransportNumber) + number + sortDay(0));
            writer.add(row);
        });
    }
    case NotesReport::Detail:
        break;
    }
    // Detail: the note's row, then its lines in the order read; all carry the same sort text.
    const NoteCosts::Note &c = costs->of(h);
    const QString sort = sortNumber(h.AgentNumber) + number;
    note.AgentNumber = h.AgentNumber;
    // The report looks the note up again by HAutoNumber to print its heading, so the note's row
    // carries it, as lineRow does for the lines.
    note.HAutoNumber = h.HAutoNumber;
    note.TotalSales = zrv01::trade::cents(h.TotalSales);
    note.TotalPaid = h.TotalPaid;
    setSortCodes(note, sort);
    writer.add(note);
    return readLines(h, [&](const MrDelNDRecord &l) {
        MrW50Record row = lineRow(blank, h, l, &c);
        setSortCodes(row, sort);
        writer.add(row);
    });
}

// The notes of the master record in the buffer (agent or transporter) dated in the period.
bool fillNotes(NotesReport report, qint32 start, qint32 end, bool summarised, NoteCosts *costs,
               zrv01::WorkFileWriter &writer)
{
    // The owner must already be in the TRANS or AGENT buffer. The notes are read by a key on that
    // owner and the date, starting from the first day of the period.
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    const bool byTransporter = report == NotesReport::Transporter;
    const quint32 owner = byTransporter ? TRANS().TransportNumber : AGENT().AgentNumber;
    auto ownerOf = [byTransporter](const MrDelNHRecord &h) { return byTransporter ? h.TransportNumber : h.AgentNumber; };
    notes.clearBuffer();
    if (byTransporter)
        DELNH().TransportNumber = owner;
    else
        DELNH().AgentNumber = owner;
    // Starting the seek at the period's first day passes over earlier notes without reading them.
    DELNH().DNDate = start;
    notes.setFromBuffer(byTransporter ? DELNH_TRANSPORTNUMBERKEY : DELNH_AGENTNUMBERKEY, 2);
    while (notes.next()) {
        const MrDelNHRecord h = DELNH();
        // Another owner or a date past the end closes the range, and that is success, not failure.
        // The end day itself is included. Stopping at the first such note is right only while the
        // key keeps one owner's notes together in date order.
        if (ownerOf(h) != owner || h.DNDate > end)
            return true;
        if (!writeNote(report, h, summarised, costs, writer))
            return false;
        // Reading the lines moved no other file; the notes read on from the note just written.
        DELNH() = h;
    }
    return endedCleanly(notes);
}

struct Kind
{
    const char *window;
    const char *caption;
    const char *report;
    const char *title;
};

// Ties each report kind to its window and report names. The report name must equal the one its
// layout function sets, since structures are registered under the name from here. Detail is the
// case after the switch, so the function returns on each path.
Kind kindOf(NotesReport report)
{
    switch (report) {
    case NotesReport::Agent:
        return {"PrnAgentDeliveryNotes", "Print Agent Delivery Notes", "PrintAgentDeliveryNotes",
                "List of Agent Delivery Notes"};
    case NotesReport::Transporter:
        return {"PrnTransportDeliveries", "Print Transporter Delivery Notes", "PrintTransportDeliveryNotes",
                "List of Transport Delivery Notes"};
    case NotesReport::Detail:
        break;
    }
    return {"PrnDeliveryDetail", "Print Delivery Notes with Detail", "PrintDeliveryDetail",
            "Delivery Notes Detail Report"};
}

// ---- Layout helpers ---------------------------------------------------------------------------

struct Column
{
    qint32 x;
    qint32 width;
};

// First heading row (note rows) and second (line rows).
// The money and quantity columns hold the sums of a year's deliveries of a large farm at 7 points.
constexpr Column NDate{0, 750}, NMark{780, 400}, NNumber{1200, 800}, NSales{2000, 740}, NProv{2760, 740},
    NPaid{3520, 740}, NDeduct{4280, 740}, NOut{5040, 800}, NAve{5860, 700};
// Each column starts 20 past the end of the one before it: Loaded ends at 1260 + 700 = 1960 and
// Sold starts at 1980. Widening one means moving those to its right.
constexpr Column LCrop{0, 400}, LGrade{420, 400}, LPack{840, 400}, LLoaded{1260, 700}, LSold{1980, 700},
    LDestroyed{2700, 700}, LShort{3420, 700}, LIncome{4140, 800}, LCosts{4960, 800}, LAve{5780, 650};
// The second heading row of the reports whose lines show their sales and costs.
const std::pair<Column, const char *> LineHeadings[] = {
    {LCrop, "Crop"}, {LGrade, "Grad"}, {LPack, "Pack"}, {LLoaded, "Loaded"}, {LSold, "Sold"},
    {LDestroyed, "Destroyed"}, {LShort, "Short"}, {LIncome, "Sales Amount"}, {LCosts, "Costs"}, {LAve, "Ave Price"}};

// Places controls on a report with this file's line height and number pictures. It keeps a
// reference, so the report must outlive it, and it remembers the reset for sums, so the order of
// calls on it matters.
class Builder
{
public:
    explicit Builder(rt::ReportStructure &r) : m_r(r) {}
    // The line counts from top, which header callers set to headsTop and footers to the height of
    // the row of sums the label belongs to.
    int text(int band, Column c, int line, const char *caption, TextAlign align, qint32 top = 0)
    {
        return m_r.addControl(band, {.kind = ControlKind::Text, .x = c.x, .y = top + line * Line, .width = c.width,
                                     .text = QString::fromLatin1(caption), .align = align});
    }
    int field(int band, Column c, qint32 y, rt::ValueCallback value, const QString &picture,
              TextAlign align = TextAlign::Right)
    {
        return m_r.addControl(band, {.kind = ControlKind::Field, .x = c.x, .y = y, .width = c.width,
                                     .value = std::move(value), .picture = picture, .align = align});
    }
    // A figure of a row that the report sums: as wide as its sums.
    int figure(int band, Column c, qint32 y, rt::ValueCallback value, const QString &picture)
    {
        return field(band, c, y, std::move(value), zrv01::trade::totalPicture(picture));
    }
    int quantity(int band, Column c, qint32 y, rt::ValueCallback value, int width)
    {
        // A quantity is never narrower than the trade library's total width, so a column's row
        // figures and its sums have room for the same number of digits.
        width = std::max(width, zrv01::trade::TotalWidth);
        const int n = field(band, c, y, std::move(value), QStringLiteral("@n%1b").arg(width));
        // The rule is set on the control after it is added, found again by the number addControl
        // returned.
        m_r.control(n)->pictureRule = zrv01::fractionRule(width, false);
        return n;
    }
    // A sum, as wide as a year's deliveries of a large farm.
    int sum(int band, Column c, qint32 y, rt::ValueCallback value, const QString &picture, int fraction = 0)
    {
        // Takes the reset that is current when the control is made. Changing it later leaves
        // existing sums as they are.
        const int n = m_r.addControl(band, {.kind = ControlKind::Field, .x = c.x, .y = y, .width = c.width,
                                            .value = std::move(value), .picture = zrv01::trade::totalPicture(picture),
                                            .align = TextAlign::Right, .total = rt::TotalKind::Sum,
                                            .reset = m_reset});
        // Quantities pass a width and get a fraction rule; amounts leave it at 0 and keep the
        // fixed picture.
        if (fraction > 0)
            m_r.control(n)->pictureRule = zrv01::fractionRule(std::max(fraction, zrv01::trade::TotalWidth), true);
        return n;
    }
    void rule(int band, qint32 x, qint32 y, qint32 width)
    {
        m_r.addControl(band, {.kind = ControlKind::Line, .x = x, .y = y, .width = width});
    }
    // Must be called before the sums it is meant for: true restarts them for each group, false
    // lets them run through the whole report.
    void resetPerGroup(bool group) { m_reset = group ? rt::TotalReset::Group : rt::TotalReset::Never; }

    // The headings every note starts with: its date, market and number.
    void noteHeadings(int band, qint32 top)
    {
        text(band, NDate, 0, "Date", TextAlign::Left, top);
        text(band, NMark, 0, "Mark", TextAlign::Left, top);
        text(band, NNumber, 0, "DelNote#", TextAlign::Left, top);
    }
    // A note row's date, market and number from the work row.
    void noteFields(int band)
    {
        field(band, NDate, 0, [] { return W50().Transdate; }, QStringLiteral("@d17b"), TextAlign::Left);
        field(band, NMark, 0, [] { return zrv02::text(MARK().MarketCode); }, QStringLiteral("@s4"), TextAlign::Left);
        field(band, NNumber, 0, [] { return zrv02::text(W50().DnNumber); }, QStringLiteral("@s10"), TextAlign::Left);
    }
    // A line's crop, grade and pack codes.
    void lineCodes(int band, qint32 y)
    {
        field(band, LCrop, y, [] { return zrv02::text(CROP().CropCode); }, QStringLiteral("@s4"), TextAlign::Left);
        field(band, LGrade, y, [] { return zrv02::text(GRADE().GradeCode); }, QStringLiteral("@s4"), TextAlign::Left);
        field(band, LPack, y, [] { return zrv02::text(PACK().PackCode); }, QStringLiteral("@s4"), TextAlign::Left);
    }
    // A line's quantities, sales amount, costs and average price.
    void lineFigures(int band, qint32 y)
    {
        quantity(band, LLoaded, y, [] { return W50().QtyLoaded; }, 11);
        quantity(band, LSold, y, [] { return W50().QtySold; }, 11);
        quantity(band, LDestroyed, y, [] { return W50().QtyDestroyed; }, 11);
        quantity(band, LShort, y, [] { return W50().QtyShort; }, 11);
        figure(band, LIncome, y, [] { return W50().SalesIncome; }, QStringLiteral("@n13.2b"));
        figure(band, LCosts, y, [] { return W50().CostAmount; }, QStringLiteral("@n13.2b"));
        // Added as a plain field, not a figure, because an average isn't summed and needs no room
        // for a total.
        field(band, LAve, y, [] { return W50().AveIncome; }, QStringLiteral("@n11.2b"));
    }

private:
    rt::ReportStructure &m_r;
    rt::TotalReset m_reset = rt::TotalReset::Group;
};

zrv01::WorkFileLayout startLayout(const QString &name, const QString &title, std::function<QString()> range,
                                  qint32 headLines, zrv01::PageHeaderControls *header)
{
    zrv01::WorkFileLayout l;
    rt::ReportStructure &r = l.report;
    r.setName(name);
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 7});
    rt::PageSetup page;
    page.margin = 500;
    r.setPageSetup(page);
    // The body takes what the margins leave of the paper, so the full-width rules follow the paper
    // size. The columns don't: they stand at fixed positions.
    l.width = page.paperWidth - 2 * page.margin;
    *header = zrv01::addReportPageHeader(r, {.title = title, .width = l.width, .withRange = true,
                                             .range = std::move(range), .headsHeight = headLines * Line});
    l.pageNumber = header->pageNumber;
    return l;
}

// The start of a list of notes per agent or per transporter: its range line names what it runs
// over (`over`: the English word, then the Afrikaans) and says when the list is summarised.
zrv01::WorkFileLayout startNotesLayout(const QString &name, const QString &title, std::pair<QString, QString> over,
                                       const QString &from, const QString &to, qint32 start, qint32 end,
                                       bool summarised, zrv01::PageHeaderControls *header)
{
    // The range line is composed when the header asks for it, after this function has returned, so
    // the lambda holds copies of the codes, dates and flag.
    return startLayout(
        name, title,
        [over, from, to, start, end, summarised] {
            const QString range = zrv01::reportRangeLine(over.first, over.second, from, to, start, end);
            return summarised ? zrv01::summarisedRangeLine(range) : range;
        },
        2, header);
}

// Fixes a double at two decimals before a control reads it.
QVariant decimalOf(double value)
{
    return QVariant::fromValue(rt::Decimal::fromDouble(value, 2));
}

// The band of a group's heading: its code and name in bold.
void addGroupHeading(rt::ReportStructure &r, int breakId, rt::ValueCallback code, rt::ValueCallback name)
{
    const int band = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line + 80, .breakId = breakId});
    const rt::ReportFont heading{.pointSize = 9, .style = rt::fontstyle::Bold};
    r.addControl(band, {.kind = ControlKind::Field, .x = 0, .y = 30, .width = 450, .value = std::move(code),
                        .picture = QStringLiteral("@s4"), .font = heading});
    r.addControl(band, {.kind = ControlKind::Field, .x = 500, .y = 30, .width = 2500, .value = std::move(name),
                        .picture = QStringLiteral("@s25"), .font = heading});
}

// ---- The agent delivery notes -------------------------------------------------------------------

struct NotesBands
{
    // The numbers of the two detail bands, handed back so that printNotes can choose between them
    // for each row.
    int noteBand = 0;
    int lineBand = 0;
};

zrv01::WorkFileLayout agentNotesLayout(const QString &from, const QString &to, qint32 start, qint32 end,
                                       bool summarised, NotesBands *bands)
{
    zrv01::PageHeaderControls header;
    zrv01::WorkFileLayout l =
        startNotesLayout(QStringLiteral("PrintAgentDeliveryNotes"), QStringLiteral("List of Agent Delivery Notes"),
                         {QStringLiteral("Agent"), QStringLiteral("Agent")}, from, to, start, end, summarised, &header);
    rt::ReportStructure &r = l.report;
    Builder b(r);
    const qint32 top = header.headsTop;
    const int h = header.band;
    b.noteHeadings(h, top);
    b.text(h, NSales, 0, "Total Sales", TextAlign::Right, top);
    b.text(h, NProv, 0, "Prov Deduct", TextAlign::Right, top);
    b.text(h, NPaid, 0, "Total Paid", TextAlign::Right, top);
    b.text(h, NDeduct, 0, "Deductions", TextAlign::Right, top);
    b.text(h, NOut, 0, "Outstanding", TextAlign::Right, top);
    b.text(h, NAve, 0, "Ave Price", TextAlign::Right, top);
    for (const auto &[c, caption] : LineHeadings) {
        // The controls left of Loaded are codes and align left; the rest are figures and align
        // right. In a summary the text is emptied while the control stays, so the structure has
        // the same controls either way.
        const int n = b.text(h, c, 1, caption, c.x < LLoaded.x ? TextAlign::Left : TextAlign::Right, top);
        if (summarised)
            r.setText(n, QString());   // line rows are left out: only the notes' heading row shows
    }

    const int whole = r.addBreak({.value = [] { return QVariant(0); }});
    const int agent = r.addBreak({.value = [] { return QVariant(W50().AgentNumber); }});
    (void)whole;
    addGroupHeading(r, agent, [] { return text(AGENT().AgentCode); }, [] { return text(AGENT().Name); });

    // Two detail bands follow each other in the structure, but a row prints on just one of them,
    // picked by isLineRow when printNotes runs the report.
    bands->noteBand = r.addBand({.kind = rt::BandKind::Detail, .height = Line + 60});
    const int nb = bands->noteBand;
    b.noteFields(nb);
    b.figure(nb, NSales, 0, [] { return W50().TotalSales; }, QStringLiteral("@n-13.2b"));
    b.figure(nb, NProv, 0, [] { return W50().ProvDeductions; }, QStringLiteral("@n-13.2b"));
    b.figure(nb, NPaid, 0, [] { return W50().TotalPaid; }, QStringLiteral("@n-13.2b"));
    // The note's costs, which writeNote stored in TotalVat.
    b.figure(nb, NDeduct, 0, [] { return W50().TotalVat; }, QStringLiteral("@n-13.2b"));
    b.field(nb, NOut, 0, [] { return decimalOf(W50().Outstanding); }, QStringLiteral("@n-15.2"));
    b.field(nb, NAve, 0, [] { return W50().AveYield; }, QStringLiteral("@n13.2b"));
    b.rule(nb, 0, Line + 20, l.width);

    bands->lineBand = r.addBand({.kind = rt::BandKind::Detail, .height = Line});
    const int lb = bands->lineBand;
    b.lineCodes(lb, 0);
    b.lineFigures(lb, 0);

    // The agent's sums and the report's: the lines' figures, then the notes'.
    auto sums = [&](int band, const char *label) {
        b.rule(band, 0, 20, l.width);
        const qint32 y1 = 60;
        const qint32 y2 = 60 + Line;
        // Both kinds of row pass through these sums. The quantities, income and costs here are set
        // on line rows alone, and the amounts on the second row of the footer on note rows alone,
        // so neither adds to the other's total. A summary has no line rows to feed this first row.
        b.sum(band, LLoaded, y1, [] { return W50().QtyLoaded; }, QStringLiteral("@n12"), 12);
        b.sum(band, LSold, y1, [] { return W50().QtySold; }, QStringLiteral("@n12"), 12);
        b.sum(band, LDestroyed, y1, [] { return W50().QtyDestroyed; }, QStringLiteral("@n12"), 12);
        b.sum(band, LShort, y1, [] { return W50().QtyShort; }, QStringLiteral("@n12"), 12);
        b.sum(band, LIncome, y1, [] { return W50().SalesIncome; }, QStringLiteral("@n13.2b"));
        b.sum(band, LCosts, y1, [] { return W50().CostAmount; }, QStringLiteral("@n13.2b"));
        b.text(band, {0, 1950}, 0, label, TextAlign::Left, y2);
        b.sum(band, NSales, y2, [] { return W50().TotalSales; }, QStringLiteral("@n-13.2b"));
        b.sum(band, NProv, y2, [] { return W50().ProvDeductions; }, QStringLiteral("@n-13.2b"));
        b.sum(band, NPaid, y2, [] { return W50().TotalPaid; }, QStringLiteral("@n-13.2b"));
        b.sum(band, NDeduct, y2, [] { return W50().TotalVat; }, QStringLiteral("@n-13.2b"));
        b.sum(band, NOut, y2, [] { return decimalOf(W50().Outstanding); }, QStringLiteral("@n-15.2"));
        b.rule(band, 0, y2 + Line + 20, l.width);
    };
    // Set before the agent's footer is built and changed before the report's, since each sum takes
    // the reset in force when it is added. The same lambda then gives sums per agent and sums for
    // the whole list.
    b.resetPerGroup(true);
    // The height covers the last rule: the second row starts at 60 + 170 = 230 and the rule lies
    // at 230 + 170 + 20 = 420, within 2 x 170 + 120 = 460.
    sums(r.addBand({.kind = rt::BandKind::GroupFooter, .height = 2 * Line + 120, .breakId = agent}),
         "Agent Sales, Outstanding .:");
    b.resetPerGroup(false);
    sums(r.addBand({.kind = rt::BandKind::ReportFooter, .height = 2 * Line + 120}), "Total Sales, Outstanding .:");
    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 100});
    b.rule(footer, 0, 30, l.width);
    return l;
}

// ---- The transporter delivery notes ---------------------------------------------------------------

constexpr Column TOrder{2020, 850}, TExcl{2900, 900}, TVat{3820, 900}, TIncl{4740, 800}, TLoaded{5560, 800};
// Line quantities have their own columns, wider than in the agent report, as this report shows
// just two of them. The money columns are shared by notes and lines.
constexpr Column TLineLoaded{1260, 800}, TLineDestroyed{2080, 800};

zrv01::WorkFileLayout transporterNotesLayout(const QString &from, const QString &to, qint32 start, qint32 end,
                                             bool summarised, NotesBands *bands)
{
    zrv01::PageHeaderControls header;
    zrv01::WorkFileLayout l = startNotesLayout(
        QStringLiteral("PrintTransportDeliveryNotes"), QStringLiteral("List of Transport Delivery Notes"),
        {QStringLiteral("Transporter"), QStringLiteral("Vervoerder")}, from, to, start, end, summarised, &header);
    rt::ReportStructure &r = l.report;
    Builder b(r);
    const qint32 top = header.headsTop;
    const int h = header.band;
    b.noteHeadings(h, top);
    b.text(h, TOrder, 0, "Order #", TextAlign::Left, top);
    b.text(h, TExcl, 0, "Excl Transport", TextAlign::Right, top);
    b.text(h, TVat, 0, "Transport VAT", TextAlign::Right, top);
    b.text(h, TIncl, 0, "Incl Transport", TextAlign::Right, top);
    b.text(h, TLoaded, 0, "Total Loaded", TextAlign::Right, top);
    const std::pair<Column, const char *> second[] = {
        {LCrop, "Crop"}, {LGrade, "Grad"}, {LPack, "Pack"}, {TLineLoaded, "Loaded"}, {TLineDestroyed, "Destroyed"},
        {TExcl, "Excl Transport"}, {TVat, "Trans VAT"}};
    // Codes align left and figures right, with the first quantity column as the boundary.
    for (const auto &[c, caption] : second) {
        const int n = b.text(h, c, 1, caption, c.x < TLineLoaded.x ? TextAlign::Left : TextAlign::Right, top);
        if (summarised)
            r.setText(n, QString());
    }

    const int whole = r.addBreak({.value = [] { return QVariant(0); }});
    (void)whole;
    const int transporter = r.addBreak({.value = [] { return QVariant(W50().TransportNumber); }});
    addGroupHeading(r, transporter, [] { return text(TRANS().TransportCode); }, [] { return text(TRANS().Name); });

    bands->noteBand = r.addBand({.kind = rt::BandKind::Detail, .height = Line});
    const int nb = bands->noteBand;
    b.noteFields(nb);
    b.field(nb, TOrder, 0, [] { return text(W50().Description); }, QStringLiteral("@s12"), TextAlign::Left);
    // Transport costs, their VAT, the two together and the loaded quantity, in the fields
    // writeNote used for them: CostAmount, Outstanding, ProvDeductions and QtySold. The names say
    // little about the contents in this report.
    b.field(nb, TExcl, 0, [] { return W50().CostAmount; }, QStringLiteral("@n15.2b"));
    b.field(nb, TVat, 0, [] { return W50().Outstanding; }, QStringLiteral("@n15.2b"));
    b.figure(nb, TIncl, 0, [] { return W50().ProvDeductions; }, QStringLiteral("@n13.2b"));
    b.quantity(nb, TLoaded, 0, [] { return W50().QtySold; }, 13);

    bands->lineBand = r.addBand({.kind = rt::BandKind::Detail, .height = Line});
    const int lb = bands->lineBand;
    b.lineCodes(lb, 0);
    b.quantity(lb, TLineLoaded, 0, [] { return W50().QtyLoaded; }, 13);
    b.quantity(lb, TLineDestroyed, 0, [] { return W50().QtyDestroyed; }, 13);
    // On a line the cost and VAT are read from TotalPaid and TotalVat, not from the fields of the
    // note row above.
    b.figure(lb, TExcl, 0, [] { return W50().TotalPaid; }, QStringLiteral("@n13.2b"));
    b.figure(lb, TVat, 0, [] { return W50().TotalVat; }, QStringLiteral("@n13.2b"));

    auto sums = [&](int band, const char *totalsLabel, const char *dueLabel, const QString &duePicture) {
        b.rule(band, 0, 20, l.width);
        const qint32 y1 = 60;
        const qint32 y2 = y1 + Line;
        const qint32 y3 = y2 + Line;
        b.sum(band, TLineLoaded, y1, [] { return W50().QtyLoaded; }, QStringLiteral("@n13"), 13);
        b.sum(band, TLineDestroyed, y1, [] { return W50().QtyDestroyed; }, QStringLiteral("@n13"), 13);
        // The first row sums the lines and the second the notes. In a full list the two agree, as
        // each note's amounts were added up from the same lines. In a summary the lines are absent
        // and the second row holds the totals.
        b.sum(band, TExcl, y1, [] { return W50().TotalPaid; }, QStringLiteral("@n13.2b"));
        b.sum(band, TVat, y1, [] { return W50().TotalVat; }, QStringLiteral("@n13.2b"));
        b.text(band, {0, 2800}, 0, totalsLabel, TextAlign::Left, y2);
        b.sum(band, TExcl, y2, [] { return W50().CostAmount; }, QStringLiteral("@n15.2b"));
        b.sum(band, TVat, y2, [] { return W50().Outstanding; }, QStringLiteral("@n15.2b"));
        b.text(band, {0, 4600}, 0, dueLabel, TextAlign::Left, y3);
        // Sums cost and VAT together for the amount due. The picture is a parameter because the
        // transporter footer and the report footer use different ones.
        b.sum(band, TIncl, y3, [] { return W50().ProvDeductions; }, duePicture);
        b.rule(band, 0, y3 + Line + 20, l.width);
    };
    b.resetPerGroup(true);
    // Three rows at 60, 230 and 400 put the closing rule at 400 + 170 + 20 = 590, inside the
    // height of 3 x 170 + 120 = 630.
    sums(r.addBand({.kind = rt::BandKind::GroupFooter, .height = 3 * Line + 120, .breakId = transporter}),
         "Transporter Totals .:", "Due to Transporter .:", QStringLiteral("@n13.2"));
    b.resetPerGroup(false);
    sums(r.addBand({.kind = rt::BandKind::ReportFooter, .height = 3 * Line + 120}), "Report Totals .:",
         "Total Due to Transport .:", QStringLiteral("@n13.2b"));
    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 100});
    b.rule(footer, 0, 30, l.width);
    return l;
}

// ---- Notes with the sales advices of their lines ---------------------------------------------------

constexpr Column DSales{2020, 800}, DPaid{2840, 800}, DOut{3660, 850};
constexpr Column ADate{1260, 750}, AQty{2020, 900}, APrice{2940, 800}, AIncome{3760, 800};

// The note totals of the detail report, worked out as its rows are read.
struct NoteTotals
{
    // Sales, costs and payments of the current note. They are restarted when the note changes and
    // are read by the note's footer.
    double sales = 0;
    double cost = 0;
    double payments = 0;
    QString note;            // the note number last seen
    // Set back to -1 for each new note, so that its first line differs from it and has its costs
    // counted.
    qint32 line = -1;        // the line number last seen
    QString salesQty;        // the current advice's quantity as text
    rt::Decimal salesQtyDecimal = rt::Decimal::fromInt(0);
};

// `detail`: the agents' report with its note totals; otherwise the sales detail of a range of
// notes, without agents and totals.
zrv01::WorkFileLayout adviceLayout(bool detail, std::function<QString()> range, NoteTotals *totals)
{
    // The controls keep the totals pointer and read through it while the report prints, so the
    // object must live as long as the layout does.
    zrv01::PageHeaderControls header;
    zrv01::WorkFileLayout l = startLayout(detail ? QStringLiteral("PrintDeliveryDetail") : QStringLiteral("PrintSalesDetail"),
                                          QStringLiteral("Delivery Notes Detail Report"), std::move(range), 2, &header);
    rt::ReportStructure &r = l.report;
    Builder b(r);
    const qint32 top = header.headsTop;
    const int h = header.band;
    b.noteHeadings(h, top);
    b.text(h, DSales, 0, "Total Sales", TextAlign::Right, top);
    b.text(h, DPaid, 0, "Total Paid", TextAlign::Right, top);
    b.text(h, DOut, 0, "Outstanding", TextAlign::Right, top);
    for (const auto &[c, caption] : LineHeadings)
        b.text(h, c, 1, caption, c.x < LLoaded.x ? TextAlign::Left : TextAlign::Right, top);

    const rt::ReportFont heading{.pointSize = 9, .style = rt::fontstyle::Bold};
    // Declared ahead of the note and line breaks, so that the agent's group encloses them.
    if (detail) {
        const int agent = r.addBreak({.value = [] { return QVariant(W50().AgentNumber); }});
        const int agentHead = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line + 80, .breakId = agent});
        r.addControl(agentHead, {.kind = ControlKind::Field, .x = 0, .y = 30, .width = 2500,
                                 .value = [] { return text(AGENT().Name); }, .picture = QStringLiteral("@s25"),
                                 .font = heading});
    }
    const int note = r.addBreak({.value = [] { return text(W50().DnNumber); }});
    const int line = r.addBreak({.value = [] { return QVariant(W50().ItemAutoNumber); }});
    const int noteHead = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line + 40, .breakId = note});
    // The heading's date and amounts come from the delivery note itself, joined through
    // HAutoNumber, because line rows don't carry them.
    b.field(noteHead, NDate, 20, [] { return DELNH().DNDate; }, QStringLiteral("@d17"), TextAlign::Left);
    b.field(noteHead, NMark, 20, [] { return text(MARK().MarketCode); }, QStringLiteral("@s4"), TextAlign::Left);
    b.field(noteHead, NNumber, 20, [] { return text(W50().DnNumber); }, QStringLiteral("@s10"), TextAlign::Left);
    b.field(noteHead, DSales, 20, [] { return DELNH().TotalSales; }, QStringLiteral("@n13.2b"));
    b.field(noteHead, DPaid, 20, [] { return DELNH().TotalPaid; }, QStringLiteral("@n13.2b"));
    b.field(noteHead, DOut, 20, [] { return decimal(DELNH().TotalOutstanding, 7, 2); }, QStringLiteral("@n-13.2b"));

    // The line's codes and figures stand in a group header, so they print once however many sales
    // advices follow as detail rows.
    const int lineHead = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line + 50, .breakId = line});
    b.rule(lineHead, 0, 20, l.width);
    b.lineCodes(lineHead, 50);
    b.lineFigures(lineHead, 50);

    const int advice = r.addBand({.kind = rt::BandKind::Detail, .height = Line});
    b.field(advice, ADate, 0, [] { return SADV().SalesDate; }, QStringLiteral("@d17b"), TextAlign::Left);
    // The agents' report prints the quantity as ready text, the sales detail as a three-decimal
    // number. Both forms are set in printAdvices before each row, from the advice then in the
    // buffer.
    if (detail)
        b.field(advice, AQty, 0, [totals] { return totals->salesQty; }, QStringLiteral("@s13"));
    else
        b.field(advice, AQty, 0, [totals] { return QVariant::fromValue(totals->salesQtyDecimal); },
                QStringLiteral("@n-18.3"));
    b.field(advice, APrice, 0, [] { return SADV().PriceSold; }, QStringLiteral("@n13.2b"));
    b.field(advice, AIncome, 0, [] { return SADV().SalesIncome; }, QStringLiteral("@n13.2b"));

    if (detail) {
        const int noteFoot = r.addBand({.kind = rt::BandKind::GroupFooter, .height = 3 * Line + 120, .breakId = note});
        b.rule(noteFoot, l.width / 2, 20, l.width / 2);
        const std::pair<const char *, std::function<double()>> lines[] = {
            {"Total Sales .:", [totals] { return totals->sales; }},
            {"Total Deductions .:", [totals] { return totals->cost; }},
            {"Total Payment .:", [totals] { return totals->payments; }}};
        for (int i = 0; i < 3; ++i) {
            const qint32 y = 50 + i * Line;
            b.text(noteFoot, {2600, 1500}, 0, lines[i].first, TextAlign::Right, y);
            // The getter is copied because the array ends with this block while the control calls
            // it during printing.
            auto get = lines[i].second;
            b.field(noteFoot, {4200, 1000}, y, [get] { return decimalOf(get()); }, QStringLiteral("@n-15.2b"));
        }
        b.rule(noteFoot, 0, 3 * Line + 80, l.width);
    } else {
        // Without totals the note's footer is just a closing rule, so a low band is enough.
        const int noteFoot = r.addBand({.kind = rt::BandKind::GroupFooter, .height = 100, .breakId = note});
        b.rule(noteFoot, 0, 50, l.width);
    }
    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 100});
    b.rule(footer, 0, 30, l.width);
    return l;
}

// The view's rows without the notes' own rows, which print nothing: a note without lines leaves
// nothing on the page.
class LineRowsOnly final : public rt::RecordSource
{
public:
    explicit LineRowsOnly(zrv01::ListView &view) : m_view(view) {}
    bool next() override
    {
        // Passes over note rows until a line row or the end. A false result can also mean a read
        // error, which failed passes on from the view.
        while (m_view.next())
            if (isLineRow())
                return true;
        return false;
    }
    bool failed() const override { return m_view.failed(); }
    QVariant value(const QString &field) const override { return m_view.value(field); }

private:
    zrv01::ListView &m_view;
};

void addAdviceJoins(zrv01::ListView &view)
{
    // Joins the sales advices to each line. A note's row has no line number, so the seek uses -1
    // and the test refuses a match, which keeps advices that might carry 0 from attaching to it.
    view.setChildren(
        ACCESS_MrSAdv(), SADV_ITEMAUTONUMBERKEY,
        [] { SADV().ItemAutoNumber = W50().ItemAutoNumber == 0 ? -1 : W50().ItemAutoNumber; },
        [] { return W50().ItemAutoNumber != 0 && SADV().ItemAutoNumber == W50().ItemAutoNumber; });
    // The delivery note must be looked up before the market, because the market number is taken
    // from its buffer; lineRow doesn't set one on the work row. The other lookups read the work
    // row and don't depend on each other.
    view.addLookup(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, [] { DELNH().HAutoNumber = W50().HAutoNumber; });
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = DELNH().MarketNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
}

void printAdvices(bool detail, const QString &name, std::function<QString()> range, int key,
                  std::function<double()> progress)
{
    // Lives in this function, so it outlasts both the layout whose controls point to it and the
    // run below.
    NoteTotals totals;
    const zrv01::WorkFileLayout layout = adviceLayout(detail, std::move(range), &totals);
    // Holds the caller's name to the one the layout chose from detail. The check is present in
    // debug builds.
    Q_ASSERT(layout.report.name() == name);
    zrv01::ListView view(ACCESS_MrW50(), key);
    addAdviceJoins(view);
    // The report reads its rows through the filter while the joins stay with the view beneath it,
    // which is why both are passed to the run.
    LineRowsOnly rows(view);
    zrv01::runWorkFileReport(
        QStringLiteral("zrv02"), GlobalErrors(), layout, view, rows, key, std::move(progress),
        [&totals] {
            // Runs before each row prints. It compares the row with the last note and line seen,
            // so the totals are built up in reading order and depend on the key keeping a note's
            // lines together.
            const MrW50Record &w = W50();
            totals.salesQty = QString::number(SADV().QtySold);
            totals.salesQtyDecimal = rt::Decimal::fromDouble(SADV().QtySold, 3);
            const QString note = text(w.DnNumber).toString();
            if (note != totals.note) {
                // A new note: its sales and payments, less the cost share of each of its lines.
                totals.note = note;
                // Forgets the previous note's last line, so the first line of this note is taken
                // as new.
                totals.line = -1;
                totals.sales = zrv01::trade::cents(DELNH().TotalSales);
                totals.payments = zrv01::trade::cents(DELNH().TotalPaid);
                totals.cost = 0;
            }
            // A line comes up once for each of its advices, but its costs count once: three
            // advices on a line costing 12.50 add 12.50, not 37.50.
            if (w.ItemAutoNumber != totals.line) {
                totals.line = w.ItemAutoNumber;
                // As the line's costs print, so that the note's sums add up to its lines.
                const double cost = zrv01::trade::cents(w.CostAmount);
                // Rounded after each step so that no binary remainder builds up. With payments of
                // 800 and lines costing 60 and 40, the costs end at 100 and the payments at 700.
                totals.cost = zrv01::trade::cents(totals.cost + cost);
                totals.payments = zrv01::trade::cents(totals.payments - cost);
            }
        },
        {});
}

} // namespace

QString notesWindowName(NotesReport report)
{
    return QString::fromLatin1(kindOf(report).window);
}

QString notesReportName(NotesReport report)
{
    return QString::fromLatin1(kindOf(report).report);
}

// Gives the layout without running it, for registration. The band numbers are dropped here;
// printNotes needs them and calls the two layout functions directly.
zrv01::WorkFileLayout notesLayout(NotesReport report, const QString &from, const QString &to, qint32 start, qint32 end,
                                  bool summarised)
{
    NotesBands bands;
    switch (report) {
    case NotesReport::Agent: return agentNotesLayout(from, to, start, end, summarised, &bands);
    case NotesReport::Transporter: return transporterNotesLayout(from, to, start, end, summarised, &bands);
    case NotesReport::Detail: break;
    }
    // Static because the returned layout's controls keep pointing to it after this function has
    // ended. A local would leave them with a dangling pointer.
    static NoteTotals totals;
    return adviceLayout(true, [from, to, start, end] {
        return zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), from, to, start, end);
    }, &totals);
}

zrv01::WorkFileLayout salesDetailLayout(const QString &from, const QString &to)
{
    // Kept for the life of the program for the same reason as in notesLayout: the layout is
    // returned with pointers to it.
    static NoteTotals totals;
    return adviceLayout(false, [from, to] {
        return rt::inLanguage("From Delivery# %1 to %2", "Vanaf Aflewerings# %1 tot %2").arg(from, to);
    }, &totals);
}

// The range is over transporters or agents, depending on the report. The listed files include the
// payment files as well as the notes and the work file.
PrnNotesWindow::PrnNotesWindow(NotesReport report)
    : zrv01::ParameterWindow(notesWindowName(report), QString::fromLatin1(kindOf(report).caption),
                             report == NotesReport::Transporter ? transporterRange() : agentRange(),
                             {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPayD(),
                              &ACCESS_MrPayC()},
                             QSize(282, report == NotesReport::Detail ? 100 : 112))
    , m_report(report)
{
    // The detail report has no summary form, so its window leaves out the check box and closes up
    // the space by 12 units.
    if (report == NotesReport::Detail) {
        finishControls(OptionsTop + 4);
        return;
    }
    m_summary = add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:Summarised"),
                     .text = QStringLiteral("Print only a Summary"), .at = {entriesLeft(), OptionsTop, 150, 12}});
    finishControls(OptionsTop + 16);
}

void PrnNotesWindow::startFill()
{
    // Costs are gathered once per note for one Print; the detail report counts their VAT too.
    m_costs = std::make_unique<NoteCosts>(m_report == NotesReport::Detail);
}

// Writes the notes of one master record, the one in the buffer. It needs the NoteCosts that
// startFill creates, and false tells the caller that the rows are incomplete.
bool PrnNotesWindow::fillFor()
{
    // The test for 0 keeps value from being asked for a check box that the detail window doesn't
    // add.
    const bool summarised = m_summary != 0 && value(m_summary).toBool();
    if (fillNotes(m_report, startDate(), endDate(), summarised, m_costs.get(), writer()))
        return true;
    rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

void PrnNotesWindow::printReport()
{
    const bool summarised = m_summary != 0 && value(m_summary).toBool();
    // The costs have done their work once the rows are written, so they are released before the
    // report runs. The next fill needs startFill to create them again.
    m_costs.reset();
    switch (m_report) {
    case NotesReport::Agent: PRINTAGENTDELIVERYNOTES(fromCode(), toCode(), startDate(), endDate(), summarised); break;
    case NotesReport::Transporter:
        PRINTTRANSPORTDELIVERYNOTES(fromCode(), toCode(), startDate(), endDate(), summarised);
        break;
    case NotesReport::Detail: PRINTDELIVERYDETAIL(fromCode(), toCode(), startDate(), endDate()); break;
    }
}

void salesDetail(const QString &from, const QString &to)
{
    rt::FileManager *files[] = {&ACCESS_MrW50(), &ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrPayD(),
                                &ACCESS_MrPayC()};
    // Holds just the files that did open, so that closeAll undoes exactly those.
    std::vector<rt::FileManager *> opened;
    bool ok = true;
    for (rt::FileManager *f : files) {
        // After the first failure no further file is opened: if the third fails, the first two are
        // in the list and are closed again, last one first.
        ok = ok && f->open();
        if (ok)
            opened.push_back(f);
    }
    auto closeAll = [&opened] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            (*it)->close();
    };
    if (!ok) {
        closeAll();
        return;
    }
    (void)FCCLEARWORK();
    // The writer is declared outside the block, while the busy cursor and the costs end with it,
    // before a message or the report can appear.
    zrv01::WorkFileWriter writer;
    {
        rt::BusyCursor busy;
        NoteCosts costs(false);
        const MrW50Record blank = clearedWorkRow();
        // The upper limit is clipped and folded in the same way as each note number below, so case
        // and trailing blanks don't decide where the range ends.
        const QString last = rt::foldedString(rt::clipString(to));
        rt::RecordFile &notes = ACCESS_MrDelNH().file();
        notes.clearBuffer();
        rt::toStringField(from, DELNH().DNNumber, int(sizeof DELNH().DNNumber));
        notes.setFromBuffer(DELNH_DNNUMBERKEY);
        while (ok && notes.next()) {
            const MrDelNHRecord h = DELNH();
            const QString number = rt::foldedString(rt::clipString(rt::fromStringField(h.DNNumber, 10)));
            // The limit itself is included, and without one the loop runs to the last note. The
            // comparison is of text, not of numbers: with DN20 as the limit, DN3 already lies
            // beyond it.
            if (!last.isEmpty() && number.compare(last) > 0)
                break;
            const NoteCosts::Note &c = costs.of(h);
            // No sort codes are set on these rows. The report reads them by the key on note and
            // line numbers instead, so HAutoNumber must be filled on notes and lines alike.
            MrW50Record row = blank;
            std::memcpy(row.DnNumber, h.DNNumber, sizeof row.DnNumber);
            row.HAutoNumber = h.HAutoNumber;
            row.AgentNumber = h.AgentNumber;
            row.Transdate = h.DNDate;
            row.MarketNumber = h.MarketNumber;
            row.TotalSales = zrv01::trade::cents(h.TotalSales);
            row.TotalPaid = h.TotalPaid;
            row.Outstanding = rt::Decimal::fromPackedBcd(h.TotalOutstanding, int(sizeof h.TotalOutstanding), 2).toDouble();
            row.ProvDeductions = h.ProvDeductions;
            writer.add(row);
            // The lines follow their note before the writer may flush. A failed read or flush
            // clears ok, which ends the loop and skips the final flush.
            ok = readLines(h, [&](const MrDelNDRecord &l) { writer.add(lineRow(blank, h, l, &c)); })
                 && writer.flushIfFull();
            // Puts back the note that was read, since work done for it may have changed the shared
            // buffer, before the loop reads the next one.
            DELNH() = h;
        }
        // Writes what is still held in the writer, provided the reading ended normally. The report
        // below counts the file's records, so this has to come first.
        ok = ok && endedCleanly(notes) && writer.flush();
    }
    if (!ok)
        rt::message(rt::ThreadContext::current().errorText(),
                    rt::inLanguage("Delivery Notes Detail Report", "Afleweringsbriewe Detailverslag"), rt::MessageIcon::Hand);
    else if (ACCESS_MrW50().file().records() > 0)
        PRINTSALESDETAIL(from.leftJustified(10, QLatin1Char(' '), true), to.leftJustified(10, QLatin1Char(' '), true));
    (void)FCCLEARWORK();
    // Comes after the report and after the work rows are cleared, since both need the work file
    // open.
    closeAll();
}

} // namespace zrv02

namespace {

void runNotesWindow(zrv02::NotesReport report)
{
    zrv02::PrnNotesWindow window(report);
    (void)window.run(zrv02::GlobalErrors());
}

void printNotes(zrv02::NotesReport report, const QString &from, const QString &to, qint32 start, qint32 end,
                bool summarised)
{
    using namespace zrv02;
    // Filled by the layout function on the next step, so it must be declared before it.
    NotesBands bands;
    const bool byTransporter = report == NotesReport::Transporter;
    const zrv01::WorkFileLayout layout = byTransporter
                                             ? transporterNotesLayout(from, to, start, end, summarised, &bands)
                                             : agentNotesLayout(from, to, start, end, summarised, &bands);
    zrv01::ListView view(ACCESS_MrW50(), W50_KEYSORTCODES);
    // Joins just the master that the report groups by, as the group heading reads its code and
    // name.
    if (byTransporter)
        view.addLookup(ACCESS_MrTrans(), TRANS_TRANSPORTNUMBERKEY,
                       [] { TRANS().TransportNumber = W50().TransportNumber; });
    else
        view.addLookup(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [] { AGENT().AgentNumber = W50().AgentNumber; });
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    // Progress follows the owner's number, the first part of the sort text, so it moves on as the
    // groups do.
    auto progress = byTransporter ? std::function<double()>([] { return double(W50().TransportNumber); })
                                  : std::function<double()>([] { return double(W50().AgentNumber); });
    // The view is passed both as the view and as the row source, since notes and lines both print
    // here. The band numbers are copied into the chooser, which runs for each row.
    zrv01::runWorkFileReport(QStringLiteral("zrv02"), GlobalErrors(), layout, view, view, W50_KEYSORTCODES, progress,
                             {}, [bands] { return isLineRow() ? bands.lineBand : bands.noteBand; });
}

} // namespace

void PRNAGENTDELIVERYNOTES()
{
    runNotesWindow(zrv02::NotesReport::Agent);
}

void PRNTRANSPORTDELIVERIES()
{
    runNotesWindow(zrv02::NotesReport::Transporter);
}

void PRNDELIVERYDETAIL()
{
    runNotesWindow(zrv02::NotesReport::Detail);
}

void PRNSALESDETAIL()
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    // Without a range of its own it covers every delivery note.
    zrv02::salesDetail(QString(), QString());
}

// Prints what is in the work file and gathers nothing itself. The codes, dates and flag shape the
// range line and headings; they don't select rows, so they must match those the fill used.
void PRINTAGENTDELIVERYNOTES(const QString &fromAgent, const QString &toAgent, qint32 startDate, qint32 endDate,
                             bool summarised)
{
    printNotes(zrv02::NotesReport::Agent, fromAgent, toAgent, startDate, endDate, summarised);
}

void PRINTTRANSPORTDELIVERYNOTES(const QString &fromTransporter, const QString &toTransporter, qint32 startDate,
                                 qint32 endDate, bool summarised)
{
    printNotes(zrv02::NotesReport::Transporter, fromTransporter, toTransporter, startDate, endDate, summarised);
}

// Expects the work file filled by the detail report's own fill, in which notes and lines share one
// sort text. The range arguments serve the heading alone.
void PRINTDELIVERYDETAIL(const QString &fromAgent, const QString &toAgent, qint32 startDate, qint32 endDate)
{
    zrv02::printAdvices(true, QStringLiteral("PrintDeliveryDetail"),
                        [fromAgent, toAgent, startDate, endDate] {
                            return zrv01::reportRangeLine(QStringLiteral("Agent"), QStringLiteral("Agent"), fromAgent,
                                                          toAgent, startDate, endDate);
                        },
                        W50_KEYSORTCODES, [] { return double(W50().AgentNumber); });
}

// Expects the rows salesDetail wrote, with the same note range.
void PRINTSALESDETAIL(const QString &fromDeliveryNote, const QString &toDeliveryNote)
{
    // Reads by the note and line key because salesDetail leaves the sort codes unset. Progress
    // therefore follows HAutoNumber and not the agent.
    zrv02::printAdvices(false, QStringLiteral("PrintSalesDetail"),
                        [fromDeliveryNote, toDeliveryNote] {
                            return zrv01::inAfrikaans()
                                       ? QStringLiteral("Vanaf Aflewerings# ") + fromDeliveryNote + QStringLiteral(" tot ")
                                             + toDeliveryNote
                                       : QStringLiteral("From Delivery# ") + fromDeliveryNote + QStringLiteral(" to ")
                                             + toDeliveryNote;
                        },
                        W50_KEYDNHAUTOITEMAUTONUMBER, [] { return double(W50().HAutoNumber); });
}
