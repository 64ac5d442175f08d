// Payments and delivery notes held, as open-file-description locks on bytes of the data set's
// directory (not process locks, which two windows of one program would share and which any close
// of the directory by the program would drop). Payment p has two bytes: p in the range forms hold
// while they enter it, and p in the range rules hold while they take it; the bytes of payments
// taken one after another lie side by side, so the kernel keeps a rule's many takes as a few
// ranges and each lock or test stays quick. All locks are shared, since a directory opens for
// reading only; a form and a rule, or two forms, exclude each other by each holding its own byte
// first and then asking whether the other's is held, so at least one of two that meet sees the
// other and gives way (a form that gave way tries again for a moment, so two that met exactly at
// once do not both stay refused). A delivery note's bytes lie in ranges of their own, with one
// more for the close-off, so that a form refused a note can say what took it.
#include "base/trade/paymententry.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "runtime/core/language.h"
#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

// The range a form of `on` holds, and those rules taking it hold.
LockRange heldRange(HoldOn on)
{
    return on == HoldOn::DeliveryNote ? LockRange::NoteHeld : LockRange::PaymentEntered;
}

LockRange takenRange(HoldOn on, TakenFor reason)
{
    if (on == HoldOn::Payment)
        return LockRange::PaymentTaken;
    return reason == TakenFor::CloseOff ? LockRange::NoteClosingOff : LockRange::NoteTaken;
}

qint64 entryByte(qint32 number, HoldOn on)
{
    return lockByte(heldRange(on), quint32(number));
}

qint64 takenByte(qint32 number, HoldOn on, TakenFor reason)
{
    return lockByte(takenRange(on, reason), quint32(number));
}

struct flock rangeAt(qint64 at, short type)
{
    struct flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(at);
    range.l_len = 1;
    return range;
}

QString cannotHold(HoldOn on, const QString &reason)
{
    if (on == HoldOn::DeliveryNote)
        return rt::inLanguage("This delivery note cannot be held while it is open in its form (%1), so it cannot be "
                              "changed now.",
                              "Hierdie afleweringsbrief kan nie gehou word terwyl dit in sy vorm oop is nie (%1), dus "
                              "kan dit nie nou verander word nie.")
            .arg(reason);
    return rt::inLanguage("This payment cannot be held while it is entered (%1), so it cannot be entered now.",
                          "Hierdie betaling kan nie gehou word terwyl dit ingevoer word nie (%1), dus kan dit nie "
                          "nou ingevoer word nie.")
        .arg(reason);
}

QString heldByForm(HoldOn on)
{
    if (on == HoldOn::DeliveryNote)
        return rt::inLanguage("This delivery note is open in a form at another window or station.",
                              "Hierdie afleweringsbrief is in 'n vorm by 'n ander venster of werkstasie oop.");
    return rt::inLanguage("This payment is being entered at another window or station.",
                          "Hierdie betaling word by 'n ander venster of werkstasie ingevoer.");
}

QString takenByRule(HoldOn on, TakenFor reason)
{
    if (on == HoldOn::DeliveryNote && reason == TakenFor::CloseOff)
        return rt::inLanguage("This delivery note is being closed off with the season at another window or station. "
                              "Try again once that is done.",
                              "Hierdie afleweringsbrief word by 'n ander venster of werkstasie saam met die seisoen "
                              "afgesluit. Probeer weer wanneer dit klaar is.");
    if (on == HoldOn::DeliveryNote)
        return rt::inLanguage("This delivery note is being deleted at another window or station. Try again once that "
                              "is done.",
                              "Hierdie afleweringsbrief word by 'n ander venster of werkstasie geskrap. Probeer weer "
                              "wanneer dit klaar is.");
    return rt::inLanguage("This payment is being exported or deleted at another window or station. Try "
                          "again once that is done.",
                          "Hierdie betaling word by 'n ander venster of werkstasie uitgevoer of geskrap. "
                          "Probeer weer wanneer dit klaar is.");
}

} // namespace

