// EDITIMPORT: the form of one staged sales row - its service texts beside the own market, agent,
// crop, variety, grade and pack they map to. A new combination starts with the own codes learned
// for each text alone; OK writes the row and learns its whole combination in one transaction, so
// the next row with the same texts maps without the form. A variety, grade or pack must belong to
// the row's crop; choosing a pack in its list takes the count that is current there.
// UPDATEIMPORTS maps every staged row: learned combinations at once, the others through the form.
#include "production/imports/importprocedures.h"

#include <QPointer>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"
#include "production/imports/importwindows.h"
#include "production/imports/rowprogress.h"
#include "production/imports/salesmapping.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/report/progresswindow.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(zrv01::inAfrikaans() ? afrikaans : english);
}

class EDITIMPORT final : public zrv04::MasterForm
{
public:
    EDITIMPORT() : MasterForm(QStringLiteral("EditImport"), QStringLiteral("Edit Electronic Sales Data"), RELATE_QzA91())
    {
        setTip(addEntry(QStringLiteral("LineNumber .:"), QStringLiteral("A91:LineNUmber"), QStringLiteral("@n6")),
               QStringLiteral("The line number"));
        const struct
        {
            const char *prompt, *text, *textTip, *descriptionTip;
            rt::FileManager &file;
            const char *codeKey, *codeField, *numberField, *descriptionField, *recordField, *codeTip;
            void (*browse)();
            int *entry;
        } kinds[] = {
            {"&Market .:", "A91:MarketCode", "The market code", "The market description", ACCESS_MrMark(),
             "Mark:MarketCodeKey", "Mark:MarketCode", "Mark:MarketNumber", "Mark:Description", "A91:MarketNumber",
             "The Orva market code", &::MARKETS, &m_market},
            {"&Agent .:", "A91:Agent", "The agent from Txt file", "The agents name", ACCESS_MrAgent(), "Agent:AgentCodeKey",
             "Agent:AgentCode", "Agent:AgentNumber", "Agent:Name", "A91:AgentNumber", "The Orva agent code", &::AGENTS,
             &m_agent},
            {"&Crop .:", "A91:Product", "The product", "The description of the crop", ACCESS_MrCrop(), "Crop:CropCodeKey",
             "Crop:CropCode", "Crop:CropNumber", "Crop:Description", "A91:CropNumber", "The Orva crop code", &::CROPS,
             &m_crop},
            {"&Variety .:", "A91:Variety", "The variety", "The variety description", ACCESS_MrCropV(),
             "CropV:VarietyCodeKey", "CropV:VarietyCode", "CropV:VarietyNumber", "CropV:Description", "A91:VarietyNumber",
             "The Orva Variety Code", &::CROPVARIETIES, &m_variety},
            {"&Grade .:", "A91:Grade", "The grade", "The description", ACCESS_MrGrade(), "Grade:GradeCodeKey",
             "Grade:GradeCode", "Grade:GradeNumber", "Grade:Description", "A91:GradeNumber", "The Orva grade code",
             &::GRADES, &m_grade},
            {"&Packaging .:", "A91:Packaging", "The Contained from Txt file", "The description", ACCESS_MrPack(),
             "Pack:KeyCropPack", "Pack:PackCode", "Pack:PackNumber", "Pack:Description", "A91:PackNumber",
             "The Orva packaging code", nullptr, &m_pack},
        };
        for (const auto &k : kinds) {
            setTip(addEntry(QString::fromLatin1(k.prompt), QString::fromLatin1(k.text)), QString::fromLatin1(k.textTip));
            std::function<void()> browse = k.browse;
            if (!browse)
                browse = [this] { choosePack(); };
            *k.entry = addLookup(QString(), {k.file, QString::fromLatin1(k.codeKey), QString::fromLatin1(k.codeField),
                                             QString::fromLatin1(k.numberField), QString::fromLatin1(k.descriptionField),
                                             QString::fromLatin1(k.recordField), browse, true, true});
            setTip(*k.entry, QString::fromLatin1(k.codeTip));
            setTip(*k.entry + 2, QString::fromLatin1(k.descriptionTip));
        }
        m_count = addEntry(QStringLiteral("Count .:"), QStringLiteral("A91:Count"), QStringLiteral("@n10.0"));
        setTip(addEntry(QStringLiteral("Date &Sold .:"), QStringLiteral("A91:StdDateSold"), QStringLiteral("@d17")),
               QStringLiteral("The date sold form Txt file"));
        setTip(addEntry(QStringLiteral("&Qty Sold .:"), QStringLiteral("A91:QtySold"), QStringLiteral("@n-13.3")),
               QStringLiteral("The quantity sold from Txt file"));
        setTip(addEntry(QStringLiteral("&Del Note # .:"), QStringLiteral("A91:DelNoteNumber")),
               QStringLiteral("The farmers delivery number"));
        setTip(addEntry(QStringLiteral("Sales &Total .:"), QStringLiteral("A91:RandValue"), QStringLiteral("@n-13.2")),
               QStringLiteral("The rand value of sales"));
        addHelpButton();
        openAlso(RELATE_QzA92());
    }

private:
    // The pack list of the row's crop; the count row current in it when a pack is chosen gives
    // the row its count.
    void choosePack()
    {
        ::PACKCODES();
        if (GLOBALRESPONSE() == ResponseCompleted && m_window) {
            const QString code = rt::fromStringField(CNT().CountCode, int(sizeof CNT().CountCode)).trimmed();
            const std::optional<rt::Decimal> count = rt::Decimal::fromString(code);
            m_window->setValue(m_count, QVariant::fromValue(count && rt::Decimal::fitsField(*count, 4, 0) ? *count
                                                                                                          : rt::Decimal::fromInt(0)));
        }
    }

