// The lists of payments: PAYMENTS (the payments received, by date or for one chosen agent), the
// selection lists of the payment-line form (SELECTDELIVERIES, SELECTDELIVERYDETAIL) and the income
// accounts with their form (SELECTSALESACCOUNTS, EDITSALESACCOUNTS).
#include "deliveries/paymentprocedures.h"

#include <QFileInfo>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymententry.h"
#include "deliveries/payments/paymentrules.h"
#include "deliveries/payments/paymentwindows.h"
#include "masterdata/accounttypes.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The lists set themselves up in their constructors, where columns, hidden fields, tabs, ranges
// and filters are declared, and a row callback turns a stored flag into a tick. The public
// procedures at the end build one such object and run it, while the window functions only build it
// and hand back its declared window. Records pass between windows through the shared buffers: the
// two delivery lists are ranged by the current agent or delivery note, so that record must be in
// place before they open. The list of payments ranges on an agent record of its own instead.
template<typename Record>
const Record &recordOf(const rt::BrowseRow &row)
{
    // The row's bytes are read in place as a Record, with no check of type or size, so Record must
    // be the record of the file the browse lists. The reference is good only while the row's bytes
    // are.
    return *reinterpret_cast<const Record *>(row.record.constData());
}

class Payments final : public zrv04::MasterBrowse
{
public:
    // m_chosen takes the agent file's declaration but m_agent as its buffer, so the agent tab
    // follows this window's choice and not whatever AGENT() holds at the time.
    Payments()
        : MasterBrowse(QStringLiteral("Payments"), QStringLiteral("Payments Received"), RELATE_MrPayH())
        , m_chosen(ACCESS_MrAgent().file().decl(), &m_agent)
    {
        m_agent = MrAgentRecord{};
        addJoin(ACCESS_MrAgent(), QStringLiteral("Agent:AgentNumberKey"), {"PayH:AgentNumber"});
        // The money columns hold a payment of 100,000,005.00 whole within the window's width.
        setFormat(QStringLiteral("50R(2)|M~Date Paid~C(0)@d17@10C|M@s1@92L(2)|M~Agent~@s25@52L(2)|M~Reference~@s15@"
                                 "60R(2)|M~Gross Amount~C(0)@n15.2@56R(2)|M~Costs~C(0)@n15.2b@"
                                 "56R(2)|M~VAT Amount~C(0)@n-15.2b@60R(2)|M~Nett Income~C(0)@n-15.2@"));
        // The order of these calls has to match the groups of the format: eight columns for eight
        // groups. The second group has no heading and takes Transferred, which prepare shows as a
        // tick.
        addColumn(QStringLiteral("PayH:DatePaid"));
        addColumn(QStringLiteral("PayH:Transferred"));
        addColumn(QStringLiteral("Agent:Name"));
        addColumn(QStringLiteral("PayH:Reference"));
        addColumn(QStringLiteral("PayH:GrossAmount"));
        addColumn(QStringLiteral("PayH:TotalAdjustments"));
        addColumn(QStringLiteral("PayH:VatPaid"));
        addColumn(QStringLiteral("PayH:NettIncome"));
        // Hidden fields have no group in the format, so adding one here does not shift the
        // columns.
        addHidden(QStringLiteral("PayH:PayAutoNumber"));
        addHidden(QStringLiteral("PayH:AgentNumber"));
        addTab(QStringLiteral("D&ate Paid"), QStringLiteral("PayH:DatePaidKey"), rt::LocatorKind::Step);
        const int agents = addTab(QStringLiteral("A&gent"), QStringLiteral("PayH:AgentNumberKey"), rt::LocatorKind::Step);
        // Matches PayH:AgentNumber to the number in m_agent: with 12 chosen there, the tab lists
        // the payments whose AgentNumber is 12. The date tab has no range and lists the payments
        // of all agents.
        addRange(agents, QStringLiteral("PayH:AgentNumber"), m_chosen, QStringLiteral("Agent:AgentNumber"));
        m_selectAgent = addTabButton(agents, QStringLiteral("Select an Agent"));
        setTip(m_selectAgent, QStringLiteral("Filter to one agent"));
        setDesignSize(QSize(460, 200));
        setUpdateProcedure([] { EDITPAYHEADER(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        const QString tick = QString(QChar(0x2713));
        // The first 1 is the column counted from 0, thus Transferred; moving that column means
        // changing this number too. The tick is captured by value because the callback runs after
        // prepare has returned.
        zrv04::addRowText(window, browse, 1, 1, [tick](const rt::BrowseRow &row) {
            return recordOf<MrPayHRecord>(row).Transferred != 0 ? tick : QString();
        });
        // A payment goes only while no form holds it as being entered (one without lines yet is
        // a form's new payment): it is taken for its delete.
        browse.setDeleteAction([] {
            // What was read before "Are you sure?" is what goes: nothing is read again, so the
            // delete's own check finds a change made meanwhile. One the accounting package has
            // already is asked about first, as a change is.
            if (!mayChangeExported(PAYH()))
                return;
            // Declared ahead of takePayment and in the same scope as the delete, so that it
            // outlives deleteRecord. Moving it into a smaller scope would end it before the delete
            // is done.
            zrv01::trade::PaymentTaking taking;
            const PaymentResult taken = takePayment(taking, PAYH().PayAutoNumber);
            if (taken.ok)
                (void)RELATE_MrPayH().deleteRecord();
            else
                reportPaymentFailure(taken);
        });
        // Borrows the agents' own list as a chooser. That list works through the global request
        // and AGENT(), so both are copied first and put back afterwards, and the rest of the
        // thread sees no change of agent.
        window.on(rt::Event::Accepted, m_selectAgent, [this, &browse] {
            const int request = GLOBALREQUEST();
            const MrAgentRecord kept = AGENT();
            GLOBALREQUEST() = RequestSelect;
            AGENTS();
            GLOBALREQUEST() = request;
            // Only a completed choice moves the range; closing the list without choosing keeps the
            // former agent. The number has to be copied before AGENT() is restored below, or the
            // old agent's number would be taken.
            if (GLOBALRESPONSE() == ResponseCompleted)
                m_agent.AgentNumber = AGENT().AgentNumber;
            // The answer belonged to the agents' list; left standing, it could be read as the
            // answer of this window.
            GLOBALRESPONSE() = 0;
            AGENT() = kept;
            browse.refresh(true);
        });
    }

    MrAgentRecord m_agent;      // the chosen agent; none each time the window opens
    rt::RecordFile m_chosen;    // m_agent as the agent tab's range reads it
    int m_selectAgent = 0;
};

// Offers the current agent's delivery notes that can still take a payment; which ones these are is
// decided by the tab's range and filter together.
class SelectDeliveries final : public rt::BrowseProcedure
{
public:
    SelectDeliveries()
        : BrowseProcedure(QStringLiteral("SelectDeliveries"), QStringLiteral("Select a Delivery Note for"),
                          RELATE_MrDelNH())
    {
        setSelectionList();
        setFormat(QStringLiteral("48L(2)|M~DelNote#~@s10@48R(2)|M~Date~C(0)@d17@14C|M~Exp~@s1@"
                                 "56R(2)|M~Sales~C(0)@n-13.2b@56R(2)|M~Paid~C(0)@n-13.2b@"
                                 "60R(2)|M~Outstanding~C(0)@n-14.2b@"));
        addColumn(QStringLiteral("DelnH:DNNumber"));
        addColumn(QStringLiteral("DelnH:DNDate"));
        addColumn(QStringLiteral("DelnH:IsExport"));
        addColumn(QStringLiteral("DelnH:TotalSales"));
        addColumn(QStringLiteral("DelnH:TotalPaid"));
        addColumn(QStringLiteral("DelnH:TotalOutstanding"));
        addHidden(QStringLiteral("DelnH:HAutoNumber"));
        // A note with sales of 500.00 is listed while 300.00 is paid and drops out once 500.00 is
        // paid. An export note stays listed whatever has been paid on it.
        const int tab = addTab(QStringLiteral("Delivery Note"), QStringLiteral("DelnH:DNNumberKey"),
                               rt::LocatorKind::Incremental,
                               QStringLiteral("(DelnH:TotalPaid < DelnH:TotalSales OR DelnH:IsExport)"));
        // Reads the shared agent buffer, so the caller must have the payment's agent in AGENT()
        // when this list opens.
        addRange(tab, QStringLiteral("DelnH:AgentNumber"), ACCESS_MrAgent().file(), QStringLiteral("Agent:AgentNumber"));
        setTip(QStringLiteral("?Close"), QStringLiteral("Close this window without selecting"));
    }

private:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        const QString tick = QString(QChar(0x2713));
        // Column 2, counted from 0, is IsExport.
        zrv04::addRowText(window, browse, 2, 1, [tick](const rt::BrowseRow &row) {
            return recordOf<MrDelNHRecord>(row).IsExport ? tick : QString();
        });
    }
};

// Lists the lines of one delivery note, with crop and variety looked up through joins because the
// line itself holds only their numbers.
class SelectDeliveryDetail final : public rt::BrowseProcedure
{
public:
    SelectDeliveryDetail()
        : BrowseProcedure(QStringLiteral("SelectDeliveryDetail"), QStringLiteral("Select which Detail Item"),
                          RELATE_MrDelND())
    {
        setSelectionList();
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"DelND:CropNumber"});
        addJoin(ACCESS_MrCropV(), QStringLiteral("CropV:VarietyNumberKey"), {"DelND:VarietyNumber"});
        setFormat(QStringLiteral("44L(2)|M~Del#~@s10@24L(2)|M~Crop~@s4@80L(2)|M~Description~@s25@"
                                 "24L(2)|M~Variety~@s4@80L(2)|M~Description~@s25@"
                                 "52R(2)|M~Qty Loaded~C(0)@n13.3b@52R(2)|M~Destroyed~C(0)@n13.3b@"
                                 "52R(2)|M~Rejected~C(0)@n13.3b@"));
        // Two of these columns are headed Description: the first comes from the crop and the
        // second from the variety, so their order here must keep to that of the format.
        addColumn(QStringLiteral("DelND:DNNumber"));
        addColumn(QStringLiteral("Crop:CropCode"));
        addColumn(QStringLiteral("Crop:Description"));
        addColumn(QStringLiteral("CropV:VarietyCode"));
        addColumn(QStringLiteral("CropV:Description"));
        addColumn(QStringLiteral("DelND:QtyLoaded"));
        addColumn(QStringLiteral("DelND:Destroyed"));
        addColumn(QStringLiteral("DelND:ExportRejected"));
        addHidden(QStringLiteral("DelND:ItemAutoNumber"));
        const int tab = addTab(QStringLiteral("Detail"), QStringLiteral("DelND:HAutoNumberKey"), rt::LocatorKind::None);
        // The note is the one in the shared DelNH buffer. It must have been read before this list
        // opens, as its HAutoNumber alone decides which lines appear.
        addRange(tab, QStringLiteral("DelND:HAutoNumber"), ACCESS_MrDelNH().file(), QStringLiteral("DelnH:HAutoNumber"));
    }
};

