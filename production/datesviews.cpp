// VIEWACCOUNTSDATES, VIEWALLACCOUNTSDATES, VIEWDELIVERIESDATES and VIEWPAYMENTSDATES: the cost
// lines, delivery notes and payments of a period, from a starting to an ending date (both days
// included; the last 30 days to start with), in linked lists with the sums of what a list holds.
// Accepting the ending date (leaving it, even unchanged) reads every list again with both dates;
// a new starting date alone takes effect at the next reading of a list. Nothing is changed.
#include "production/productionprocedures.h"

#include <memory>
#include <vector>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/quantitypicture.h"
#include "masterdata/procedurename.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/records/browseview.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using FileFn = rt::FileManager &(*)();
using RelateFn = rt::RelationManager &(*)();

// A file looked up from a list's record. The position of a join in `joins` is also the join number
// run passes to addColumn, so joins must be added to the view in table order.
struct Join
{
    FileFn file;
    const char *key;       // the joined file's key on its number
    const char *field;     // the list's field that holds the number
};

// One sum under a list. `field` belongs to the list's own file, since sum reads it from that
// file's record and never looks at the joins.
struct TotalSpec
{
    const char *label;     // empty: stands under its column without a label
    const char *field;
    const char *picture;
};

// One list of a window and how it is read. A list with a parent must stand after it, because
// follow walks the lists upwards and needs the parent's record in its buffer first. A list after
// the first needs a parent to be read again at all by refreshAll, which rereads list 0 directly
// and leaves the others to follow.
struct ListSpec
{
    const char *useName;
    FileFn file;
    RelateFn relate;
    // When `parent` is set, this key must begin with `rangeField`: sum starts at the parent's
    // value and stops at the first record with another one.
    const char *key;
    const char *locator;       // nullptr: no locator
    const char *format;
    std::vector<Join> joins;
    // Given in the order of the columns in `format`, one name for each.
    std::vector<const char *> columns;   // fields of the list's file or of a join
    const char *dateField = nullptr;     // the period's filter
    // sum does not apply this filter, so a list that has one can't also have totals without adding
    // up records it does not show. It is set on the same sort order as the period's filter; no
    // list in the table uses both.
    const char *filter = nullptr;        // a filter of its own
    int parent = -1;                     // the list (0-based) whose record limits this one
    const char *rangeField = nullptr;
    const char *parentField = nullptr;
    std::vector<TotalSpec> totals;
};

struct ViewSpec
{
    const char *procedure;
    const char *caption;
    std::vector<ListSpec> lists;
};

