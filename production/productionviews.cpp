// CROPPRODUCTION, LANDPRODUCTION and PACKSTOREPRODUCTION: one or two master lists (crops and their
// grades; farms and their lands; pack stores) above the work rows of the highlighted master
// record, with their totals beside them. When the window has opened the work file is filled from
// the delivery lines (productionfill.h) under a progress bar; Close during the fill stops it.
// Close empties the work file; the views change nothing else.
#include "production/productionprocedures.h"

#include <algorithm>
#include <vector>

#include <QRect>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/workfile.h"
#include "base/trade/quantitypicture.h"
#include "masterdata/procedurename.h"
#include "production/productionfill.h"
#include "production/productionwindows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/core/yield.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

// The figures show() can put in the totals column, one switch case for each. MassSold stands for
// the summed mass, Loaded, Sold and the others after it for quantities.
enum class Total : quint8 { Produced, AverageYield, IncomeUnit, Income, Loaded, Sold, Destroyed, Short, Received, MassSold };

// One line of the totals column. Its position in ViewSpec::totals is also its position in
// Controls::totals, which is how show() finds the control to write.
struct TotalSpec
{
    const char *label;
    Total total;
    const char *picture;
};

// A master list: its file, order, locator, format and columns; a second list is limited to the
// first's record by `rangeField` = the first's `parentField`.
struct MasterSpec
{
    // Functions rather than references, so that a spec can be built and its window declared
    // without calling for a file; run() makes the calls.
    rt::FileManager &(*file)();
    rt::RelationManager &(*relate)();
    const char *key;
    const char *locator;
    const char *format;
    // Field names in the order of the columns in `format`; the two must keep the same count.
    std::vector<const char *> columns;
    // When set, run() takes the entry just before this one as the parent, so the first master must
    // leave it null.
    const char *rangeField = nullptr;
    const char *parentField = nullptr;
    int width = 130;            // dialog units
};

// An order of the work rows: its key and the master whose number limits it.
struct WorkOrder
{
    // Serves twice: as the sort order of the work list and as the key sumWorkRows() reads by.
    int key;
    const char *field;          // the W50 field that the master's number limits
    int master;                 // 0-based master list
    // Must name the same field that number() returns. The list is limited through this name and
    // the totals through number(), so a mismatch would total other rows than those listed.
    const char *masterField;
    quint32 (*number)();        // the master's number in its buffer
};

// All that differs between the views, apart from the sales per unit that show() works out by view.
// The three specs fill it by position, so a field moved or inserted here has to be moved in each
// of them.
struct ViewSpec
{
    ProductionView view;
    const char *procedure;
    const char *caption;
    std::vector<MasterSpec> masters;
    std::vector<TotalSpec> totals;
    // A 0-based index into `totals`: 3 in the crop view puts the heading above "Loaded .:", its
    // fourth total.
    int packagedBefore;         // the heading "Packaged" stands before this total
    // One tab for each entry of `orders`, in the same sequence; left empty where there is a single
    // order, and then no sheet is made.
    std::vector<const char *> tabs;
    const char *workFormat;
    std::vector<std::pair<rt::FileManager &(*)(), const char *>> joins;   // file, key on its number
    // Runs parallel to `joins`: entry j holds the number by which join j finds its record.
    std::vector<const char *> joinFields;                                  // the W50 field of each join
    // Names beginning with "W50:" are fields of the work row; others are looked up in the joined
    // files, in the order of `joins`.
    std::vector<const char *> workColumns;
    std::vector<WorkOrder> orders;
};

