// A payment being entered: while its form is open, here or at another station on the same machine,
// the form holds a lock on the payment's number in a lock file beside the data set's database, so
// the export to the accounting package leaves that payment for a later run. The lock belongs to
// the open lock file, not to the program: a program that dies, however it dies, holds none back.
#pragma once

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class RecordFile;
}

namespace zrv01::trade {

class ORVA_ZRV01_EXPORT PaymentEntry
{
public:
    PaymentEntry() = default;
    ~PaymentEntry();
    PaymentEntry(const PaymentEntry &) = delete;
    PaymentEntry &operator=(const PaymentEntry &) = delete;

    // Holds payment `payment` of the data set whose database holds `payments` (an open file)
    // as being entered, in place of any payment held before. False when the lock file could not
    // be opened or locked.
    bool hold(const rt::RecordFile &payments, qint32 payment);
    void release();

private:
    int m_fd = -1;
};

// Whether a form of this or another program holds payment `payment` as being entered. A lock
// file that cannot be read counts as none held.
[[nodiscard]] ORVA_ZRV01_EXPORT bool paymentBeingEntered(const rt::RecordFile &payments, qint32 payment);

} // namespace zrv01::trade
