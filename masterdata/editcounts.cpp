// EDITCOUNTS: the form of one count of the pack code in the MrPack buffer; new counts are added
// in series until Cancel. The crop and pack code the count belongs to are shown, not edited;
// their descriptions are read by the count's codes (blank when the record is missing).
#include "masterdata/masterprocedures.h"

#include <algorithm>

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

template<size_t N, size_t M>
void copyText(const char (&from)[N], char (&to)[M])
{
    static_assert(N == M);
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N));
}

class EDITCOUNTS final : public MasterForm
{
public:
    EDITCOUNTS()
        : MasterForm(QStringLiteral("EditCounts"), QStringLiteral("Update Counts for"), RELATE_MrCount())
    {
        openAlso(RELATE_MrCrop());
        openAlso(RELATE_MrPack());
        addPanel();
        m_crop = addEntry(QStringLiteral("Crop .:"), QStringLiteral("Cnt:CropCode"), QStringLiteral("@s4"));
        setTip(m_crop, QStringLiteral("The Crop Code"));
        m_cropName = addDisplay(QString(), QStringLiteral("@s25"));
        setTip(m_cropName, QStringLiteral("The description of the crop"));
        m_pack = addEntry(QStringLiteral("Pack Code .:"), QStringLiteral("Cnt:PackCode"), QStringLiteral("@s4"));
        setTip(m_pack, QStringLiteral("The packaging code"));
        m_packName = addDisplay(QString(), QStringLiteral("@s25"));
        setTip(m_packName, QStringLiteral("The description"));
        setTip(addEntry(QStringLiteral("&Count Code .:"), QStringLiteral("Cnt:CountCode"), QStringLiteral("@s4")),
               QStringLiteral("The count code"));
        setTip(addEntry(QStringLiteral("&Description .:"), QStringLiteral("Cnt:Description"), QStringLiteral("@s40")),
               QStringLiteral("The description"));
        setTip(addEntry(QStringLiteral("&Size .:"), QStringLiteral("Cnt:SizeCode"), QStringLiteral("@s4")),
               QStringLiteral("The size code of the fruit"));
        setCodeField(QStringLiteral("Cnt:CountCode"));
        setPriming([] {
            copyText(PACK().CropCode, CNT().CropCode);
            copyText(PACK().PackCode, CNT().PackCode);
        });
        setAddsInSeries(true);
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        window.setReadOnly(m_crop, true);
        window.setReadOnly(m_pack, true);
        window.setCaption(window.caption() + QLatin1Char(' ') + textOf(PACK().CropCode).trimmed()
                          + QStringLiteral(" - ") + textOf(PACK().PackCode));
        // The crop and pack code of the count on the form, with their descriptions.
        auto showOwners = [this](rt::Window &w) {
            copyText(CNT().CropCode, CROP().CropCode);
            rt::RecordFile &crop = ACCESS_MrCrop().file();
            if (!ACCESS_MrCrop().tryFetch(crop.decl().keyIndex(QStringLiteral("Crop:CropCodeKey"))))
                crop.clearBuffer();
            copyText(CNT().CropCode, PACK().CropCode);
            copyText(CNT().PackCode, PACK().PackCode);
            rt::RecordFile &pack = ACCESS_MrPack().file();
            if (!ACCESS_MrPack().tryFetch(pack.decl().keyIndex(QStringLiteral("Pack:KeyCropPack"))))
                pack.clearBuffer();
            w.setValue(m_cropName, textOf(CROP().Description).trimmed());
            w.setValue(m_packName, textOf(PACK().Description).trimmed());
        };
        window.addAfterOpenHook(showOwners);
        window.addAfterEventHook(showOwners);
    }

    int m_crop = 0;
    int m_cropName = 0;
    int m_pack = 0;
    int m_packName = 0;
};

} // namespace

std::unique_ptr<rt::Window> editCountsWindow()
{
    return EDITCOUNTS().declareWindow();
}

} // namespace zrv04

void EDITCOUNTS()
{
    zrv04::EDITCOUNTS().run();
}