// The specs are built at the first call and last as long as the program, so run() and its hooks
// can hold the reference.
const ViewSpec &spec(ProductionView view)
{
    // The one view with two orders: "Grade" limits the rows by the second master's number, "All"
    // by the first's, which shows the whole crop whichever grade is highlighted.
    static const ViewSpec crop{
        ProductionView::Crop, "CropProduction", "Crop Productions",
        {{ACCESS_MrCrop, RELATE_MrCrop, "Crop:CropCodeKey", "Crop:CropCode", "22L(2)|M~Crop Code~@s4@100L(2)|M~Description~@s25@",
          {"Crop:CropCode", "Crop:Description"}, nullptr, nullptr, 130},
         {ACCESS_MrGrade, RELATE_MrGrade, "Grade:CropNumberKey", "Grade:Description", "26L(2)|M~Grade~@s4@100L(2)|M~Description~@s25@",
          {"Grade:GradeCode", "Grade:Description"}, "Grade:CropNumber", "Crop:CropNumber", 134}},
        {{"Produced .:", Total::Produced, "@n13b"}, {"Sales / Unit .:", Total::IncomeUnit, "@n13.2b"},
         {"Sales .:", Total::Income, "@n14.2b"}, {"Loaded .:", Total::Loaded, "@n13.3b"},
         {"Sold .:", Total::Sold, "@n13.3b"}, {"Destroyed .:", Total::Destroyed, "@n13.3b"},
         {"Short .:", Total::Short, "@n13.3b"}},
        3, {"&Grade", "&All"},
        "26L(2)|M~Agent~@s4@42R(2)|M~Produced~@n14@37R(2)|M~Ave Unit~@n13.3b@50R(2)|M~Loaded~@n13.3b@"
        "50R(2)|M~Sold~@n13.3b@44R(2)|M~Destroy~@n13.3b@44R(2)|M~Short~@n13.3b@31R(2)|M~Ave~@n13.2b@"
        "54R(2)|M~Sales~@n15.2b@",
        {{ACCESS_MrAgent, "Agent:AgentNumberKey"}}, {"W50:AgentNumber"},
        {"Agent:AgentCode", "W50:ConvMass", "W50:AveMassUnit", "W50:QtyLoaded", "W50:QtySold", "W50:QtyDestroyed",
         "W50:QtyShort", "W50:AveIncome", "W50:SalesIncome"},
        {{W50_GRADENUMBERKEY, "W50:GradeNumber", 1, "Grade:GradeNumber", [] { return quint32(GRADE().GradeNumber); }},
         {W50_CROPNUMBERKEY, "W50:CropNumber", 0, "Crop:CropNumber", [] { return quint32(CROP().CropNumber); }}}};
    // Rows are limited by the land alone; the farm acts on them through the land list it limits.
    static const ViewSpec land{
        ProductionView::Land, "LandProduction", "Land Productions",
        {{ACCESS_MrFarm, RELATE_MrFarm, "Farm:FarmCodeKey", "Farm:FarmCode", "26L(2)|M~Code~@s4@106L(2)|M~Description~@s25@",
          {"Farm:FarmCode", "Farm:Description"}, nullptr, nullptr, 140},
         {ACCESS_MrLand, RELATE_MrLand, "Land:FarmNumberKey", "Land:Description",
          "24L(2)|M~Code~@s4@80L(2)|M~Description~@s25@40R(2)|M~Land Units~@n10.2b@60L(2)|M~~@s25@",
          {"Land:LandCode", "Land:Description", "Land:Units", "Land:UnitDescription"}, "Land:FarmNumber",
          "Farm:FarmNumber", 214}},
        {{"Produced .:", Total::Produced, "@n14b"}, {"Ave Yield .:", Total::AverageYield, "@n13.3b"},
         {"Sales / Unit .:", Total::IncomeUnit, "@n13.2b"}, {"Sales .:", Total::Income, "@n14.2b"},
         {"Loaded .:", Total::Loaded, "@n13.3b"}, {"Sold .:", Total::Sold, "@n13.3b"},
         {"Destroyed .:", Total::Destroyed, "@n13.3b"}},
        4, {},
        "22L(2)|M~Crop~@s4@22L(2)|M~Grde~@s4@39R(2)|M~Produced~@n14@44R(2)|M~Loaded~@n13.3b@44R(2)|M~Sold~@n13.3b@"
        "36R(2)|M~Destr~@n13.3b@46R(2)|M~Sales~@n15.2b@36R(2)|M~Ave~@n13.2b@52R(2)|M~Ave Yield~@n13.3b@"
        "52R(2)|M~Ave Mass~@n13.3b@",
        {{ACCESS_MrCrop, "Crop:CropNumberKey"}, {ACCESS_MrGrade, "Grade:GradeNumberKey"}},
        {"W50:CropNumber", "W50:GradeNumber"},
        {"Crop:CropCode", "Grade:GradeCode", "W50:ConvMass", "W50:QtyLoaded", "W50:QtySold", "W50:QtyDestroyed",
         "W50:SalesIncome", "W50:AveIncome", "W50:AveYield", "W50:AveMassUnit"},
        {{W50_LANDNUMBERKEY, "W50:LandNumber", 1, "Land:LandNumber", [] { return quint32(LAND().LandNumber); }}}};
    // "Loaded .:" stands here twice: above the "Packaged" heading it is the mass, below it the
    // packaged quantity.
    static const ViewSpec store{
        ProductionView::PackStore, "PackStoreProduction", "Pack Store / Silo Deliveries",
        {{ACCESS_MrPStore, RELATE_MrPStore, "PStore:StoreCodeKey", "PStore:StoreCode",
          "26L(2)|M~Code~@s4@80L(2)|M~Description~@s25@80L(2)|M~Received Description~@s25@"
          "100L(2)|M~Sold Description~@s25@",
          {"PStore:StoreCode", "PStore:Description", "PStore:ReceivedDescription", "PStore:SoldDescription"}, nullptr,
          nullptr, 296}},
        {{"Received .:", Total::Received, "@n14.3b"}, {"Loaded .:", Total::MassSold, "@n14.3"},
         {"Loaded .:", Total::Loaded, "@n13.3b"}, {"Sold .:", Total::Sold, "@n13.3b"},
         {"Destroyed .:", Total::Destroyed, "@n13.3b"}, {"Short .:", Total::Short, "@n13.3b"},
         {"Sales .:", Total::Income, "@n14.2b"}},
        2, {},
        "22L(2)|M~Crop~@s4@23L(2)|M~Grde~@s4@52R(2)|M~Received~@n14.3b@52R(2)|M~Sold Mass~@n14.3b@"
        "40R(2)|M~Ave Mass~@n13.3b@44R(2)|M~Loaded~@n13.3b@44R(2)|M~Sold~@n13.3b@46R(2)|M~Sales~@n15.2b@"
        "32R(2)|M~Ave~@n13.2b@36R(2)|M~Destr~@n13.3b@36R(2)|M~Short~@n13.3b@",
        {{ACCESS_MrCrop, "Crop:CropNumberKey"}, {ACCESS_MrGrade, "Grade:GradeNumberKey"}},
        {"W50:CropNumber", "W50:GradeNumber"},
        {"Crop:CropCode", "Grade:GradeCode", "W50:ProdReceived", "W50:ConvMass", "W50:AveMassUnit", "W50:QtyLoaded",
         "W50:QtySold", "W50:SalesIncome", "W50:AveIncome", "W50:QtyDestroyed", "W50:QtyShort"},
        {{W50_STORENUMBERKEY, "W50:StoreNumber", 0, "PStore:StoreNumber", [] { return quint32(PSTORE().StoreNumber); }}}};
    // PackStore leaves the switch for the return below, so that the function returns a spec on
    // every path.
    switch (view) {
    case ProductionView::Crop: return crop;
    case ProductionView::Land: return land;
    case ProductionView::PackStore: break;
    }
    return store;
}

