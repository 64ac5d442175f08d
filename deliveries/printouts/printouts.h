// The printouts of one delivery note: the delivery note itself in four layouts (with or without
// the count column, with or without the note's notes), the list of its built pallets two to a
// row, and the sales detail of its lines with their sales advices. What each prints is gathered
// by functions without windows (tests call them); the layouts are report structures that the
// language build translates; the exported procedures run them through the report procedure and
// the previewer.
#pragma once

#include <vector>

#include <QString>

#include "runtime/core/decimal.h"
#include "runtime/report/reportstructure.h"
#include "zrv05_export.h"

extern "C" {
ORVA_ZRV05_EXPORT void PRINTDELIVERYNOCOUNTNONOTES();   // the note in MrDelNH's buffer
ORVA_ZRV05_EXPORT void PRINTDELIVERYNOCOUNTWITHNOTES();
ORVA_ZRV05_EXPORT void PRINTDELIVERYCOUNTNONOTES();
ORVA_ZRV05_EXPORT void PRINTDELIVERYCOUNTWITHNOTES();
ORVA_ZRV05_EXPORT void PRINTDELIVERYPALLETS();          // the pallets of the note in MrDelNH's buffer
// The sales detail of the note numbered `dnNumber`: fills the work file, prints it, empties it.
ORVA_ZRV05_EXPORT void PRNSALESDETAIL1(const QString &dnNumber);
// The sales detail of whatever the work file holds; `from` and `to` name the range printed.
ORVA_ZRV05_EXPORT void PRINTSALESDETAIL1(const QString &from, const QString &to);
}

namespace zrv05 {

enum class NotePrintout : int { NoCountNoNotes = 1, NoCountWithNotes, CountNoNotes, CountWithNotes };
constexpr int NotePrintoutCount = 4;

// "PrintDeliveryNoCountNoNotes" ...: translation, settings and output files.
ORVA_ZRV05_EXPORT QString notePrintoutName(NotePrintout member);
ORVA_ZRV05_EXPORT bool withCount(NotePrintout member);
ORVA_ZRV05_EXPORT bool withNotes(NotePrintout member);

// The farm's letterhead from the "SPECS" section of the data set's "Bramb.Ini".
struct Letterhead
{
    QString name, add1, add2, add3, telephone, cell, fax, vatNo;
};
// `closeUp`: blank address lines close up as the delivery note prints them.
ORVA_ZRV05_EXPORT Letterhead readLetterhead(bool closeUp);

struct PrintedLine
{
    QString pallet;             // the whole pallet number (18 characters)
    int number = 0;             // 1, 2, 3 ... in pallet order
    double quantity = 0;
    QString crop, variety, grade, pack, count;
};

struct PalletMovement
{
    quint32 type = 0;
    QString description;
    qint64 in = 0;
    qint64 out = 0;
};

struct PrintedNote
{
    QString text;
    rt::Decimal quantity = rt::Decimal::fromInt(0);
    rt::Decimal amount = rt::Decimal::fromInt(0);
};

// Everything one delivery note prints.
struct DeliveryNotePrint
{
    bool found = false;          // false: the note is no longer on file; nothing prints
    Letterhead letterhead;
    QString noteNumber;          // subscriber id "*" number, or the number alone
    qint32 date = 0;
    QString orderNumber, deliverTo, deliverToAdd1, deliverToAdd2, vehicle;
    qint32 cratesOut = 0;
    QString transporter, transporterCell, agent, agentCell, market;
    QString ggn, dizivi, email, imageLeft, imageRight;
    QString accountName, bankName, accountNumber, branchCode;
    std::vector<PrintedLine> lines;               // sorted on the pallet number
    rt::Decimal loadedTotal = rt::Decimal::fromInt(0);
    std::vector<PalletMovement> pallets;          // one per pallet type, in type order
    QString palletHead, receivedHead, deliveredHead;  // blank without movements
    std::vector<PrintedNote> notes;               // in note-code order; empty for the no-notes members
    rt::Decimal notesTotal = rt::Decimal::fromInt(0);
    mutable int current = -1;    // the entry of the row being printed
};

// Reads the note whose auto-number is `hAutoNumber` (its files opened and closed here).
ORVA_ZRV05_EXPORT DeliveryNotePrint gatherDeliveryNote(quint32 hAutoNumber, bool notes);

// The picture of a line's quantity and of the total: three decimals only with a fraction.
ORVA_ZRV05_EXPORT QString lineQuantityPicture(double quantity);
ORVA_ZRV05_EXPORT QString totalQuantityPicture(const rt::Decimal &total);

// A picture file named in the data-set record, found inside the data set's directory; empty for
// a blank name or one that would lead out of it.
ORVA_ZRV05_EXPORT QString dataSetPicture(const QString &name);

// The layout of a member; `pdfTimes`: the texts a PDF of the plainest member sets in Times.
// The report reads `data` when it prints (kept alive by the caller).
ORVA_ZRV05_EXPORT rt::ReportStructure notePrintoutLayout(NotePrintout member, const DeliveryNotePrint *data, bool pdfTimes = false);

// ---- Pallets of a delivery note ----

struct PalletEntry
{
    QString pallet;             // the whole pallet number
    QString crop, variety, grade, pack, count;
    qint32 cartons = 0;
    bool mixed = false;         // a content line of a mixed pallet ("x")
};

struct NotePallets
{
    bool found = false;
    Letterhead letterhead;
    QString dnNumber, orderNumber, deliverTo, deliverToAdd1, deliverToAdd2, market;
    qint32 date = 0;
    std::vector<PalletEntry> entries;   // sorted on the pallet number
    qint64 totalPallets = 0;
    qint64 totalCartons = 0;
    mutable int current = -1;    // the first entry of the row being printed
};

ORVA_ZRV05_EXPORT NotePallets gatherNotePallets(quint32 hAutoNumber);
ORVA_ZRV05_EXPORT rt::ReportStructure palletPrintoutLayout(const NotePallets *data);

// ---- Sales detail ----

// Fills MrW50 with the note's row and one row per line of the note numbered `dnNumber` (the
// work file emptied first, the rows written a batch per transaction); the number of rows, or -1
// when the work file could not be written (the file manager has said why).
ORVA_ZRV05_EXPORT qint64 fillSalesDetail(const QString &dnNumber);
ORVA_ZRV05_EXPORT rt::ReportStructure salesDetailLayout(const QString &from, const QString &to);

} // namespace zrv05
