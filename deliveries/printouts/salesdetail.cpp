// The sales detail of one delivery note: the work file filled with the note's row and one row
// per line (the line's share of the note's market costs and its average price worked out), then
// printed per line with the line's sales advices under it (see printouts.h).
#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/listview.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilereport.h"
#include "base/services/workfilewriter.h"
#include "base/trade/notecosts.h"
#include "base/trade/pricingrules.h"
#include "deliveries/printouts/printouts.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv05 {

rt::ErrorHandler *GlobalErrors();

namespace {

// N is deduced from the array itself, so the whole field width is read; a plain char pointer would
// not compile here.
template<size_t N>
QVariant text(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// The sum of the market costs of the note numbered `dn` (0 when the payment files cannot be opened).
double noteCosts(const char (&dn)[10])
{
    rt::FileManager &payLines = ACCESS_MrPayD();
    rt::FileManager &costs = ACCESS_MrPayC();
    if (!payLines.open())
        return 0;
    // Both payment files have to be open while the costs are added up, so a failure here closes
    // the one already open. The 0 returned does not stop the fill: the rows are then written with
    // no cost share.
    if (!costs.open()) {
        payLines.close();
        return 0;
    }
    const double sum = zrv01::trade::deliveryNoteCosts(dn);
    costs.close();
    payLines.close();
    return sum;
}

// Checked after each line's row; whatever is left below this number is written by the last flush
// in fillSalesDetail.
constexpr size_t RowsPerTransaction = 1000;

} // namespace

// Opens the work file, the notes and the lines in that order, and each failed step closes what was
// opened before it. The note's own row is added first, then its lines in key order. A number that
// is not on file adds no rows and is not a failure.
qint64 fillSalesDetail(const QString &dnNumber)
{
    rt::FileManager &work = ACCESS_MrW50();
    rt::FileManager &notes = ACCESS_MrDelNH();
    rt::FileManager &lines = ACCESS_MrDelND();
    if (!work.open())
        return -1;
    // Rows left from an earlier run would otherwise be printed along with this note's.
    if (!FCCLEARWORK()) {
        work.close();
        return -1;
    }
    if (!notes.open()) {
        work.close();
        return -1;
    }
    if (!lines.open()) {
        notes.close();
        work.close();
        return -1;
    }
    // DELNH() and DELND() are record buffers shared with the callers, and the reads below
    // overwrite them. Both are put back before the files close, so a caller keeps the note and
    // line it was on.
    const MrDelNHRecord keptNote = DELNH();
    const MrDelNDRecord keptLine = DELND();
    bool failed = false;
    work.file().stream();
    // The rows are written a batch at a time, each batch one transaction.
    zrv01::WorkFileWriter writer;

    // Must be as wide as the DNNumber field, because the memcpy below copies all of it into the
    // key.
    char wanted[10];
    rt::toStringField(dnNumber, wanted, int(sizeof wanted));
    notes.file().clearBuffer();
    std::memcpy(DELNH().DNNumber, wanted, sizeof wanted);
    if (notes.tryFetch(DELNH_DNNUMBERKEY)) {
        // A copy, since the shared buffer may change while the costs are gathered and the lines
        // are read.
        const MrDelNHRecord note = DELNH();
        const double costs = noteCosts(note.DNNumber);
        const double unitsLoaded = rt::Decimal::fromDouble(note.UnitsLoaded, 2).toDouble();

        work.file().clearBuffer();
        // w refers to the work file's own buffer, so each clearBuffer() also resets w.
        // ItemAutoNumber is not set for the note's row: LineRows knows that row by its 0.
        MrW50Record &w = W50();
        std::memcpy(w.DnNumber, note.DNNumber, sizeof w.DnNumber);
        w.HAutoNumber = note.HAutoNumber;
        w.Transdate = note.DNDate;
        w.AgentNumber = note.AgentNumber;
        w.MarketNumber = note.MarketNumber;
        w.TotalSales = zrv01::trade::cents(note.TotalSales);
        w.TotalPaid = note.TotalPaid;
        w.Outstanding = rt::Decimal::fromPackedBcd(note.TotalOutstanding, int(sizeof note.TotalOutstanding), 2).toDouble();
        w.ProvDeductions = note.ProvDeductions;
        writer.add(w);

        // Positions on the first line with this note's number; the loop below ends at the first
        // record of another note, or as soon as a batch cannot be written.
        lines.file().clearBuffer();
        DELND().HAutoNumber = note.HAutoNumber;
        lines.file().setFromBuffer(DELND_HAUTONUMBERKEY);
        while (!failed && lines.next() && DELND().HAutoNumber == note.HAutoNumber) {
            const MrDelNDRecord &l = DELND();
            // Cleared for each line so that nothing carries over from the row before. Transdate
            // and MarketNumber stay unset on line rows, which is why the heading's market code has
            // to come from the note's row.
            work.file().clearBuffer();
            std::memcpy(w.DnNumber, note.DNNumber, sizeof w.DnNumber);
            w.HAutoNumber = note.HAutoNumber;
            w.ItemAutoNumber = l.ItemAutoNumber;
            w.AgentNumber = note.AgentNumber;
            w.LandNumber = l.LandNumber;
            w.CropNumber = l.CropNumber;
            w.GradeNumber = l.GradeNumber;
            w.PackNumber = l.PackNumber;
            w.QtyLoaded = l.QtyLoaded;
            w.QtySold = l.QtySold;
            w.QtyDestroyed = l.Destroyed;
            // Short as the notes browse shows it: rejected export produce is not short.
            w.QtyShort = l.QtyLoaded - (l.QtySold + l.Destroyed + l.ExportRejected);
            w.SalesIncome = zrv01::trade::cents(l.SalesIncome);
            // The costs are shared out by quantity loaded: with costs of 500 on a note of 200
            // units, a line of 40 units bears 500 * 40 / 200 = 100. A note with no units loaded
            // gives 0 instead of a division by zero.
            w.CostAmount = costs != 0 && unitsLoaded != 0 ? costs * l.QtyLoaded / unitsLoaded : 0;
            // Destroyed units count as well and so lower the average: income 1000 less costs 100,
            // over 36 sold and 4 destroyed, is 900 / 40 = 22.5. Over the sold units alone it would
            // be 25.
            const double divisor = w.QtySold + w.QtyDestroyed;
            w.AveIncome = divisor != 0 ? (w.SalesIncome - w.CostAmount) / divisor : 0;
            writer.add(w);
            failed = !writer.flushIfFull(RowsPerTransaction);
        }
    }
    // After a failed batch the rest is not written; otherwise this writes the last, partly filled
    // batch.
    failed = failed || !writer.flush();
    if (!work.file().flush())
        failed = true;
    // A fill that failed leaves no rows behind for a later report to print.
    if (failed)
        (void)FCCLEARWORK();
    DELNH() = keptNote;
    DELND() = keptLine;
    lines.close();
    notes.close();
    work.close();
    // The note's own row counts too: a note with three lines gives 4, and one without lines gives
    // 1.
    return failed ? -1 : writer.written();
}

namespace {

constexpr qint32 Line = 200;

QString rangeOf(const QString &from, const QString &to)
{
    return rt::inLanguage("From Delivery# %1 to %2", "Vanaf Aflewerings# %1 tot %2").arg(from, to);
}

// The work file's rows without the notes' own rows: those only carry the note's market code,
// which is kept for the note's heading (the rest of it is read from the note itself).
class LineRows final : public rt::RecordSource
{
public:
    explicit LineRows(zrv01::ListView &view, QString *market) : m_view(view), m_market(market) {}
    bool next() override
    {
        // Takes the market code from a note's row and moves on to the next one. The code is right
        // only if the note's row is read before its lines; line rows have no market number to look
        // it up by.
        while (m_view.next()) {
            if (W50().ItemAutoNumber != 0)
                return true;
            *m_market = text(MARK().MarketCode).toString();
        }
        return false;
    }
    // next() returns false when the rows run out, so a read error has to be asked for separately.
    bool failed() const override { return m_view.failed(); }
    QVariant value(const QString &field) const override { return m_view.value(field); }

private:
    // Both belong to the caller and must outlive this object.
    zrv01::ListView &m_view;
    QString *m_market;
};

// The report together with the id of its page number control, which the report procedure needs to
// be told.
struct Layout
{
    rt::ReportStructure report;
    int pageNumber = 0;
};

// The callbacks keep the market and salesQty pointers and read them at print time, so both values
// must outlive the report.
Layout buildLayout(const QString &from, const QString &to, const QString *market, const rt::Decimal *salesQty)
{
    using rt::ControlKind;
    using rt::TextAlign;
    Layout l;
    rt::ReportStructure &r = l.report;
    r.setName(QStringLiteral("PrintSalesDetail1"));
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 8});
    // The right edge of the last column: Ave Price starts at 6200 and is 800 wide. Moving or
    // widening columns means changing this too, as the ruled lines use it.
    constexpr qint32 Width = 7000;
    rt::PageSetup page;
    page.margin = 500;
    r.setPageSetup(page);
    const zrv01::PageHeaderControls header = zrv01::addReportPageHeader(
        r, {.title = QStringLiteral("Delivery Notes Detail Report"), .width = Width, .withRange = true,
            .range = [from, to] { return rangeOf(from, to); }, .headsHeight = 2 * Line});
    l.pageNumber = header.pageNumber;
    auto head = [&](qint32 x, int line, const char *caption, qint32 width = 0, TextAlign align = TextAlign::Left) {
        r.addControl(header.band, {.kind = ControlKind::Text, .x = x, .y = header.headsTop + line * Line, .width = width,
                                   .text = QString::fromLatin1(caption), .align = align});
    };
    head(0, 0, "Date");
    head(900, 0, "Mark");
    head(1400, 0, "DelNote#");
    head(2500, 0, "Total Sales", 1000, TextAlign::Right);
    head(3700, 0, "Total Paid", 1000, TextAlign::Right);
    head(5000, 0, "Outstanding", 1000, TextAlign::Right);
    head(0, 1, "Crop");
    head(400, 1, "Grad");
    head(800, 1, "Pack");
    head(1100, 1, "Loaded", 800, TextAlign::Right);
    head(1900, 1, "Sold", 800, TextAlign::Right);
    head(2700, 1, "Destroyed", 800, TextAlign::Right);
    head(3500, 1, "Short", 800, TextAlign::Right);
    head(4300, 1, "Sales Amount", 1000, TextAlign::Right);
    head(5300, 1, "Costs", 900, TextAlign::Right);
    head(6200, 1, "Ave Price", 800, TextAlign::Right);

