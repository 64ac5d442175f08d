// The advices of one delivery line edited in place (see advicelist.h). The row's texts are what
// the user sees; a price or income that a rule worked out keeps its exact value when the row is
// written, as long as its text was not changed.
#include "deliveries/sales/advicelist.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "deliveries/frame/frame.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv05 {

namespace {

// A value a rule put into a cell, with the text it showed there.
struct Worked
{
    double value = 0;
    QString text;
};

} // namespace

struct AdviceList::Private
{
    rt::Window &window;
    Layout layout;
    rt::BrowseView view{ACCESS_MrSAdv().file()};
    std::unique_ptr<rt::Browse> browse;
    std::unique_ptr<rt::EditInPlace> eip;
    AdviceTotals totals;
    bool changed = false;
    bool freshRow = false;                 // Insert opened a row that has not been primed yet
    std::optional<Worked> price, income;   // worked out by the rules in the row under edit
    std::optional<double> deductions;
    MrDelNDRecord line{};                  // the line whose advice is under edit
    std::function<bool(int)> allowed;
    std::function<bool()> locked;
    std::function<void()> totalsShown, afterChange;

    Private(rt::Window &w, const Layout &l) : window(w), layout(l) {}

    QString pictureOf(int column) const
    {
        const auto format = rt::ListFormat::parse(window.format(layout.list));
        return format && column < int(format->columns().size()) ? format->columns()[size_t(column)].picture
                                                                : QString();
    }
    QString shown(int column, double value) const
    {
        return rt::picturetext::format(pictureOf(column), QVariant::fromValue(rt::Decimal::fromDouble(value, 6)));
    }
    // The value that the text of a cell stands for (0 for a blank or faulty text).
    double typed(int column) const
    {
        const auto value = rt::picturetext::parse(pictureOf(column), eip->text(column));
        if (!value)
            return 0;
        return value->metaType() == QMetaType::fromType<rt::Decimal>() ? value->value<rt::Decimal>().toDouble()
                                                                      : value->toDouble();
    }
    // The advice as stored, of the row under edit (a new row's primed record).
    MrSAdvRecord stored() const
    {
        MrSAdvRecord r{};
        const int row = browse->highlighted();
        if (row >= 0 && row < int(browse->page().size()))
            std::memcpy(&r, browse->page()[size_t(row)].record.constData(), sizeof r);
        return r;
    }
    double maximum() const
    {
        const MrSAdvRecord own = stored();
        return adviceMaximum(line.QtyLoaded, totals, own.QtySold + own.Destroyed + own.ExportRejected);
    }

    void resetRow()
    {
        price.reset();
        income.reset();
        deductions.reset();
    }

    bool requestOf(const rt::WindowEvent &e, int *request) const
    {
        if (e.event != rt::Event::Accepted)
            return false;
        if (e.control == layout.list && browse->selecting())
            return false;
        if (e.control == layout.insert)
            *request = RequestInsert;
        else if (e.control == layout.change || (e.control == layout.list && !eip->isEditing()))
            *request = RequestChange;
        else if (e.control == layout.erase)
            *request = RequestDelete;
        else
            return false;
        return true;
    }

    // Before a request reaches the list: an export note takes none, a complete note's advices
    // stay as they are and the window closes.
    bool admit(const rt::WindowEvent &e)
    {
        int request = 0;
        if (!requestOf(e, &request))
            return true;
        if (request != RequestInsert && browse->page().empty())
            return true;
        if (locked && locked())
            return false;
        if (allowed && !allowed(request))
            return true;   // the list refuses it for the rights
        if (DELNH().Complete) {
            (void)rt::message(inLanguage("Delivery completed, cannot edit", "Aflewering is voltooi, kan nie wysig"),
                              inLanguage("Warning", "Waarskuwing"));
            window.close(ResponseCancelled);
            return false;
        }
        changed = true;
        line = DELND();
        resetRow();
        freshRow = request == RequestInsert;
        return true;
    }

    // A new row starts today with what the line has left.
    void primeRow()
    {
        if (!freshRow || !eip->isNewRow())
            return;
        freshRow = false;
        eip->setText(layout.date, rt::picturetext::format(pictureOf(layout.date), qint64(rt::today())));
        eip->setText(layout.sold, shown(layout.sold, line.QtyLoaded - totals.accounted()));
    }

