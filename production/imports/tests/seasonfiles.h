// A season's import files and the data set they fit, written from the readers' layouts for the
// benchmarks and for trying the imports by hand: a TechnoFresh sales file of any number of lines,
// a pallet file of any number of pallets, and the master records, learned mappings and delivery
// notes that make every line map, match and transfer without a question.
//
// Sales line i (0-based) belongs to note DN<i / 25, six digits>; the note has four lines, and the
// line's combination of service texts (market, agent, product, variety, grade, packaging) is one
// of 1,200, each learned in QzA92. Pallet p lies on note PN<p / 10> and holds one content.
#pragma once

#include <QByteArray>
#include <QString>

namespace seasonfiles {

constexpr int RowsPerNote = 25;
constexpr int LinesPerNote = 4;
constexpr int PalletsPerNote = 10;

// The master records and the learned mappings of every combination (the current directory's
// data set).
void writeMasters();
// The notes and lines that `rows` sales lines are sold from.
void writeSalesNotes(int rows);

QByteArray salesLine(int i);
void writeSalesFile(const QString &path, int rows);
// The rows as the reader stages them; `mapped`: with the own numbers the mapping gives them.
void stageSales(int rows, bool mapped);

// A TechnoFresh payment line for note DN<i, six digits>.
QByteArray paymentLine(int i);
// A TechnoFresh payment line paying note DN<i / RowsPerNote> (the notes of writeSalesNotes).
QByteArray seasonPaymentLine(int i);
void writePaymentFile(const QString &path, int lines);
// The first `lines` of them staged as the reader stages them; `stamped`: with the accounts the
// linking gives them.
void stagePayments(int lines, bool stamped);
// The account code every kind of a payment line is linked to by default.
constexpr const char *PaymentAccount = "D1";

QByteArray palletLine(int pallet);
void writePalletFile(const QString &path, int pallets);

} // namespace seasonfiles