class SelectSalesAccounts final : public zrv04::MasterBrowse
{
public:
    SelectSalesAccounts()
        : MasterBrowse(QStringLiteral("SelectSalesAccounts"), QStringLiteral("Accounts"), RELATE_MrAccs())
    {
        // Supplies the text of the third column from the account types, which SELECTSALESACCOUNTS
        // installs before it runs this list.
        addJoin(ACCESS_MrA01(), QStringLiteral("A01:TypeOfDeductionKey"), {"Accs:TypeOfDeduction"});
        setFormat(QStringLiteral("106L(2)|M~Account~@s25@24L(2)|M~Code~@s4@120L(2)|M~Type of Account~@s40@"));
        addColumn(QStringLiteral("Accs:Description"));
        addColumn(QStringLiteral("Accs:AccCode"));
        addColumn(QStringLiteral("A01:Description"));
        addHidden(QStringLiteral("Accs:AccNumber"));
        addHidden(QStringLiteral("Accs:TypeOfDeduction"));
        // Only accounts of type 5 are listed. The form primes the same number, so the two must
        // change together; an account given another type in the form leaves this list.
        addTab(QStringLiteral("Desc&ription"), QStringLiteral("Accs:DescriptionKey"), rt::LocatorKind::Incremental,
               QStringLiteral("(Accs:TypeOfDeduction = 5)"));
        setDesignSize(QSize(280, 180));
        setUpdateProcedure([] { EDITSALESACCOUNTS(); });
    }
};

