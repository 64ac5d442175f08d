// PRICEEVALUATIONS and TARGETEVALUATIONS: the evaluation rows to look at, price rows in one list
// and target rows in the other, by agent, by crop (and the price rows by grade), each ordered by
// points, highest first, within its key. Update brings the highlighted row's crop into the crop
// buffer and opens the window that works the rows out; Zap asks, then removes every row of the
// list's kind in one transaction. Neither list is guarded by rights of its own.
#include "production/productionprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "production/evaluations.h"
#include "production/joinedtexts.h"
#include "production/productionwindows.h"
#include "runtime/core/language.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// The values are the positions of the addJoin calls in the EvaluationBrowse constructor, 0 for the
// agent up to 3 for the pack. The row texts use them to pick the joined record, so both orders
// must change together.
enum Join { AgentJoin, CropJoin, GradeJoin, PackJoin };

// What both lists share: joins, the select buttons of their tabs, Update and Zap.
class EvaluationBrowse : public rt::BrowseProcedure
{
public:
    // Both kinds of row live in MrAEval. The flag passed here decides the filter, the window that
    // Update opens and the kind of row that Zap removes.
    EvaluationBrowse(const QString &name, const QString &caption, bool priceRows)
        : BrowseProcedure(name, caption, RELATE_MrAEval()), m_priceRows(priceRows)
    {
        setControls({.panel = false, .select = true, .editing = false, .sheet = true, .help = true});
        // Keep these four in the order of the Join values. Each ties a number field of the
        // evaluation row to the number key of its master file.
        addJoin(ACCESS_MrAgent(), QStringLiteral("Agent:AgentNumberKey"), {"AEval:AgentNumber"});
        addJoin(ACCESS_MrCrop(), QStringLiteral("Crop:CropNumberKey"), {"AEval:CropNumber"});
        addJoin(ACCESS_MrGrade(), QStringLiteral("Grade:GradeNumberKey"), {"AEval:GradeNumber"});
        addJoin(ACCESS_MrPack(), QStringLiteral("Pack:PackNumberKey"), {"AEval:PackNumber"});
    }

protected:
    // One select button and what it does: the list it opens, how the number chosen is read back,
    // and the tab and field that this number then limits.
    struct Choice
    {
        int tab = 0;
        int button = 0;
        const char *field = nullptr;   // the tab's ranged field
        void (*list)() = nullptr;
        // Called after the list has closed with a choice; it reads the number from the master
        // file's buffer, where the list left the record.
        std::function<quint32()> chosen;
        std::function<void()> before;  // before the list opens
    };

    // A tab limited to the record chosen last with its button (number 0 until then).
    int rangedTab(const QString &title, const QString &key, rt::LocatorKind locator, const char *field)
    {
        // The range comes on top of the filter, so a ranged tab still shows rows of this list's
        // kind alone.
        const int tab = addTab(title, key, locator, filter());
        addRangeValue(tab, QString::fromLatin1(field), QVariant(qint64(0)));
        return tab;
    }

    // For whole numbers the two conditions exclude each other and leave nothing out: a row with
    // TargetNumber 0 is a price row, one with TargetNumber 1 or more a target row.
    QString filter() const
    {
        return m_priceRows ? QStringLiteral("(AEval:TargetNumber < 1)") : QStringLiteral("(AEval:TargetNumber > 0)");
    }

    void addChoice(Choice choice) { m_choices.push_back(std::move(choice)); }
    // The derived constructors hand the numbers over because they place these buttons differently:
    // the price list on the window, the target list on its All tab.
    void setButtons(int update, int zap)
    {
        m_update = update;
        m_zap = zap;
    }

