// MARKETDEDUCTIONS: the deductions of the market in MrMark's buffer, all of them or those of one
// crop. Each row shows its account and crop as "CODE - Description" and its account's type.
#include "masterdata/masterprocedures.h"

#include <map>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "masterdata/rowtexts.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/window.h"

namespace zrv04 {

// Builds and runs a browse over the deduction file, limited to the market whose record is in the
// market buffer. The constructor declares joins, columns, tabs and ranges; MasterBrowse::run()
// then checks the rights, adds the market range to each tab and opens the window, and prepare()
// fills in what needs a live window. The caller must have the market in MARK() first, as MARKETS
// does by fetching the highlighted row. Choosing a crop writes its number into a private record
// that the crop tab's range reads, so a refresh is enough to apply it.
QString trimmedLatin1(const char *text, int size);   // marketaccounts.cpp
// The descriptions of the account types in the file GLO:A01 names now, by type number.
std::map<int, QString> accountTypeNames();           // marketaccounts.cpp

namespace {

// Positions in the order of the addColumn() calls; moving a column there means changing these too.
constexpr int AccountColumn = 0, CropColumn = 1, TypeColumn = 2;
// Positions in BrowseRow::joined, which follow the order of the addJoin() calls. The row texts
// cast by these indices, so swapping the joins would read a crop as an account.
constexpr int AccountJoin = 0, CropJoin = 1;

class MARKETDEDUCTIONS final : public MasterBrowse
{
public:
    // m_chosenCrop is given the address of m_crop, so the two must stay together in one object for
    // as long as the browse runs.
    MARKETDEDUCTIONS()
        : MasterBrowse(QStringLiteral("MarketDeductions"), QStringLiteral("Market Deduction Account for"),
                       RELATE_MrMDed())
        , m_chosenCrop(ACCESS_MrCrop().file().decl(), &m_crop)
    {
        m_crop = MrCropRecord{};
        openAlso(RELATE_MrMark());
        addJoin(ACCESS_MrAccs(), QStringLiteral("Accs:AccNumberKey"), {"MDed:AccNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"MDed:CropNumber"});
        // The six columns pair in order with the addColumn() calls below. The widths @s30, @s30
        // and @s40 match the 30, 30 and 40 passed to addRowText() in prepare().
        setFormat(QStringLiteral("94L(2)|M~Account~@s30@94L(2)|M~Crop~@s30@100L(2)|M~Account Type~@s40@"
                                 "52R(2)|M~Amt/Com%~@n13.3b@18R(2)|M~Tpe~@n3b@16R(2)|M~Seq#~@n4b@"));
        addColumn(QStringLiteral("Accs:Description"));   // shown as Loc:AccDesc
        addColumn(QStringLiteral("Crop:Description"));   // shown as Loc:CropDesc
        addColumn(QStringLiteral("Accs:Description"));   // shown as the account type's description
        addColumn(QStringLiteral("MDed:Amount"));
        addColumn(QStringLiteral("MDed:DeductType"));
        addColumn(QStringLiteral("MDed:SequenceNumber"));
        addHidden(QStringLiteral("MDed:CropNumber"));
        addHidden(QStringLiteral("MDed:AccNumber"));
        addHidden(QStringLiteral("MDed:MarketNumber"));
        addHidden(QStringLiteral("Crop:CropNumber"));
        addHidden(QStringLiteral("Accs:AccNumber"));
        addHidden(QStringLiteral("Accs:TypeOfDeduction"));
        // Both tabs use the market number key, and run() limits both to the parent market, so
        // "All" means all crops of this market, not all markets.
        addTab(QStringLiteral("&All"), QStringLiteral("MDed:MarketNumberKey"), rt::LocatorKind::None);
        const int cropTab = addTab(QStringLiteral("&Crop"), QStringLiteral("MDed:MarketNumberKey"),
                                   rt::LocatorKind::Step);
        // The "Crop" tab: the deductions of the chosen crop; before a crop is chosen, those without.
        addRange(cropTab, QStringLiteral("MDed:CropNumber"), m_chosenCrop, QStringLiteral("Crop:CropNumber"));
        m_selectCrop = addTabButton(cropTab, QStringLiteral("Select a Crop"));
        setTip(m_selectCrop, QStringLiteral("Select a single crop to filter on"));
        setDesignSize(QSize(399, 168));
        setParentKey(QStringLiteral("MDed:MarketNumber"), ACCESS_MrMark().file(), QStringLiteral("Mark:MarketNumber"));
        setUpdateProcedure([] { ::EDITMARKETACCOUNTS(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // With code "AB" and description "North" the caption gains " (AB)-North".
        const MrMarkRecord &market = MARK();
        window.setCaption(window.caption() + QStringLiteral(" (")
                          + trimmedLatin1(market.MarketCode, int(sizeof market.MarketCode)) + QStringLiteral(")-")
                          + trimmedLatin1(market.Description, int(sizeof market.Description)));
        m_types = accountTypeNames();
        // A joined buffer shorter than the record must not be cast, so such a row shows only the
        // bare separator.
        addRowText(window, browse, AccountColumn, 30, [](const rt::BrowseRow &row) {
            const QByteArray &joined = row.joined[AccountJoin];
            if (joined.size() < int(sizeof(MrAccsRecord)))
                return QStringLiteral(" - ");
            const auto *account = reinterpret_cast<const MrAccsRecord *>(joined.constData());
            return codeAndDescription(account->AccCode, int(sizeof account->AccCode), account->Description,
                                      int(sizeof account->Description));
        });
        addRowText(window, browse, CropColumn, 30, [](const rt::BrowseRow &row) {
            const QByteArray &joined = row.joined[CropJoin];
            if (joined.size() < int(sizeof(MrCropRecord)))
                return QStringLiteral(" - ");
            const auto *crop = reinterpret_cast<const MrCropRecord *>(joined.constData());
            return codeAndDescription(crop->CropCode, int(sizeof crop->CropCode), crop->Description,
                                      int(sizeof crop->Description));
        });
        addRowText(window, browse, TypeColumn, 40, [this](const rt::BrowseRow &row) {
            const QByteArray &joined = row.joined[AccountJoin];
            if (joined.size() < int(sizeof(MrAccsRecord)))
                return QString();
            const auto *account = reinterpret_cast<const MrAccsRecord *>(joined.constData());
            // find() leaves the map as it is for a type number without a description; that cell
            // stays blank.
            const auto it = m_types.find(account->TypeOfDeduction);
            return it == m_types.end() ? QString() : it->second;
        });
        const int button = m_selectCrop;
        window.on(rt::Event::Accepted, button, [this, &browse] {
            // The crop list reads its mode from GLOBALREQUEST and may change it, so this window's
            // own request is kept and put back whatever the answer.
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::CROPS();
            GLOBALREQUEST() = request;
            if (GLOBALRESPONSE() == ResponseCompleted)
                m_crop.CropNumber = CROP().CropNumber;
            // Runs after a cancelled choice too; the range then still holds the earlier crop
            // number.
            browse.refresh(true);
        });
    }

    MrCropRecord m_crop;                 // the chosen crop (number only); 0 until one is chosen
    rt::RecordFile m_chosenCrop;         // m_crop as the crop tab's range reads it
    std::map<int, QString> m_types;      // account type descriptions while the window is open
    int m_selectCrop = 0;
};

} // namespace

std::unique_ptr<rt::Window> marketDeductionsWindow()
{
    // run() is not called here, so its rights check and market ranges play no part in this window.
    return MARKETDEDUCTIONS().declareWindow();
}

} // namespace zrv04

void MARKETDEDUCTIONS()
{
    // Each call makes a new object, so a crop chosen in an earlier window is not remembered.
    zrv04::MARKETDEDUCTIONS().run();
}
