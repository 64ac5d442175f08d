// EDITCROPS: the form of one crop; new crops are added in series until Cancel. A crop that keeps
// no packaging keeps no counts either: clearing the packaging box clears and disables the counts
// box.
#include "masterdata/masterprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class EDITCROPS final : public MasterForm
{
public:
    EDITCROPS()
        : MasterForm(QStringLiteral("EditCrops"), QStringLiteral("Update the Crops"), RELATE_MrCrop())
    {
        struct Row { const char *prompt; const char *field; const char *picture; const char *tip; };
        static const Row rows[] = {
            {"Crop &Code:", "Crop:CropCode", "@s4", "The Crop Code"},
            {"&Description:", "Crop:Description", "@s25", "The description of the crop"},
            {"&Units .:", "Crop:Units", "@n-12.3", "The no of units planted"},
            {"U&nit Description .:", "Crop:UnitDescription", "@s25", "A description of the units"},
            {"Commi&ssion .:", "Crop:Commission", "@n5.2", "The commission %"},
            {"&Moisture % .:", "Crop:Moisture", "@n4.1", "The moisture % paying to when buying"},
        };
        for (const Row &r : rows) {
            const int entry = addEntry(QString::fromUtf8(r.prompt), QString::fromUtf8(r.field), QString::fromUtf8(r.picture));
            setTip(entry, QString::fromUtf8(r.tip),
                   entry == 12 ? QStringLiteral("If buying this produce, what moisture % to dry to") : QString());
        }
        m_packaging = addCheck(QStringLiteral("This crop uses packaging"), QStringLiteral("Crop:ThisCropUsesPackCodes"));
        setTip(m_packaging, QStringLiteral("This crop uses packaging"));
        m_counts = addCheck(QStringLiteral("This Crop uses counts"), QStringLiteral("Crop:ThisCropUsesCounts"));
        setTip(m_counts, QStringLiteral("Whether this crop uses counts"));
        setCodeField(QStringLiteral("Crop:CropCode"));
        setAddsInSeries(true);
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        window.on(rt::Event::Accepted, m_packaging, [this, &window] {
            const bool packaging = window.value(m_packaging).toBool();
            if (!packaging) {
                window.setValue(m_counts, false);
                CROP().ThisCropUsesCounts = 0;
            }
            window.setEnabled(m_counts, packaging);
        });
    }

    int m_packaging = 0;
    int m_counts = 0;
};

} // namespace

std::unique_ptr<rt::Window> editCropsWindow()
{
    return EDITCROPS().declareWindow();
}

} // namespace zrv04

void EDITCROPS()
{
    zrv04::EDITCROPS().run();
}