// Control numbers of a view's window, as declare() hands them out.
struct Controls
{
    // Same order as ViewSpec::masters; run() pairs the two by index.
    std::vector<int> masters;
    std::vector<int> totals;
    // Stays 0 when the view has no tabs, which run() takes as no sheet to attach.
    int sheet = 0;
    int work = 0;
    int close = 0;
    int percent = 0;
};

// Lays out a window from its spec and reads no file, so it also serves callers that never open the
// window. Pass `c` to learn the control numbers; without it they are dropped. Positions follow
// from the widths: the crop masters of 130 and 134 put the totals at x = 4 + 136 + 140 = 280.
std::unique_ptr<rt::Window> declare(const ViewSpec &s, Controls *c = nullptr)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    Controls local;
    Controls &n = c ? *c : local;
    // The master lists side by side at the top, the totals in a column at their right, the work
    // rows across the lower half (under the tabs when there are), Close and the progress bar
    // along the bottom.
    int x = 4, listNumber = 1;
    constexpr int MasterHeight = 96, RowHeight = 11;
    for (const MasterSpec &m : s.masters) {
        // The second master becomes "?List:2". The work list is "?List:3" even with a single
        // master, so a third master would need another name for one of them.
        const QString use = listNumber == 1 ? QStringLiteral("?List") : QStringLiteral("?List:%1").arg(listNumber);
        n.masters.push_back(w.add({rt::ControlType::List, use, {}, {}, QString::fromLatin1(m.format), {}, {},
                                   QStringLiteral("Browsing Records"), 0, QRect(x, 4, m.width, MasterHeight)}));
        x += m.width + 6;
        ++listNumber;
    }
    int y = 4;
    for (size_t i = 0; i < s.totals.size(); ++i) {
        // The heading takes a row of its own and pushes the later totals down: crop total 3 stands
        // at 4 + 3 * 11 + 11 = 48.
        if (int(i) == s.packagedBefore) {
            w.add({rt::ControlType::String, {}, QStringLiteral("Packaged"), {}, {}, {}, {}, {}, 0, QRect(x, y, 60, 10)});
            y += RowHeight;
        }
        w.add({rt::ControlType::String, {}, QString::fromLatin1(s.totals[i].label), {}, {}, {}, {}, {}, 0,
               QRect(x, y, 74, 10)});
        n.totals.push_back(w.add({rt::ControlType::String, QStringLiteral("?Total%1").arg(i + 1), QString(), {}, {}, {},
                                  {}, {}, 0, QRect(x + 74, y, 60, 10)}));
        y += RowHeight;
    }
    // 138 is the label's 74, the value's 60 and a margin of 4.
    const int width = x + 138;
    // Starts the lower half below the taller of the two blocks. Seven totals and the heading end
    // at 4 + 8 * 11 = 92, the lists at 100, so it starts at 106.
    y = std::max(y, 4 + MasterHeight) + 6;
    if (!s.tabs.empty()) {
        n.sheet = w.add({rt::ControlType::Sheet, QStringLiteral("?CurrentTab"), {}, {}, {}, {}, {}, {}, 0,
                         QRect(4, y, width - 8, 16)});
        // The tabs name the sheet as their parent, so it has to be added first for its number to
        // be known.
        for (size_t t = 0; t < s.tabs.size(); ++t)
            w.add({rt::ControlType::Tab, QStringLiteral("?Tab%1").arg(t + 1), QString::fromLatin1(s.tabs[t]), {}, {}, {},
                   {}, {}, n.sheet});
        y += 18;
    }
    n.work = w.add({rt::ControlType::List, QStringLiteral("?List:3"), {}, {}, QString::fromLatin1(s.workFormat), {}, {},
                    QStringLiteral("Browsing Records"), 0, QRect(4, y, width - 8, 110)});
    y += 114;
    n.close = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Close"), .text = QStringLiteral("Close"),
                     .tip = QStringLiteral("Close this window"), .at = QRect(width - 52, y, 48, 14)});
    // Hidden at first; run() shows it for the length of the fill.
    n.percent = w.add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?LOC:PERCENT"),
                       .at = QRect(4, y + 2, 160, 10), .hidden = true});
    return window;
}

