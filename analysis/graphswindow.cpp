// The graph selection window; see graphswindow.h.
#include "analysis/graphswindow.h"

#include <QWidget>

#include "analysis/graphfill.h"
#include "analysis/markwindow.h"
#include "analysis/pricegraphwindow.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "lookups/lookupprocedures.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

template<size_t N>
QString clipped(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// Opens a list in selection mode by way of the thread's global request. True means that the list
// ended with a choice; lookUp() then reads the chosen record from the file's buffer.
bool lookUpWith(void (*list)())
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    // The caller's request is put back after the list closes, so that the selection mode does not
    // leak into whatever this thread opens next.
    const int request = thread.globalRequest;
    thread.globalRequest = rt::request::Select;
    list();
    thread.globalRequest = request;
    return thread.globalResponse == rt::response::Completed;
}

// The row-gathering functions in graphfill.cpp read their files without opening them, so each file
// they use must be in this list.
std::vector<rt::FileManager *> files()
{
    return {&ACCESS_MrAgent(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrMark(),
            &ACCESS_MrPack(),  &ACCESS_MrW50(),  &ACCESS_MrSAdv(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
            &ACCESS_MrAvePr()};
}

} // namespace

// The control constants in the header depend on the order of the add() calls here, labels and
// frames included. A control put in between shifts the numbers of those after it, and events would
// then reach the wrong control.
GraphsWindow::GraphsWindow()
    : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Graphs"), QSize(300, 226))
{
    setProcedureName(QStringLiteral("Graphs"));
    using rt::ControlType;
    add({.type = ControlType::Group, .text = QStringLiteral("Graph Type"), .at = {4, 2, 292, 50}});
    add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:Agent"), .text = QStringLiteral("Agent Analysis"),
         .at = {12, 15, 90, 12}});
    add({.type = ControlType::Button, .useName = QStringLiteral("?SelectAgents"), .text = QStringLiteral("Select Agents"),
         .at = {110, 13, 70, 14}});
    add({.type = ControlType::String, .text = QStringLiteral("(Max 20)"), .at = {186, 16, 40, 10}});
    add({.type = ControlType::Check, .useName = QStringLiteral("?LOC:Markets"), .text = QStringLiteral("Markets Analysis"),
         .at = {12, 33, 90, 12}});
    add({.type = ControlType::Button, .useName = QStringLiteral("?SelectMarkets"),
         .text = QStringLiteral("Select Markets"), .at = {110, 31, 70, 14}});
    add({.type = ControlType::String, .text = QStringLiteral("(Max 20)"), .at = {186, 34, 40, 10}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("From Date .:"), .at = {12, 69, 50, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:FromDate"), .picture = QStringLiteral("@d17"),
         .at = {66, 68, 60, 12}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("To Date .:"), .at = {146, 69, 44, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:ToDate"), .picture = QStringLiteral("@d17"),
         .at = {192, 68, 60, 12}});
    add({.type = ControlType::Group, .text = QStringLiteral("Data"), .at = {4, 90, 292, 108}});
    const struct
    {
        const char *prompt;
        const char *use;
        const char *tip;
    } filters[] = {{"Market .:", "?Market", "The market description"},
                   {"Crop .:", "?Crop", "The description of the crop"},
                   {"Variety .:", "?Variety", "The variety description"},
                   {"Grade .:", "?Grade", "The description"},
                   {"Package .:", "?Package", "The description"}};
    int y = 102;
    // Each pass adds four controls, the prompt first. Market takes 13 to 16 and Package, with f =
    // 4, takes 29 to 32, which is what the 14 + 4 * f of lookupButton() and its companions
    // expects.
    for (int f = 0; f < FilterCount; ++f) {
        const QString use = QString::fromLatin1(filters[f].use);
        add({.type = ControlType::Prompt, .text = QString::fromLatin1(filters[f].prompt), .at = {12, y + 1, 50, 10}});
        rt::ControlDecl find{ControlType::Button, use + QStringLiteral(":Lookup"), QStringLiteral("...")};
        find.icon = QStringLiteral("Find.ico");
        find.at = {66, y - 1, 16, 14};
        const int lookup = add(find);
        rt::ControlDecl clearIt{ControlType::Button, use + QStringLiteral(":Clear"), QStringLiteral("X")};
        clearIt.at = {84, y - 1, 16, 14};
        const int clearButtonNumber = add(clearIt);
        const int desc = add({.type = ControlType::Entry, .useName = use + QStringLiteral(":Description"),
                              .picture = QStringLiteral("@s25"), .tip = QString::fromLatin1(filters[f].tip),
                              .at = {104, y, 150, 12}, .readOnly = true});
        // These checks tie the numbers returned by add() to the header's formulas. Q_ASSERT is
        // compiled out of release builds, so a change in the order shows up only in a debug build.
        Q_ASSERT(lookup == lookupButton(Filter(f)) && clearButtonNumber == clearButton(Filter(f))
                 && desc == description(Filter(f)));
        // The filter index is captured by value, because the loop variable is gone by the time a
        // button is pressed.
        on(rt::Event::Accepted, lookup, [this, f] { lookUp(Filter(f)); });
        on(rt::Event::Accepted, clearButtonNumber, [this, f] { clear(Filter(f)); });
        // The five rows start at 102, 121, 140, 159 and 178; the last ends at 190, inside the Data
        // frame, which reaches 198.
        y += 19;
    }
    // This frame lies above the filters but is added after them: it takes number 33, so that OK
    // becomes 34 and Cancel 35.
    add({.type = ControlType::Group, .text = QStringLiteral("Period"), .at = {4, 56, 292, 30}});
    const int ok = add({.type = ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"),
                        .at = {194, 206, 48, 14}, .defaultButton = true});
    const int cancel = add({.type = ControlType::Button, .useName = QStringLiteral("?Cancel"),
                            .text = QStringLiteral("&Cancel"), .at = {246, 206, 48, 14}});
    Q_ASSERT(ok == OkButton && cancel == CancelButton);

    on(rt::Event::OpenWindow, 0, [this] {
        // The frames stand behind the controls they enclose.
        for (int control = 1; control <= lastControl(); ++control)
            if (type(control) == rt::ControlType::Group)
                if (QWidget *w = controlWidget(control))
                    w->lower();
        setValue(AgentCheck, false);
        setValue(MarketsCheck, false);
        setValue(FromDate, qint64(0));
        setValue(ToDate, qint64(0));
    });
    on(rt::Event::Accepted, AgentCheck, [this] { checked(true); });
    on(rt::Event::Accepted, MarketsCheck, [this] { checked(false); });
    // The marking window hands nothing back to this one. The graph rows are later chosen by the
    // Mark field of the agent records, or of the market records for the other graph.
    on(rt::Event::Accepted, SelectAgents, [] { MARKAGENTS(); });
    on(rt::Event::Accepted, SelectMarkets, [] { MARKMARKETS(); });
    on(rt::Event::Accepted, OkButton, [this] { draw(); });
    on(rt::Event::Accepted, CancelButton, [this] { close(rt::response::Cancelled); });

}

GraphsWindow::~GraphsWindow() = default;

// Only one graph is drawn: each check box locks out the other kind.
void GraphsWindow::checked(bool agent)
{
    // The handler runs for both ticking and unticking, so the locks follow the new state of the
    // box and are lifted again when it is cleared.
    const bool on = value(agent ? AgentCheck : MarketsCheck).toBool();
    if (agent) {
        setEnabled(MarketsCheck, !on);
        setEnabled(SelectMarkets, !on);
    } else {
        setEnabled(AgentCheck, !on);
        setEnabled(SelectAgents, !on);
        // The market filter applies to the agent graph only, so its buttons are locked while
        // markets are compared. A code already chosen is kept and counts again if the user goes
        // back to agents.
        setEnabled(lookupButton(Market), !on);
        setEnabled(clearButton(Market), !on);
    }
}

void GraphsWindow::lookUp(Filter f)
{
    // The variety, grade and package lists show those of the crop chosen.
    if (f == Variety || f == Grade || f == Package) {
        // The lists take the crop from the CROP buffer, so it is loaded from the stored code just
        // before the list opens; other look-ups may have moved the buffer since the crop was
        // chosen.
        ACCESS_MrCrop().file().clearBuffer();
        rt::toStringField(m_codes[Crop], CROP().CropCode, int(sizeof CROP().CropCode));
        (void)ACCESS_MrCrop().fetch(CROP_CROPCODEKEY);
    }
    bool chosen = false;
    QString code;
    QString desc;
    switch (f) {
    case Market:
        // Code and description are taken from the buffer straight after the list returns, before
        // another read can replace the record.
        if ((chosen = lookUpWith(SELECTMARKETS))) {
            code = clipped(MARK().MarketCode);
            desc = clipped(MARK().Description);
        }
        break;
    case Crop:
        if ((chosen = lookUpWith(SELECTCROPS))) {
            code = clipped(CROP().CropCode);
            desc = clipped(CROP().Description);
        }
        break;
    case Variety:
        if ((chosen = lookUpWith(SELECTVARIETIES))) {
            code = clipped(CROPV().VarietyCode);
            desc = clipped(CROPV().Description);
        }
        break;
    case Grade:
        if ((chosen = lookUpWith(SELECTGRADES))) {
            code = clipped(GRADE().GradeCode);
            desc = clipped(GRADE().Description);
        }
        break;
    // Package is the one filter left for this branch.
    default:
        if ((chosen = lookUpWith(SELECTPACKCODES))) {
            code = clipped(PACK().PackCode);
            desc = clipped(PACK().Description);
        }
        break;
    }
    // When the list is left without a choice, the earlier code and description stay as they were.
    if (chosen) {
        m_codes[size_t(f)] = code;
        setValue(description(f), desc);
    }
    select(lookupButton(f));
}

void GraphsWindow::clear(Filter f)
{
    // The code and the description shown must be cleared together: the code is what filters, and
    // the description is all the user sees of it.
    m_codes[size_t(f)].clear();
    setValue(description(f), QString());
    // Moves on to the next filter's look-up button. Package is the last, 4 + 1 = 5 = FilterCount,
    // so clearing it leads to OK.
    select(f + 1 < FilterCount ? lookupButton(Filter(f + 1)) : OkButton);
}

void GraphsWindow::draw()
{
    const bool agents = value(AgentCheck).toBool();
    const bool markets = value(MarketsCheck).toBool();
    // Without a kind of graph there is nothing to draw, and OK simply closes the window.
    if (!agents && !markets) {
        close(rt::response::Completed);
        return;
    }
    // The filter takes the codes, not the descriptions on screen. For the markets graph the market
    // is left blank even if one was chosen earlier.
    GraphFilter filter{.from = qint32(value(FromDate).toLongLong()), .to = qint32(value(ToDate).toLongLong()),
                       .market = agents ? m_codes[Market] : QString(), .crop = m_codes[Crop],
                       .variety = m_codes[Variety], .grade = m_codes[Grade], .package = m_codes[Package]};
    GraphRows g;
    {
        // The work file is emptied before the new rows are written, so that rows of an earlier run
        // do not appear in the graph. The busy cursor lasts for this block only and is gone before
        // the graph opens.
        rt::BusyCursor busy;
        (void)FCCLEARWORK();
        g = agents ? agentGraphRows(filter) : marketsGraphRows(filter);
        zrv01::WorkFileWriter writer;
        for (const MrW50Record &row : g.rows)
            writer.add(row);
        // If the rows cannot all be written, the work file is emptied again and no graph is shown,
        // rather than one with part of the rows.
        if (!writer.flush()) {
            (void)FCCLEARWORK();
            close(rt::response::Cancelled);
            return;
        }
    }
    // The graph windows receive only the period and the titles as arguments; the rows reach them
    // through the work file, which must therefore be written by now.
    const GraphTitles &t = g.titles;
    if (agents)
        AGENTGRAPH(filter.from, filter.to, t.market, t.crop, t.variety, t.grade, t.package);
    else
        MARKETSGRAPH(filter.from, filter.to, t.crop, t.variety, t.grade, t.package);
    close(rt::response::Completed);
}

void GraphsWindow::run()
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    GlobalErrors()->setProcedureName(procedureName());
    std::vector<rt::FileManager *> opened;
    bool ok = true;
    // Opening stops at the first file that fails, and the window is then not shown. Only files
    // that did open go into `opened`, so that the closing loop does not close one that was never
    // opened here.
    for (rt::FileManager *f : files()) {
        if (!(ok = f->open()))
            break;
        opened.push_back(f);
    }
    if (ok)
        (void)ask();
    // The files are closed in the reverse of their opening order, whether or not the window was
    // shown.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    GlobalErrors()->setProcedureName(QString());
}

} // namespace zrv03

void GRAPHS()
{
    zrv03::GraphsWindow window;
    window.run();
}