// `which` is the position in the table, 0 to 3, and is not checked. The table is built on the
// first call and stays for the life of the program, so callers may keep the reference.
const ViewSpec &spec(int which)
{
    static const ViewSpec views[] = {
        {"ViewAccountsDates",
         "View Account Transactions between dates",
         {{"?List", ACCESS_MrAccs, RELATE_MrAccs, "Accs:AccCodeKey", "Accs:AccCode",
           "26L(2)|M~Code~@s4@106L(2)|M~Account~@s25@", {}, {"Accs:AccCode", "Accs:Description"}, nullptr,
           "(Accs:TypeOfDeduction <> 5)"},
          {"?List:3", ACCESS_MrPayC, RELATE_MrPayC, "PayC:AccNumberKey", "PayC:VatCode",
           "50R(2)|M~Date~@d17@52R(2)|M~Cost Amount~@n13.2b@18L(2)|M~VAT~@s2@52R(2)|M~Vat Part~@n13.2b@", {},
           {"PayC:TranDate", "PayC:CostAmount", "PayC:VatCode", "PayC:VatPart"}, "PayC:TranDate", nullptr, 0,
           "PayC:AccNumber", "Accs:AccNumber",
           {{"", "PayC:CostAmount", "@n13.2b"}, {"", "PayC:VatPart", "@n13.2b"}}}}},
        {"ViewAllAccountsDates",
         "View All Account Transactions between dates",
         {{"?List", ACCESS_MrPayC, RELATE_MrPayC, "PayC:PayAutoNumberKey", "PayC:PayAutoNumber",
           "26L(2)|M~Account~@s4@100L(2)|M~~@s25@50R(2)|M~Date~@d17@52R(2)|M~Cost Amount~@n13.2b@18L(2)|M~VAT~@s2@"
           "52R(2)|M~Vat Part~@n13.2b@",
           {{ACCESS_MrAccs, "Accs:AccNumberKey", "PayC:AccNumber"}},
           {"Accs:AccCode", "Accs:Description", "PayC:TranDate", "PayC:CostAmount", "PayC:VatCode", "PayC:VatPart"},
           "PayC:TranDate", nullptr, -1, nullptr, nullptr,
           {{"", "PayC:CostAmount", "@n13.2b"}, {"", "PayC:VatPart", "@n13.2b"}}}}},
        {"ViewDeliveriesDates",
         "View Delivery Notes between Dates",
         {{"?List", ACCESS_MrDelNH, RELATE_MrDelNH, "DelnH:DNNumberKey", "DelnH:DNNumber",
           "44L(2)|M~DelNote#~@s10@50R(2)|M~Date~@d17@26L(2)|M~Mark~@s4@26L(2)|M~Agent~@s4@"
           "52R(2)|M~Total Sales~@n13.2b@52R(2)|M~Total Paid~@n13.2b@52R(2)|M~Due~@n-13.2b@",
           {{ACCESS_MrMark, "Mark:MarketNumberKey", "DelnH:MarketNumber"},
            {ACCESS_MrAgent, "Agent:AgentNumberKey", "DelnH:AgentNumber"}},
           {"DelnH:DNNumber", "DelnH:DNDate", "Mark:MarketCode", "Agent:AgentCode", "DelnH:TotalSales",
            "DelnH:TotalPaid", "DelnH:TotalOutstanding"},
           "DelnH:DNDate", nullptr, -1, nullptr, nullptr,
           {{"Total Sales .:", "DelnH:TotalSales", "@n13.2b"}, {"Total Paid .:", "DelnH:TotalPaid", "@n13.2b"},
            {"Total Outstanding .:", "DelnH:TotalOutstanding", "@n13.2b"}}},
          {"?List:2", ACCESS_MrDelND, RELATE_MrDelND, "DelnD:HAutoNumberKey", nullptr,
           "24L(2)|M~Land~@s4@24L(2)|M~Store~@s4@24L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@24L(2)|M~Pack~@s4@"
           "44R(2)|M~Loaded~@n13.3b@44R(2)|M~Sold~@n13.3b@44R(2)|M~Destr~@n13.3b@44R(2)|M~Short~@n13.3b@"
           "52R(2)|M~Sales~@n13.2b@36R(2)|M~Ave~@n13.2b@",
           {{ACCESS_MrLand, "Land:LandNumberKey", "DelnD:LandNumber"},
            {ACCESS_MrPStore, "PStore:StoreNumberKey", "DelnD:StoreNumber"},
            {ACCESS_MrCrop, "Crop:CropNumberKey", "DelnD:CropNumber"},
            {ACCESS_MrGrade, "Grade:GradeNumberKey", "DelnD:GradeNumber"},
            {ACCESS_MrPack, "Pack:PackNumberKey", "DelnD:PackNumber"}},
           {"Land:LandCode", "PStore:StoreCode", "Crop:CropCode", "Grade:GradeCode", "Pack:PackCode",
            "DelnD:QtyLoaded", "DelnD:QtySold", "DelnD:Destroyed", "DelnD:QtyShort", "DelnD:SalesIncome",
            "DelnD:AveIncome"},
           nullptr, nullptr, 0, "DelnD:HAutoNumber", "DelnH:HAutoNumber",
           {{"", "DelnD:QtyLoaded", "@n11.3b"}, {"", "DelnD:QtySold", "@n11.3b"},
            {"", "DelnD:Destroyed", "@n11.3b"}, {"", "DelnD:QtyShort", "@n11.3b"}}}}},
        {"ViewPaymentsDates",
         "View Payments between Dates",
         {{"?List", ACCESS_MrPayH, RELATE_MrPayH, "PayH:PayAutoNumberKey", "PayH:PayAutoNumber",
           "26L(2)|M~Agent~@s4@42R(2)|M~Date~@d17@56L(2)|M~Reference~@s15@46R(2)|M~Gross~@n13.2b@"
           "46R(2)|M~Deductions~@n13.2b@46R(2)|M~Vat~@n-13.2b@52R(2)|M~Nett Amount~@n-13.2b@",
           {{ACCESS_MrAgent, "Agent:AgentNumberKey", "PayH:AgentNumber"}},
           {"Agent:AgentCode", "PayH:DatePaid", "PayH:Reference", "PayH:GrossAmount", "PayH:TotalAdjustments",
            "PayH:VatAmount", "PayH:NettIncome"},
           "PayH:DatePaid", nullptr, -1, nullptr, nullptr,
           {{"Total Payments .:", "PayH:GrossAmount", "@n13.2b"},
            {"Total Deductions .:", "PayH:TotalAdjustments", "@n13.2b"},
            {"Total Nett .:", "PayH:NettIncome", "@n13.2b"}}},
          {"?List:2", ACCESS_MrPayD, RELATE_MrPayD, "PayD:PayAutoNumberKey", "PayD:DnNumber",
           "44L(2)|M~DelNote#~@s10@52R(2)|M~Qty Paid~@n13.3b@52R(2)|M~Unit Price~@n13.2b@52R(2)|M~Amount~@n13.2b@",
           {}, {"PayD:DnNumber", "PayD:QtyPaid", "PayD:UnitPrice", "PayD:AmountPaid"}, nullptr, nullptr, 0,
           "PayD:PayAutoNumber", "PayH:PayAutoNumber"},
          {"?List:3", ACCESS_MrPayC, RELATE_MrPayC, "PayC:PayAutoNumberKey", "PayC:DnNumber",
           "22L(2)|M~Account~@s4@50L(2)|M~~@s25@52R(2)|M~Cost Amount~@n13.2b@52R(2)|M~Vat Part~@n13.2b@",
           {{ACCESS_MrAccs, "Accs:AccNumberKey", "PayC:AccNumber"}},
           {"Accs:AccCode", "Accs:Description", "PayC:CostAmount", "PayC:VatPart"}, nullptr, nullptr, 0,
           "PayC:PayAutoNumber", "PayH:PayAutoNumber"}}},
    };
    return views[which];
}