// Turns a packed decimal of `width` bytes with three decimals into a double: the digits 12500 give
// 12.5.
double unitsOf(const unsigned char *bcd, int width)
{
    return rt::Decimal::fromPackedBcd(bcd, width, 3).toDouble();
}

// Opens the files, builds the window with its lists and hooks, and stays in ask() until the window
// closes. The hooks capture locals of this function by reference, so whatever they use has to be
// declared here, outside them, and live until ask() returns.
void run(ProductionView view)
{
    const ViewSpec &s = spec(view);
    const zrv04::ProcedureName named(ACCESS_MrW50().errors(), QString::fromLatin1(s.procedure));
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    // Holds just the files whose open succeeded, so that the loop at the end closes those and no
    // others.
    std::vector<rt::FileManager *> opened;
    bool ok = true;
    // After the first failure the remaining files are skipped and no window is made; the closing
    // steps at the end still run.
    auto open = [&](rt::FileManager &f) {
        if (!ok)
            return;
        if (f.open())
            opened.push_back(&f);
        else
            ok = false;
    };
    open(ACCESS_MrW50());
    for (const MasterSpec &m : s.masters)
        open(m.file());
    for (const auto &j : s.joins)
        open(j.first());
    if (ok) {
        Controls c;
        const std::unique_ptr<rt::Window> window = declare(s, &c);
        rt::Window &w = *window;
        rt::RecordFile &work = ACCESS_MrW50().file();
        const rt::FileDecl &wd = work.decl();

        // The master lists.
        std::vector<std::unique_ptr<rt::BrowseView>> views;
        // Declared after `views` because each browse refers to its view: locals are destroyed in
        // reverse order, so the browses go first. Holding both by pointer keeps their addresses
        // fixed while the vectors grow.
        std::vector<std::unique_ptr<rt::Browse>> masters;
        for (size_t i = 0; i < s.masters.size(); ++i) {
            const MasterSpec &m = s.masters[i];
            rt::RecordFile &file = m.file().file();
            const rt::FileDecl &d = file.decl();
            views.push_back(std::make_unique<rt::BrowseView>(file));
            masters.push_back(std::make_unique<rt::Browse>(w, c.masters[i], *views.back(), m.relate()));
            rt::Browse &b = *masters.back();
            const int order = b.addSortOrder(d.keyIndex(QString::fromLatin1(m.key)),
                                             d.fieldIndex(QString::fromLatin1(m.locator)));
            // The limit comes from the parent file's buffer, so the parent's highlighted record
            // has to be in it before this list is refreshed; follow() sees to that.
            if (m.rangeField) {
                rt::RecordFile &parent = s.masters[i - 1].file().file();
                b.addRange(order, d.fieldIndex(QString::fromLatin1(m.rangeField)), parent,
                           parent.decl().fieldIndex(QString::fromLatin1(m.parentField)));
            }
            for (const char *col : m.columns)
                b.addColumn(d.fieldIndex(QString::fromLatin1(col)));
        }
        // The work rows, with the codes of their numbers.
        rt::BrowseView workView(work);
        // Join j keeps its index from the spec, which addColumn() below uses to say which joined
        // file a field comes from.
        for (size_t j = 0; j < s.joins.size(); ++j) {
            rt::RecordFile &file = s.joins[j].first().file();
            workView.addJoin(file, file.decl().keyIndex(QString::fromLatin1(s.joins[j].second)),
                             {wd.fieldIndex(QString::fromLatin1(s.joinFields[j]))});
        }
        rt::Browse rows(w, c.work, workView, RELATE_MrW50());
        if (c.sheet)
            rows.setSheet(c.sheet);
        // Added in the sequence of s.orders, because the refresh hook turns the current order's
        // number back into an index of that vector.
        for (const WorkOrder &o : s.orders) {
            const int order = rows.addSortOrder(o.key, -1, rt::LocatorKind::None);
            rt::RecordFile &parent = s.masters[size_t(o.master)].file().file();
            rows.addRange(order, wd.fieldIndex(QString::fromLatin1(o.field)), parent,
                          parent.decl().fieldIndex(QString::fromLatin1(o.masterField)));
        }
        for (const char *col : s.workColumns) {
            const QString name = QString::fromLatin1(col);
            if (name.startsWith(QLatin1String("W50:"))) {
                rows.addColumn(wd.fieldIndex(name));
                continue;
            }
            // The first join that knows the field wins. A name that no join knows would add no
            // column and shift the later ones against the format.
            for (size_t j = 0; j < s.joins.size(); ++j) {
                const int f = s.joins[j].first().file().decl().fieldIndex(name);
                if (f >= 0) {
                    rows.addColumn(f, int(j));
                    break;
                }
            }
        }

        // The totals of the rows the list holds, and the sales per unit planted or per hectare.
        ProductionTotals totals;
        // Writes the totals as last summed; it sums nothing itself. Sales per unit is the income
        // over the units in the master's buffer, or 0 when there are none: 50000 over 12.5 units
        // gives 4000. The pack store view lists no such total, so it stays 0 there.
        auto show = [&] {
            double incomeUnit = 0;
            if (view == ProductionView::Crop) {
                // The crop's units serve both tabs: under "Grade" the figure is the grade's income
                // over the units of the whole crop.
                const double units = unitsOf(CROP().Units, int(sizeof CROP().Units));
                incomeUnit = units == 0 ? 0 : totals.income / units;
            } else if (view == ProductionView::Land) {
                const double units = LAND().Units;
                incomeUnit = units == 0 ? 0 : totals.income / units;
            }
            for (size_t i = 0; i < s.totals.size(); ++i) {
                double v = 0;
                switch (s.totals[i].total) {
                case Total::Produced: v = double(totals.produced); break;
                case Total::AverageYield: v = totals.yield; break;
                case Total::IncomeUnit: v = incomeUnit; break;
                case Total::Income: v = totals.income; break;
                case Total::Loaded: v = totals.loaded; break;
                case Total::Sold: v = totals.sold; break;
                case Total::Destroyed: v = totals.destroyed; break;
                case Total::Short: v = totals.shortQty; break;
                case Total::Received: v = totals.received; break;
                case Total::MassSold: v = totals.mass; break;
                }
                // A picture that does not parse leaves the bare number instead of an empty total.
                const auto picture = rt::Picture::parse(zrv01::trade::totalPicture(QString::fromLatin1(s.totals[i].picture)));
                w.setText(c.totals[i], picture ? picture->format(v) : QString::number(v));
            }
        };
        // Sums again whenever the work list has been refreshed, by key and master number rather
        // than from the rows on the page, so rows scrolled out of sight count too.
        rows.addAfterRefreshHook([&] {
            const rt::BusyCursor busy;
            // Orders count from 1: order 2 is s.orders[1]. qMax turns an order of 0 into the first
            // one, which keeps the index in range.
            const WorkOrder &o = s.orders[size_t(qMax(rows.currentOrder(), 1) - 1)];
            totals = sumWorkRows(o.key, o.number());
            show();
        });
        w.addAfterEventHook([&](rt::Window &) { show(); });

        // Each list follows the highlighted record of the list above it.
        bool shown = false;
        // The record each list stood on when the lists below it were last brought in step. It
        // starts at -1, unlike the 0 that stands for an empty list.
        std::vector<qint64> followed(masters.size(), -1);
        // Gives the record's position in the file, not its row, so another record scrolled into
        // the same row counts as a change. 0 means no row is highlighted.
        auto highlighted = [](rt::Browse &b) -> qint64 {
            const int row = b.highlighted();
            return row < 0 ? 0 : b.page()[size_t(row)].position;
        };
        // Brings everything below list `from` in step, from the top down. A new farm loads its
        // record, refreshes the lands by it, loads the highlighted land and then refreshes the
        // work rows. List `from` itself is not refreshed, as it is the one that moved. The order
        // matters, since each step reads the buffer the step before has filled.
        auto follow = [&](size_t from) {
            for (size_t i = from; i < masters.size(); ++i) {
                rt::Browse &b = *masters[i];
                if (i > from)
                    b.refresh(true);
                // A farm without lands would otherwise leave the last land's number in the buffer,
                // and its work rows and totals would stay on show.
                if (b.page().empty())
                    s.masters[i].file().file().clearBuffer();
                else
                    (void)b.fetchHighlighted();
                followed[i] = highlighted(b);
            }
            rows.refresh(true);
        };
        // Compares after each event, so it does not matter whether a key, the mouse or a locator
        // moved the bar. Acting on the topmost change is enough, because follow() redoes the lists
        // below it. Until the fill has ended `shown` is false and nothing is followed.
        w.addAfterEventHook([&](rt::Window &) {
            if (!shown)
                return;
            for (size_t i = 0; i < masters.size(); ++i)
                if (highlighted(*masters[i]) != followed[i]) {
                    follow(i);
                    return;
                }
        });

        // The fill, once the window shows; Close during it stops it.
        bool filling = false, stopped = false;
        // Runs inside the opening of the window, so the progress bar can be seen. The work file is
        // emptied first, so that rows already in it are not mixed with the new ones.
        w.addAfterOpenHook([&](rt::Window &) {
            filling = true;
            {
                // The inner block ends the busy cursor before the lists are loaded or the window
                // is closed.
                const rt::BusyCursor busy;
                (void)FCCLEARWORK();
                w.setValue(c.percent, 0);
                w.setHidden(c.percent, false);
                int shownPercent = -1;
                // Called by the fill with its percentage; returning false asks it to stop. Pending
                // events are handled before the return, so a Close pressed by then sets `stopped`
                // in time for this same call. A window that reports it is done while handling them
                // stops the fill as well.
                const FillOutcome outcome = fillProduction(view, [&](int percent) {
                    if (percent != shownPercent) {
                        w.setValue(c.percent, percent);
                        shownPercent = percent;
                    }
                    rt::yieldProcedureThread();
                    if (!w.handlePending())
                        stopped = true;
                    return !stopped;
                });
                // A failure is reported but does not close the window: unless Close was pressed
                // too, the view goes on with the rows the work file then holds.
                if (outcome == FillOutcome::Failed)
                    ACCESS_MrW50().reportWriteFailure(rt::FileManager::Operation::Insert);
                w.setHidden(c.percent, true);
            }
            filling = false;
            // The rows written so far are thrown away, and `shown` stays false so that the lists
            // are not followed while the window closes.
            if (stopped) {
                (void)FCCLEARWORK();
                w.close(ResponseCancelled);
                return;
            }
            shown = true;
            follow(0);
        });
        // While the fill runs this just leaves a mark, because the handler is called from within
        // the fill's own progress call; emptying the work file here would take the rows away
        // beneath it. The open hook then empties the file and closes the window.
        w.on(rt::Event::Accepted, c.close, [&] {
            if (filling) {
                stopped = true;
                return;
            }
            (void)FCCLEARWORK();
            w.close(ResponseCancelled);
        });
        (void)w.ask();
    }
    // Closes in the reverse of the order of opening.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    // Set on every way out, a file that would not open included, so the caller finds the request
    // cleared and a cancelled response.
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = ResponseCancelled;
}

} // namespace

// Declares the window without asking for its control numbers, as do the two below.
std::unique_ptr<rt::Window> cropProductionWindow() { return declare(spec(ProductionView::Crop)); }
std::unique_ptr<rt::Window> landProductionWindow() { return declare(spec(ProductionView::Land)); }
std::unique_ptr<rt::Window> packStoreProductionWindow() { return declare(spec(ProductionView::PackStore)); }

} // namespace zrv06

// This and the two procedures below differ just in the view they hand to run(), which returns when
// the window has closed.
void CROPPRODUCTION()
{
    zrv06::run(zrv06::ProductionView::Crop);
}

void LANDPRODUCTION()
{
    zrv06::run(zrv06::ProductionView::Land);
}

void PACKSTOREPRODUCTION()
{
    zrv06::run(zrv06::ProductionView::PackStore);
}