    bool capped(double sold, double destroyed)
    {
        const Capped c = capAdvice(maximum(), sold, destroyed, stored().ExportRejected);
        if (!c.over)
            return true;
        (void)rt::message(inLanguage("You are selling, destroying and rejecting more than you loaded ...|"
                                     "Resetting to Maximum quantity",
                                     "U verkoop, vernietig en verwerp meer as wat gelaai was ...|"
                                     "Herstel na Maksimum hoeveelheid"),
                          inLanguage("Quantity Problems!", "Hoeveelheid Probleme!"), rt::MessageIcon::Exclamation);
        eip->setText(layout.sold, shown(layout.sold, c.sold));
        return !c.stillOver;
    }

    double priceTyped() const { return price && eip->text(layout.price) == price->text ? price->value : typed(layout.price); }
    double incomeTyped() const
    {
        return income && eip->text(layout.income) == income->text ? income->value : typed(layout.income);
    }

    // Whether the income cell holds another text than the rules or the stored advice put there.
    bool incomeEdited() const
    {
        const QString text = eip->text(layout.income);
        return income ? text != income->text : text != shown(layout.income, stored().SalesIncome);
    }

    void deduct()
    {
        deductions = CALCMARKETDEDUCTIONS(incomeTyped(), typed(layout.sold));
        eip->setText(layout.deductions, shown(layout.deductions, *deductions));
    }

    // A VAT code that is not on file is chosen from the VAT rates.
    void checkVatCode()
    {
        const QString code = eip->text(layout.vat).trimmed();
        if (code.isEmpty() || !ACCESS_MrVat().useFile())
            return;
        const MrVatRecord kept = VAT();
        ACCESS_MrVat().file().clearBuffer();
        const QByteArray bytes = code.toLatin1().leftJustified(int(sizeof VAT().VatCode), ' ', true);
        std::memcpy(VAT().VatCode, bytes.constData(), sizeof VAT().VatCode);
        if (ACCESS_MrVat().tryFetch(VAT_VATCODEKEY)) {
            VAT() = kept;
            return;
        }
        const int request = GLOBALREQUEST();
        GLOBALREQUEST() = RequestSelect;
        VATRATES();
        GLOBALREQUEST() = request;
        if (GLOBALRESPONSE() == ResponseCompleted)
            eip->setText(layout.vat, QString::fromLatin1(VAT().VatCode, int(sizeof VAT().VatCode)).trimmed());
    }

    bool cellDone(int column)
    {
        if (column == layout.sold || column == layout.destroyed)
            return capped(typed(layout.sold), typed(layout.destroyed));
        if (column == layout.price) {
            const double value = zrv01::trade::salesIncome(typed(layout.sold), priceTyped());
            income = Worked{value, shown(layout.income, value)};
            eip->setText(layout.income, income->text);
            deduct();
        } else if (column == layout.income) {
            // The price is worked back from an income the user typed, never from one the price
            // cell worked out or the one stored: 12.5 at 110.55 is 1,381.88, which would give
            // 110.5504 back.
            const double value = incomeTyped();
            if (value != 0 && incomeEdited()) {
                const double p = priceFromIncome(value, typed(layout.sold), priceTyped());
                price = Worked{p, shown(layout.price, p)};
                eip->setText(layout.price, price->text);
                income = Worked{value, eip->text(layout.income)};
            }
            deduct();
        } else if (column == layout.vat) {
            checkVatCode();
        }
        return true;
    }

    // The row's record as it is written: the line's codes, the exact price and income, the
    // deductions worked out, and the VAT of its income.
    void beforeSave()
    {
        MrSAdvRecord &a = SADV();
        const MrSAdvRecord before = stored();
        std::memcpy(a.DNNumber, layout.numberFromLine ? line.DNNumber : DELNH().DNNumber, sizeof a.DNNumber);
        a.ItemAutoNumber = line.ItemAutoNumber;
        a.CropNumber = line.CropNumber;
        a.VarietyNumber = line.VarietyNumber;
        a.GradeNumber = line.GradeNumber;
        a.PackNumber = line.PackNumber;
        std::memcpy(a.PalletNo, line.PalletNo, sizeof a.PalletNo);
        if (price && eip->text(layout.price) == price->text)
            a.PriceSold = price->value;
        else if (eip->text(layout.price) == shown(layout.price, before.PriceSold))
            a.PriceSold = before.PriceSold;
        if (income && eip->text(layout.income) == income->text)
            a.SalesIncome = income->value;
        else if (eip->text(layout.income) == shown(layout.income, before.SalesIncome))
            a.SalesIncome = before.SalesIncome;
        if (deductions)
            a.Deductions = *deductions;
        SALESADVICEVAT();
    }

