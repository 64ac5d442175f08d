// Code entries checked against their master files (see codeentries.h).
#include "production/codeentries.h"

#include <utility>
#include <vector>

#include "base/dictionary/globals.h"
#include "runtime/ui/window.h"

namespace zrv06 {

struct CodeEntries::Private
{
    rt::Window *window = nullptr;
    bool viewOnly = false;
    std::vector<CodeEntry> entries;
    int entered = 0;       // the code entry the user is in (index + 1), 0 none
    bool checked = false;  // whether it was checked since the user entered it
    bool refused = false;  // the last check of an accepted entry refused its code
    int refusedEntry = 0;  // the entry whose code was refused last, until a check passes it: the
                           // cursor returning to it and leaving it again does not ask again

    CodeEntry *entryOf(int control)
    {
        for (CodeEntry &e : entries)
            if (e.entry == control)
                return &e;
        return nullptr;
    }

    // The check of one entry; false when the code stands refused (the cursor is back in it).
    bool check(CodeEntry &e)
    {
        rt::Window &w = *window;
        const QString code = w.value(e.entry).toString().trimmed();
        if (e.before)
            e.before(w, code);
        if (code.isEmpty())
            return true;
        if (!e.find(code)) {
            bool chosen = false;
            if (!viewOnly && e.lookup) {
                const int request = GLOBALREQUEST();
                GLOBALREQUEST() = RequestSelect;
                GLOBALRESPONSE() = 0;
                e.lookup();
                GLOBALREQUEST() = request;
                chosen = GLOBALRESPONSE() == ResponseCompleted;
                GLOBALRESPONSE() = 0;
            }
            if (!chosen) {
                refusedEntry = e.entry;
                w.select(e.entry);
                return false;
            }
            e.take(w);
        }
        if (e.accept && !e.accept(w)) {
            w.setValue(e.entry, QString());
            w.select(e.entry);
            return false;
        }
        if (refusedEntry == e.entry)
            refusedEntry = 0;
        return true;
    }

    void describeAll()
    {
        rt::Window &w = *window;
        for (CodeEntry &e : entries) {
            if (!e.description)
                continue;
            const QString code = w.value(e.entry).toString().trimmed();
            const QString shown = !code.isEmpty() && e.find(code) ? e.describe() : QString();
            if (w.type(e.description) == rt::ControlType::String)
                w.setText(e.description, shown);
            else
                w.setValue(e.description, shown);
        }
    }
};

CodeEntries::CodeEntries(rt::Window &window, bool viewOnly)
    : d(std::make_unique<Private>())
{
    d->window = &window;
    d->viewOnly = viewOnly;
    window.addEventFilter([this](rt::Window &w, const rt::WindowEvent &e) {
        if (e.event == rt::Event::Accepted) {
            if (CodeEntry *entry = d->entryOf(e.control)) {
                d->checked = true;
                d->refused = !d->check(*entry);
                return false;
            }
            // Enter in an entry queues OK behind the entry's own check: a refused code keeps
            // the form open without asking a second time.
            if (std::exchange(d->refused, false) && e.control == w.number(QStringLiteral("?OK")))
                return false;
        }
        if (e.event == rt::Event::Selected) {
            // Leaving a code entry for another entry checks it, changed or not; a button checks
            // nothing here (OK checks every entry, Cancel leaves without saving).
            if (d->entered && !d->checked && d->entries[size_t(d->entered - 1)].entry != e.control
                && w.type(e.control) != rt::ControlType::Button) {
                CodeEntry &left = d->entries[size_t(d->entered - 1)];
                d->entered = 0;
                if (!d->check(left))
                    return false;
            }
            d->entered = 0;
            for (size_t i = 0; i < d->entries.size(); ++i)
                if (d->entries[i].entry == e.control) {
                    d->entered = int(i + 1);
                    d->checked = e.control == d->refusedEntry;
                }
        }
        return true;
    });
    window.addAfterEventHook([this](rt::Window &) { d->describeAll(); });
    window.addAfterOpenHook([this](rt::Window &) { d->describeAll(); });
}

CodeEntries::~CodeEntries() = default;

void CodeEntries::add(CodeEntry entry)
{
    d->entries.push_back(std::move(entry));
}

bool CodeEntries::checkAll()
{
    d->entered = 0;
    for (CodeEntry &e : d->entries) {
        if (!d->window->isEnabled(e.entry) || d->window->isReadOnly(e.entry))
            continue;
        if (!d->check(e))
            return false;
    }
    return true;
}

void CodeEntries::showDescriptions()
{
    d->describeAll();
}

void CodeEntries::forgetEntered()
{
    d->entered = 0;
}

} // namespace zrv06
