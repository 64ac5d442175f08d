// EDITPALLETS and EDITMIXEDPALLETS: the forms of one pallet content row. EDITPALLETS changes or
// shows the row in MrPallC's buffer (it adds none); EDITMIXEDPALLETS also adds rows, one after
// another, to the pallet in MrPallet's buffer, with that pallet's crop, variety and grade fixed.
// The row and its pallet's carton total are written together on OK (palletrows.h); a pallet on
// a delivery note is not changed. Codes are checked as the pallet windows check them
// (palletcodes.h); negative cartons are refused.
#include "production/productionprocedures.h"

#include <cstring>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "masterdata/masterform.h"
#include "production/codeentries.h"
#include "production/fixedtext.h"
#include "production/palletcodes.h"
#include "production/palletrows.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {

// Edits or adds one content row of a pallet through PalletRowForm, whose m_mixed flag chooses
// between the two forms. The constructor declares the entries and, for mixed pallets, how a new
// row is filled; prepare() then sets the read-only entries, the checks on OK and the write. A row
// that passes the checks goes to addPalletRow or changePalletRow, which work on the row in PALC's
// buffer. m_opening carries the row's earlier cartons from the opening of the form to that write.
QString negativeCartonsText();   // addpallets.cpp

namespace {

class PalletRowForm final : public zrv04::MasterForm
{
public:
    // `mixed`: EDITMIXEDPALLETS, else EDITPALLETS.
    explicit PalletRowForm(bool mixed)
        : MasterForm(mixed ? QStringLiteral("EditMixedPallets") : QStringLiteral("EditPallets"),
                     mixed ? QStringLiteral("Update Mixed Pallets") : QStringLiteral("Edit Pallet Detail"),
                     RELATE_MrPallC())
        , m_mixed(mixed)
    {
        m_number = addEntry(QStringLiteral("&Pallet Number .:"), QStringLiteral("PalC:PalletNumber"), QStringLiteral("@s13"));
        // Each row stores its control number in m_codes, which prepare() hands to addPalletCodes,
        // so every code entry must be listed here.
        const struct { const char *prompt, *field, *description; int *entry; } codes[] = {
            {"Land Code .:", "PalC:LandCode", "@s25", &m_codes.land},
            {"Store .:", "PalC:StoreCode", "@s25", &m_codes.store},
            {"&Crop .:", "PalC:CropCode", "@s25", &m_codes.crop},
            {"&Variety .:", "PalC:VarietyCode", "@s25", &m_codes.variety},
            {"&Grade .:", "PalC:GradeCode", "@s25", &m_codes.grade},
            {"P&ack .:", "PalC:PackCode", "@s25", &m_codes.pack},
            {"Co&unt .:", "PalC:CountCode", "@s40", &m_codes.count},
        };
        for (const auto &c : codes) {
            *c.entry = addEntry(QString::fromLatin1(c.prompt), QString::fromLatin1(c.field), QStringLiteral("@s4"));
            addDisplay(QString(), QString::fromLatin1(c.description));
        }
        m_codes.copyParents = true;
        m_cartons = addEntry(QStringLiteral("Carto&ns .:"), QStringLiteral("PalC:Cartons"), QStringLiteral("@n6"));
        openAlso(RELATE_MrPallet());
        if (mixed) {
            setAddsInSeries(true);
            // A new row belongs to the pallet in MrPallet's buffer, with its crop, variety and grade.
            setPriming([this] {
                const MrPalletRecord &p = PALL();
                MrPallCRecord &row = PALC();
                // Whole fixed-width fields are copied, with the size taken from the row; the
                // pallet's fields must therefore be at least as wide.
                std::memcpy(row.PalletNumber, p.PalletNumber, sizeof row.PalletNumber);
                std::memcpy(row.CropCode, p.CropCode, sizeof row.CropCode);
                std::memcpy(row.VarietyCode, p.VarietyCode, sizeof row.VarietyCode);
                std::memcpy(row.GradeCode, p.GradeCode, sizeof row.GradeCode);
                // One form object adds a series of rows, so the figure is set back for each new
                // one.
                m_opening = 0;
            });
        }
    }