// The control numbers of a declared window. `lists` and `totals` run parallel to the lists of the
// ViewSpec, and `totals[i]` to the totals of list i.
struct Controls
{
    int start = 0, end = 0, close = 0;
    std::vector<int> lists;
    std::vector<std::vector<int>> totals;
};

// Builds the controls alone, with no file opened and no handler attached. run passes `c` to learn
// the control numbers; the window functions at the end leave it out.
std::unique_ptr<rt::Window> declare(const ViewSpec &s, Controls *c = nullptr)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    Controls local;
    // Without a caller's Controls the numbers go into a local one, so the code below needs no test
    // for null.
    Controls &n = c ? *c : local;
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Starting date .:")});
    n.start = w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:STARTDATE"),
                     .picture = QStringLiteral("@d17")});
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Ending date .:")});
    n.end = w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:ENDDATE"),
                   .picture = QStringLiteral("@d17"), .tip = QStringLiteral("The ending date")});
    for (const ListSpec &l : s.lists) {
        n.lists.push_back(w.add({rt::ControlType::List, QString::fromLatin1(l.useName), {}, {},
                                 QString::fromLatin1(l.format), {}, {}, QStringLiteral("Browsing Records")}));
        std::vector<int> totals;
        for (size_t t = 0; t < l.totals.size(); ++t) {
            // An empty label adds no control of its own, only the string for the sum. The sum's
            // use name is built from the list's: the second total of ?List:3 becomes
            // ?List:3:Total2.
            if (*l.totals[t].label)
                w.add({rt::ControlType::String, {}, QString::fromLatin1(l.totals[t].label)});
            totals.push_back(
                w.add({rt::ControlType::String, QStringLiteral("%1:Total%2").arg(QString::fromLatin1(l.useName)).arg(t + 1)}));
        }
        // Pushed for a list without totals too, as an empty vector. Otherwise the totals of a
        // later list would slip to the wrong index.
        n.totals.push_back(totals);
    }
    n.close = w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Close"), .text = QStringLiteral("Close"),
                     .tip = QStringLiteral("Close this window")});
    return window;
}

double number(const QVariant &v)
{
    if (v.canConvert<rt::Decimal>() && v.userType() == qMetaTypeId<rt::Decimal>())
        return v.value<rt::Decimal>().toDouble();
    return v.toDouble();
}

