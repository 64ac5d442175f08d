// AVERAGEPRICES and EDITAVERAGEPRICES: the average prices that markets publish for a crop, grade
// and pack on a sales date. The list has a tab per market, crop, grade and pack, each limited to
// the one chosen with its button (the market with the lowest code to begin with); the form takes
// the four by their codes, and "A&nother" saves the price shown and starts the next one.
#include "deliveries/other/otherwindows.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/daynumber.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// Two windows share the price file here: a list with four tabs and a form for one price. The list
// keeps a private record each for market, crop, grade and pack, and a tab's range compares the
// price's number with the one in its record. A tab's button runs a lookup list, copies the chosen
// number out of the shared buffer into that record and refreshes the list. List and form meet
// through the update procedure, which calls EDITAVERAGEPRICES, and through the global request and
// response.
class AveragePrices final : public zrv04::MasterBrowse
{
public:
    AveragePrices()
        : MasterBrowse(QStringLiteral("AveragePrices"), QStringLiteral("Market Average Prices"), RELATE_MrAvePr())
        , m_chosenMarket(ACCESS_MrMark().file().decl(), &m_market)
        , m_chosenCrop(ACCESS_MrCrop().file().decl(), &m_crop)
        , m_chosenGrade(ACCESS_MrGrade().file().decl(), &m_grade)
        , m_chosenPack(ACCESS_MrPack().file().decl(), &m_pack)
    {
        // Starts with nothing chosen. prepare() then fills in a market, while the other three wait
        // for their buttons; the grade button takes crop number 0 as no crop.
        m_market = MrMarkRecord{};
        m_crop = MrCropRecord{};
        m_grade = MrGradeRecord{};
        m_pack = MrPackRecord{};
        addJoin(ACCESS_MrMark(), QStringLiteral("Mark:MarketNumberKey"), {"AvePr:MarketNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"AvePr:CropNumber"});
        addJoin(ACCESS_MrGrade(), QStringLiteral("Grade:GradeNumberKey"), {"AvePr:GradeNumber"});
        addJoin(ACCESS_MrPack(), QStringLiteral("Pack:PackNumberKey"), {"AvePr:PackNumber"});
        // Six column descriptions in the order of the six addColumn() calls below. A column added,
        // dropped or moved has to change in both places, or headings and values part.
        setFormat(QStringLiteral("28L(2)|M~Market~@s4@28L(2)|M~Crop~@s4@28L(2)|M~Grade~@s4@28L(2)|M~Pack~@s4@"
                                 "50R(2)|M~Date~@d17@56R(2)|M~Ave Price~@n13.2@"));
        addColumn(QStringLiteral("Mark:MarketCode"));
        addColumn(QStringLiteral("Crop:CropCode"));
        addColumn(QStringLiteral("Grade:GradeCode"));
        addColumn(QStringLiteral("Pack:PackCode"));
        addColumn(QStringLiteral("AvePr:SalesDate"));
        addColumn(QStringLiteral("AvePr:AvePrice"));
        addHidden(QStringLiteral("AvePr:MarketNumber"));
        addHidden(QStringLiteral("AvePr:CropNumber"));
        addHidden(QStringLiteral("AvePr:GradeNumber"));
        addHidden(QStringLiteral("AvePr:PackNumber"));
        const int market = addTab(QStringLiteral("&Market"), QStringLiteral("AvePr:MarketNumberKey"));
        // The range is read from m_market through m_chosenMarket, so changing the number there and
        // refreshing is enough to move the tab. With 7 in the record it lists the prices whose
        // AvePr:MarketNumber is 7.
        addRange(market, QStringLiteral("AvePr:MarketNumber"), m_chosenMarket, QStringLiteral("Mark:MarketNumber"));
        const int crop = addTab(QStringLiteral("&Crop"), QStringLiteral("AvePr:CropNumberKey"));
        addRange(crop, QStringLiteral("AvePr:CropNumber"), m_chosenCrop, QStringLiteral("Crop:CropNumber"));
        const int grade = addTab(QStringLiteral("&Grade"), QStringLiteral("AvePr:GradeNumberKey"), rt::LocatorKind::None);
        addRange(grade, QStringLiteral("AvePr:GradeNumber"), m_chosenGrade, QStringLiteral("Grade:GradeNumber"));
        const int pack = addTab(QStringLiteral("&Packaging"), QStringLiteral("AvePr:PackNumberKey"), rt::LocatorKind::None);
        addRange(pack, QStringLiteral("AvePr:PackNumber"), m_chosenPack, QStringLiteral("Pack:PackNumber"));
        m_selectMarket = addTabButton(market, QStringLiteral("Select a Market"));
        m_selectCrop = addTabButton(crop, QStringLiteral("Select a Crop"));
        m_selectGrade = addTabButton(grade, QStringLiteral("Select a Grade"));
        m_selectPack = addTabButton(pack, QStringLiteral("Select a Packaging"));
        setUpdateProcedure([] { EDITAVERAGEPRICES(); });
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        // The market tab opens on the market with the lowest code.
        rt::FileManager &markets = ACCESS_MrMark();
        if (markets.open()) {
            // The market buffer is shared, so its content is set aside for this read and put back
            // afterwards. If the file has no record, m_market keeps the number it had.
            const MrMarkRecord kept = MARK();
            markets.file().clearBuffer();
            markets.file().set(MARK_MARKETCODEKEY);
            if (markets.next())
                m_market.MarketNumber = MARK().MarketNumber;
            MARK() = kept;
            markets.close();
        }
        // Wires a button to its lookup list. `lookup` and `take` are copied into the handler,
        // which outlives this call; `this` and `browse` are not copied and have to last as long as
        // the window's events.
        auto choose = [this, &window, &browse](int button, void (*lookup)(), auto take) {
            window.on(rt::Event::Accepted, button, [this, &browse, lookup, take] {
                // The request is global: it is Select just for the lookup and is restored at once,
                // so the price list doesn't go on under the lookup's request.
                const int request = GLOBALREQUEST();
                GLOBALREQUEST() = RequestSelect;
                lookup();
                GLOBALREQUEST() = request;
                // A lookup left without a choice keeps the earlier number, and the refresh then
                // reads the same range again.
                if (GLOBALRESPONSE() == ResponseCompleted)
                    take(*this);
                browse.refresh(true);
            });
        };
        choose(m_selectMarket, ::MARKETS, [](AveragePrices &p) { p.m_market.MarketNumber = MARK().MarketNumber; });
        choose(m_selectCrop, ::CROPS, [](AveragePrices &p) { p.m_crop.CropNumber = CROP().CropNumber; });
        // The grades of the crop chosen on the crop tab, when there is one.
        window.on(rt::Event::Accepted, m_selectGrade, [this, &browse] {
            // GRADES takes no argument, so the crop is handed over in the shared crop buffer,
            // fetched by its number before the list opens. With crop number 0 the buffer is left
            // as it stands.
            if (m_crop.CropNumber != 0 && ACCESS_MrCrop().open()) {
                ACCESS_MrCrop().file().clearBuffer();
                CROP().CropNumber = m_crop.CropNumber;
                (void)ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
                ACCESS_MrCrop().close();
            }
            const int request = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            ::GRADES();
            GLOBALREQUEST() = request;
            if (GLOBALRESPONSE() == ResponseCompleted)
                m_grade.GradeNumber = GRADE().GradeNumber;
            browse.refresh(true);
        });
        choose(m_selectPack, ::PACKCODES, [](AveragePrices &p) { p.m_pack.PackNumber = PACK().PackNumber; });
    }

    // The records are declared before the RecordFile members that point at them. Members are built
    // in this order and destroyed in reverse, so the records last as long as the pointers.
    MrMarkRecord m_market;
    MrCropRecord m_crop;
    MrGradeRecord m_grade;
    MrPackRecord m_pack;
    rt::RecordFile m_chosenMarket, m_chosenCrop, m_chosenGrade, m_chosenPack;
    int m_selectMarket = 0, m_selectCrop = 0, m_selectGrade = 0, m_selectPack = 0;
};

class EditAveragePrices final : public zrv04::MasterForm
{
public:
    EditAveragePrices()
        : MasterForm(QStringLiteral("EditAveragePrices"), QStringLiteral("Edit Average Prices"), RELATE_MrAvePr())
    {
        // Has to stay the first entry: prepare() goes back to the date as control 2, and a control
        // added before it would shift that number.
        addEntry(QStringLiteral("&Sales Date .:"), QStringLiteral("AvePr:SalesDate"), QStringLiteral("@d17"));
        // A lookup ties the typed code to the number the price stores: the record is found by its
        // code key, its description is shown and its number goes to the AvePr field. The tip is
        // for the control after the one addLookup() returns.
        setTip(addLookup(QStringLiteral("&Market .:"),
                         {ACCESS_MrMark(), QStringLiteral("Mark:MarketCodeKey"), QStringLiteral("Mark:MarketCode"),
                          QStringLiteral("Mark:MarketNumber"), QStringLiteral("Mark:Description"),
                          QStringLiteral("AvePr:MarketNumber"), [] { ::MARKETS(); }, true, true})
                   + 1,
               QStringLiteral("Look up Markets"));
        setTip(addLookup(QStringLiteral("&Crop .:"),
                         {ACCESS_MrCrop(), QStringLiteral("Crop:CropCodeKey"), QStringLiteral("Crop:CropCode"),
                          QStringLiteral("Crop:CropNumber"), QStringLiteral("Crop:Description"),
                          QStringLiteral("AvePr:CropNumber"), [] { ::CROPS(); }, true, true})
                   + 1,
               QStringLiteral("Look up Crops"));
        setTip(addLookup(QStringLiteral("&Grade .:"),
                         {ACCESS_MrGrade(), QStringLiteral("Grade:GradeCodeKey"), QStringLiteral("Grade:GradeCode"),
                          QStringLiteral("Grade:GradeNumber"), QStringLiteral("Grade:Description"),
                          QStringLiteral("AvePr:GradeNumber"), [] { ::GRADES(); }, true, true})
                   + 1,
               QStringLiteral("Look up grades"));
        setTip(addLookup(QStringLiteral("&Pack .:"),
                         {ACCESS_MrPack(), QStringLiteral("Pack:PackCodeKey"), QStringLiteral("Pack:PackCode"),
                          QStringLiteral("Pack:PackNumber"), QStringLiteral("Pack:Description"),
                          QStringLiteral("AvePr:PackNumber"), [] { ::PACKCODES(); }, true, true})
                   + 1,
               QStringLiteral("Look up packaging"));
        addEntry(QStringLiteral("&Ave Price .:"), QStringLiteral("AvePr:AvePrice"), QStringLiteral("@n13.2b"));
        m_another = addButton(QString(), QStringLiteral("A&nother"));
        setTip(m_another, QStringLiteral("Add another average market price"));
        setPriming([] { AVEPR().SalesDate = rt::today(); });
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        // Saves the price shown as OK does and, for a new price, starts the next one in the same
        // form with its date ready.
        const int date = 2;   // the sales date entry
        window.on(rt::Event::Accepted, m_another, [&window, &form, date] {
            // Read before completeForm(), because the answer is needed again after the save, when
            // the form may already have closed.
            const bool adding = form.request() == RequestInsert;
            // The series is switched on for this one save and off again, so that a later OK
            // doesn't start another price. A price being changed is saved without a next one.
            form.setAddsInSeries(adding);
            form.completeForm();
            form.setAddsInSeries(false);
            if (adding && window.isOpen())
                window.select(date);
        });
    }

    int m_another = 0;
};

} // namespace

std::unique_ptr<rt::Window> averagePricesWindow()
{
    return AveragePrices().declareWindow();
}

std::unique_ptr<rt::Window> editAveragePricesWindow()
{
    return EditAveragePrices().declareWindow();
}

} // namespace zrv05

void AVERAGEPRICES()
{
    zrv05::AveragePrices().run();
}

void EDITAVERAGEPRICES()
{
    zrv05::EditAveragePrices().run();
}