    // Needs the choices and button numbers that the derived constructor has stored. The handlers
    // refer to the window, the browse and this object, so they must not run after any of these is
    // gone.
    void setup(rt::Window &window, rt::Browse &browse) override
    {
        const rt::FileDecl &decl = ACCESS_MrAEval().file().decl();
        for (const Choice &c : m_choices) {
            // The field's position is looked up once here and captured with a copy of the choice,
            // so the handler does not depend on the m_choices vector.
            const int field = decl.fieldIndex(QString::fromLatin1(c.field));
            window.on(rt::Event::Accepted, c.button, [&window, &browse, c, field] {
                // Has to come before the list opens, since it sets the buffer that the list starts
                // from.
                if (c.before)
                    c.before();
                // When lookUp reports no choice the range keeps its former number. After agent 7
                // is chosen, the Agent tab is limited to rows with AgentNumber 7.
                if (lookUp(c.list))
                    browse.setRangeValue(c.tab, field, QVariant(qint64(c.chosen())));
                browse.refresh(true);
                window.select(browse.list());
            });
        }
        window.on(rt::Event::Accepted, m_update, [this, &window, &browse] {
            // The highlighted row's crop becomes the window's crop.
            if (browse.fetchHighlighted()) {
                // The key is set first, then fetched. If that crop is no longer on file the buffer
                // is cleared, or it would go on to the next window holding a bare number with no
                // crop behind it.
                CROP().CropNumber = AEVAL().CropNumber;
                if (!ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY))
                    ACCESS_MrCrop().file().clearBuffer();
            } else {
                // No row is highlighted, as in an empty list, so no crop from an earlier action
                // may carry over.
                ACCESS_MrCrop().file().clearBuffer();
            }
            if (m_priceRows)
                ::READPRICEEVALUATIONS();
            else
                ::READTARGETEVALUATIONS();
            browse.refresh(false);
            browse.refresh(true);
            window.select(browse.list());
        });
        window.on(rt::Event::Accepted, m_zap, [this, &window, &browse] {
            const QString question = m_priceRows
                                         ? inLanguage("Delete every price evaluation of every date and crop?",
                                                      "Skrap elke prysevaluering van elke datum en gewas?")
                                         : inLanguage("Delete every target evaluation?", "Skrap elke teikenevaluering?");
            // The first button, Yes, answers 1; every other answer leaves without deleting.
            if (rt::message(question, window.caption(), rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                != 1)
                return;
            QString error;
            // The whole kind goes, whatever tab is in front and whatever agent, crop or grade it
            // is limited to. On failure the reason in the error text is shown below the message.
            if (!zapEvaluations(m_priceRows, &error))
                rt::message(inLanguage("Nothing was deleted.|%1", "Niks is geskrap nie.|%1").arg(error), window.caption(),
                            rt::MessageIcon::Hand);
            browse.refresh(true);
            window.select(browse.list());
        });
        prepareCells(window, browse);
    }

    // Lets each list attach its texts to its own columns. It is called from setup and not from the
    // base constructor, where a virtual call would not reach the derived class.
    virtual void prepareCells(rt::Window &window, rt::Browse &browse) = 0;

private:
    bool m_priceRows;
    std::vector<Choice> m_choices;
    // Zero until setButtons is called, which the derived constructor must do before setup attaches
    // the handlers.
    int m_update = 0, m_zap = 0;
};