// Opens the files, builds one browse per list, ties the lists together with hooks and runs the
// window. The handlers hold references to the locals here, so these must outlive ask(). Locals go
// in reverse order of declaration: the browses are destroyed before the views and the window they
// were built on.
void run(int which)
{
    const ViewSpec &s = spec(which);
    const zrv04::ProcedureName named(s.lists.front().file().errors(), QString::fromLatin1(s.procedure));
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    std::vector<rt::FileManager *> opened;
    bool ok = true;
    // Notes only the files opened here, so that a file the caller already had open stays open at
    // the end. After the first failure the remaining calls do nothing.
    auto open = [&](rt::FileManager &f) {
        if (!ok || f.file().isOpen())
            return;
        if (f.open())
            opened.push_back(&f);
        else
            ok = false;
    };
    for (const ListSpec &l : s.lists) {
        open(l.file());
        for (const Join &j : l.joins)
            open(j.file());
    }
    // If a file failed to open, no window appears; control falls through to closing the files that
    // did open.
    if (ok) {
        Controls c;
        const std::unique_ptr<rt::Window> window = declare(s, &c);
        rt::Window &w = *window;
        // Both ends count, so the period covers today and the 30 days before it: with today as day
        // 1000, days 970 to 1000.
        qint64 start = rt::today() - 30, end = rt::today();
        std::vector<std::unique_ptr<rt::BrowseView>> views;
        std::vector<std::unique_ptr<rt::Browse>> browses;
        std::vector<int> orders;
        for (size_t i = 0; i < s.lists.size(); ++i) {
            const ListSpec &l = s.lists[i];
            rt::RecordFile &file = l.file().file();
            const rt::FileDecl &d = file.decl();
            views.push_back(std::make_unique<rt::BrowseView>(file));
            for (const Join &j : l.joins) {
                rt::RecordFile &jf = j.file().file();
                views.back()->addJoin(jf, jf.decl().keyIndex(QString::fromLatin1(j.key)),
                                      {d.fieldIndex(QString::fromLatin1(j.field))});
            }
            browses.push_back(std::make_unique<rt::Browse>(w, c.lists[i], *views.back(), l.relate()));
            rt::Browse &b = *browses.back();
            // A list without a locator passes field -1 and LocatorKind::None. The order number is
            // kept because setFilter and selectOrder need it later.
            const int order = b.addSortOrder(d.keyIndex(QString::fromLatin1(l.key)),
                                             l.locator ? d.fieldIndex(QString::fromLatin1(l.locator)) : -1,
                                             l.locator ? rt::LocatorKind::Incremental : rt::LocatorKind::None);
            orders.push_back(order);
            if (l.filter)
                b.setFilter(order, QString::fromLatin1(l.filter));
            // The limit comes from a field of the parent's file, so the parent's highlighted
            // record has to be fetched before this list is read. follow keeps that order.
            if (l.parent >= 0) {
                rt::RecordFile &parent = s.lists[size_t(l.parent)].file().file();
                b.addRange(order, d.fieldIndex(QString::fromLatin1(l.rangeField)), parent,
                           parent.decl().fieldIndex(QString::fromLatin1(l.parentField)));
            }
            for (const char *col : l.columns) {
                const QString name = QString::fromLatin1(col);
                const int own = d.fieldIndex(name);
                // The prefix must match as well as the field. Accs:AccCode in a list of cost lines
                // belongs to the joined accounts file and goes on to the search below.
                if (own >= 0 && name.section(QLatin1Char(':'), 0, 0).compare(d.prefix, Qt::CaseInsensitive) == 0) {
                    b.addColumn(own);
                    continue;
                }
                // The first join whose file knows the name supplies the column. A name found
                // nowhere adds no column and gives no message.
                for (size_t j = 0; j < l.joins.size(); ++j) {
                    const int f = l.joins[j].file().file().decl().fieldIndex(name);
                    if (f >= 0) {
                        b.addColumn(f, int(j));
                        break;
                    }
                }
            }
        }
        // The period as the lists' filters: whole day numbers of the window's own.
        auto applyDates = [&] {
            // Writes the current dates into the filter text, for example (PayC:TranDate >= 970 AND
            // PayC:TranDate <= 1000). `start` and `end` are captured by reference, so each call
            // takes their latest values. The lists are not read here; reread does that.
            for (size_t i = 0; i < s.lists.size(); ++i)
                if (const char *field = s.lists[i].dateField)
                    browses[i]->setFilter(orders[i], QStringLiteral("(%1 >= %2 AND %1 <= %3)")
                                                         .arg(QString::fromLatin1(field))
                                                         .arg(start)
                                                         .arg(end));
        };
        // Needed before the window opens, so that the first reading is already limited to the
        // period.
        applyDates();

        // The sums of what a list holds: its records under its limit and period.
        auto sum = [&](size_t i) {
            const ListSpec &l = s.lists[i];
            if (l.totals.empty())
                return;
            const rt::BusyCursor busy;
            const rt::FileDecl &d = l.file().file().decl();
            // A record buffer and file object of its own let the scan run through the records
            // without moving the browse's file or overwriting the highlighted record. The buffer
            // is declared before the file object that uses it, so it is destroyed after it.
            QByteArray buffer(d.recordSize, '\0');
            rt::RecordFile f(d, buffer.data());
            std::vector<double> sums(l.totals.size(), 0);
            // If this open fails, the sums stay 0 and are shown as such.
            if (f.open(rt::openmode::ReadOnly | rt::openmode::DenyNone)) {
                const int key = d.keyIndex(QString::fromLatin1(l.key));
                const rt::FieldDecl *range = nullptr;
                QVariant rangeValue;
                if (l.parent >= 0) {
                    rt::RecordFile &parent = s.lists[size_t(l.parent)].file().file();
                    const rt::FileDecl &pd = parent.decl();
                    range = &d.fields[size_t(d.fieldIndex(QString::fromLatin1(l.rangeField)))];
                    // Taken from the parent's buffer as it stands. follow fills it with the
                    // highlighted record, or clears it when the parent list is empty.
                    rangeValue = rt::fieldValue(pd.fields[size_t(pd.fieldIndex(QString::fromLatin1(l.parentField)))],
                                                parent.buffer());
                    f.clearBuffer();
                    (void)rt::setFieldValue(*range, f.buffer(), rangeValue);
                    f.setFromBuffer(key, 1);
                } else {
                    // A list without a parent is summed from the start of its file, all records in
                    // key order.
                    f.set(key);
                }
                const rt::FieldDecl *date =
                    l.dateField ? &d.fields[size_t(d.fieldIndex(QString::fromLatin1(l.dateField)))] : nullptr;
                const double limit = range ? number(rangeValue) : 0;
                while (f.next()) {
                    // Key order keeps the parent's records together, so the first other value ends
                    // the scan. The dates follow no such order, so a record outside the period is
                    // skipped and the scan goes on.
                    if (range && number(rt::fieldValue(*range, f.buffer())) != limit)
                        break;
                    if (date) {
                        const qint64 day = rt::fieldValue(*date, f.buffer()).toLongLong();
                        // Must agree with the filter of applyDates, both bounds included: for 970
                        // to 1000, day 970 and day 1000 count, 969 and 1001 do not. Otherwise the
                        // sums would differ from the records listed.
                        if (day < start || day > end)
                            continue;
                    }
                    for (size_t t = 0; t < l.totals.size(); ++t)
                        sums[t] += number(rt::fieldValue(
                            d.fields[size_t(d.fieldIndex(QString::fromLatin1(l.totals[t].field)))], f.buffer()));
                }
            }
            for (size_t t = 0; t < l.totals.size(); ++t) {
                const auto picture = rt::Picture::parse(zrv01::trade::totalPicture(QString::fromLatin1(l.totals[t].picture)));
                // Adding doubles leaves small binary remainders, such as 0.1 + 0.2 =
                // 0.30000000000000004. Rounding to three decimals removes them and still keeps the
                // three places of the quantities.
                const double v = rt::Decimal::fromDouble(sums[t], 3).toDouble();
                // A picture that can't be parsed falls back to the plain number.
                w.setText(c.totals[i][t], picture ? picture->format(v) : QString::number(v));
            }
        };
        // The sums are made anew after each refresh of their list. `i` is captured by value
        // because the loop variable is gone by the time the hook runs.
        for (size_t i = 0; i < browses.size(); ++i)
            browses[i]->addAfterRefreshHook([&sum, i] { sum(i); });

        // A limited list follows the highlighted record of the list that limits it.
        bool shown = false;
        // The position of the record each list was last matched to. The starting -1 differs from
        // the 0 that highlighted gives for a list with no highlighted row.
        std::vector<qint64> followed(browses.size(), -1);
        auto highlighted = [](rt::Browse &b) -> qint64 {
            const int row = b.highlighted();
            return row < 0 ? 0 : b.page()[size_t(row)].position;
        };
        // Reads a list again from its start; a list of the period takes the dates as they stand.
        auto reread = [&](size_t i) {
            if (s.lists[i].dateField)
                browses[i]->selectOrder(orders[i]);
            else
                browses[i]->refresh(true);
        };
        // Brings the buffers and limited lists into line from list `from` on. When another payment
        // is highlighted, follow(0) fetches that payment, then rereads its lines and its costs,
        // fetching the highlighted record of each.
        auto follow = [&](size_t from) {
            for (size_t i = from; i < browses.size(); ++i) {
                rt::Browse &b = *browses[i];
                // List `from` itself is not reread, since starting it again would lose the row the
                // user has just moved to.
                if (i > from && s.lists[i].parent >= 0)
                    reread(i);
                // An empty list clears its buffer, so that the lists it limits don't go on showing
                // the records of the parent highlighted before.
                if (b.page().empty())
                    s.lists[i].file().file().clearBuffer();
                else
                    (void)b.fetchHighlighted();
                // Noted once the list has settled; otherwise the after-event hook would take the
                // same record for a new one and follow again.
                followed[i] = highlighted(b);
            }
        };
        // The order matters: first the filters, then the first list under them, then the limited
        // lists, which depend on the record highlighted in it.
        auto refreshAll = [&] {
            applyDates();
            reread(0);
            follow(0);
        };
        w.on(rt::Event::OpenWindow, 0, [&] {
            w.setValue(c.start, start);
            w.setValue(c.end, end);
        });
        // Only now is a parent record fetched, so the limited lists get their first reading with
        // the right limit here.
        w.addAfterOpenHook([&](rt::Window &) {
            shown = true;
            follow(0);
        });
        // Runs after every event, so it catches a moved highlight whatever moved it. Until the
        // window has opened there is nothing to follow.
        w.addAfterEventHook([&](rt::Window &) {
            if (!shown)
                return;
            for (size_t i = 0; i < browses.size(); ++i)
                if (highlighted(*browses[i]) != followed[i]) {
                    // One call is enough: follow goes on to the last list and updates `followed`
                    // for all of them from i on.
                    follow(i);
                    return;
                }
        });
        // The filters are rewritten at once because sum reads `start` directly. A list read later
        // for some other reason then shows the same period as its sums.
        w.on(rt::Event::Accepted, c.start, [&] { start = w.value(c.start).toLongLong(); applyDates(); });
        // Leaving the ending date, changed or not, reads every list again with both dates.
        bool inEnd = false;
        // Clearing `inEnd` first prevents a second reading. After a changed date, Accepted reads
        // the lists and the Selected event of the next control finds the flag down. After an
        // unchanged one no Accepted has cleared it, so Selected does the reading.
        auto endAccepted = [&] {
            inEnd = false;
            start = w.value(c.start).toLongLong();
            // A value that does not convert to a number becomes 0, and an ending day of 0 leaves
            // out every record dated later.
            end = w.value(c.end).toLongLong();
            refreshAll();
        };
        w.on(rt::Event::Accepted, c.end, endAccepted);
        w.on(rt::Event::Selected, -1, [&] {
            const int now = w.currentEvent().control;
            if (now == c.end)
                inEnd = true;
            else if (inEnd)
                endAccepted();
        });
        w.on(rt::Event::Accepted, c.close, [&] { w.close(ResponseCancelled); });
        (void)w.ask();
    }
    // The browses and the window are already gone, as their block has ended. Files close in the
    // reverse of the order they were opened.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    // Every way out ends here, a failed open included, so the caller always finds the request
    // cleared and the response cancelled.
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = ResponseCancelled;
}

} // namespace

