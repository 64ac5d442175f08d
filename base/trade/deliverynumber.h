// Delivery-note numbers: the data set's program settings record (MrSpec) holds a prefix and the
// next running number. A number is taken, and given back, in a write transaction of its own, so
// two stations never take the same number and a give-back never undoes someone else's.
#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "zrv01_export.h"

namespace zrv01::trade {

// The most characters a delivery-note number holds (DelnH:DNNumber).
constexpr int DeliveryNumberWidth = 10;

// The number made of `prefix` (without trailing blanks) and `counter` as a plain whole number;
// empty when it would be longer than DeliveryNumberWidth.
[[nodiscard]] ORVA_ZRV01_EXPORT QString deliveryNumberText(const QString &prefix, quint32 counter);

// What taking a number came to.
struct TakenNumber
{
    enum class Outcome : quint8 { Taken, TooLong, Failed };
    Outcome outcome = Outcome::Failed;
    QString number;      // Taken: the note's number; TooLong: the number that did not fit
    quint32 counter = 0; // Taken: the next number as written (the number taken + 1)
    QString reason;      // Failed: the driver's error text
};

// The transaction of NEXTDELIVERYNUMBER below, without touching a note or showing anything.
[[nodiscard]] ORVA_ZRV01_EXPORT TakenNumber takeDeliveryNumber();

} // namespace zrv01::trade

// NEXTDELIVERYNUMBER: numbers the new note in the MrDelNH buffer. In one write transaction over
// MrSpec: the first settings record is read (added first with its defaults when the file has
// none: price evaluation units 0.05, points per price 1, target evaluation units 100, points per
// target 1, next number 1), the note's number is made from its prefix and next number, and the
// next number is raised by one and written. The note also gets today's date and a land delivery.
// Returns the counter value written (the note's number + 1), which GIVEBACKDELIVERYNUMBER needs.
// nullopt, with nothing changed and DelnH:DNNumber blank, when the number would not fit its 10
// characters (the user is told and types a number) or the settings could not be read or written
// ("Transaction Error - ").
[[nodiscard]] ORVA_ZRV01_EXPORT std::optional<quint32> NEXTDELIVERYNUMBER();

// Gives a number back when its note was not saved: in one write transaction, the stored next
// number goes back to `taken` - 1 only while it still equals `taken` (nobody took a number
// since). True when it went back; false otherwise, with the record unchanged. Shows nothing.
ORVA_ZRV01_EXPORT bool GIVEBACKDELIVERYNUMBER(quint32 taken);
