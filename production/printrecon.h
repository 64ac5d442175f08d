// The statement PRINTRECON prints for one transport reconciliation, and its report layout; apart
// from the procedure so that the layout can be registered for translation and the statement
// checked without a printer.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "runtime/core/decimal.h"
#include "runtime/report/reportstructure.h"
#include "zrv06_export.h"

struct MrReconRecord;

namespace zrv06 {

struct ReconStatement
{
    // The letterhead: the data set's "Bramb.Ini", section SPECS (blank when missing).
    QString name, add1, add2, add3, telephone, fax, vatNo;
    QString transporter, transporterAdd1, transporterAdd2, transporterPostCode;
    QString reconNumber;
    qint32 reconDate = 0;        // day number
    QString payReference;
    rt::Decimal amountPaid;

    struct Row
    {
        double quantity = 0;
        QString crop, grade, pack;   // descriptions; blank when not found
        double transport = 0, vat = 0;
        rt::Decimal total;           // transport + VAT, 2 places
    };
    std::vector<Row> lines;
    struct NoteRow
    {
        QString note;                // the standard note's description
        rt::Decimal quantity, amount;
    };
    std::vector<NoteRow> notes;

    double loadedTotal = 0;
    rt::Decimal deliveryTotal;   // sum of the lines' totals
    rt::Decimal notesTotal;      // sum of the notes' amounts
    rt::Decimal nettDue;         // deliveryTotal + notesTotal: the total due printed
};

// The statement of `recon` as its links, notes and letterhead stand now (current directory: the
// data set's).
ORVA_ZRV06_EXPORT ReconStatement reconStatement(const MrReconRecord &recon);

struct PrintReconLayout
{
    rt::ReportStructure report;
    int pageNumber = 0;
    int lineBand = 0, lineTotalsBand = 0, notesHeadingBand = 0, noteBand = 0, noteTotalsBand = 0, footerBand = 0;
};

// The report, its header and totals reading `statement`.
ORVA_ZRV06_EXPORT PrintReconLayout printReconLayout(std::shared_ptr<const ReconStatement> statement);

// Prints `recon` through the report procedure and the previewer.
ORVA_ZRV06_EXPORT void printRecon(const MrReconRecord &recon);

} // namespace zrv06
