// What the delivery-note windows do to the files apart from their own records: the refresh of
// every note's outstanding amount and date string, the carry of a note's number and date to its
// lines and their sales advices, and whether a note's number is still free to change.
// Widget-free: the windows show the outcome.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "zrv05_export.h"

namespace zrv05 {

// The date string that orders notes by date: the day as eight digits, year, month, day
// ("20240305"); blanks for no date.
[[nodiscard]] ORVA_ZRV05_EXPORT QByteArray noteDateString(qint32 day);

// REFRESHOUTSTANDING: in one transaction over MrDelNH, every note of every delivery type gets its
// date string, and a note with payments its outstanding amount by reading (B) (sales less paid,
// less the provisional deductions while they are below that). False, with nothing kept and the
// reason in `failure`, when a note cannot be written.
[[nodiscard]] ORVA_ZRV05_EXPORT bool REFRESHOUTSTANDING(QString *failure = nullptr);

// In one transaction over MrDelND and MrSAdv: every line of the note in the MrDelNH buffer whose
// number differs from the note's takes the note's number and date, and each sales advice of such
// a line the note's number. False, with nothing kept, when a write fails.
[[nodiscard]] ORVA_ZRV05_EXPORT bool carryNoteNumber(QString *failure = nullptr);

// In one transaction over MrDelND and MrRecon: every line of the note in the MrDelNH buffer has
// its transport priced again from the note's transporter, market and date (TRANSPORTTARIFF; a
// line no tariff holds for has none), and each transport reconciliation linking the note's lines
// its amount due written again. For a note whose transporter or market was chosen or changed
// after its lines were entered. False, with nothing kept, when a read of the lines or a write
// fails.
[[nodiscard]] ORVA_ZRV05_EXPORT bool repriceTransport(QString *failure = nullptr);

// Whether the note (by its header number and delivery-note number) has lines or payment lines;
// a sales advice always hangs on a line. Such a note keeps its number.
[[nodiscard]] ORVA_ZRV05_EXPORT bool noteHasDependants(quint32 hAutoNumber, const char (&dnNumber)[10]);

// Inside the transaction of a line's write: whether the note in the MrDelNH buffer is on file as
// the line's form has it (its auto-number with the number it has on file), so a line never goes
// under a note another station deleted or under another note that took its auto-number since.
// Reads the note and leaves the buffer as it was; writes nothing. False, with a sentence in the
// user's language in `refusal` when the note is gone, or the driver's reason in `failure` when it
// cannot be read.
[[nodiscard]] ORVA_ZRV05_EXPORT bool lineNoteOnFile(QString *refusal, QString *failure);

} // namespace zrv05
