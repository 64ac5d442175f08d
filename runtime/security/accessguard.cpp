// Per-window rights: fetch, apply, drop and the rights-editor key; the call points and the
// invariants are listed in the header.
#include "runtime/security/accessguard.h"

#include <set>
#include <vector>

#include "runtime/core/threadcontext.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/securityui.h"
#include "runtime/security/securitytexts.h"

namespace rt {

GuardedControls::~GuardedControls() = default;

// The flags are replaced by every real fetch, whereas the refused set only grows; that is what
// keeps a refusal in force after a later, more generous answer.
struct AccessGuard::Private
{
    QString rightsName;
    QString actionList;                            // padded to 251 entries
    FlagSource source;
    QString flags;                                 // AccessFlags, at most FlagsSize characters
    bool justFetched = false;                      // set at initialisation until the first focus
    std::vector<std::pair<int, int>> guards;       // (flag position, control), in table order
    std::set<int> refused;                         // controls that rights have disabled

    // Cuts an overlong answer but does not fill up a short one; the positions it lacks simply
    // refuse.
    void fetchNow() { flags = source(rightsName).left(ActionList::FlagsSize); }
};

AccessGuard::AccessGuard(const QString &rightsName, const QString &actionList, FlagSource source)
    : d(std::make_unique<Private>())
{
    d->rightsName = rightsName;
    d->actionList = ActionList::padded(actionList);
    // The default source reads the login handle at each fetch, not when the guard is built, so a
    // change of login shows at the next fetch.
    d->source = source ? std::move(source) : FlagSource([](const QString &name) {
        return ds_UserAllowed(LoginSecurity::currentHandle(), name, QString(), 0, 0, 1);
    });
}

// Defined here because Private is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
AccessGuard::~AccessGuard() = default;

void AccessGuard::addGuard(int flagPosition, int control)
{
    d->guards.emplace_back(flagPosition, control);
}

// The mark is set only once the source has answered, and also when flag 1 then refuses.
bool AccessGuard::initialise()
{
    d->justFetched = false;
    d->fetchNow();
    d->justFetched = true;
    if (ActionList::allows(d->flags, 1))
        return true;
    // The refusal names what was refused, by the caption the user knows it by.
    const int language = LoginSecurity::language();
    LoginSecurity::ui().message(securityText(SecurityText::AccessRestrictedCaption, language),
                                securityText(SecurityText::AccessRestrictedTo, language)
                                    .arg(GuardedProcedures::caption(d->rightsName)));
    ThreadContext::current().globalResponse = response::Cancelled;
    return false;
}

// The first focus after opening reuses the answer from initialise(); the second focus is the first
// to ask the source again.
void AccessGuard::fetch()
{
    if (d->justFetched) {
        d->justFetched = false;
        return;
    }
    d->fetchNow();
}

// Needs fetched flags: with the empty string the guard starts with, every guarded control would be
// refused, and would stay so.
void AccessGuard::apply(GuardedControls &window)
{
    // Refusals are collected before anything is disabled, so the pairs of one control combine.
    // With flags "11100" and pairs (3, 20) and (5, 20), position 3 allows but position 5 refuses,
    // and control 20 is disabled.
    for (const auto &[position, control] : d->guards) {
        if (!ActionList::allows(d->flags, position))
            d->refused.insert(control);
    }
    for (const auto &[position, control] : d->guards) {
        if (d->refused.count(control) && !window.isControlDisabled(control))
            window.disableControl(control);
    }
}

void AccessGuard::focusGained(GuardedControls &window)
{
    fetch();
    apply(window);
}

bool AccessGuard::dropAccepted(int control, bool controlDisabled, bool onToolbar) const
{
    return refuses(control) || (controlDisabled && !onToolbar);
}

bool AccessGuard::refuses(int control) const
{
    return d->refused.count(control) != 0;
}

// Only Ctrl, Shift and Alt are compared: Ctrl+Shift+F8 does not match, while other modifier bits
// are ignored.
bool AccessGuard::isRightsEditorKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_F8
           && (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
                  == Qt::ControlModifier;
}

// Passes the padded list, so an entry's place in it is the flag position. The flags held here are
// left as they are.
void AccessGuard::openRightsEditor()
{
    ds_SetAccess(LoginSecurity::currentHandle(), d->rightsName, d->actionList);
}

const QString &AccessGuard::rightsName() const
{
    return d->rightsName;
}

QString AccessGuard::actionList() const
{
    return d->actionList;
}

const QString &AccessGuard::flags() const
{
    return d->flags;
}

bool AccessGuard::justFetched() const
{
    return d->justFetched;
}

} // namespace rt