class PRICEEVALUATIONS final : public EvaluationBrowse
{
public:
    PRICEEVALUATIONS() : EvaluationBrowse(QStringLiteral("PriceEvaluations"), QStringLiteral("Price Evaluations"), true)
    {
        // The nine column groups of this format match the nine fields added below, one for one and
        // in the same order. A column added to one needs its partner in the other.
        setFormat(QStringLiteral("50R(2)|M~Date~@d17@44L(2)|M~Agent~@s20@44L(2)|M~Crop~@s20@44L(2)|M~Grade~@s20@"
                                 "44L(2)|M~Packing~@s20@44R(2)|M~Agent Ave~@n-13.2b@44R(2)|M~Market Ave~@n-13.2b@"
                                 "30R(2)|M~Points~@n-6@52R(2)|M~Sold~@n13.3b@"));
        for (const char *f : {"AEval:EvalDate", "AEval:AgentNumber", "AEval:CropNumber", "AEval:GradeNumber",
                              "AEval:PackNumber", "AEval:AgentAvePrice", "AEval:MarketAvePrice", "AEval:PriceEvalPoint",
                              "AEval:TotalSold"})
            addColumn(QString::fromLatin1(f));
        const int zap = addButton(QStringLiteral("&Zap"));
        const int update = addButton(QStringLiteral("&Update"));
        setButtons(update, zap);
        const int all = addTab(QStringLiteral("A&ll"), QStringLiteral("AEval:AgentNumberKey"), rt::LocatorKind::Incremental,
                               filter());
        // Within an agent the points run downwards: rows with 40, 90 and 10 points are listed as
        // 90, 40, 10.
        addOrderColumn(all, QStringLiteral("AEval:PriceEvalPoint"), true);
        const int agent = rangedTab(QStringLiteral("&Agent"), QStringLiteral("AEval:AgentNumberKey"), rt::LocatorKind::Step,
                                    "AEval:AgentNumber");
        addOrderColumn(agent, QStringLiteral("AEval:PriceEvalPoint"), true);
        const int crop = rangedTab(QStringLiteral("&Crop"), QStringLiteral("AEval:CropNumberKey"), rt::LocatorKind::Step,
                                   "AEval:CropNumber");
        const int grade = rangedTab(QStringLiteral("&Grade"), QStringLiteral("AEval:GradeNumberKey"), rt::LocatorKind::None,
                                    "AEval:GradeNumber");
        // The grade tab sorts by date first, ascending, so the points order only rows of the same
        // grade and date.
        addOrderColumn(grade, QStringLiteral("AEval:EvalDate"), false);
        addOrderColumn(grade, QStringLiteral("AEval:PriceEvalPoint"), true);
        // The buttons come after the tabs because each needs the number that its tab was given.
        const int selectAgent = addTabButton(agent, QStringLiteral("Select an Agent"));
        const int selectCrop = addTabButton(crop, QStringLiteral("Select a Crop"));
        const int selectGrade = addTabButton(grade, QStringLiteral("Select a Grade"));
        addChoice({agent, selectAgent, "AEval:AgentNumber", &::AGENTS, [] { return AGENT().AgentNumber; }, {}});
        // Reading the chosen number also stores it in m_crop, which the Grade tab's button uses
        // later.
        addChoice({crop, selectCrop, "AEval:CropNumber", &::CROPS,
                   [this] { return m_crop = CROP().CropNumber; }, {}});
        // The grades listed are those of the crop chosen on the Crop tab.
        addChoice({grade, selectGrade, "AEval:GradeNumber", &::GRADES, [] { return GRADE().GradeNumber; },
                   [this] {
                       // CROP() is shared and may hold another crop by now, since Update puts the
                       // highlighted row's crop there. The crop is therefore read again from the
                       // remembered number; if it is not found, the grade list opens with an empty
                       // crop buffer.
                       CROP().CropNumber = m_crop;
                       if (!ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY))
                           ACCESS_MrCrop().file().clearBuffer();
                   }});
    }

private:
    void prepareCells(rt::Window &window, rt::Browse &browse) override
    {
        // Columns count from 0, which is the date, so 1 to 4 are agent, crop, grade and packing.
        // Their fields hold numbers; the joined records supply the texts shown instead.
        zrv04::addRowText(window, browse, 1, 20, [](const rt::BrowseRow &row) { return joinedAgentText(row, AgentJoin); });
        zrv04::addRowText(window, browse, 2, 20, [](const rt::BrowseRow &row) { return joinedCropText(row, CropJoin); });
        zrv04::addRowText(window, browse, 3, 20, [](const rt::BrowseRow &row) { return joinedGradeText(row, GradeJoin); });
        zrv04::addRowText(window, browse, 4, 20, [](const rt::BrowseRow &row) { return joinedPackText(row, PackJoin); });
    }

    // Stays 0 until a crop is picked with the Crop tab's button; a crop set by Update does not
    // change it.
    quint32 m_crop = 0;
};

