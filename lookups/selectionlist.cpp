// The selection list (see selectionlist.h) on the runtime's browse procedure: its one sort
// order, the limit through the parent's buffer, the locator's letter case and the texts of
// Select and Close.
#include "lookups/selectionlist.h"

#include "runtime/core/errorhandler.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/window.h"

namespace zrv1a {

// The base constructor calls spec.relate() to get the listed file, while m_spec only refers to the
// settings, so the spec passed in must outlive the list.
SelectionList::SelectionList(const SelectionListSpec &spec)
    : BrowseProcedure(QString::fromLatin1(spec.procedure), QString::fromLatin1(spec.caption), spec.relate())
    , m_spec(spec)
{
    setSelectionList();
    setFormat(QString::fromLatin1(spec.format));
    for (const char *c : spec.columns)
        addColumn(QString::fromLatin1(c));
    for (const char *h : spec.hidden)
        addHidden(QString::fromLatin1(h));
    const int tab = addTab(QString(), QString::fromLatin1(spec.key), rt::LocatorKind::Incremental,
                           spec.filter ? QString::fromLatin1(spec.filter) : QString());
    // Limits take effect only when a parent is named. SelectCounts adds two ranges in key order:
    // Cnt:CropCode held to Pack:CropCode, then Cnt:PackCode held to Pack:PackCode.
    if (spec.parent)
        for (const auto &[field, parentField] : spec.limits)
            addRange(tab, QString::fromLatin1(field), spec.parent().file(), QString::fromLatin1(parentField));
}

SelectionList::~SelectionList() = default;

int SelectionList::run()
{
    auto &ctx = rt::ThreadContext::current();
    int answer = rt::response::Cancelled;
    {
        // The inner block ends the procedure name's scope as soon as the browse returns, before
        // the answer is passed on.
        const rt::ScopedProcedureName named(m_spec.relate().fileManager().errors(),
                                            QString::fromLatin1(m_spec.procedure));
        answer = BrowseProcedure::run();
    }
    // A cancelled list leaves no pending VCR request behind on the thread; any other answer keeps
    // it.
    if (answer == rt::response::Cancelled)
        ctx.vcrRequest = 0;
    ctx.globalResponse = answer;
    return answer;
}

std::unique_ptr<rt::Window> SelectionList::window() const
{
    auto w = declareWindow();
    applyTexts(*w);
    return w;
}

void SelectionList::applyTexts(rt::Window &window) const
{
    // Without tips both buttons keep whatever texts the declared window gave them.
    if (!m_spec.tips)
        return;
    const int select = window.number(QStringLiteral("?Select:2"));
    const int close = window.number(QStringLiteral("?Close"));
    window.setMessage(select, QStringLiteral("Select the highlighted record"));
    window.setTip(select, QStringLiteral("Select the highlighted record"));
    window.setMessage(close, QStringLiteral("Close the window without selecting"));
    window.setTip(close, QStringLiteral("Close the window without selecting"));
}

void SelectionList::setup(rt::Window &window, rt::Browse &browse)
{
    applyTexts(window);
    // The constructor adds a single tab, so its locator is number 1.
    browse.setLocatorCase(1, m_spec.letterCase == LetterCase::Ignored ? rt::LocatorCase::Upper
                                                                       : rt::LocatorCase::AsTyped);
    // Runs last, so an override can still change the texts and the locator case set above.
    prepare(window, browse);
}

void SelectionList::prepare(rt::Window &, rt::Browse &) {}

} // namespace zrv1a
