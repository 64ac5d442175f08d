// EXPORTDESTROYED: the destroyed export produce of the delivery line in MrDelND's buffer, typed
// per sales advice in the list itself. What an advice may destroy is what the line loaded less
// the line's other advices and its own rejected produce; the rest of that is sold, at the
// advice's income's price. Each advice written re-posts its note from its advices in the same
// transaction.
#include "deliveries/salesprocedures.h"

#include <cstring>

#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/frame/frame.h"
#include "deliveries/sales/advicerules.h"
#include "deliveries/windowfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The numbers follow the order in which declare() adds the controls, so a control added or moved
// there must be moved here too.
enum Control : int { List = 1, Close, Insert, Change, Delete };
// Positions in the rights string that run() gives the guard, where Access is the first.
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };
// Counted from 0 in the order of run()'s addColumn calls, which must match the columns of the
// list's format.
constexpr int DestroyedColumn = 2;

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"),
                                               QStringLiteral("Export Produce Destroyed"), QSize(360, 160));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ExportDestroyed"));
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("48R(2)|M~SaleDate~C(0)@d17@52R(2)|M~Qty Sold~C(0)@n13.3b@"
                          "52R(2)|M~Destroyed~C(0)@n13.3b@52R(2)|M~Rejected~C(0)@n13.3b@"
                          "56R(2)|M~Sales Income~C(0)@n13.2b@56R(2)|M~Price Sold~C(0)@n13.2b@"),
           {}, {}, QStringLiteral("The sales advices of the delivery line")});
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    // Advices are added and deleted elsewhere: Insert and Delete are there for the rights only.
    const struct
    {
        const char *use, *text;
        bool shown;
    } buttons[] = {{"?Insert", "&Insert", false}, {"?Change", "&Edit", true}, {"?Delete", "&Delete", false}};
    // The buttons not shown are still added, so that the control numbers hold and the guard has
    // something to attach its flags to.
    for (const auto &button : buttons) {
        rt::ControlDecl b{rt::ControlType::Button, QString::fromLatin1(button.use), QString::fromLatin1(button.text)};
        b.hidden = !button.shown;
        b.disabled = !button.shown;
        w.add(b);
    }
    Q_ASSERT(w.lastControl() == Delete);
    return window;
}

// Holds one run of the window. The list's refresh reads the totals, the cell and save checks
// measure the typed quantity against them, and the writer stores the row.
class ExportDestroyed
{
public:
    int run();

private:
    double available() const;
    bool checked(double destroyed);

    rt::Window *m_window = nullptr;
    // This and the edit pointer refer to locals of run(), valid only while its inner block lasts;
    // the checks use them from callbacks.
    rt::Browse *m_browse = nullptr;
    rt::EditInPlace *m_eip = nullptr;
    // The line's stored advices, including the one under edit, as of the last refresh.
    AdviceTotals m_totals;
};

// What the advice under edit may destroy: the line's load less the other advices and its own
// rejected produce.
double ExportDestroyed::available() const
{
    // The own share comes from the list's stored row, not from the MrSAdv buffer, which may hold
    // edited values that `m_totals` does not count. Without a highlighted row it stays zero, as
    // for a new advice.
    MrSAdvRecord own{};
    const int row = m_browse->highlighted();
    if (row >= 0 && row < int(m_browse->page().size()))
        std::memcpy(&own, m_browse->page()[size_t(row)].record.constData(), sizeof own);
    // Example: 100 loaded, 30 on other advices, and this one with sold 60, destroyed 4 and
    // rejected 6. Its maximum is 70, and less its rejected 6 it may destroy 64, the 4 already
    // destroyed included.
    return adviceMaximum(DELND().QtyLoaded, m_totals, own.QtySold + own.Destroyed + own.ExportRejected)
           - own.ExportRejected;
}

bool ExportDestroyed::checked(double destroyed)
{
    const double most = available();
    if (!beyond(destroyed, most))
        return true;
    (void)rt::message(inLanguage("You are destroying more than what is available ...",
                                 "U vernietig meer as wat beskikbaar is ..."),
                      inLanguage("Probably a typing error!", "Seker 'n tik fout!"), rt::MessageIcon::Information);
    // The cell gets the largest quantity allowed, with the three decimals that the comparison
    // uses. The result is still false, so the user sees the corrected figure before it is
    // accepted: 70 typed where 64 is available becomes 64.000.
    m_eip->setText(DestroyedColumn, rt::picturetext::format(QStringLiteral("@n13.3b"),
                                                            QVariant::fromValue(rt::Decimal::fromDouble(most, 3))));
    return false;
}