    bool saveCheck()
    {
        // The quantities stay within the line whichever cells the row passed.
        return capped(SADV().QtySold, SADV().Destroyed);
    }

    void sum()
    {
        (void)sumAdvices(DELND().ItemAutoNumber, &totals);
        if (totalsShown)
            totalsShown();
    }
};

AdviceList::AdviceList(rt::Window &window, const Layout &layout)
    : d(std::make_unique<Private>(window, layout))
{
    Private *p = d.get();
    // Ahead of the list's own handling of its buttons.
    window.addEventFilter([p](rt::Window &, const rt::WindowEvent &e) { return p->admit(e); });

    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    const rt::FileDecl &ad = advices.decl();
    d->view.addFilterFile(ACCESS_MrDelND().file());
    d->browse = std::make_unique<rt::Browse>(window, layout.list, d->view, RELATE_MrSAdv());
    rt::Browse &b = *d->browse;
    b.setInsertControl(layout.insert);
    b.setChangeControl(layout.change);
    b.setDeleteControl(layout.erase);
    const int order = b.addSortOrder(SADV_ITEMAUTONUMBERKEY, -1, rt::LocatorKind::None);
    b.addRange(order, ad.fieldIndex(QStringLiteral("SAdv:ItemAutoNumber")), ACCESS_MrDelND().file(),
               ACCESS_MrDelND().file().decl().fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
    std::vector<std::pair<int, const char *>> columns = {
        {layout.date, "SAdv:SalesDate"}, {layout.tick, "SAdv:Transferred"}, {layout.sold, "SAdv:QtySold"},
        {layout.destroyed, "SAdv:Destroyed"}, {layout.rejected, "SAdv:ExportRejected"},
        {layout.price, "SAdv:PriceSold"}, {layout.income, "SAdv:SalesIncome"},
        {layout.deductions, "SAdv:Deductions"}, {layout.vat, "SAdv:VatCode"}};
    std::sort(columns.begin(), columns.end());
    for (const auto &[column, field] : columns)
        if (column >= 0)
            b.addColumn(ad.fieldIndex(QString::fromLatin1(field)));
    b.addHidden(ad.fieldIndex(QStringLiteral("SAdv:ItemAutoNumber")));
    if (layout.tick >= 0) {
        const QString tick = QString(QChar(0x2713));
        zrv04::addRowText(window, b, layout.tick, 1, [tick](const rt::BrowseRow &row) {
            return reinterpret_cast<const MrSAdvRecord *>(row.record.constData())->Transferred ? tick : QString();
        });
    }
    b.setRequestAllowed([p](int request) { return !p->allowed || p->allowed(request); });
    // Every write of an advice re-posts its note in the same transaction.
    b.setConfirmDelete([p] {
        if (FCDELETE() && writeAdviceRow(2) && p->afterChange)
            p->afterChange();
        return false;   // deleted here, or not at all
    });
    b.addAfterRefreshHook([p] { p->sum(); });

    d->eip = std::make_unique<rt::EditInPlace>(b);
    rt::EditInPlace &eip = *d->eip;
    for (int column : {layout.tick, layout.rejected, layout.deductions})
        if (column >= 0)
            eip.setEditable(column, false);
    eip.setUpperCase(layout.vat);
    eip.setCellDone([p](int column) { return p->cellDone(column); });
    eip.setBeforeSave([p] { p->beforeSave(); });
    eip.setSaveCheck([p] { return p->saveCheck(); });
    eip.setWriter([p] { return writeAdviceRow(p->eip->isNewRow() ? 0 : 1); });
    eip.setAfterSave([p] {
        p->resetRow();
        if (p->afterChange)
            p->afterChange();
    });
    // After the list opened the new row.
    window.on(rt::Event::Accepted, layout.insert, [p] { p->primeRow(); });
}

AdviceList::~AdviceList() = default;

rt::Browse &AdviceList::browse() { return *d->browse; }
const AdviceTotals &AdviceList::totals() const { return d->totals; }
bool AdviceList::changed() const { return d->changed; }
bool AdviceList::finishRow() { return !d->eip->isEditing() || d->eip->save(); }
void AdviceList::setRequestAllowed(std::function<bool(int)> allowed) { d->allowed = std::move(allowed); }
void AdviceList::setLocked(std::function<bool()> locked) { d->locked = std::move(locked); }
void AdviceList::setTotalsShown(std::function<void()> shown) { d->totalsShown = std::move(shown); }
void AdviceList::setAfterChange(std::function<void()> changed) { d->afterChange = std::move(changed); }

} // namespace zrv05
