// EDITTRANSPORTER: the form of one transporter. The number comes from the file when the
// transporter is added; a code another transporter has is refused by its unique key.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// The constructor does all the work of this class: it overrides nothing of MasterForm, so running
// the form and storing the record are left to the base.
class EDITTRANSPORTER final : public MasterForm
{
public:
    EDITTRANSPORTER()
        : MasterForm(QStringLiteral("EditTransporter"), QStringLiteral("Edit Transporters"), RELATE_MrTrans())
    {
        // Each row becomes one entry, added in this order. The & marks a prompt's shortcut letter,
        // kept different in each row: City uses i because T and C are taken by Transporter Code
        // and Contact Person.
        const struct { const char *prompt, *field, *picture, *tip; } rows[] = {
            {"&Transporter Code .:", "Trans:TransportCode", "@s4", "The transporters code"},
            {"&Name .:", "Trans:Name", "@s25", "The transporters name"},
            {"&Address .:", "Trans:Add1", "@s25", "The transporters address"},
            {"Town / C&ity .:", "Trans:Add2", "@s25", "The transporters address"},
            {"&Post Code .:", "Trans:PostCode", "@s4", "The Post Code"},
            {"T&elephone .:", "Trans:Tel", "@s15", "The telephone number"},
            {"&Fax .:", "Trans:Fax", "@s15", "The fax number"},
            {"Cell .:", "Trans:Cell", "@s20", "Cell phone number"},
            {"&Contact Person .:", "Trans:ContactPerson", "@s25", "The contact person at the transporter"},
        };
        // addEntry's result identifies the new control, so setTip can attach the row's tip to it
        // directly.
        for (const auto &r : rows)
            setTip(addEntry(QString::fromLatin1(r.prompt), QString::fromLatin1(r.field), QString::fromLatin1(r.picture)),
                   QString::fromLatin1(r.tip));
    }
};

} // namespace

std::unique_ptr<rt::Window> editTransporterWindow()
{
    // The form object is a temporary destroyed as this statement ends; only the returned window
    // lives on, owned by the caller.
    return EDITTRANSPORTER().declareWindow();
}

} // namespace zrv04

void EDITTRANSPORTER()
{
    // The zrv04 qualifier is needed: unqualified, the name here means this global function, not
    // the class.
    zrv04::EDITTRANSPORTER().run();
}
