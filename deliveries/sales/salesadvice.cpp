// SALESADVICE: the sales advices of the delivery line in MrDelND's buffer (of the note in
// MrDelNH's buffer), added, changed and deleted in the rows of the list, with their totals under
// it. Each advice written re-posts the note and its lines from their advices in the same
// transaction.
#include "deliveries/salesprocedures.h"

#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/quantitypicture.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/sales/advicelist.h"
#include "deliveries/windowfiles.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// Checks the user's rights, opens the files, then builds one window, hands it to an AdviceList and
// runs it until it closes. The AdviceList keeps the rows and their totals; the code here tells it
// which controls and columns to use, answers whether a request is allowed and copies its totals
// into the entries. The control numbers are the places at which declare() adds the controls,
// counted from 1, so the two must keep the same order.
enum Control : int {
    List = 1, Select, Insert, Change, Delete,
    SoldPrompt, SoldTotal, DestroyedPrompt, DestroyedTotal, RejectedPrompt, RejectedTotal,
    SalesPrompt, SalesTotal, DeductionsPrompt, DeductionsTotal,
    Close, Help,
};

// Numbered as the names stand in the list given to the guard in run(): Insert:3 is second,
// Change:3 third, Delete:3 fourth.
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Sales Advices for"),
                                               QSize(500, 230));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("SalesAdvice"));
    // The format holds nine columns; the layout in run() refers to them by place from 0, so a
    // column added or moved here must be renumbered there.
    w.add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("48R(2)|M~Sales Date~C(0)@d17@10C|M@s1@52R(2)|M~Sold~C(0)@n13.3b@"
                          "52R(2)|M~Destroyed~C(0)@n13.3b@52R(2)|M~Rejected~C(0)@n13.3b@"
                          "56R(2)|M~Price~C(0)@n-13.5b@56R(2)|M~Sales Income~C(0)@n-13.2b@"
                          "56R(2)|M~Prov Deduct~C(0)@n-13.2@24L(2)|M~Vat Code~@s2@"),
           {}, {}, QStringLiteral("The sales advices of the delivery line")});
    rt::ControlDecl select{rt::ControlType::Button, QStringLiteral("?Select:2"), QStringLiteral("&Select")};
    // Hidden but still added: it holds place 2, and without it every later control would be one
    // number lower than its name.
    select.hidden = true;
    w.add(select);
    w.add({rt::ControlType::Button, QStringLiteral("?Insert:3"), QStringLiteral("&Insert")});
    w.add({rt::ControlType::Button, QStringLiteral("?Change:3"), QStringLiteral("&Edit")});
    w.add({rt::ControlType::Button, QStringLiteral("?Delete:3"), QStringLiteral("&Delete")});
    const struct
    {
        const char *prompt, *picture;
    } totals[] = {{"Sold:", "@n13.3b"}, {"Destroyed:", "@n13.3b"}, {"Rejected:", "@n13.3b"},
                  {"Sales:", "@n13.2b"}, {"Deductions:", "@n13.2b"}};
    // Each round adds a prompt and then its entry, so the five rounds fill places 6 to 15, from
    // SoldPrompt to DeductionsTotal.
    for (const auto &t : totals) {
        w.add({rt::ControlType::Prompt, {}, QString::fromLatin1(t.prompt)});
        // Wide enough for a year's deliveries of a large farm.
        rt::ControlDecl total{rt::ControlType::Entry, {}, {}, zrv01::trade::totalPicture(QString::fromLatin1(t.picture))};
        total.readOnly = true;
        w.add(total);
    }
    w.add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    w.add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
    // Help is 17, the last place. This catches a control too many or too few in debug builds, but
    // not two that are swapped.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

// Gives a total the decimals its entry shows: 3 for quantities, 2 for money.
QVariant amount(double value, int places)
{
    return QVariant::fromValue(rt::Decimal::fromDouble(value, places));
}

int run()
{
    rt::AccessGuard guard(QStringLiteral("SalesAdvice"), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
    // A refusal leaves before any file is opened, so there is nothing to close; the request is
    // cleared.
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({}, &RELATE_MrSAdv());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    // The field has a fixed width, so its size bounds the read and the padding is trimmed. The
    // hook holds its own copy: DN1 gives "Sales Advices for (DN1)".
    const QString number = QString::fromLatin1(DELND().DNNumber, int(sizeof DELND().DNNumber)).trimmed();
    w.addAfterOpenHook([number](rt::Window &opened) {
        opened.setCaption(opened.caption() + QStringLiteral(" (") + number + QLatin1Char(')'));
    });
    guard.addGuard(InsertFlag, Insert);
    guard.addGuard(ChangeFlag, Change);
    guard.addGuard(DeleteFlag, Delete);
    rt::attachAccessGuard(w, guard);

    int answer = ResponseCancelled;
    {
        // The inner block ends the list before the files are closed below; answer is declared
        // outside to outlive it.
        AdviceList::Layout layout;
        layout.list = List;
        layout.insert = Insert;
        layout.change = Change;
        layout.erase = Delete;
        layout.date = 0;
        layout.tick = 1;
        layout.sold = 2;
        layout.destroyed = 3;
        layout.rejected = 4;
        layout.price = 5;
        layout.income = 6;
        layout.deductions = 7;
        layout.vat = 8;
        AdviceList advices(w, layout);
        rt::Browse &b = advices.browse();
        b.setSelectControl(Select);
        b.setCloseControl(Close);
        // Any request other than insert or change is judged as a delete. Both the flag and the
        // button's own guard must agree.
        advices.setRequestAllowed([&guard](int request) {
            const int flag = request == RequestInsert ? InsertFlag : request == RequestChange ? ChangeFlag : DeleteFlag;
            const int control = request == RequestInsert ? Insert : request == RequestChange ? Change : Delete;
            return rt::ActionList::allows(guard.flags(), flag) && !guard.refuses(control);
        });
        advices.setTotalsShown([&w, &advices] {
            const AdviceTotals &t = advices.totals();
            w.setValue(SoldTotal, amount(t.sold, 3));
            w.setValue(DestroyedTotal, amount(t.destroyed, 3));
            w.setValue(RejectedTotal, amount(t.rejected, 3));
            w.setValue(SalesTotal, amount(t.sales, 2));
            w.setValue(DeductionsTotal, amount(t.deductions, 2));
        });
        // The list enables Edit and Delete when it has rows; the rights disable them again.
        b.addAfterRefreshHook([&w, &guard] {
            rt::WindowControls controls(w);
            guard.apply(controls);
        });
        // The callbacks are set before this call, as the window runs within it.
        answer = w.ask();
    }
    return files.close(answer, true);
}

} // namespace

// Gives the bare declaration, with no rights checked, files opened or list attached.
std::unique_ptr<rt::Window> salesAdviceWindow()
{
    return declare();
}

} // namespace zrv05

void SALESADVICE()
{
    (void)zrv05::run();
}