// These give the bare windows, without files, lists read or handlers. Their numbers must stay the
// same as those of the procedures below, as both pick from the table in spec.
std::unique_ptr<rt::Window> viewAccountsDatesWindow() { return declare(spec(0)); }
std::unique_ptr<rt::Window> viewAllAccountsDatesWindow() { return declare(spec(1)); }
std::unique_ptr<rt::Window> viewDeliveriesDatesWindow() { return declare(spec(2)); }
std::unique_ptr<rt::Window> viewPaymentsDatesWindow() { return declare(spec(3)); }

} // namespace zrv06

// The period applies to the second list, the cost lines of the highlighted account. The list of
// accounts has no date filter.
void VIEWACCOUNTSDATES()
{
    zrv06::run(0);
}

// A single list without a parent: its sums read the whole file of cost lines, and the account's
// code and description come from a join.
void VIEWALLACCOUNTSDATES()
{
    zrv06::run(1);
}

// The period limits the delivery notes; the lines below are chosen by the highlighted note alone,
// whatever the dates.
void VIEWDELIVERIESDATES()
{
    zrv06::run(2);
}

// Two lists hang on the highlighted payment, its lines and its costs. Only the payments themselves
// have totals.
void VIEWPAYMENTSDATES()
{
    zrv06::run(3);
}