qint64 lockByte(LockRange range, quint64 offset)
{
    for (const LockSpan &span : LockSpans)
        if (span.range == range) {
            Q_ASSERT(offset < quint64(span.size));
            return span.first + qint64(offset);
        }
    Q_ASSERT_X(false, "lockByte", "a range not in the table");
    return -1;
}

// ---- DirectoryLock ----

DirectoryLock::~DirectoryLock()
{
    close();
}

QString DirectoryLock::failure(const char *what) const
{
    const int error = errno;
    return QStringLiteral("%1: %2 (%3)").arg(m_directory, QString::fromLocal8Bit(std::strerror(error)),
                                             QString::fromLatin1(what));
}

bool DirectoryLock::open(const rt::RecordFile &file, QString *why)
{
    close();
    const QString database = file.databasePath();
    if (database.isEmpty()) {
        *why = QStringLiteral("%1: not open").arg(file.label());
        return false;
    }
    m_directory = QFileInfo(database).absolutePath();
    m_fd = ::open(QFile::encodeName(m_directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        *why = failure("open");
        return false;
    }
    return true;
}

bool DirectoryLock::hold(qint64 at, QString *why)
{
    struct flock range = rangeAt(at, F_RDLCK);
    if (m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &range) == 0)
        return true;
    *why = m_fd < 0 ? QStringLiteral("%1: not open").arg(m_directory) : failure("lock");
    return false;
}

void DirectoryLock::letGo(qint64 at)
{
    struct flock range = rangeAt(at, F_UNLCK);
    if (m_fd >= 0)
        (void)::fcntl(m_fd, F_OFD_SETLK, &range);
}

DirectoryLock::Held DirectoryLock::heldElsewhere(qint64 at, QString *why) const
{
    // Asked as a write lock, which any other object's lock on the byte would stand in the way of.
    struct flock range = rangeAt(at, F_WRLCK);
    if (m_fd < 0 || ::fcntl(m_fd, F_OFD_GETLK, &range) != 0) {
        if (why)
            *why = m_fd < 0 ? QStringLiteral("%1: not open").arg(m_directory) : failure("test");
        return Held::Unknown;
    }
    return range.l_type == F_UNLCK ? Held::No : Held::Yes;
}

void DirectoryLock::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// ---- FormHold ----

qint64 PaymentEntry::byteOf(qint32 payment)
{
    return entryByte(payment, HoldOn::Payment);
}

