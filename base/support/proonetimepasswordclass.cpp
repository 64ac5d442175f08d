// The one-time-password lock: its password function, and its asking and giving windows.
#include "base/support/proonetimepasswordclass.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "base/support/profontclass.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace {

// Runs both ends of a number-and-password exchange. ASK draws a random number, shows it in a
// LockWindow and compares what is typed with its own CALC result; GIVE takes the number as input
// in the same window class and displays CALC's result for it. The two agree when the number, the
// minutes and both key parts are equal, so the key parts have to be filled before either window is
// opened. NOOFMINUTES and EXPIRETIME carry a grant from one ASK to the next, and its end is
// measured with this clock pointer, which all instances share.
QDateTime (*g_now)() = [] { return QDateTime::currentDateTime(); };

// Controls are addressed by these numbers, which follow the order of the add calls in LockWindow:
// the first add is Warning (1), the fifth is Duration and the twelfth is the first button. A
// control that is inserted or moved needs the same change here, or values are read from the wrong
// control.
enum : int {
    Warning = 1, NumberPrompt, NumberEntry, DurationPrompt, Duration, OnceOnly, ForMinutes, MinutesPrompt,
    MinutesEntry, PasswordPrompt, PasswordEntry, CheckButton, CancelButton
};
constexpr int CloseButton = CheckButton;   // the giving window's only button

class LockWindow final : public rt::Window
{
public:
    // The flag decides which entry accepts typing: the password when asking, the number when
    // giving. No handlers are attached here; ASK and GIVE add their own before they open the
    // window.
    explicit LockWindow(bool asking)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Onetime Password"), QSize(220, asking ? 130 : 110))
    {
        setProcedureName(asking ? QStringLiteral("OneTimePassword") : QStringLiteral("OneTimePasswordGive"));
        // The giving window adds this text too, empty and hidden, so that the controls after it
        // have the same numbers in both windows.
        add({.type = rt::ControlType::String, .text = asking ? QStringLiteral("Onetime password for access to:") : QString(),
             .hidden = !asking});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Number:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?Number"), .picture = QStringLiteral("@n_10"),
             .readOnly = asking});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Duration:")});
        add({.type = rt::ControlType::Option, .useName = QStringLiteral("?Duration")});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("Once only"), .parent = Duration});
        add({.type = rt::ControlType::Radio, .text = QStringLiteral("For a number of minutes"), .parent = Duration});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Number of minutes:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?Minutes"), .picture = QStringLiteral("@n3b")});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Password:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?Password"), .picture = QStringLiteral("@n_13b"),
             .readOnly = !asking});
        if (asking) {
            add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Check"), .text = QStringLiteral("Check"),
                 .defaultButton = true});
            add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
        } else {
            add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Close"), .text = QStringLiteral("Close"),
                 .defaultButton = true});
        }
    }
};

// An entry's value may arrive as an rt::Decimal, which is brought to zero decimals first. Other
// values go through toInt(), which yields 0 for an empty or non-numeric value, so callers treat 0
// as "nothing entered".
qint32 intValue(const rt::Window &w, int control)
{
    const QVariant v = w.value(control);
    if (v.canConvert<rt::Decimal>() && v.typeId() == qMetaTypeId<rt::Decimal>())
        return qint32(v.value<rt::Decimal>().scaledTo(0));
    return v.toInt();
}

// The callers' font for the lock's window.
void takeCallersFont(PROFONTCLASS &font, rt::Window &window, rt::Window *caller)
{
    QString name;
    qint32 size = 0;
    if (caller && caller->widget()) {
        name = caller->widget()->font().family();
        size = caller->widget()->font().pointSize();
    }
    font.INIT(window, QStringLiteral("OneTimePassword"), name, size);
}

// "Once only" or "For a number of minutes": the minutes follow.
void showDuration(rt::Window &w)
{
    const bool minutes = w.value(Duration).toInt() == 2;
    if (!minutes)
        w.setValue(MinutesEntry, QVariant::fromValue(rt::Decimal::fromInt(0)));
    w.setEnabled(MinutesPrompt, minutes);
    w.setEnabled(MinutesEntry, minutes);
}

void refuseWithoutKeys()
{
    rt::message(zrv01::inAfrikaans()
                    ? QStringLiteral("Die eenmalige wagwoord het geen terreinsleutel nie. 'n Ondersteuningspersoon moet dit in die instellings stel.")
                    : QStringLiteral("The one-time password has no site key. A support person must set it in the settings."),
                QStringLiteral("Onetime Password"), rt::MessageIcon::Exclamation);
}

} // namespace

