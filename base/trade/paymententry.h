// A payment being entered, and the rules that take payments away. While a payment's form is open,
// here or at another window or station on the same machine, the form holds the payment, and no
// other form opens it to enter it; the export to the accounting package, a delete of a whole
// payment and the season close-off take each payment they export or delete first, and leave one
// that a form holds; a delivery note open in its form is held likewise (NoteHold), against a
// note's delete and the close-off (NoteTaking). All are locks the kernel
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

// Every range of bytes of the data set's directory lock (DirectoryLock), declared here once so
// that no two overlap: a hold of one kind never stands in the way of a hold of another. A range's
// byte for a number (a payment's, a note's auto-number) or a hash is its first byte plus that
// offset, below its size. The ranges of a running program are part of what two builds on one
// data set must agree on: moving one is a change of format.
enum class LockRange : quint8 {
    PaymentEntered,   // a form holds payment p open to enter it
    PaymentTaken,     // the export, a delete or the close-off takes payment p
    NoteHeld,         // a form holds delivery note n (its auto-number) open
    NoteTaken,        // a delete takes note n
    NoteClosingOff,   // the season close-off takes note n for its run
    ExportRun,        // an export to the accounting package runs (a hash of its temporary name)
};

struct LockSpan
{
    LockRange range;
    qint64 first;   // the range's first byte
    qint64 size;    // how many bytes it holds
};

inline constexpr qint64 LockNumbers = qint64(1) << 32;   // one byte for each 32-bit number
inline constexpr LockSpan LockSpans[] = {
    {LockRange::PaymentEntered, 0, LockNumbers},
    {LockRange::PaymentTaken, LockNumbers, LockNumbers},
    {LockRange::NoteHeld, qint64(1) << 36, LockNumbers},
    {LockRange::NoteTaken, (qint64(1) << 36) + LockNumbers, LockNumbers},
    {LockRange::NoteClosingOff, (qint64(1) << 36) + 2 * LockNumbers, LockNumbers},
    {LockRange::ExportRun, qint64(1) << 41, qint64(1) << 40},
};

// The byte of `range` for `offset` (below the range's size).
ORVA_ZRV01_EXPORT qint64 lockByte(LockRange range, quint64 offset);

// Locks on bytes of the directory of a data set's database. The directory is the data set itself:
// it goes only with the database, and reading it is a right every user of the data set has. Each
// object opens the directory on its own, so its locks exclude another object's (another window,
// another program) and never its own. Which bytes mean what is the table above.
class ORVA_ZRV01_EXPORT DirectoryLock
{
public:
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

// What a hold is on: a payment being entered, or a delivery note open in its form.
enum class HoldOn : quint8 { Payment, DeliveryNote };
// Why a rule takes what it takes: to export or delete it, or to close off the season with it.
enum class TakenFor : quint8 { Delete, CloseOff };

// Whether a form holds a payment or a note.
enum class HoldState : quint8 {
    Free,      // no form other than the asker's holds it (RuleTake::take: it is taken now)
    Entered,   // a form at another window or station holds it
    Unknown,   // whether one does cannot be told (the reason is given)
};
using PaymentHold = HoldState;

// Why a form's hold was not taken.
enum class EntryRefused : quint8 {
    Entered,   // a form at another window or station holds it
    Taken,     // the export, a delete or the close-off has taken it
    Unknown,   // the hold cannot be taken or told
};

class FormHold;
class RuleTake;

// Whether a form other than `own` holds number `number` (a payment, or with HoldOn::DeliveryNote a
// delivery note's auto-number) of the data set whose database holds `file`; Unknown with the
// system's reason in `why` when that cannot be told.
[[nodiscard]] ORVA_ZRV01_EXPORT HoldState heldInForm(const rt::RecordFile &file, qint32 number,
                                                     const FormHold *own = nullptr, QString *why = nullptr,
                                                     HoldOn on = HoldOn::Payment);

// A form's hold on a payment it enters (PaymentEntry) or a delivery note it has open (NoteHold):
// one form at a time.
class ORVA_ZRV01_EXPORT FormHold
{
public:
    // How long a form that met another form or a rule exactly at once, both giving way, tries
    // again before it gives up. One that finds the payment or note held already is refused at once.
    static constexpr int RetryMs = 1000;