    // The value is a callback that reads the current record buffers, so the layout can be built
    // before any record is read.
    auto field = [&](int band, qint32 x, qint32 width, rt::ValueCallback value, const char *picture,
                     TextAlign align = TextAlign::Right) {
        return r.addControl(band, {.kind = ControlKind::Field, .x = x, .y = 0, .width = width, .value = std::move(value),
                                   .picture = QString::fromLatin1(picture), .align = align});
    };

    const int noteBreak = r.addBreak({.value = [] { return text(W50().DnNumber); }});
    // Changes with each delivery line, so the line's quantities and amounts print once, with its
    // advices as detail rows beneath.
    const int lineBreak = r.addBreak({.value = [] { return QVariant(W50().ItemAutoNumber); }});
    const int noteHead = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line + 50, .breakId = noteBreak});
    field(noteHead, 0, 850, [] { return QVariant(DELNH().DNDate); }, "@d17", TextAlign::Left);
    field(noteHead, 900, 450, [market] { return QVariant(*market); }, "@s4", TextAlign::Left);
    field(noteHead, 1400, 1000, [] { return text(W50().DnNumber); }, "@s10", TextAlign::Left);
    // The heading's totals come from the note record found by lookup, not from the copies in the
    // work file.
    field(noteHead, 2500, 1000, [] { return QVariant(DELNH().TotalSales); }, "@n13.2b");
    field(noteHead, 3700, 1000, [] { return QVariant(DELNH().TotalPaid); }, "@n13.2b");
    field(noteHead, 5000, 1000, [] {
        return QVariant::fromValue(
            rt::Decimal::fromPackedBcd(DELNH().TotalOutstanding, int(sizeof DELNH().TotalOutstanding), 2));
    }, "@n-13.2b");
    const int noteFoot = r.addBand({.kind = rt::BandKind::GroupFooter, .height = 100, .breakId = noteBreak});
    r.addControl(noteFoot, {.kind = ControlKind::Line, .x = 0, .y = 50, .width = Width});

    const int lineHead = r.addBand({.kind = rt::BandKind::GroupHeader, .height = Line, .breakId = lineBreak});
    field(lineHead, 0, 390, [] { return text(CROP().CropCode); }, "@s4", TextAlign::Left);
    field(lineHead, 400, 390, [] { return text(GRADE().GradeCode); }, "@s4", TextAlign::Left);
    field(lineHead, 800, 390, [] { return text(PACK().PackCode); }, "@s4", TextAlign::Left);
    // The unary plus turns each lambda into a plain function pointer. Without it the four pairs
    // would have different types and could not share one list.
    for (const auto &[x, get] : {std::pair{1100, +[] { return W50().QtyLoaded; }},
                                 std::pair{1900, +[] { return W50().QtySold; }},
                                 std::pair{2700, +[] { return W50().QtyDestroyed; }},
                                 std::pair{3500, +[] { return W50().QtyShort; }}}) {
        const int c = field(lineHead, x, 800, [get] { return QVariant(get()); }, "@n11.1b");
        r.control(c)->pictureRule = zrv01::fractionRule(11, false);
    }
    field(lineHead, 4300, 1000, [] { return QVariant(W50().SalesIncome); }, "@n13.2b");
    field(lineHead, 5300, 900, [] { return QVariant(W50().CostAmount); }, "@n13.2b");
    field(lineHead, 6200, 800, [] { return QVariant(W50().AveIncome); }, "@n11.2b");

    const int detail = r.addBand({.kind = rt::BandKind::Detail, .height = Line});
    field(detail, 1200, 850, [] { return QVariant(SADV().SalesDate); }, "@d17b", TextAlign::Left);
    field(detail, 2000, 1300, [salesQty] { return QVariant::fromValue(*salesQty); }, "@n-18.3");
    field(detail, 3400, 800, [] { return QVariant(SADV().PriceSold); }, "@n13.2b");
    field(detail, 4300, 1000, [] { return QVariant(SADV().SalesIncome); }, "@n13.2b");

    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 100});
    r.addControl(footer, {.kind = ControlKind::Line, .x = 0, .y = 50, .width = Width});
    return l;
}

} // namespace