PROONETIMEPASSWORDCLASS::PROONETIMEPASSWORDCLASS() = default;
PROONETIMEPASSWORDCLASS::~PROONETIMEPASSWORDCLASS() = default;

void PROONETIMEPASSWORDCLASS::setClock(QDateTime (*now)())
{
    // A null pointer restores the system clock, so the pointer can be called without a check.
    g_now = now ? now : [] { return QDateTime::currentDateTime(); };
}

// Both parts are overwritten even when the result is false, so a failed load also drops a key that
// was set before.
bool PROONETIMEPASSWORDCLASS::loadKeys(const rt::IniFile &settings)
{
    PRESTRING = rt::cutString(settings.value(u"OneTimePassword", u"PreString"), 40);
    POSTSTRING = rt::cutString(settings.value(u"OneTimePassword", u"PostString"), 40);
    return hasKeys();
}

bool PROONETIMEPASSWORDCLASS::hasKeys() const
{
    return !rt::clipString(PRESTRING).isEmpty() && !rt::clipString(POSTSTRING).isEmpty();
}

qint32 PROONETIMEPASSWORDCLASS::CALC(qint32 number, qint32 minutes) const
{
    if (!hasKeys())
        return 0;
    // The newline keeps the boundary between the parts significant: "ab" with "c" gives another
    // key than "a" with "bc". Changing the separator, the clipping or the encoding on one side
    // alone makes the two sides disagree.
    const QByteArray key = (rt::clipString(PRESTRING) + QLatin1Char('\n') + rt::clipString(POSTSTRING)).toUtf8();
    // The colon does the same for the numbers: 12345 with 30 minutes becomes "12345:30", which
    // differs from "1234:530".
    const QByteArray message = QByteArray::number(number) + ':' + QByteArray::number(minutes);
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
    // The first four bytes of the hash are joined with the highest first. The casts through quint8
    // matter where char is signed: a byte of 0x80 or more would otherwise be sign-extended and
    // overwrite the bits above it.
    const quint32 word = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16)
        | (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    // Clearing the top bit keeps the result from being negative. A word of 0x80000000 becomes 0
    // here and is returned as 1, because 0 is reserved for "no key".
    const qint32 password = qint32(word & 0x7FFFFFFF);
    return password == 0 ? 1 : password;
}