bool FormHold::hold(const rt::RecordFile &file, qint32 number, QString *why, EntryRefused *refused)
{
    release();
    QString reason;
    auto refuse = [&](EntryRefused cause, const QString &text) {
        m_lock.close();
        *why = text;
        if (refused)
            *refused = cause;
        return false;
    };
    const qint64 entry = entryByte(number, m_on);
    const qint64 taken = takenByte(number, m_on, TakenFor::Delete);
    const qint64 closing = m_on == HoldOn::DeliveryNote ? takenByte(number, m_on, TakenFor::CloseOff) : -1;
    // Whether a rule has taken it, and for what (a delete, or the close-off).
    TakenFor takenFor = TakenFor::Delete;
    auto ruleHolds = [&]() {
        DirectoryLock::Held held = m_lock.heldElsewhere(taken, &reason);
        if (held == DirectoryLock::Held::No && closing >= 0) {
            held = m_lock.heldElsewhere(closing, &reason);
            if (held == DirectoryLock::Held::Yes)
                takenFor = TakenFor::CloseOff;
        }
        return held;
    };
    auto refuseHeld = [&](DirectoryLock::Held form) {
        return form == DirectoryLock::Held::Yes ? refuse(EntryRefused::Entered, heldByForm(m_on))
                                                : refuse(EntryRefused::Taken, takenByRule(m_on, takenFor));
    };
    if (!m_lock.open(file, &reason))
        return refuse(EntryRefused::Unknown, cannotHold(m_on, reason));
    // What holds the payment before this form holds its own byte holds it for good: the form is
    // refused at once. Only two that meet exactly at once, each seeing the other after holding
    // its own byte, both give way; then the form tries again, at a random pace, for a moment.
    bool met = false;
    QElapsedTimer waited;
    waited.start();
    m_looks = 0;
    for (;;) {
        ++m_looks;
        const DirectoryLock::Held formBefore = m_lock.heldElsewhere(entry, &reason);
        const DirectoryLock::Held ruleBefore =
            formBefore == DirectoryLock::Held::No ? ruleHolds() : DirectoryLock::Held::No;
        if (formBefore == DirectoryLock::Held::Unknown || ruleBefore == DirectoryLock::Held::Unknown)
            return refuse(EntryRefused::Unknown, cannotHold(m_on, reason));
        const bool clear = formBefore == DirectoryLock::Held::No && ruleBefore == DirectoryLock::Held::No;
        if (!clear && (!met || waited.elapsed() >= RetryMs))
            return refuseHeld(formBefore);
        if (clear) {
            if (!m_lock.hold(entry, &reason))
                return refuse(EntryRefused::Unknown, cannotHold(m_on, reason));
            const DirectoryLock::Held form = m_lock.heldElsewhere(entry, &reason);
            const DirectoryLock::Held rule = form == DirectoryLock::Held::No ? ruleHolds() : DirectoryLock::Held::No;
            if (form == DirectoryLock::Held::No && rule == DirectoryLock::Held::No) {
                m_number = number;
                return true;
            }
            m_lock.letGo(entry);
            if (form == DirectoryLock::Held::Unknown || rule == DirectoryLock::Held::Unknown)
                return refuse(EntryRefused::Unknown, cannotHold(m_on, reason));
            met = true;
            if (waited.elapsed() >= RetryMs)
                return refuseHeld(form);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(5, 40)));
    }
}

void FormHold::release()
{
    m_lock.close();
    m_number = 0;
}

// ---- RuleTake ----

qint64 PaymentTaking::byteOf(qint32 payment)
{
    return takenByte(payment, HoldOn::Payment, TakenFor::Delete);
}

HoldState RuleTake::take(const rt::RecordFile &file, qint32 number, const FormHold *own, QString *why)
{
    QString reason;
    const qint64 taken = takenByte(number, m_on, m_for);
    if ((!m_lock.isOpen() && !m_lock.open(file, &reason)) || !m_lock.hold(taken, &reason)) {
        if (why)
            *why = reason;
        return HoldState::Unknown;
    }
    // The caller's own form asks through its own description, which its own hold does not stand
    // in the way of.
    const bool fromOwn = own && own->m_on == m_on && own->m_number == number && own->m_lock.isOpen();
    const DirectoryLock &asker = fromOwn ? own->m_lock : m_lock;
    switch (asker.heldElsewhere(entryByte(number, m_on), &reason)) {
    case DirectoryLock::Held::No:
        return HoldState::Free;
    case DirectoryLock::Held::Yes:
        m_lock.letGo(taken);
        return HoldState::Entered;
    case DirectoryLock::Held::Unknown:
        break;
    }
    m_lock.letGo(taken);
    if (why)
        *why = reason;
    return HoldState::Unknown;
}

void RuleTake::release()
{
    m_lock.close();
}

HoldState heldInForm(const rt::RecordFile &file, qint32 number, const FormHold *own, QString *why, HoldOn on)
{
    QString reason;
    DirectoryLock fresh;
    const bool fromOwn = own && own->m_on == on && own->m_number == number && own->m_lock.isOpen();
    if (!fromOwn && !fresh.open(file, &reason)) {
        if (why)
            *why = reason;
        return HoldState::Unknown;
    }
    switch ((fromOwn ? own->m_lock : fresh).heldElsewhere(entryByte(number, on), &reason)) {
    case DirectoryLock::Held::No: return HoldState::Free;
    case DirectoryLock::Held::Yes: return HoldState::Entered;
    case DirectoryLock::Held::Unknown: break;
    }
    if (why)
        *why = reason;
    return HoldState::Unknown;
}

} // namespace zrv01::trade
