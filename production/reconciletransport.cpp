// RECONCILETRANSPORT: the transport reconciliations, by number or those of the transporter chosen
// last (before any choice, those of no transporter), with Insert and Edit through EDITRECON, a
// Delete that lets the reconciliation's lines go (as the relation's rule clears their link) and
// writes again the amounts due of the reconciliations that take over their notes, and Print.
// RECONCILEDELIVERIES: the tick list over the work rows that EDITRECON fills with a transporter's
// unreconciled lines; "Reconcile" or a double click ticks a row or takes its tick away.
#include "production/productionprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/transportercaption.h"
#include "production/joinedtexts.h"
#include "production/productionwindows.h"
#include "production/reconciliation.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

constexpr int PrintFlag = 5;

class RECONCILETRANSPORT final : public zrv04::MasterBrowse
{
public:
    RECONCILETRANSPORT()
        : MasterBrowse(QStringLiteral("ReconcileTransport"), QStringLiteral("Reconcile Transport Costs"), RELATE_MrRecon())
    {
        setActionList(QStringLiteral("Access|Insert|Change|Delete|Print"));
        addJoin(ACCESS_MrTrans(), QStringLiteral("Trans:TransportNumberKey"), {"Recon:TransportNumber"});
        setFormat(QStringLiteral("40R(2)|~Rec#~@n_14@26L(2)|~Code~@s4@100L(2)|~Name~@s25@50R(2)|~Date~@d17b@"
                                 "52R(2)|~Due~@n-13.2b@40L(2)|~Ref~@s10@52R(2)|~Paid~@n-13.2b@"));
        for (const char *f : {"Recon:ReconNumber", "Trans:TransportCode", "Trans:Name", "Recon:ReconDate",
                              "Recon:AmountDue", "Recon:PayReferenceNumber", "Recon:AmountPaid"})
            addColumn(QString::fromLatin1(f));
        m_print = addGuardedButton(QStringLiteral("&Print"), PrintFlag);
        addTab(QStringLiteral("&Recon #"), QStringLiteral("Recon:KeyReconNumber"));
        m_transporterTab = addTab(QStringLiteral("&Transporter"), QStringLiteral("Recon:KeyTransporter"),
                                  rt::LocatorKind::Step);
        addRangeValue(m_transporterTab, QStringLiteral("Recon:TransportNumber"), QVariant(qint64(0)));
        m_select = addTabButton(m_transporterTab, QStringLiteral("Select a Transporter"));
        setUpdateProcedure([] { ::EDITRECON(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        const int field = ACCESS_MrRecon().file().decl().fieldIndex(QStringLiteral("Recon:TransportNumber"));
        const int tab = m_transporterTab;
        window.on(rt::Event::Accepted, m_select, [&window, &browse, tab, field] {
            if (lookUp(&::SELECTTRANSPORTER))
                browse.setRangeValue(tab, field, QVariant(qint64(TRANS().TransportNumber)));
            browse.refresh(true);
            window.select(browse.list());
        });
        // The lines let go may hand their delivery notes' notes to other reconciliations, whose
        // amounts due are written with the delete.
        browse.setDeleteAction([] {
            QString error;
            if (!deleteReconciliation(ACCESS_MrRecon().file(), &error, &RELATE_MrRecon()))
                zrv01::reportTransactionError(error);
        });
        // Print needs a row, and the user's Print right.
        const int print = m_print;
        browse.addAfterRefreshHook([this, &window, &browse, print] {
            const bool allowed = guard() && rt::ActionList::allows(guard()->flags(), PrintFlag);
            window.setEnabled(print, allowed && !browse.page().empty());
        });
        window.on(rt::Event::Accepted, print, [&window, &browse] {
            if (!browse.fetchHighlighted())
                return;
            ::PRINTRECON();
            browse.refresh(true);
            window.select(browse.list());
        });
    }

    int m_print = 0, m_select = 0, m_transporterTab = 0;
};

constexpr int TickColumn = 0;

class RECONCILEDELIVERIES final : public rt::BrowseProcedure
{
public:
    RECONCILEDELIVERIES()
        : BrowseProcedure(QStringLiteral("ReconcileDeliveries"), QStringLiteral("Reconcile Deliveries for"), RELATE_MrW50())
    {
        setControls({.panel = false, .select = false, .editing = false, .sheet = false, .help = false});
        setFormat(QStringLiteral("10L(10)I@n13@46L(2)|~DelNote#~@s10@22L(2)|~Crop~@s4@22L(2)|~Grad~@s4@"
                                 "22L(2)|~Pack~@s4@40R(2)|~Loaded~@n-13.3b@40R(2)|~Destroyed~@n13.3b@"
                                 "40R(2)|~Transport~@n-15.2b@40R(2)|~VAT~@n-13.2b@"));
        for (const char *f : {"W50:StoreNumber", "W50:DnNumber", "W50:CropCode", "W50:GradeCode", "W50:PackCode",
                              "W50:QtyLoaded", "W50:QtyDestroyed", "W50:CostAmount", "W50:TotalVat"})
            addColumn(QString::fromLatin1(f));
        addTab(QString(), QStringLiteral("W50:KeySortCodes"));
        m_reconcile = addButton(QStringLiteral("&Reconcile"));
    }

private:
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        // After the translation: the translated caption, then the transporter whose lines these are.
        window.addAfterOpenHook([](rt::Window &w) { w.setCaption(w.caption() + QLatin1Char(' ') + zrv04::transporterInCaption()); });
        browse.setIcons({QStringLiteral(":/zrv1a/smalltik.png")});
        browse.setCellStyle([](const rt::BrowseRow &row, int column, rt::CellLook *look) {
            if (column == TickColumn && row.record.size() >= int(sizeof(MrW50Record)))
                look->icon = reinterpret_cast<const MrW50Record *>(row.record.constData())->StoreNumber != 0 ? 1 : 0;
        });
        const auto toggle = [&window, &browse] {
            if (browse.fetchHighlighted()) {
                W50().StoreNumber = W50().StoreNumber == 0 ? 1 : 0;
                // A tick that cannot be written leaves the row as it was; the file manager says why.
                (void)ACCESS_MrW50().update();
            }
            browse.refresh();
            window.select(browse.list());
        };
        window.on(rt::Event::Accepted, m_reconcile, toggle);
        browse.setRowClick([&browse, toggle](int row, int, bool doubleClick) {
            browse.highlight(row);
            if (doubleClick)
                toggle();
        });
    }

    int m_reconcile = 0;
};

} // namespace

std::unique_ptr<rt::Window> reconcileTransportWindow()
{
    return RECONCILETRANSPORT().declareWindow();
}

std::unique_ptr<rt::Window> reconcileDeliveriesWindow()
{
    return RECONCILEDELIVERIES().declareWindow();
}

} // namespace zrv06

void RECONCILETRANSPORT()
{
    zrv06::RECONCILETRANSPORT().run();
}

void RECONCILEDELIVERIES()
{
    zrv06::RECONCILEDELIVERIES().run();
}