bool PROONETIMEPASSWORDCLASS::ASK(const QString &what)
{
    // A running grant for minutes answers without a window, up to and including the moment of
    // expiry. After a once-only grant NOOFMINUTES is 0, so the next call asks again.
    if (NOOFMINUTES != 0 && EXPIRETIME.isValid() && g_now() <= EXPIRETIME)
        return true;
    if (!hasKeys()) {
        refuseWithoutKeys();
        return false;
    }
    // Taken before the lock's own window is built, so that the font comes from the window the user
    // was in.
    rt::Window *caller = rt::Window::active();
    LockWindow w(true);
    PROFONTCLASS font;
    // The bounds may be given in either order. The upper bound of bounded() is exclusive, hence
    // the + 1, done in 64 bits so that it cannot overflow: 10000 and 99999 draw from 10000 up to
    // and including 99999.
    const qint32 low = std::min(RANDOMMIN, RANDOMMAX), high = std::max(RANDOMMIN, RANDOMMAX);
    const qint32 number = qint32(QRandomGenerator::system()->bounded(qint64(low), qint64(high) + 1));
    qint32 expected = 0;
    int wrong = 0;
    bool granted = false;
    // The expected password depends on the duration as well as the number, so it is renewed
    // whenever the choice or the minutes change. The handlers hold references to the locals of
    // this call.
    auto recompute = [&] { expected = CALC(number, w.value(Duration).toInt() == 2 ? intValue(w, MinutesEntry) : 0); };
    w.on(rt::Event::OpenWindow, 0, [&] {
        takeCallersFont(font, w, caller);
        w.setText(Warning, w.text(Warning) + QLatin1Char(' ') + rt::clipString(what));
        if (QWidget *warning = w.controlWidget(Warning))
            warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        if (ONCEONLY)
            for (int c : {DurationPrompt, Duration, OnceOnly, ForMinutes, MinutesPrompt, MinutesEntry})
                w.setHidden(c, true);
        // The minutes of the last grant are proposed again, for example 30 after a grant of 30
        // minutes has run out. The choice has to be set before showDuration, which reads it to
        // enable or clear the minutes.
        if (NOOFMINUTES != 0 && !ONCEONLY) {
            w.setValue(Duration, 2);
            w.setValue(MinutesEntry, QVariant::fromValue(rt::Decimal::fromInt(NOOFMINUTES)));
        } else {
            w.setValue(Duration, 1);
        }
        showDuration(w);
        w.setValue(NumberEntry, QVariant::fromValue(rt::Decimal::fromInt(number)));
        recompute();
        w.select(PasswordEntry);
    });
    w.on(rt::Event::Accepted, Duration, [&] {
        showDuration(w);
        if (w.value(Duration).toInt() == 2)
            w.select(MinutesEntry);
        recompute();
    });
    w.on(rt::Event::Accepted, MinutesEntry, recompute);
    w.on(rt::Event::Accepted, CheckButton, [&] {
        const bool forMinutes = w.value(Duration).toInt() == 2 && !ONCEONLY;
        const qint32 minutes = forMinutes ? intValue(w, MinutesEntry) : 0;
        // Missing minutes send the user back to the entry and do not count as a wrong password.
        if (forMinutes && minutes <= 0) {
            w.select(MinutesEntry);
            return;
        }
        recompute();
        // An empty password entry reads as 0, and 0 is also CALC's answer without a key; the first
        // test keeps those two from matching.
        if (expected != 0 && intValue(w, PasswordEntry) == expected) {
            NOOFMINUTES = minutes;
            // With 30 minutes at 10:00 the grant ends at 10:30. Once only stores an invalid date
            // and time, which the test at the top of ASK does not accept as a running grant.
            EXPIRETIME = minutes ? g_now().addSecs(qint64(minutes) * 60) : QDateTime();
            granted = true;
            w.close(rt::response::Completed);
            return;
        }
        // The fifth wrong password closes the window. The count and the number both belong to this
        // call, so asking again starts with a fresh pair.
        if (++wrong >= MaxTries) {
            rt::message(rt::inLanguage("Too many wrong passwords. Ask again for a new number.",
                                       "Te veel verkeerde wagwoorde. Vra weer vir 'n nuwe nommer."),
                        rt::inLanguage("Try again", "Probeer weer"),
                        rt::MessageIcon::Exclamation);
            w.close(rt::response::Cancelled);
            return;
        }
        const bool af = zrv01::inAfrikaans();
        rt::message(af ? QStringLiteral("Wagwoord verkeerd") : QStringLiteral("Password incorrect"),
                    af ? QStringLiteral("Probeer weer") : QStringLiteral("Try again"), rt::MessageIcon::Information);
        w.setValue(PasswordEntry, QVariant::fromValue(rt::Decimal::fromInt(0)));
        w.select(PasswordEntry);
    });
    w.on(rt::Event::Accepted, CancelButton, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
    // Stays false unless a matching password was checked, so cancelling or closing the window
    // counts as a refusal.
    return granted;
}

void PROONETIMEPASSWORDCLASS::GIVE()
{
    if (!hasKeys()) {
        refuseWithoutKeys();
        return;
    }
    rt::Window *caller = rt::Window::active();
    LockWindow w(false);
    PROFONTCLASS font;
    auto compute = [&] {
        const qint32 minutes = w.value(Duration).toInt() == 2 ? intValue(w, MinutesEntry) : 0;
        const qint32 number = intValue(w, NumberEntry);
        // Without a number the password is set to 0 instead of a result computed for number 0.
        w.setValue(PasswordEntry, QVariant::fromValue(rt::Decimal::fromInt(number ? CALC(number, minutes) : 0)));
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        takeCallersFont(font, w, caller);
        w.setValue(Duration, 1);
        showDuration(w);
        w.select(NumberEntry);
    });
    w.on(rt::Event::Accepted, NumberEntry, compute);
    w.on(rt::Event::Accepted, MinutesEntry, compute);
    w.on(rt::Event::Accepted, Duration, [&] {
        // Runs before compute so that a switch back to once only has already cleared the minutes.
        showDuration(w);
        if (w.value(Duration).toInt() == 2)
            w.select(MinutesEntry);
        compute();
    });
    w.on(rt::Event::Accepted, CloseButton, [&] { w.close(rt::response::Completed); });
    (void)w.ask();
    w.kill();
}

std::unique_ptr<rt::Window> PROONETIMEPASSWORDCLASS::askWindow()
{
    return std::make_unique<LockWindow>(true);
}

std::unique_ptr<rt::Window> PROONETIMEPASSWORDCLASS::giveWindow()
{
    return std::make_unique<LockWindow>(false);
}
