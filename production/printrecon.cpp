// PRINTRECON: the reconciliation in MrRecon's buffer as a statement for its transporter: the data
// set's letterhead (its "Bramb.Ini", section SPECS), the transporter's address, every linked line
// with its transport, VAT and total, the notes of the delivery notes that the reconciliation
// charges (see reconciliation.h: a note's notes count once, where its first linked line is), the
// total due worked out afresh, and what was paid. The rows print in bands of their own kind, one
// report row each, through the report procedure and the previewer.
#include "production/productionprocedures.h"

#include <cmath>
#include <memory>

#include <QDir>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/reconciliationdue.h"
#include "base/services/reportprocedure.h"
#include "base/services/structureregistry.h"
#include "production/fixedtext.h"
#include "production/printrecon.h"
#include "production/reconciliation.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/report/recordsource.h"
#include "runtime/report/reportstructure.h"

namespace rt {
// A forward declaration is enough, as the handler is only passed on as a pointer.
class ErrorHandler;
}

namespace zrv06 {

// Declared outside the unnamed namespace below, so that it refers to the function zrv06 shares and
// not to one local to these helpers.
rt::ErrorHandler *GlobalErrors();

namespace {

using zrv01::trade::deliveryNoteNotes;
using zrv01::trade::linkedLines;
using zrv01::trade::notesCountedIn;
using zrv01::trade::ReconLine;
using zrv01::trade::ReconNote;

// The kind fills the first column of a row. It does not choose the band: printRecon keeps a
// separate list of bands for that.
enum Kind { Line = 1, LineTotals, NotesHeading, Note, NoteTotals, Footer };

// The order is a contract with printRecon, which fills rows by position, while the layout's
// columns find their values by these names. A name inserted in the middle shifts the values after
// it.
const QStringList &fieldNames()
{
    static const QStringList names = {QStringLiteral("Kind"), QStringLiteral("Qty"), QStringLiteral("Crop"),
                                      QStringLiteral("Grade"), QStringLiteral("Pack"), QStringLiteral("Transport"),
                                      QStringLiteral("Vat"), QStringLiteral("Total"), QStringLiteral("Note"),
                                      QStringLiteral("NoteQty"), QStringLiteral("Amount")};
    return names;
}

// Keeps the amount a Decimal inside the QVariant instead of turning it into a double.
QVariant money(const rt::Decimal &d)
{
    return QVariant::fromValue(d);
}

// A whole quantity prints without decimals, any other in the column's own picture.
QString wholeWithoutDecimals(const QVariant &value)
{
    // Cutting off the fraction and comparing also works for negative values. 12.0 differs from 12
    // by 0 and gets "@n13"; 12.5 differs by 0.5 and gets the empty string, which leaves the
    // column's picture in force.
    const double x = value.toDouble();
    return std::abs(x - std::trunc(x)) == 0 ? QStringLiteral("@n13") : QString();
}

} // namespace

// Gathers everything the report prints, so that the layout and the rows need no file access of
// their own. Master records are read into records owned by this function, and a failed lookup
// leaves a text blank without stopping the statement.
ReconStatement reconStatement(const MrReconRecord &recon)
{
    ReconStatement s;
    // Finds the file whatever the case of its name. When there is none, the plain path is used, so
    // the settings object still gets a path.
    const QString ini = rt::findFileNoCase(QDir::current().filePath(QStringLiteral("Bramb.Ini")));
    const rt::IniFile settings(ini.isEmpty() ? QDir::current().filePath(QStringLiteral("Bramb.Ini")) : ini);
    const auto key = [&settings](const char *name) {
        QString v = settings.value(u"SPECS", QString::fromLatin1(name));
        // Cuts blanks at the end only; blanks in front are kept.
        while (v.endsWith(QLatin1Char(' ')))
            v.chop(1);
        return v;
    };
    s.name = key("User");
    s.add1 = key("Add1");
    s.add2 = key("Add2");
    // The last address line and the postal code share one printed field: "Town" and "1234" give
    // "Town 1234".
    s.add3 = key("Add3") + QLatin1Char(' ') + key("PCode");
    s.telephone = key("Telephone");
    s.fax = key("Faxnumber");
    s.vatNo = key("VatNo");

    zrv01::OwnRecord<MrTransRecord> trans(zrv01::FileId::MrTrans);
    if (trans.file.open()) {
        // The number must be in the record before get() reads by it. If the file cannot be opened
        // or the transporter is not found, the address fields stay as they were created and the
        // rest is still worked out.
        trans.rec.TransportNumber = recon.TransportNumber;
        if (trans.file.get(TRANS_TRANSPORTNUMBERKEY)) {
            s.transporter = fieldText(trans.rec.Name);
            s.transporterAdd1 = fieldText(trans.rec.Add1);
            s.transporterAdd2 = fieldText(trans.rec.Add2);
            s.transporterPostCode = fieldText(trans.rec.PostCode);
        }
    }
    s.reconNumber = QString::number(recon.ReconNumber);
    s.reconDate = rt::dayNumberFromDateField(recon.ReconDate);
    s.payReference = fieldText(recon.PayReferenceNumber);
    // The amount is stored as packed decimal digits with two decimals, so the size of the field is
    // passed along with it.
    s.amountPaid = rt::Decimal::fromPackedBcd(recon.AmountPaid, sizeof recon.AmountPaid, 2);

    zrv01::OwnRecord<MrCropRecord> crops(zrv01::FileId::MrCrop);
    zrv01::OwnRecord<MrGradeRecord> grades(zrv01::FileId::MrGrade);
    zrv01::OwnRecord<MrPackRecord> packs(zrv01::FileId::MrPack);
    zrv01::OwnRecord<MrNotesRecord> standard(zrv01::FileId::MrNotes);
    // The first file that fails to open ends this chain and leaves the later ones unopened. One
    // flag therefore covers all four: if it is false every description is blank, while quantities
    // and amounts are still taken from the lines and notes.
    const bool open = crops.file.open() && grades.file.open() && packs.file.open() && standard.file.open();
    // One lookup for four record types: it clears the buffer, lets `set` put in the key and lets
    // `text` read the result. The clearing keeps the previous row's record out of this lookup.
    const auto description = [open](auto &file, int key, auto set, auto text) {
        file.file.clearBuffer();
        set(file.rec);
        // Testing `open` first keeps get() from being called on a file that was not opened.
        return open && file.file.get(key) ? text(file.rec) : QString();
    };
    // Both totals begin as zero with two decimals, so a reconciliation without lines or notes
    // still has proper amounts to print.
    s.deliveryTotal = rt::Decimal::fromInt(0).roundedTo(2);
    s.notesTotal = s.deliveryTotal;
    for (const ReconLine &l : linkedLines(recon.ReconNumber)) {
        ReconStatement::Row r;
        r.quantity = l.loaded;
        r.crop = description(crops, CROP_CROPNUMBERKEY, [&](MrCropRecord &c) { c.CropNumber = l.cropNumber; },
                             [](const MrCropRecord &c) { return fieldText(c.Description); });
        r.grade = description(grades, GRADE_GRADENUMBERKEY, [&](MrGradeRecord &g) { g.GradeNumber = l.gradeNumber; },
                              [](const MrGradeRecord &g) { return fieldText(g.Description); });
        r.pack = description(packs, PACK_PACKNUMBERKEY, [&](MrPackRecord &p) { p.PackNumber = l.packNumber; },
                             [](const MrPackRecord &p) { return fieldText(p.Description); });
        r.transport = l.transport;
        r.vat = l.vat;
        // Transport and VAT are added as doubles and rounded once to cents: 100.10 and 15.02 give
        // 115.12.
        r.total = rt::Decimal::fromDouble(l.transport + l.vat, 2);
        s.loadedTotal += l.loaded;
        // Adds the rounded row total and not the raw figures, so the printed column adds up to the
        // printed total.
        s.deliveryTotal = (s.deliveryTotal + r.total).roundedTo(2);
        s.lines.push_back(r);
    }
    // The outer loop runs over delivery notes and not over lines, so several lines of one delivery
    // note do not repeat its notes.
    for (const quint32 h : notesCountedIn(recon.ReconNumber))
        for (const ReconNote &n : deliveryNoteNotes(h)) {
            ReconStatement::NoteRow r;
            // A code with no standard note prints without a description, but its quantity is
            // listed and its amount still counts in the total.
            r.note = description(standard, NOTES_KEYNOTECODE, [&](MrNotesRecord &x) { putField(x.NoteCode, n.code); },
                                 [](const MrNotesRecord &x) { return fieldText(x.Description); });
            r.quantity = n.quantity;
            r.amount = n.amount;
            s.notesTotal = (s.notesTotal + n.amount).roundedTo(2);
            s.notes.push_back(r);
        }
    // The amount paid is not taken off here; the footer prints it separately. Deliveries of 230.00
    // with notes of -15.50 give 214.50 due.
    s.nettDue = (s.deliveryTotal + s.notesTotal).roundedTo(2);
    return s;
}

// Two kinds of value meet in this layout: columns read the current report row by field name, while
// header and totals call back into the statement when they print. Those callbacks share ownership
// of the statement, so it lives as long as the layout does.
PrintReconLayout printReconLayout(std::shared_ptr<const ReconStatement> statement)
{
    PrintReconLayout l;
    // The helpers below hold this reference but are used only in this function. The stored
    // callbacks capture the statement alone, so the layout can be returned by value.
    rt::ReportStructure &r = l.report;
    r.setName(QStringLiteral("PrintRecon"));
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 8});
    rt::PageSetup setup;
    setup.margin = 500;
    // Each rectangle is x, y, width and height. The body ends at 2917 + 7073 = 9990, just above
    // the footer at 10000, and the width of 7000 is also that of the full-width rules.
    setup.header = QRect(500, 500, 7000, 2573);
    setup.body = QRect(500, 2917, 7000, 7073);
    setup.footer = QRect(500, 10000, 7000, 302);
    r.setPageSetup(setup);
    const auto s = statement;
    using K = rt::ControlKind;
    const auto text = [&r](int band, qint32 x, qint32 y, const char *caption, rt::ReportFont font = {}) {
        r.addControl(band, {.kind = K::Text, .x = x, .y = y, .text = QString::fromLatin1(caption), .font = font});
    };
    const auto field = [&r](int band, qint32 x, qint32 y, qint32 width, rt::ValueCallback value, const char *picture,
                            rt::TextAlign align = rt::TextAlign::Left, rt::ReportFont font = {}) {
        return r.addControl(band, {.kind = K::Field, .x = x, .y = y, .width = width, .value = std::move(value),
                                   .picture = QString::fromLatin1(picture), .align = align, .font = font});
    };
    // The name must be one of fieldNames(), since the value is found in the row by that name.
    const auto column = [&r](int band, const char *name, qint32 x, qint32 width, const char *picture,
                             rt::TextAlign align = rt::TextAlign::Left) {
        return r.addControl(band, {.kind = K::Field, .x = x, .width = width, .field = QString::fromLatin1(name),
                                   .picture = QString::fromLatin1(picture), .align = align});
    };
    const auto rule = [&r](int band, qint32 x, qint32 y, qint32 width) {
        r.addControl(band, {.kind = K::Line, .x = x, .y = y, .width = width});
    };
    const rt::ReportFont title{.pointSize = 12, .style = rt::fontstyle::Bold};
    const rt::ReportFont bold{.pointSize = 10, .style = rt::fontstyle::Bold};
    const auto R = rt::TextAlign::Right;

    const int header = r.addBand({.kind = rt::BandKind::PageHeader, .height = 2573});
    text(header, 52, 10, "Transport Reconciliation", title);
    field(header, 52, 292, 4000, [s] { return s->name; }, "@s40", rt::TextAlign::Left, bold);
    field(header, 31, 531, 1600, [s] { return s->add1; }, "@s25");
    field(header, 1688, 531, 1900, [s] { return s->add2; }, "@s25");
    field(header, 31, 729, 3600, [s] { return s->add3; }, "@s40");
    text(header, 3708, 729, "Telephone .:");
    field(header, 4594, 729, 2000, [s] { return s->telephone; }, "@s20");
    text(header, 31, 927, "VAT Registration # .:");
    field(header, 1323, 927, 2000, [s] { return s->vatNo; }, "@s20");
    text(header, 3708, 927, "Fax .:");
    field(header, 4594, 927, 2000, [s] { return s->fax; }, "@s20");
    field(header, 31, 1400, 3000, [s] { return s->transporter; }, "@s25");
    text(header, 3708, 1396, "Date .:");
    field(header, 4594, 1396, 1200, [s] { return qint64(s->reconDate); }, "@d17");
    field(header, 31, 1580, 3000, [s] { return s->transporterAdd1; }, "@s25");
    text(header, 3708, 1583, "Page .:");
    // The control's number is kept in the layout so that code using the layout can find the page
    // number again.
    l.pageNumber = r.addControl(header, {.kind = K::PageNumber, .x = 4594, .y = 1583, .picture = QStringLiteral("@p<<<#p")});
    field(header, 31, 1760, 3000, [s] { return s->transporterAdd2; }, "@s25");
    text(header, 3708, 1760, "Recon # .:");
    field(header, 4594, 1760, 1200, [s] { return s->reconNumber; }, "@s14");
    field(header, 31, 1940, 1000, [s] { return s->transporterPostCode; }, "@s4");
    rule(header, 0, 2167, 7000);
    // These captions stand above the columns of the line band and repeat their x positions, such
    // as 854 for the product and 2083 for the grade. Move a caption and its column together.
    text(header, 10, 2208, "Quantity");
    text(header, 854, 2208, "Product");
    text(header, 2083, 2208, "Grade");
    text(header, 3208, 2208, "Pack");
    text(header, 4396, 2208, "Transport");
    text(header, 5302, 2208, "VAT");
    text(header, 6104, 2208, "Total");
    rule(header, 0, 2406, 7000);

    // The band numbers are stored in the layout because printRecon names a band for every row it
    // adds.
    l.lineBand = r.addBand({.kind = rt::BandKind::Detail, .height = 180});
    const int qty = column(l.lineBand, "Qty", 0, 800, "@n13.3b", R);
    // The rule is set on the finished control. It drops the decimals of whole quantities and
    // leaves the others to the picture given above.
    r.control(qty)->pictureRule = wholeWithoutDecimals;
    column(l.lineBand, "Crop", 854, 1200, "@s15");
    column(l.lineBand, "Grade", 2083, 1100, "@s15");
    column(l.lineBand, "Pack", 3208, 1100, "@s15");
    column(l.lineBand, "Transport", 4396, 850, "@n-13.2b", R);
    column(l.lineBand, "Vat", 5302, 750, "@n-13.2b", R);
    column(l.lineBand, "Total", 6104, 850, "@n-13.2", R);

    l.lineTotalsBand = r.addBand({.kind = rt::BandKind::Detail, .height = 300});
    rule(l.lineTotalsBand, 0, 20, 7000);
    // Totals come from the statement and not from the row, so the row that triggers this band
    // needs nothing but its kind.
    const int loaded = field(l.lineTotalsBand, 0, 60, 800, [s] { return s->loadedTotal; }, "@n-13.3", R);
    r.control(loaded)->pictureRule = wholeWithoutDecimals;
    field(l.lineTotalsBand, 6104, 60, 850, [s] { return money(s->deliveryTotal); }, "@n-13.2", R);
    rule(l.lineTotalsBand, 0, 260, 7000);

    l.notesHeadingBand = r.addBand({.kind = rt::BandKind::Detail, .height = 260});
    text(l.notesHeadingBand, 396, 40, "Notes");
    text(l.notesHeadingBand, 2948, 40, "Quantity");
    text(l.notesHeadingBand, 3990, 40, "Amount");
    rule(l.notesHeadingBand, 396, 230, 4000);

    l.noteBand = r.addBand({.kind = rt::BandKind::Detail, .height = 180});
    column(l.noteBand, "Note", 396, 2500, "@s40");
    column(l.noteBand, "NoteQty", 2948, 900, "@n-13.3b", R);
    column(l.noteBand, "Amount", 4000, 850, "@n-13.2b", R);

    l.noteTotalsBand = r.addBand({.kind = rt::BandKind::Detail, .height = 300});
    rule(l.noteTotalsBand, 0, 20, 7000);
    field(l.noteTotalsBand, 4000, 60, 850, [s] { return money(s->notesTotal); }, "@n-13.2", R);
    // The notes total prints twice: under the Amount column, and again at 6104 below the delivery
    // total, so that the right-hand column adds up to the total due.
    field(l.noteTotalsBand, 6104, 60, 850, [s] { return money(s->notesTotal); }, "@n-13.2", R);
    rule(l.noteTotalsBand, 0, 260, 7000);

    // A detail band in spite of its name: it prints once, after the note totals, whereas the page
    // footer added last belongs to the page.
    l.footerBand = r.addBand({.kind = rt::BandKind::Detail, .height = 850});
    text(l.footerBand, 4188, 83, "Total due .:", bold);
    field(l.footerBand, 5906, 83, 1050, [s] { return money(s->nettDue); }, "@n-13.2", R, bold);
    rule(l.footerBand, 4000, 333, 3000);
    text(l.footerBand, 4083, 458, "Payment reference .:");
    field(l.footerBand, 6177, 458, 800, [s] { return s->payReference; }, "@s10");
    text(l.footerBand, 4083, 646, "Amount .:");
    field(l.footerBand, 6104, 646, 850, [s] { return money(s->amountPaid); }, "@n-13.2", R);

    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 302});
    rule(footer, 0, 100, 7000);
    return l;
}

