// The agents with their delivery addresses, by agent code or by name, and the small window that
// asks for the order and prints the chosen list.
#include "listings/agentlists.h"

#include "base/dictionary/agentfiles.h"
#include "listings/lists.h"
#include "base/services/listview.h"
#include "listings/zrv02library.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"

namespace zrv02 {

ListLayout agentsList(bool byName)
{
    // The order chosen changes only the report's name here; the rows come in that order because
    // printAgents() picks the matching key.
    ListLayout l = startList(byName ? QStringLiteral("PrintAgentsNames") : QStringLiteral("PrintAgents"),
                             QStringLiteral("List of Agents with Delivery Addresses"), false, 3);
    const int h = l.headerBand;
    addText(l, h, 0, 0, QStringLiteral("Code"));
    addText(l, h, 500, 0, QStringLiteral("Name"));
    addText(l, h, 2400, 0, QStringLiteral("Address"));
    addText(l, h, 4300, 0, QStringLiteral("Telephone"));
    addText(l, h, 4300, 1, QStringLiteral("Fax"));
    addText(l, h, 4300, 2, QStringLiteral("Contact person"));
    // Agents with one name are groups of their own: the break is on the code.
    const int agent = l.report.addBreak({.value = [] { return text(AGENT().AgentCode); }});
    // Three lines hold the agent's own data under the three heading lines; the fourth carries the
    // caption of the address rows that follow.
    const int header = addBand(l, rt::BandKind::GroupHeader, 4, agent);
    addField(l, header, 0, 0, 450, [] { return text(AGENT().AgentCode); }, QStringLiteral("@s4"));
    addField(l, header, 500, 0, 1850, [] { return text(AGENT().Name); }, QStringLiteral("@s25"));
    addField(l, header, 2400, 0, 1850, [] { return text(AGENT().Add1); }, QStringLiteral("@s25"));
    addField(l, header, 4300, 0, 1700, [] { return text(AGENT().Tel); }, QStringLiteral("@s15"));
    addField(l, header, 2400, 1, 1850, [] { return text(AGENT().Add2); }, QStringLiteral("@s25"));
    addField(l, header, 4300, 1, 1700, [] { return text(AGENT().Fax); }, QStringLiteral("@s15"));
    addField(l, header, 2400, 2, 1850, [] { return text(AGENT().PostCode); }, QStringLiteral("@s4"));
    addField(l, header, 4300, 2, 1700, [] { return text(AGENT().ContactPerson); }, QStringLiteral("@s25"));
    addText(l, header, 500, 3, QStringLiteral("Delivery Addresses"));
    const int detail = addBand(l, rt::BandKind::Detail, 2);
    // The market's name is not part of the address row: it is read from MARK, which the lookup in
    // printAgents() fills for each address.
    addField(l, detail, 500, 0, 1850, [] { return text(MARK().Description); }, QStringLiteral("@s25"));
    addField(l, detail, 2400, 0, 1850, [] { return text(AGNDEL().ToWhom); }, QStringLiteral("@s25"));
    addField(l, detail, 4300, 0, 1700, [] { return text(AGNDEL().Add1); }, QStringLiteral("@s25"));
    addField(l, detail, 4300, 1, 1700, [] { return text(AGNDEL().Add2); }, QStringLiteral("@s25"));
    // The band has no text lines, only the extra height of 80, and the rule at 30 lies within it.
    const int footer = addBand(l, rt::BandKind::GroupFooter, 0, agent, 80);
    addRule(l, footer, 0, 30, l.width);
    finishList(l);
    return l;
}

namespace {

void printAgents(bool byName)
{
    ListView view(ACCESS_MrAgent(), byName ? AGENT_NAMEKEY : AGENT_AGENTCODEKEY);
    // The first function puts the agent's number into the child key, the second tells whether a
    // row read still belongs to that agent. With agent 7 the key starts at 7, and a row carrying 8
    // fails the test.
    view.setChildren(ACCESS_MrAgnDel(), AGNDEL_AGENTNUMBERKEY, [] { AGNDEL().AgentNumber = AGENT().AgentNumber; },
                     [] { return AGNDEL().AgentNumber == AGENT().AgentNumber; });
    view.addLookup(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [] { MARK().MarketNumber = AGNDEL().MarketNumber; }, true);
    // The value given to runList() is the field the view's key sorts by, so the key, the layout's
    // name and this value must be changed together.
    if (byName)
        runList(agentsList(true), view, [] { return text(AGENT().Name).toString(); }, true);
    else
        runList(agentsList(false), view, [] { return text(AGENT().AgentCode).toString(); }, false);
}

} // namespace

PrnAgentsWindow::PrnAgentsWindow()
    // Wide enough for the boxes' Afrikaans texts.
    : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Print Agents"), QSize(150, 70))
{
    setProcedureName(QStringLiteral("PrnAgents"));
    // The order of the add() calls has to match the constants in the header: the group is 1
    // (Panel), the boxes 2 and 3, the buttons 4 and 5. A control put in between would shift the
    // handlers below to the wrong controls.
    add({.type = rt::ControlType::Group});
    add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:AgentCode"),
         .text = QStringLiteral("Sort on AgentCode"), .parent = Panel});
    add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:AgentName"),
         .text = QStringLiteral("Sort on AgentName"), .parent = Panel});
    add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OkButton"), .text = QStringLiteral("&Print"),
         .defaultButton = true});
    add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CancelButton"), .text = QStringLiteral("&Cancel")});

    // Both values are cleared before either applyChoice() runs, as that reads them; with both
    // boxes off, both start enabled.
    on(rt::Event::OpenWindow, 0, [this] {
        setValue(AgentCode, false);
        setValue(AgentName, false);
        applyChoice(AgentCode);
        applyChoice(AgentName);
    });
    on(rt::Event::Accepted, AgentCode, [this] { applyChoice(AgentCode); });
    on(rt::Event::Accepted, AgentName, [this] { applyChoice(AgentName); });
    on(rt::Event::Accepted, OkButton, [this] { print(); });
    on(rt::Event::Accepted, CancelButton, [this] { post(rt::Event::CloseWindow); });
}

void PrnAgentsWindow::applyChoice(int box)
{
    // With the code box ticked the name box is disabled; unticking it enables the name box again.
    // The other box's value is not touched.
    const int other = box == AgentCode ? AgentName : AgentCode;
    setEnabled(other, !value(box).toBool());
}

void PrnAgentsWindow::print()
{
    // Each list runs to its end, preview included, before the window takes its next event.
    if (value(AgentCode).toBool())
        PRINTAGENTS();
    // The two tests are independent: it is applyChoice() that keeps the user from ticking both
    // boxes and getting both lists.
    if (value(AgentName).toBool())
        PRINTAGENTSNAMES();
    // This is also reached with neither box ticked, when no list has run. The window is not closed
    // here; the Cancel button posts that.
    setResponse(rt::response::Completed);
}

} // namespace zrv02

void PRINTAGENTS()
{
    zrv02::printAgents(false);
}

void PRINTAGENTSNAMES()
{
    zrv02::printAgents(true);
}

void PRNAGENTS()
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    // Request and response are cleared before the window is built, so that nothing left by an
    // earlier procedure on this thread is taken for this one's.
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    rt::ErrorHandler *errors = zrv02::GlobalErrors();
    if (errors)
        errors->setProcedureName(QStringLiteral("PrnAgents"));
    zrv02::PrnAgentsWindow window;
    // Assigned after ask() returns, so the window's answer replaces whatever the lists run from it
    // left there.
    thread.globalResponse = window.ask();
    if (errors)
        errors->setProcedureName(QString());
}