    // A variety, grade or pack of another crop than the row's is refused on OK.
    bool ofTheCrop(rt::Window &w)
    {
        const QzA91Record &row = A91();
        QString wrong;
        int entry = 0;
        CROP().CropNumber = row.CropNumber;
        const bool crop = row.CropNumber != 0 && ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
        CROPV().VarietyNumber = row.VarietyNumber;
        if (row.VarietyNumber != 0 && ACCESS_MrCropV().tryFetch(CROPV_VARIETYNUMBERKEY)
            && (!crop || CROPV().CropNumber != CROP().CropNumber)) {
            wrong = inLanguage("The variety is not one of the crop's varieties.", "Die varieteit is nie een van die gewas se varieteite nie.");
            entry = m_variety;
        }
        GRADE().GradeNumber = row.GradeNumber;
        if (wrong.isEmpty() && row.GradeNumber != 0 && ACCESS_MrGrade().tryFetch(GRADE_GRADENUMBERKEY)
            && (!crop || GRADE().CropNumber != CROP().CropNumber)) {
            wrong = inLanguage("The grade is not one of the crop's grades.", "Die graad is nie een van die gewas se grade nie.");
            entry = m_grade;
        }
        PACK().PackNumber = row.PackNumber;
        if (wrong.isEmpty() && row.PackNumber != 0 && ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY)
            && (!crop || std::memcmp(PACK().CropCode, CROP().CropCode, sizeof PACK().CropCode) != 0)) {
            wrong = inLanguage("The packaging is not one of the crop's packs.", "Die verpakking is nie een van die gewas se verpakkings nie.");
            entry = m_pack;
        }
        if (wrong.isEmpty())
            return true;
        (void)rt::message(wrong, w.caption(), rt::MessageIcon::Exclamation);
        w.select(entry);
        return false;
    }

    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        m_window = &window;
        const int request = form.request();
        window.addAfterOpenHook([request](rt::Window &w) {
            if (request == RequestInsert)
                w.setCaption(inLanguage("Adding a QzA91 Record", "Voeg 'n QzA91-rekord by"));
            else if (request == RequestChange)
                w.setCaption(inLanguage("Changing a QzA91 Record", "Verander 'n QzA91-rekord"));
            else if (request == RequestView)
                w.setCaption(inLanguage("View Record", "Bekyk rekord"));
        });
        // A typed pack code is read among the packs of the row's crop (in MrCrop's buffer).
        window.addEventFilter([this](rt::Window &, const rt::WindowEvent &e) {
            if (e.event == rt::Event::Accepted && e.control == m_pack)
                std::memcpy(PACK().CropCode, CROP().CropCode, sizeof PACK().CropCode);
            return true;
        });
        // The row and what it teaches are written together or not at all.
        form.setWrite([this, request, &window] {
            if (!ofTheCrop(window))
                return false;
            rt::Transaction transaction;
            if (!transaction.begin(1, {&ACCESS_QzA91().file(), &ACCESS_QzA92().file()})) {
                zrv01::reportTransactionError(rt::ThreadContext::current().errorText());
                return false;
            }
            const QzA91Record row = A91();
            const bool learned = imports::learnMapping();
            A91() = row;
            const bool written = learned && (request == RequestInsert ? ACCESS_QzA91().tryInsert() : ACCESS_QzA91().tryUpdate());
            if (!written || !transaction.commit()) {
                const QString reason = rt::ThreadContext::current().errorText();
                transaction.rollback();
                zrv01::reportTransactionError(reason);
                return false;
            }
            return true;
        });
    }

    rt::Window *m_window = nullptr;
    int m_market = 0, m_agent = 0, m_crop = 0, m_variety = 0, m_grade = 0, m_pack = 0, m_count = 0;
};

} // namespace

std::unique_ptr<rt::Window> editImportWindow()
{
    return EDITIMPORT().declareWindow();
}

std::unique_ptr<rt::Window> updateImportsWindow()
{
    return imports::declareRowProgress(QStringLiteral("UpdateImports"), QStringLiteral("Link Imports to Own Data"));
}

} // namespace zrv06

void EDITIMPORT()
{
    // A new combination starts with what each of its texts was learned as.
    if (GLOBALREQUEST() == RequestInsert || GLOBALREQUEST() == RequestChange)
        zrv06::imports::fillSingleFieldDefaults();
    zrv06::EDITIMPORT().run();
}

void UPDATEIMPORTS()
{
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA91().open())
        return;
    if (RELATE_QzA92().open()) {
        (void)zrv06::imports::walkRows(QStringLiteral("UpdateImports"), QStringLiteral("Link Imports to Own Data"),
                                       ACCESS_QzA91().file(), [] {
                                           if (zrv06::imports::applyLearnedMapping())
                                               return ACCESS_QzA91().tryUpdate();
                                           // The form learns the combination; cancelling it leaves the row unmapped.
                                           GLOBALREQUEST() = RequestChange;
                                           ::EDITIMPORT();
                                           GLOBALREQUEST() = 0;
                                           return true;
                                       });
        RELATE_QzA92().close();
    }
    RELATE_QzA91().close();
    GLOBALREQUEST() = request;
}