// Fixes the sequence of the statement: lines, their totals, the notes heading, the notes, their
// totals, the footer. The headings and totals are added even when there are no lines or notes.
void printRecon(const MrReconRecord &recon)
{
    const auto statement = std::make_shared<ReconStatement>(reconStatement(recon));
    const PrintReconLayout layout = printReconLayout(statement);
    rt::ListSource rows(fieldNames());
    std::vector<int> bands;
    // Rows and bands are added only through here, which keeps the two lists equally long and in
    // step.
    const auto row = [&](int band, const QVariantList &values) {
        rows.addRow(values);
        bands.push_back(band);
    };
    for (const ReconStatement::Row &r : statement->lines)
        row(layout.lineBand, {Line, r.quantity, r.crop, r.grade, r.pack, r.transport, r.vat, money(r.total)});
    row(layout.lineTotalsBand, {LineTotals});
    row(layout.notesHeadingBand, {NotesHeading});
    // Seven empty values skip Qty to Total, so that the description lands on Note, the ninth
    // field.
    for (const ReconStatement::NoteRow &n : statement->notes)
        row(layout.noteBand, {Note, {}, {}, {}, {}, {}, {}, {}, n.note, money(n.quantity), money(n.amount)});
    row(layout.noteTotalsBand, {NoteTotals});
    row(layout.footerBand, {Footer});

    zrv01::ReportProcedure procedure(QStringLiteral("zrv06"), QStringLiteral("PrintRecon"), GlobalErrors());
    size_t next = 0;
    // Hands out one band per call, so it relies on being asked once for each row, in order. Two
    // lines and one note make seven rows, and the eighth call would give 0. The captured locals
    // outlive the run because it ends inside this function.
    procedure.setDetailBand([&bands, &next] { return next < bands.size() ? bands[next++] : 0; });
    (void)procedure.run(layout.report, rows);
}

} // namespace zrv06

void PRINTRECON()
{
    // The buffer is used as it stands, so the caller must have read the wanted reconciliation into
    // it first.
    zrv06::printRecon(RECON());
}
