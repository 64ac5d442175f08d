// AGENTDELIVERYADDRESS: the delivery addresses of the agent in MrAgent's buffer, each with the
// market it serves ("CODE - Description", " - " when it serves none).
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "masterdata/rowtexts.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/window.h"

namespace zrv04 {

// "Edit Delivery Addresses for (name)": the agent's name without trailing blanks.
QString withAgentName(const QString &caption)
{
    // The name is a fixed-width field, so its size is passed along; the text arrives with its
    // padding, which the loop below takes off. An all-blank name leaves " ()" after the caption.
    QString name = QString::fromLatin1(AGENT().Name, int(sizeof AGENT().Name));
    while (!name.isEmpty() && name.back() == QLatin1Char(' '))
        name.chop(1);
    return caption + QStringLiteral(" (") + name + QLatin1Char(')');
}

namespace {

constexpr int MarketColumn = 3;

class AGENTDELIVERYADDRESS final : public MasterBrowse
{
public:
    AGENTDELIVERYADDRESS()
        : MasterBrowse(QStringLiteral("AgentDeliveryAddress"), QStringLiteral("Edit Delivery Addresses for"),
                       RELATE_MrAgnDel())
    {
        // The agent's buffer supplies both the caption and the parent key below, so its file is
        // opened along with the addresses.
        openAlso(RELATE_MrAgent());
        addJoin(ACCESS_MrMark(), QStringLiteral("Mark:MarketNumberKey"), {"AgnDel:MarketNumber"});
        setFormat(QStringLiteral("100L(2)|M~Name~@s25@100L(2)|M~Add 1~@s25@100L(2)|M~Add 2~@s25@"
                                 "120L(2)|M~Market~@s30@"));
        addColumn(QStringLiteral("AgnDel:ToWhom"));
        addColumn(QStringLiteral("AgnDel:Add1"));
        addColumn(QStringLiteral("AgnDel:Add2"));
        addColumn(QStringLiteral("Mark:Description"));   // shown as Loc:MarketDesc
        addHidden(QStringLiteral("AgnDel:AgentNumber"));
        addHidden(QStringLiteral("Mark:MarketNumber"));
        addTab(QString(), QStringLiteral("AgnDel:AgentNumberKey"), rt::LocatorKind::None);
        setTip(QStringLiteral("?Select:2"), QStringLiteral("Select the highlighted address"));
        setTip(QStringLiteral("?Insert:3"), QStringLiteral("Add a new record"));
        setTip(QStringLiteral("?Change:3"), QStringLiteral("Edit the highlighted address"));
        setTip(QStringLiteral("?Delete:3"), QStringLiteral("Delete the highlighted address"));
        // Keeps the list to addresses whose agent number equals the one in MrAgent's buffer. The
        // caller must have fetched the agent first, as the Agents window does with
        // fetchHighlighted.
        setParentKey(QStringLiteral("AgnDel:AgentNumber"), ACCESS_MrAgent().file(), QStringLiteral("Agent:AgentNumber"));
        setUpdateProcedure([] { ::EDITDELIVERYADDRESS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        window.setCaption(withAgentName(window.caption()));
        addRowText(window, browse, MarketColumn, 30, [](const rt::BrowseRow &row) {
            // The size test also guards the cast below: a joined row shorter than the record would
            // be read past its end.
            if (row.joined.empty() || row.joined.front().size() < int(sizeof(MrMarkRecord)))
                return QStringLiteral(" - ");
            const auto *market = reinterpret_cast<const MrMarkRecord *>(row.joined.front().constData());
            return codeAndDescription(market->MarketCode, int(sizeof market->MarketCode), market->Description,
                                      int(sizeof market->Description));
        });
    }
};

} // namespace

std::unique_ptr<rt::Window> agentDeliveryAddressWindow()
{
    return AGENTDELIVERYADDRESS().declareWindow();
}

} // namespace zrv04

void AGENTDELIVERYADDRESS()
{
    // The class shares its name with this function; the namespace qualifier picks the class.
    zrv04::AGENTDELIVERYADDRESS().run();
}