class EditSalesAccounts final : public zrv04::MasterForm
{
public:
    EditSalesAccounts()
        : MasterForm(QStringLiteral("EditSalesAccounts"), QStringLiteral("Edit Accounts"), RELATE_MrAccs())
    {
        addEntry(QStringLiteral("&Code .:"), QStringLiteral("Accs:AccCode"), QStringLiteral("@s4"));
        addEntry(QStringLiteral("&Description .:"), QStringLiteral("Accs:Description"), QStringLiteral("@s25"));
        // The type stays open to the user; the priming below is only its starting value.
        m_type = addEntry(QStringLiteral("Account T&ype .:"), QStringLiteral("Accs:TypeOfDeduction"), QStringLiteral("@n2"));
        m_typeText = addDisplay(QString(), QStringLiteral("@s40"));
        setCodeField(QStringLiteral("Accs:AccCode"));
        addHelpButton();
        setPriming([] { ACCS().TypeOfDeduction = 5; });
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        // The type's description follows the type typed; a type without a record shows blank.
        auto show = [&window, this] {
            const int type = int(window.value(m_type).value<rt::Decimal>().toDouble());
            QString text;
            // Without a name for the account types file, or when it cannot be used, the lookup is
            // skipped and the text stays blank.
            if (!GLO_A01().isEmpty() && ACCESS_MrA01().useFile()) {
                // Clearing first leaves only the type number in the buffer for the keyed read.
                // This happens on each call, so A01() does not keep its former record while this
                // form is open.
                ACCESS_MrA01().file().clearBuffer();
                A01().TypeOfDeduction = quint16(type);
                if (ACCESS_MrA01().tryFetch(A01_TYPEOFDEDUCTIONKEY))
                    text = QString::fromLatin1(A01().Description, int(sizeof A01().Description)).trimmed();
            }
            // Set even when nothing was found, so that the description of the type typed before
            // does not linger.
            window.setValue(m_typeText, text);
        };
        // The first hook fills in the description for the record the form opens with; the second
        // repeats the lookup after events, which is how it follows the typing.
        window.addAfterOpenHook([show](rt::Window &) { show(); });
        window.addAfterEventHook([show](rt::Window &) { show(); });
    }