rt::ReportStructure salesDetailLayout(const QString &from, const QString &to)
{
    // Static because the returned report still points to them after this function ends.
    static const QString market;
    static const rt::Decimal quantity = rt::Decimal::fromInt(0);
    return buildLayout(from, to, &market, &quantity).report;
}

} // namespace zrv05

void PRINTSALESDETAIL1(const QString &from, const QString &to)
{
    using namespace zrv05;
    QString market;
    rt::Decimal salesQty = rt::Decimal::fromInt(0);
    const Layout layout = buildLayout(from, to, &market, &salesQty);
    // Reading by HAutoNumber keeps a note's rows together, so its heading is not repeated between
    // its lines.
    zrv01::ListView view(ACCESS_MrW50(), W50_HAUTONUMBERKEY);
    // The note's own row has item number 0 and takes no advices: the search starts from -1 and the
    // match refuses 0. Otherwise advices stored with item number 0 would be attached to it.
    view.setChildren(
        ACCESS_MrSAdv(), SADV_ITEMAUTONUMBERKEY,
        [] { SADV().ItemAutoNumber = W50().ItemAutoNumber == 0 ? -1 : W50().ItemAutoNumber; },
        [] { return W50().ItemAutoNumber != 0 && SADV().ItemAutoNumber == W50().ItemAutoNumber; });
    view.addLookup(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, [] { DELNH().HAutoNumber = W50().HAutoNumber; });
    view.addLookup(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [] { CROP().CropNumber = W50().CropNumber; });
    view.addLookup(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [] { GRADE().GradeNumber = W50().GradeNumber; });
    view.addLookup(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [] { PACK().PackNumber = W50().PackNumber; });
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = W50().MarketNumber; });
    if (!view.open()) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    LineRows rows(view, &market);
    zrv01::ReportProcedure procedure(QStringLiteral("zrv05"), QStringLiteral("PrintSalesDetail1"), GlobalErrors());
    procedure.setPageNumberControl(layout.pageNumber);
    // Runs before each detail row prints and puts the advice's quantity, as a three-decimal value,
    // where the layout's callback reads it.
    procedure.setBeforeDetail([&salesQty] { salesQty = rt::Decimal::fromDouble(SADV().QtySold, 3); });
    (void)procedure.run(layout.report, rows);
    view.close();
}

void PRNSALESDETAIL1(const QString &dnNumber)
{
    using namespace zrv05;
    qint64 rows = 0;
    {
        // The block ends the busy cursor before the report starts.
        rt::BusyCursor busy;
        rows = fillSalesDetail(dnNumber);
    }
    // Skips both a failed fill (-1) and a number that found no note (0).
    if (rows > 0) {
        const QString number = rt::clipString(dnNumber);
        PRINTSALESDETAIL1(number, number);
        // Opened again just to empty it, so the printed rows do not stay behind in the work file.
        if (ACCESS_MrW50().open()) {
            (void)FCCLEARWORK();
            ACCESS_MrW50().close();
        }
    }
    GLOBALREQUEST() = 0;
}