int ExportDestroyed::run()
{
    rt::AccessGuard guard(QStringLiteral("ExportDestroyed"), QStringLiteral("Access|Insert|Change|Delete"));
    // Runs before the files are opened, so a user without rights leaves nothing to close. The
    // global request is cleared on this path too.
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({}, &RELATE_MrSAdv());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    guard.addGuard(InsertFlag, Insert);
    guard.addGuard(ChangeFlag, Change);
    guard.addGuard(DeleteFlag, Delete);
    rt::attachAccessGuard(w, guard);
    GLOBALREQUEST() = 0;
    // Declared outside the block so that the view, list and editor are gone before the files are
    // closed below.
    int answer = ResponseCancelled;
    {
        rt::RecordFile &advices = ACCESS_MrSAdv().file();
        const rt::FileDecl &ad = advices.decl();
        rt::BrowseView view(advices);
        view.addFilterFile(ACCESS_MrDelND().file());
        rt::Browse b(w, List, view, RELATE_MrSAdv());
        m_browse = &b;
        b.setChangeControl(Change);
        b.setCloseControl(Close);
        const int order = b.addSortOrder(SADV_ITEMAUTONUMBERKEY, -1, rt::LocatorKind::None);
        // Ties the list to the line in the MrDelND buffer, so that record must stay in place while
        // the window is open.
        b.addRange(order, ad.fieldIndex(QStringLiteral("SAdv:ItemAutoNumber")), ACCESS_MrDelND().file(),
                   ACCESS_MrDelND().file().decl().fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
        for (const char *f : {"SAdv:SalesDate", "SAdv:QtySold", "SAdv:Destroyed", "SAdv:ExportRejected",
                              "SAdv:SalesIncome", "SAdv:PriceSold"})
            b.addColumn(ad.fieldIndex(QString::fromLatin1(f)));
        // Each refresh sums the advices again, so after a row is written the next check starts
        // from the stored quantities. The user's rights are then applied to the buttons again.
        b.addAfterRefreshHook([this, &w, &guard] {
            (void)sumAdvices(DELND().ItemAutoNumber, &m_totals);
            rt::WindowControls controls(w);
            guard.apply(controls);
        });
        rt::EditInPlace eip(b);
        m_eip = &eip;
        // The date, sold, rejected, income and price columns are for reading only; sold and price
        // are derived when the row is saved.
        for (int c = 0; c < 6; ++c)
            eip.setEditable(c, c == DestroyedColumn);
        // Checks the quantity on leaving its cell, from the text as typed, since the record may
        // not hold it yet. Text that does not parse counts as a default Decimal.
        eip.setCellDone([this](int column) {
            return column != DestroyedColumn || checked(rt::picturetext::parse(QStringLiteral("@n13.3b"),
                                                                               m_eip->text(DestroyedColumn))
                                                            .value_or(QVariant())
                                                            .value<rt::Decimal>()
                                                            .toDouble());
        });
        // The rest of what the advice may account for is sold, at the income's price.
        eip.setSaveCheck([this] {
            MrSAdvRecord &a = SADV();
            // Tested again on the record's value, because the sold quantity below is derived from
            // it and would turn negative beyond the limit.
            if (!checked(a.Destroyed))
                return false;
            // With 64 available and 10 destroyed, 54 is sold, and an income of 1080 gives a price
            // of 20. The income itself never changes here. With the 6 rejected, the advice again
            // accounts for its full 70.
            a.QtySold = available() - a.Destroyed;
            a.PriceSold = unitPrice(a.SalesIncome, a.QtySold);
            return true;
        });
        // The advice and the re-post of its note are stored together.
        eip.setWriter([] { return writeAdviceRow(1); });
        answer = w.ask();
    }
    return files.close(answer, true);
}

} // namespace

// Gives the window as declared, without checking rights, opening files or attaching a list.
std::unique_ptr<rt::Window> exportDestroyedWindow()
{
    return declare();
}

} // namespace zrv05

// The caller must have the delivery line in the MrDelND buffer beforehand; the window's answer is
// dropped.
void EXPORTDESTROYED()
{
    (void)zrv05::ExportDestroyed().run();
}