    int m_type = 0;
    int m_typeText = 0;
};

} // namespace

// The caller owns the returned window; the Payments object itself ends with the return statement.
std::unique_ptr<rt::Window> paymentsWindow()
{
    return Payments().declareWindow();
}

std::unique_ptr<rt::Window> selectDeliveriesWindow()
{
    return SelectDeliveries().declareWindow();
}

std::unique_ptr<rt::Window> selectDeliveryDetailWindow()
{
    return SelectDeliveryDetail().declareWindow();
}

std::unique_ptr<rt::Window> selectSalesAccountsWindow()
{
    return SelectSalesAccounts().declareWindow();
}

std::unique_ptr<rt::Window> editSalesAccountsWindow()
{
    return EditSalesAccounts().declareWindow();
}

} // namespace zrv05

// A new object for each call, so the agent chosen last time is not remembered.
void PAYMENTS()
{
    zrv05::Payments().run();
}

void SELECTDELIVERIES()
{
    zrv05::SelectDeliveries().run();
}

void SELECTDELIVERYDETAIL()
{
    zrv05::SelectDeliveryDetail().run();
}

void SELECTSALESACCOUNTS()
{
    // The account types are read under the user's language.
    (void)zrv04::installAccountTypes(QFileInfo(GLO_A01()).absolutePath());
    zrv05::SelectSalesAccounts().run();
}

void EDITSALESACCOUNTS()
{
    zrv05::EditSalesAccounts().run();
}