    int run()
    {
        // Refused before MasterForm::run(), so no window opens for an insert.
        if (!m_mixed && GLOBALREQUEST() == RequestInsert) {
            rt::message(QStringLiteral("This form cannot be used to insert a record"), QStringLiteral("Invalid Request"),
                        rt::MessageIcon::Exclamation);
            // The request is used up here, so that it does not linger for the next procedure that
            // reads it, and the response is set because EDITPALLETS drops the return value.
            GLOBALREQUEST() = 0;
            GLOBALRESPONSE() = ResponseCancelled;
            return ResponseCancelled;
        }
        return MasterForm::run();
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        // Read before the user can change the entry: when 40 cartons become 55, changePalletRow is
        // given 40 while PALC already holds 55.
        m_opening = form.request() == RequestInsert ? 0 : PALC().Cartons;
        window.setReadOnly(m_number, true);
        // These three codes were copied from the pallet and must go on agreeing with it.
        if (m_mixed)
            for (int entry : {m_codes.crop, m_codes.variety, m_codes.grade})
                window.setReadOnly(entry, true);
        m_files = std::make_unique<PalletCodeFiles>();
        m_entries = std::make_unique<CodeEntries>(window, form.request() == RequestView);
        addPalletCodes(*m_entries, window, m_codes);
        const int ok = window.number(QStringLiteral("?OK"));
        window.addEventFilter([this, ok, &form](rt::Window &w, const rt::WindowEvent &e) {
            if (e.event != rt::Event::Accepted || e.control != ok || form.request() == RequestView)
                return true;
            // The codes come first, so a wrong code is dealt with before the cartons are looked
            // at.
            if (!m_entries->checkAll())
                return false;
            // Only the sign is tested, so a row with 0 cartons is accepted.
            if (w.value(m_cartons).value<rt::Decimal>().isNegative()) {
                rt::message(negativeCartonsText(), w.caption(), rt::MessageIcon::Exclamation);
                w.select(m_cartons);
                return false;
            }
            return true;
        });
        // The returned value tells the form whether the row was written; each path that returns
        // false has reported its reason first.
        form.setWrite([this, &window, &form] {
            const bool inserting = form.request() == RequestInsert;
            // Taken before the write, so that the message can name the pallet whatever the write
            // leaves in the buffer.
            const QString number = fieldText(PALC().PalletNumber);
            const PalletWrite result = inserting ? addPalletRow(rt::today()) : changePalletRow(m_opening);
            if (result == PalletWrite::Written) {
                // The next write must start from what is now stored: after 40 became 55, a further
                // change to 50 is measured from 55. After an insert the next row starts at 0.
                m_opening = inserting ? 0 : PALC().Cartons;
                return true;
            }
            // A pallet on a delivery note is an expected refusal with a text of its own; every
            // other result is reported as a failed write.
            if (result == PalletWrite::OnDeliveryNote)
                rt::message(onDeliveryNoteText(number), window.caption(), rt::MessageIcon::Exclamation);
            else
                reportPalletWriteFailure();
            return false;
        });
    }

    bool m_mixed;
    int m_number = 0, m_cartons = 0;
    PalletCodeEntries m_codes;
    qint32 m_opening = 0;   // the row's cartons when the form opened (0 for a new row)
    // Declared before m_entries, so it is destroyed after them.
    std::unique_ptr<PalletCodeFiles> m_files;
    std::unique_ptr<CodeEntries> m_entries;
};

} // namespace

std::unique_ptr<rt::Window> editPalletsWindow()
{
    return PalletRowForm(false).declareWindow();
}

std::unique_ptr<rt::Window> editMixedPalletsWindow()
{
    // The window has the same controls as the one for EDITPALLETS; the three fixed codes become
    // read-only only in prepare().
    return PalletRowForm(true).declareWindow();
}

} // namespace zrv06

void EDITPALLETS()
{
    (void)zrv06::PalletRowForm(false).run();
}

void EDITMIXEDPALLETS()
{
    (void)zrv06::PalletRowForm(true).run();
}
