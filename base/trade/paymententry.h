// A payment being entered, and the rules that take payments away. While a payment's form is open,
// here or at another window or station on the same machine, the form holds the payment, and no
// other form opens it to enter it; the export to the accounting package, a delete of a whole
// payment and the season close-off take each payment they export or delete first, and leave one
// that a form holds. Both are locks the kernel
// keeps on the data set's own directory (DirectoryLock): they belong to an open description of the
// directory, not to the program, so a program that dies, however it dies, holds none back, and
// nothing done to the files beside the database (deleted, made read-only, replaced) drops or hides
// one.
#pragma once

#include <QString>
#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class RecordFile;
}

namespace zrv01::trade {

// Locks on bytes of the directory of a data set's database. The directory is the data set itself:
// it goes only with the database, and reading it is a right every user of the data set has. Each
// object opens the directory on its own, so its locks exclude another object's (another window,
// another program) and never its own. Bytes below FreeFrom are the payments'; the others are free
// for holds of other kinds.
class ORVA_ZRV01_EXPORT DirectoryLock
{
public:
    static constexpr qint64 FreeFrom = qint64(1) << 36;

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    // Opens the directory of the database that holds `file` (an open record file), closing any
    // opened before. False, with the path and the system's reason in `why`, when it cannot be.
    [[nodiscard]] bool open(const rt::RecordFile &file, QString *why);
    bool isOpen() const { return m_fd >= 0; }
    // Holds byte `at`; other objects may hold it as well. False with the reason in `why`.
    [[nodiscard]] bool hold(qint64 at, QString *why);
    void letGo(qint64 at);
    // Whether another object holds byte `at`. Unknown, with the reason in `why`, when the lock
    // cannot be read (a directory not open counts so).
    enum class Held : quint8 { No, Yes, Unknown };
    [[nodiscard]] Held heldElsewhere(qint64 at, QString *why) const;
    // Lets go of every byte held.
    void close();

private:
    QString failure(const char *what) const;

    int m_fd = -1;
    QString m_directory;
};

// What a hold is on. A delivery note open in its form is held as a payment being entered is, by
// bytes of its own: a note's delete takes it as a payment's delete takes a payment.
enum class HoldOn : quint8 { Payment, DeliveryNote };

// Whether a form holds a payment as being entered.
enum class PaymentHold : quint8 {
    Free,      // no form other than the asker's holds it (PaymentTaking::take: it is taken now)
    Entered,   // a form at another window or station holds it
    Unknown,   // whether one does cannot be told (the reason is given)
};

// Why a form's hold was not taken.
enum class EntryRefused : quint8 {
    Entered,   // a form at another window or station holds the payment
    Taken,     // the export or a delete has taken it
    Unknown,   // the hold cannot be taken or told
};

// A payment form's hold (or, made with HoldOn::DeliveryNote, a delivery note form's). One form at
// a time enters a payment.
class ORVA_ZRV01_EXPORT PaymentEntry
{
public:
    // How long a form that met another form or a rule exactly at once, both giving way, tries
    // again before it gives up. One that finds the payment held already is refused at once.
    static constexpr int RetryMs = 1000;

    explicit PaymentEntry(HoldOn on = HoldOn::Payment) : m_on(on) {}

    // Holds payment `payment` of the data set whose database holds `payments` (an open file) as
    // being entered, in place of any payment held before. False, holding nothing, with a sentence
    // in the user's language in `why` and the cause in `refused`, when a form at another window
    // or station holds it, when the export or a delete has taken it, or when the hold cannot be
    // taken or told. One that finds another form's hold or a rule's take there before it holds
    // its own is refused at once; one that meets another form or a rule exactly at once, both
    // giving way, tries again for up to RetryMs before it gives up.
    [[nodiscard]] bool hold(const rt::RecordFile &payments, qint32 payment, QString *why,
                            EntryRefused *refused = nullptr);
    void release();
    qint32 payment() const { return m_payment; }   // 0 while none is held
    // How many times the last hold() looked for the payment's other holders: 1 when it was
    // taken or refused at once, more when it tried again.
    int looks() const { return m_looks; }
    // The byte of the data set's directory that forms entering payment `payment` hold.
    static qint64 byteOf(qint32 payment);

private:
    friend class PaymentTaking;
    friend PaymentHold paymentBeingEntered(const rt::RecordFile &, qint32, const PaymentEntry *, QString *, HoldOn);

    DirectoryLock m_lock;
    qint32 m_payment = 0;
    int m_looks = 0;
    HoldOn m_on;
};

// The payments a rule that exports or deletes them has taken, kept until release() (after the
// rule's transaction has ended): no form can hold a payment taken, and a payment a form holds is
// not taken.
class ORVA_ZRV01_EXPORT PaymentTaking
{
public:
    explicit PaymentTaking(HoldOn on = HoldOn::Payment) : m_on(on) {}
    // Takes payment `payment` of the data set whose database holds `payments`: Free when it is
    // taken now, Entered when a form other than `own` holds it (it is not taken), Unknown with
    // the system's reason in `why` when that cannot be told (it is not taken).
    [[nodiscard]] PaymentHold take(const rt::RecordFile &payments, qint32 payment, const PaymentEntry *own,
                                   QString *why);
    void release();
    // The byte of the data set's directory that rules taking payment `payment` hold.
    static qint64 byteOf(qint32 payment);

private:
    DirectoryLock m_lock;
    HoldOn m_on;
};

// Whether a form other than `own` holds payment `payment` of the data set whose database holds
// `payments`; Unknown with the system's reason in `why` when that cannot be told. With
// HoldOn::DeliveryNote, whether a form holds delivery note `payment` (its auto-number).
[[nodiscard]] ORVA_ZRV01_EXPORT PaymentHold paymentBeingEntered(const rt::RecordFile &payments, qint32 payment,
                                                                const PaymentEntry *own = nullptr,
                                                                QString *why = nullptr,
                                                                HoldOn on = HoldOn::Payment);

} // namespace zrv01::trade