    // Holds number `number` of the data set whose database holds `file` (an open file), in place
    // of any held before. False, holding nothing, with a sentence in the user's language in `why`
    // (naming what took it: the export or a delete, or the close-off) and the cause in `refused`,
    // when a form at another window or station holds it, when a rule has taken it, or when the
    // hold cannot be taken or told. One that finds another form's hold or a rule's take there
    // before it holds its own is refused at once; one that meets another form or a rule exactly at
    // once, both giving way, tries again for up to RetryMs before it gives up.
    [[nodiscard]] bool hold(const rt::RecordFile &file, qint32 number, QString *why, EntryRefused *refused = nullptr);
    void release();
    qint32 held() const { return m_number; }   // 0 while none is held
    // How many times the last hold() looked for the record's other holders: 1 when it was
    // taken or refused at once, more when it tried again.
    int looks() const { return m_looks; }

protected:
    explicit FormHold(HoldOn on) : m_on(on) {}

private:
    friend class RuleTake;
    friend HoldState heldInForm(const rt::RecordFile &, qint32, const FormHold *, QString *, HoldOn);

    DirectoryLock m_lock;
    qint32 m_number = 0;
    int m_looks = 0;
    HoldOn m_on;
};

// A payment form's hold on the payment it enters.
class ORVA_ZRV01_EXPORT PaymentEntry : public FormHold
{
public:
    PaymentEntry() : FormHold(HoldOn::Payment) {}
    qint32 payment() const { return held(); }   // 0 while none is held
    // The byte of the data set's directory that forms entering payment `payment` hold.
    static qint64 byteOf(qint32 payment);
};

// A delivery note form's hold on the note it has open.
class ORVA_ZRV01_EXPORT NoteHold : public FormHold
{
public:
    NoteHold() : FormHold(HoldOn::DeliveryNote) {}
    qint32 note() const { return held(); }   // 0 while none is held
};

// What a rule that exports, deletes or closes off payments or notes has taken, kept until
// release() (after the rule's transaction has ended): no form can hold one taken, and one a form
// holds is not taken.
class ORVA_ZRV01_EXPORT RuleTake
{
public:
    // Takes number `number` of the data set whose database holds `file`: Free when it is taken
    // now, Entered when a form other than `own` holds it (it is not taken), Unknown with the
    // system's reason in `why` when that cannot be told (it is not taken).
    [[nodiscard]] HoldState take(const rt::RecordFile &file, qint32 number, const FormHold *own, QString *why);
    void release();

protected:
    RuleTake(HoldOn on, TakenFor reason) : m_on(on), m_for(reason) {}

private:
    DirectoryLock m_lock;
    HoldOn m_on;
    TakenFor m_for;
};

// The payments the export, a delete or the close-off takes.
class ORVA_ZRV01_EXPORT PaymentTaking : public RuleTake
{
public:
    PaymentTaking() : RuleTake(HoldOn::Payment, TakenFor::Delete) {}
    // The byte of the data set's directory that rules taking payment `payment` hold.
    static qint64 byteOf(qint32 payment);
};

// The delivery notes a delete or the close-off takes; a form refused one says which took it.
class ORVA_ZRV01_EXPORT NoteTaking : public RuleTake
{
public:
    explicit NoteTaking(TakenFor reason = TakenFor::Delete) : RuleTake(HoldOn::DeliveryNote, reason) {}
};

// Whether a form other than `own` holds payment `payment`.
[[nodiscard]] inline HoldState paymentBeingEntered(const rt::RecordFile &payments, qint32 payment,
                                                   const PaymentEntry *own = nullptr, QString *why = nullptr)
{
    return heldInForm(payments, payment, own, why, HoldOn::Payment);
}

} // namespace zrv01::trade