class TARGETEVALUATIONS final : public EvaluationBrowse
{
public:
    TARGETEVALUATIONS()
        : EvaluationBrowse(QStringLiteral("TargetEvaluations"), QStringLiteral("Agent Target Evaluations"), false)
    {
        // Six column groups for the six fields added below, in the same order.
        setFormat(QStringLiteral("50R(2)|M~Date~@d17@84L(2)|M~Agent~@s20@84L(2)|M~Crop~@s20@"
                                 "60R(2)|M~Target Delivery~@n13.3b@60R(2)|M~Actual Delivery~@n13.3b@52R(2)|M~Points~@n13b@"));
        for (const char *f : {"AEval:EvalDate", "AEval:AgentNumber", "AEval:CropNumber", "AEval:TargetDelivery",
                              "AEval:ActualDelivery", "AEval:TargetEvalPoint"})
            addColumn(QString::fromLatin1(f));
        const int all = addTab(QStringLiteral("A&ll"), QStringLiteral("AEval:AgentNumberKey"), rt::LocatorKind::Incremental,
                               filter());
        addOrderColumn(all, QStringLiteral("AEval:TargetEvalPoint"), true);
        const int agent = rangedTab(QStringLiteral("&Agent"), QStringLiteral("AEval:AgentNumberKey"), rt::LocatorKind::Step,
                                    "AEval:AgentNumber");
        addOrderColumn(agent, QStringLiteral("AEval:TargetEvalPoint"), true);
        const int crop = rangedTab(QStringLiteral("&Crop"), QStringLiteral("AEval:CropNumberKey"), rt::LocatorKind::Step,
                                   "AEval:CropNumber");
        addOrderColumn(crop, QStringLiteral("AEval:TargetEvalPoint"), true);
        const int zap = addTabButton(all, QStringLiteral("&Zap"));
        const int update = addTabButton(all, QStringLiteral("&Update"));
        setButtons(update, zap);
        const int selectAgent = addTabButton(agent, QStringLiteral("Select an Agent"));
        const int selectCrop = addTabButton(crop, QStringLiteral("Select a Crop"));
        addChoice({agent, selectAgent, "AEval:AgentNumber", &::AGENTS, [] { return AGENT().AgentNumber; }, {}});
        // There is no grade tab here, so the crop number is passed on without being remembered.
        addChoice({crop, selectCrop, "AEval:CropNumber", &::CROPS, [] { return CROP().CropNumber; }, {}});
    }

private:
    void prepareCells(rt::Window &window, rt::Browse &browse) override
    {
        // Agent and crop are the only number columns in this list; the grade and pack joins of the
        // base class are not used for its texts.
        zrv04::addRowText(window, browse, 1, 30, [](const rt::BrowseRow &row) { return joinedAgentText(row, AgentJoin); });
        zrv04::addRowText(window, browse, 2, 30, [](const rt::BrowseRow &row) { return joinedCropText(row, CropJoin); });
    }
};

// Both lists open MrAEval through their relation manager; the settings record is the runs' own
// business, and the lists' lookups open their own files.
template<typename Browse>
void runList()
{
    // The crop file is needed open because Update and the grade choice fetch from it directly.
    // Just the files whose open() returned true are closed again.
    std::vector<rt::FileManager *> opened;
    for (rt::FileManager *f : {&ACCESS_MrCrop(), &ACCESS_MrSpec()})
        if (f->open())
            opened.push_back(f);
    // The procedure is a temporary, so it is destroyed at the end of this statement, before the
    // files are closed.
    Browse().run();
    for (rt::FileManager *f : opened)
        f->close();
}

} // namespace

// Gives the window as declared, without running the list. The caller owns it, and it outlives the
// temporary procedure that made it.
std::unique_ptr<rt::Window> priceEvaluationsWindow()
{
    return PRICEEVALUATIONS().declareWindow();
}

std::unique_ptr<rt::Window> targetEvaluationsWindow()
{
    return TARGETEVALUATIONS().declareWindow();
}

} // namespace zrv06

// This global function and the class in zrv06 share a name; the qualified name in the template
// argument selects the class.
void PRICEEVALUATIONS()
{
    zrv06::runList<zrv06::PRICEEVALUATIONS>();
}

void TARGETEVALUATIONS()
{
    zrv06::runList<zrv06::TARGETEVALUATIONS>();
}
