// EDITPACKCODES: the form of one pack code of the crop in the MrCrop buffer; new pack codes are
// added in series until Cancel. A piece-work unit of 0 means no piece work: its description is
// then cleared and skipped.
#include "masterdata/masterprocedures.h"

#include <algorithm>

#include <QLineEdit>

#include "base/dictionary/farmfiles.h"
#include "masterdata/masterform.h"
#include "masterdata/masterwindows.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

class EDITPACKCODES final : public MasterForm
{
public:
    EDITPACKCODES()
        : MasterForm(QStringLiteral("EditPackCodes"), QStringLiteral("Edit Pack Codes"), RELATE_MrPack())
    {
        addPanel();
        addHelpButton();
        setTip(addEntry(QStringLiteral("&Pack Code .:"), QStringLiteral("Pack:PackCode"), QStringLiteral("@s4")),
               QStringLiteral("The packaging code"));
        setTip(addEntry(QStringLiteral("&Description .:"), QStringLiteral("Pack:Description"), QStringLiteral("@s25")),
               QStringLiteral("The description"));
        // The packaging items of a pack are kept in a list of their own that is not built yet.
        m_items = addButton(QStringLiteral("Ite&ms .:"), QStringLiteral("Select Items"));
        m_units = addEntry(QStringLiteral("&Units .:"), QStringLiteral("Pack:Units"), QStringLiteral("@n8.3b"));
        setTip(m_units, QStringLiteral("How many kg one of them"));
        setTip(addEntry(QStringLiteral("D&escription .:"), QStringLiteral("Pack:UnitDescription"), QStringLiteral("@s25")),
               QStringLiteral("The description of the unit"));
        m_pieceUnit = addEntry(QStringLiteral("Piece &Work Unit .:"), QStringLiteral("Pack:PieceWorkUnit"),
                               QStringLiteral("@n6b"));
        setTip(m_pieceUnit, QStringLiteral("The mass to meaure piece work in"));
        m_pieceDesc = addEntry(QStringLiteral("De&scription .:"), QStringLiteral("Pack:PieceWorkDesc"),
                               QStringLiteral("@s25"));
        setTip(m_pieceDesc, QStringLiteral("The piece work description"));
        setCodeField(QStringLiteral("Pack:PackCode"));
        setPriming([] { std::copy(std::begin(CROP().CropCode), std::end(CROP().CropCode), PACK().CropCode); });
        setAddsInSeries(true);
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &) override
    {
        window.addAfterOpenHook([this](rt::Window &w) { w.setEnabled(m_items, false); });
        // Arriving at Units or the piece-work unit marks it touched, so leaving it accepts it.
        for (const int entry : {m_units, m_pieceUnit})
            window.on(rt::Event::Selected, entry, [&window, entry] {
                if (auto *edit = qobject_cast<QLineEdit *>(window.controlWidget(entry)))
                    edit->setModified(true);
            });
        window.on(rt::Event::Accepted, m_pieceUnit, [this, &window] {
            if (!window.value(m_pieceUnit).value<rt::Decimal>().isZero()) {
                window.setEnabled(m_pieceDesc, true);
                window.select(m_pieceDesc);
                return;
            }
            window.setValue(m_pieceDesc, QString());
            std::fill(std::begin(PACK().PieceWorkDesc), std::end(PACK().PieceWorkDesc), ' ');
            window.setEnabled(m_pieceDesc, false);
        });
        window.on(rt::Event::Selected, m_pieceDesc, [this, &window] {
            if (window.value(m_pieceUnit).value<rt::Decimal>().isZero())
                window.select(window.number(QStringLiteral("?OK")));
        });
    }

    int m_items = 0;
    int m_units = 0;
    int m_pieceUnit = 0;
    int m_pieceDesc = 0;
};

} // namespace

std::unique_ptr<rt::Window> editPackCodesWindow()
{
    return EDITPACKCODES().declareWindow();
}

} // namespace zrv04

void EDITPACKCODES()
{
    zrv04::EDITPACKCODES().run();
}
