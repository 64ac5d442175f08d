// The delivery note in its four layouts and the list of its pallets (see printouts.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/services/reportprocedure.h"
#include "base/trade/quantitypicture.h"
#include "base/trade/palletcontent.h"
#include "deliveries/printouts/printouts.h"
#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/report/pagerenderer.h"
#include "runtime/report/recordsource.h"
#include "runtime/ui/message.h"

namespace zrv05 {

// Both printNote and printPallets hand the result of this function to their ReportProcedure as its
// error handler.
rt::ErrorHandler *GlobalErrors();

namespace {

// The parameter is a reference to an array, so N is the declared size of the record field and the
// whole field is converted. A char pointer does not match this template, which keeps a wrong
// length from slipping in.
template<size_t N>
QString text(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// Length in characters on which both layouts size their pallet column. It has to agree with the
// "@s18" pictures of the pallet fields; if one changes without the other, the column is measured
// for a different length than it prints.
constexpr int PalletNumberLength = 18;

// Opens the files for one printout and closes them again when it ends.
class OpenFiles
{
public:
    // A file whose open() fails is left out without a message. The caller finds out through has()
    // and skips that part of the printout, so one file that will not open does not stop the rest.
    explicit OpenFiles(std::initializer_list<rt::FileManager *> files)
    {
        for (rt::FileManager *f : files)
            if (f->open())
                m_opened.push_back(f);
    }
    // Closes in the reverse of the opening order, and just the files whose open() succeeded here,
    // so that opens and closes stay paired. It runs on the early returns of the gather functions
    // too.
    ~OpenFiles()
    {
        for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
            (*it)->close();
    }
    // A copy would hold the same pointers and close the same files a second time when it is
    // destroyed.
    OpenFiles(const OpenFiles &) = delete;
    OpenFiles &operator=(const OpenFiles &) = delete;
    // Compares addresses, so the question must be put with the same manager object that was given
    // to the constructor.
    bool has(rt::FileManager &f) const { return std::find(m_opened.begin(), m_opened.end(), &f) != m_opened.end(); }

private:
    // The managers are not owned here: they are borrowed from the ACCESS_ functions and must
    // outlive this object.
    std::vector<rt::FileManager *> m_opened;
};

// A look-up by key that leaves the buffer cleared when nothing is found.
template<typename Link>
bool lookUp(rt::FileManager &file, int key, Link link)
{
    // Clears first, so that fields left from an earlier record cannot take part in the key. The
    // order matters: clearing after link() would wipe the key value that was just set.
    file.file().clearBuffer();
    // The caller's lambda writes the key fields straight into the file's global record buffer,
    // from which tryFetch takes them. On success the found record stands in that same buffer, so
    // the caller has to copy what it needs before the next look-up in the file.
    link();
    if (file.tryFetch(key))
        return true;
    file.file().clearBuffer();
    return false;
}

bool reads(const OpenFiles &files, rt::FileManager &f)
{
    return files.has(f);
}

} // namespace

// Used both as the name of the report structure and as the procedure name given to
// ReportProcedure. The last member leaves the switch by break, so the final return serves it and
// also any value outside the enum.
QString notePrintoutName(NotePrintout member)
{
    switch (member) {
    case NotePrintout::NoCountNoNotes: return QStringLiteral("PrintDeliveryNoCountNoNotes");
    case NotePrintout::NoCountWithNotes: return QStringLiteral("PrintDeliveryNoCountWithNotes");
    case NotePrintout::CountNoNotes: return QStringLiteral("PrintDeliveryCountNoNotes");
    case NotePrintout::CountWithNotes: break;
    }
    return QStringLiteral("PrintDeliveryCountWithNotes");
}

// Decides whether the count column exists: its head, its field and the width left to the pack
// column all follow this answer in notePrintoutLayout.
bool withCount(NotePrintout member)
{
    return member == NotePrintout::CountNoNotes || member == NotePrintout::CountWithNotes;
}

// Decides three things that must agree: whether the notes are read, whether the layout has its
// notes bands, and whether noteRows adds rows for them. A notes row without its band would get 0
// from detailBandOf.
bool withNotes(NotePrintout member)
{
    return member == NotePrintout::NoCountWithNotes || member == NotePrintout::CountWithNotes;
}

// Reads the sender's details from the SPECS section and cuts each to its width. With `closeUp`
// blank address lines are filled from below: Add1 blank, Add2 "Main Road" and Add3 "Town 1234"
// become "Main Road", "Town 1234" and an empty third line. The delivery note stacks its address
// lines and asks for this; the pallet list sets the first two side by side and does not.
Letterhead readLetterhead(bool closeUp)
{
    const rt::IniFile ini(QStringLiteral("Bramb.Ini"));
    auto key = [&ini](const char *name, int width) {
        return ini.value(u"SPECS", QString::fromLatin1(name)).left(width);
    };
    Letterhead l;
    l.name = key("User", 40);
    l.add1 = key("Add1", 25);
    l.add2 = key("Add2", 25);
    // Joins the third address line and the postal code. The space between them stays even when
    // both are empty, so the result can be a lone space; that is why the tests below trim before
    // asking whether a line is empty.
    l.add3 = (rt::clipString(key("Add3", 40)) + QLatin1Char(' ') + rt::clipString(key("PCode", 40))).left(40);
    l.telephone = key("Telephone", 20);
    l.cell = key("Cell", 20);
    l.fax = key("Faxnumber", 20);
    l.vatNo = key("VatNo", 20);
    if (closeUp) {
        if (l.add1.trimmed().isEmpty() && !l.add2.trimmed().isEmpty()) {
            l.add1 = l.add2;
            l.add2.clear();
        }
        // Has to follow the step above, which may just have emptied add2 by moving it up. The text
        // is cut to 25 characters because it now takes the place of a line of that width.
        if (l.add2.trimmed().isEmpty() && !l.add3.trimmed().isEmpty()) {
            l.add2 = l.add3.left(25);
            l.add3.clear();
        }
    }
    return l;
}

// A line's quantity and the lines' total with their fraction hold a year's deliveries of a large
// farm, 10,000,000.000.
QString lineQuantityPicture(double quantity)
{
    // A whole quantity prints without decimals and one with a fraction prints with three: 12 gives
    // "@n13", 12.5 gives the picture built on TotalWidth. Truncation goes toward zero, and abs()
    // makes the test the same for negative quantities.
    return std::abs(quantity - std::trunc(quantity)) == 0 ? QStringLiteral("@n13")
                                                          : QStringLiteral("@n%1.3b").arg(zrv01::trade::TotalWidth);
}

// The same choice for the total, which is a Decimal: 1250.5 truncates to 1250, the two differ, and
// the picture with three decimals is used. Unlike the picture for a line, this one has a minus
// sign in it.
QString totalQuantityPicture(const rt::Decimal &total)
{
    const rt::Decimal whole = rt::Decimal::fromDouble(std::trunc(total.toDouble()), 0);
    return total == whole ? QStringLiteral("@n13") : QStringLiteral("@n-%1.3").arg(zrv01::trade::TotalWidth);
}

// Turns a picture name stored in the data set into a path below the data directory, or into an
// empty string when the name is blank or leads outside that directory. The current directory
// stands in when no data directory is set.
QString dataSetPicture(const QString &name)
{
    const QString clipped = rt::clipString(name);
    if (clipped.isEmpty())
        return QString();
    const QString base = GLO_DATADIR().isEmpty() ? QDir::currentPath() : GLO_DATADIR();
    const QDir dir(base);
    QString relative = rt::posixName(clipped);
    // A full path keeps just its file name, so "C:/Docs/Logo.jpg" is looked for as "Logo.jpg" in
    // the data directory. The colon is tested as well because a path with a drive letter does not
    // count as absolute on every platform.
    if (QFileInfo(relative).isAbsolute() || relative.contains(QLatin1Char(':')))
        relative = QFileInfo(relative).fileName();
    // cleanPath resolves any ".." steps first, since the comparison below is one of plain text:
    // "../logo.jpg" becomes a path beside the data directory and is refused.
    const QString path = QDir::cleanPath(dir.absoluteFilePath(relative));
    // The closing slash belongs to the test. Without it a directory "/data/set1" would also accept
    // "/data/set10/logo.jpg".
    const QString root = QDir::cleanPath(dir.absolutePath()) + QLatin1Char('/');
    if (!path.startsWith(root))
        return QString();
    // When no match is found, the path as built is returned, so a result that is not empty does
    // not prove that the file exists.
    const QString found = rt::findFileNoCase(path);
    return found.isEmpty() ? path : found;
}

// Collects all that the four layouts print into one structure, so that printing needs no file
// access. A header that cannot be read gives a result with `found` false and nothing else filled
// in. The work goes through the global record buffers: those of the note header and its lines are
// put back, while the others used here are left as the last read or look-up left them.
DeliveryNotePrint gatherDeliveryNote(quint32 hAutoNumber, bool notes)
{
    DeliveryNotePrint p;
    const OpenFiles files{&ACCESS_MrDelNH(), &ACCESS_MrDelND(), &ACCESS_MrTrans(), &ACCESS_MrAgent(),
                          &ACCESS_MrMark(),  &ACCESS_MrCrop(),  &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                          &ACCESS_MrPack(),  &ACCESS_MrCount(), &ACCESS_MrPalT(),  &ACCESS_MrDNNote(),
                          &ACCESS_MrNotes(), &ACCESS_MrSpec(),  &ACCESS_QzS90(),   &ACCESS_QzS92()};
    // The caller's current header record sits in this global buffer, and the look-up below clears
    // and overwrites it. The copy is put back on both ways out, found or not.
    const MrDelNHRecord keptNote = DELNH();
    if (!reads(files, ACCESS_MrDelNH()) || !lookUp(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, [&] {
            DELNH().HAutoNumber = hAutoNumber;
        })) {
        DELNH() = keptNote;
        return p;
    }
    // From here on the header is read from this copy, since the buffer goes back to the caller's
    // record on the next line.
    const MrDelNHRecord note = DELNH();
    DELNH() = keptNote;
    p.found = true;

    // Letterhead, then the pallet movements merged per pallet type.
    p.letterhead = readLetterhead(true);
    // Walks the note's pallet movements and adds up those of one type. Two movements of type 3
    // with 10 in, 4 out and 5 in, 0 out become one entry with 15 in and 4 out. If the file did not
    // open, the list and its headings stay empty.
    if (reads(files, ACCESS_MrPalT())) {
        rt::FileManager &moves = ACCESS_MrPalT();
        moves.file().clearBuffer();
        PALT().HAutoNumber = hAutoNumber;
        // Positions the file by the key in the buffer, which holds nothing but the note's number
        // after the clearing. The loop then stops at the first row of another note, so it relies
        // on this key keeping the rows of one note together.
        moves.file().setFromBuffer(PALT_HAUTONUMBERKEY);
        while (moves.next() && PALT().HAutoNumber == hAutoNumber) {
            const MrPalTRecord m = PALT();
            auto it = std::find_if(p.pallets.begin(), p.pallets.end(),
                                   [&](const PalletMovement &e) { return e.type == m.PalNumber; });
            if (it == p.pallets.end()) {
                p.pallets.push_back({m.PalNumber, text(m.Description), m.CountIn, m.CountOut});
            } else {
                // The description of the movement read last wins when movements of one type differ
                // in their text.
                it->description = text(m.Description);
                it->in += m.CountIn;
                it->out += m.CountOut;
            }
        }
        std::stable_sort(p.pallets.begin(), p.pallets.end(),
                         [](const PalletMovement &a, const PalletMovement &b) { return a.type < b.type; });
        // The headings are set only when there is something to head. They are printed by the
        // totals band, which appears on every note, so empty texts are what keeps that space
        // blank.
        if (!p.pallets.empty()) {
            const bool af = zrv01::inAfrikaans();
            p.palletHead = af ? QStringLiteral("Pallette") : QStringLiteral("Pallets");
            p.receivedHead = af ? QStringLiteral("Ontvang") : QStringLiteral("Received");
            p.deliveredHead = af ? QStringLiteral("Gelewer") : QStringLiteral("Delivered");
        }
    }

    // The data set in use, the market specifications and the bank details.
    const rt::IniFile shared(QDir(GLO_PROGRAMDIR()).filePath(QStringLiteral("Bramb.Ini")));
    // One number finds both the data set's record with the e-mail address and pictures and the
    // record with its bank details. It is 0 when the file has no LastUsed entry.
    const auto dataSet = quint16(shared.intValue(u"USER", u"LastUsed", 0));
    if (reads(files, ACCESS_QzS90())
        && lookUp(ACCESS_QzS90(), S90_DATASETNUMBERKEY, [&] { S90().DataSetNumber = dataSet; })) {
        p.email = text(S90().EMail);
        p.imageLeft = dataSetPicture(text(S90().DocImageLeft));
        p.imageRight = dataSetPicture(text(S90().DocImageRight));
    }
    QString subscriber;
    if (reads(files, ACCESS_MrSpec())) {
        rt::FileManager &spec = ACCESS_MrSpec();
        spec.file().clearBuffer();
        spec.file().set(-1);
        // A single next() is made, so the first row delivered supplies these values whatever the
        // note. Without a row they stay empty, and the note number below is printed without a
        // prefix.
        if (spec.next()) {
            p.ggn = text(RSPEC().GABNr);
            p.dizivi = text(RSPEC().DiziviNo);
            subscriber = text(RSPEC().VuvuVadDataDirectory);
        }
    }
    const QString number = text(note.DNNumber);
    // With the prefix "12" and the number "4567" the printed number is "12*4567"; with no prefix
    // it is the plain number. The limit of 20 characters applies to the joined text, so a long
    // prefix takes room from the number.
    p.noteNumber = (subscriber.isEmpty() ? number : subscriber + QLatin1Char('*') + number).left(20);
    if (reads(files, ACCESS_QzS92())
        && lookUp(ACCESS_QzS92(), S92_DATASETNUMBERKEY, [&] { S92().DataSetNumber = dataSet; })) {
        p.accountName = text(S92().AccountName);
        p.bankName = text(S92().BankName);
        p.accountNumber = text(S92().AccountNumber);
        p.branchCode = text(S92().BranchCode);
    }

    // The note itself with its partners.
    p.date = note.DNDate;
    p.orderNumber = text(note.OrderNumber);
    p.deliverTo = text(note.DeliverTo);
    p.deliverToAdd1 = text(note.DeliverToAdd1);
    p.deliverToAdd2 = text(note.DeliverToAdd2);
    p.vehicle = text(note.VehRegistration);
    p.cratesOut = note.CratesOut;
    // Number 0 stands for no transporter, so no look-up is made and the name and cell number stay
    // empty. The agent and the market below follow the same rule.
    if (note.TransportNumber != 0
        && lookUp(ACCESS_MrTrans(), TRANS_TRANSPORTNUMBERKEY, [&] { TRANS().TransportNumber = note.TransportNumber; })) {
        p.transporter = text(TRANS().Name);
        p.transporterCell = text(TRANS().Cell);
    }
    if (note.AgentNumber != 0
        && lookUp(ACCESS_MrAgent(), AGENT_AGENTNUMBERKEY, [&] { AGENT().AgentNumber = note.AgentNumber; })) {
        p.agent = text(AGENT().Name);
        p.agentCell = text(AGENT().Cell);
    }
    if (note.MarketNumber != 0
        && lookUp(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [&] { MARK().MarketNumber = note.MarketNumber; }))
        p.market = text(MARK().Description);

    // Lines, sorted on the whole pallet number (lines that share one keep their file order).
    if (reads(files, ACCESS_MrDelND())) {
        rt::FileManager &lines = ACCESS_MrDelND();
        // The caller may be standing on a line of the note, so its buffer is saved before the walk
        // and put back as soon as the lines have been copied into `read`.
        const MrDelNDRecord kept = DELND();
        lines.file().clearBuffer();
        DELND().HAutoNumber = hAutoNumber;
        lines.file().setFromBuffer(DELND_HAUTONUMBERKEY);
        std::vector<MrDelNDRecord> read;
        while (lines.next() && DELND().HAutoNumber == hAutoNumber)
            read.push_back(DELND());
        DELND() = kept;
        // The descriptions are looked up after the walk has ended, from the copied lines. A code
        // that is not found leaves its column blank; the line itself is still printed and counted
        // in the total.
        for (const MrDelNDRecord &l : read) {
            PrintedLine line;
            line.pallet = text(l.PalletNo);
            line.quantity = l.QtyLoaded;
            if (lookUp(ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [&] { CROP().CropNumber = l.CropNumber; }))
                line.crop = text(CROP().Description);
            if (lookUp(ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = l.VarietyNumber; }))
                line.variety = text(CROPV().Description);
            if (lookUp(ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = l.GradeNumber; }))
                line.grade = text(GRADE().Description);
            if (lookUp(ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = l.PackNumber; }))
                line.pack = text(PACK().Description);
            if (lookUp(ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = l.CountNumber; }))
                line.count = text(CNT().Description);
            p.lines.push_back(line);
        }
        // The comparison is one of text, not of numbers, so pallet "10" comes before pallet "9".
        std::stable_sort(p.lines.begin(), p.lines.end(),
                         [](const PrintedLine &a, const PrintedLine &b) { return a.pallet < b.pallet; });
        // Numbers are given after the sort, so they follow the printed order and not the order in
        // the file.
        int n = 0;
        for (PrintedLine &line : p.lines) {
            line.number = ++n;
            // Added up as a Decimal with three places, so that the small errors of binary
            // fractions do not pile up over many lines: three times 0.1 gives 0.300.
            p.loadedTotal += rt::Decimal::fromDouble(line.quantity, 3);
        }
    }

    // The note's notes in code order, each with its standard text.
    if (notes && reads(files, ACCESS_MrDNNote())) {
        rt::FileManager &dnNotes = ACCESS_MrDNNote();
        dnNotes.file().clearBuffer();
        DNNOTE().HAutoNumber = hAutoNumber;
        dnNotes.file().setFromBuffer(DNNOTE_KEYDNNOTE);
        std::vector<MrDNNoteRecord> read;
        while (dnNotes.next() && DNNOTE().HAutoNumber == hAutoNumber)
            read.push_back(DNNOTE());
        for (const MrDNNoteRecord &r : read) {
            PrintedNote n;
            // The code is copied byte for byte because it is a fixed field and not a number. A
            // code without a standard text leaves the text blank, while its quantity and amount
            // still print and the amount still counts in the total.
            if (lookUp(ACCESS_MrNotes(), NOTES_KEYNOTECODE,
                       [&] { std::memcpy(NOTES().NoteCode, r.NoteCode, sizeof r.NoteCode); }))
                n.text = text(NOTES().Description);
            // Both values are stored as packed decimal digits: the quantity has three decimals and
            // the amount two. The last argument has to match how the field is stored, or the value
            // shifts by a power of ten.
            n.quantity = rt::Decimal::fromPackedBcd(r.Qty, int(sizeof r.Qty), 3);
            n.amount = rt::Decimal::fromPackedBcd(r.Amount, int(sizeof r.Amount), 2);
            p.notesTotal += n.amount;
            p.notes.push_back(n);
        }
    }
    return p;
}

// ---- Layout of the delivery note ----

namespace {

// The values are positions, not mere labels: detailBandOf takes kind n to be the n-th detail band
// of the layout. NotesHeadRow is 4 because its band is added fourth. Adding or moving a detail
// band in notePrintoutLayout means changing this order too.
enum RowKind : int { LineRow = 1, TotalsRow, PalletRow, NotesHeadRow, NoteRow, NotesTotalRow };

// The order of the names is the order of the values in every addRow call here: the kind first,
// then the index. The printing routines read both back by these names.
const QStringList &rowFields()
{
    static const QStringList f = {QStringLiteral("kind"), QStringLiteral("index")};
    return f;
}

// The layout's controls, placed in 1/1000 inch.
class Layout
{
public:
    // Keeps a reference to the report structure and adds to it directly, so the structure has to
    // exist for as long as this helper is used.
    Layout(rt::ReportStructure &r, bool times) : m_r(r), m_times(times) {}

    // `timesInPdf`: one of the texts the plainest member sets in Times in a PDF.
    int text(int band, qint32 x, qint32 y, const QString &caption, double size = 0, int style = -1,
             rt::TextAlign align = rt::TextAlign::Left, qint32 width = 0, bool timesInPdf = true)
    {
        return m_r.addControl(band, {.kind = rt::ControlKind::Text, .x = x, .y = y, .width = width, .text = caption,
                                     .align = align, .font = font(size, style, timesInPdf)});
    }
    // Returns the control's number, with which the caller can reach it again through r.control(),
    // as is done to attach a picture rule to the quantities. The value is a callback, so it is
    // fetched when the report asks for it and not while the layout is built.
    int field(int band, qint32 x, qint32 y, qint32 width, rt::ValueCallback value, const QString &picture,
              double size = 0, rt::TextAlign align = rt::TextAlign::Left, bool timesInPdf = true, int style = -1)
    {
        return m_r.addControl(band, {.kind = rt::ControlKind::Field, .x = x, .y = y, .width = width,
                                     .value = std::move(value), .picture = picture, .align = align,
                                     .font = font(size, style, timesInPdf)});
    }
    void rule(int band, qint32 x, qint32 y, qint32 width)
    {
        m_r.addControl(band, {.kind = rt::ControlKind::Line, .x = x, .y = y, .width = width});
    }

private:
    // Names Times when both the layout and the single text ask for it. Otherwise the family is
    // left unset here, and no other family is forced on the control.
    rt::ReportFont font(double size, int style, bool timesInPdf) const
    {
        rt::ReportFont f{.pointSize = size, .style = style};
        if (m_times && timesInPdf)
            f.family = QStringLiteral("Times New Roman");
        return f;
    }
    rt::ReportStructure &m_r;
    bool m_times;
};

// Horizontal positions within a line. All are left edges except quantityRight, where the
// right-aligned quantity ends; its field begins QuantityWidth before that, at 850 when the edge is
// 1800. A count of 0 means that the layout has no such column.
struct Columns
{
    qint32 pallet, palletHead, quantityRight, product, variety, grade, pack, count;
};

constexpr qint32 QuantityWidth = 950;   // -10,000,000.000 at Arial 8
constexpr qint32 LineRight = 6950;   // where the last column of a line ends

// The line columns of each member as designed, for pallet numbers of ordinary width.
Columns designedColumns(NotePrintout member)
{
    switch (member) {
    case NotePrintout::CountWithNotes: return {31, 135, 1800, 1900, 2800, 3650, 4700, 6050};
    case NotePrintout::CountNoNotes: return {31, 167, 1800, 1900, 2800, 3650, 4700, 6050};
    case NotePrintout::NoCountWithNotes: return {31, 219, 1800, 1950, 3000, 3950, 5400, 0};
    case NotePrintout::NoCountNoNotes: break;
    }
    return {52, 229, 1800, 1950, 3000, 3950, 5400, 0};
}

// The line columns of each member: the pallet number (Arial 8) prints whole in 18 of the font's
// widest characters, so the quantity moves right as far as that needs, and the columns after it
// share the room that is left to the line's end in their designed proportions.
Columns columnsOf(NotePrintout member)
{
    Columns c = designedColumns(member);
    // The width is measured when the layout is built, so the result depends on the metrics of the
    // font in use and not on fixed numbers.
    const qint32 pallet = rt::widestTextWidth(PalletNumberLength, QStringLiteral("Arial"), 8);
    // How far the designed quantity column is short of room, with a gap of 50 after the pallet
    // number. With a pallet column starting at 31 and a measured width of 1500 it is 31 + 1500 +
    // 50 + 950 - 1800 = 731. A width up to 769 gives no shift, and the design is used as it
    // stands.
    const qint32 shift = std::max(0, c.pallet + pallet + 50 + QuantityWidth - c.quantityRight);
    if (shift == 0)
        return c;
    c.quantityRight += shift;
    const qint32 from = c.product;
    const qint32 to = c.product + shift;
    // Maps the span from the old product column to LineRight onto the smaller span from the new
    // one. With a shift of 731 the product moves from 1900 to 2631, and a variety column at 2800
    // lands at 2631 + 900 * 4319 / 5050 = 3400. Multiplying before the integer division is needed,
    // as the plain ratio would become 0. A missing count column stays 0.
    auto place = [&](qint32 x) {
        return x == 0 ? 0 : to + qint32(qint64(x - from) * (LineRight - to) / (LineRight - from));
    };
    c.product = to;
    c.variety = place(c.variety);
    c.grade = place(c.grade);
    c.pack = place(c.pack);
    c.count = place(c.count);
    return c;
}

} // namespace

// Builds the bands and controls of one of the four layouts. `data` may be null: the layout is then
// complete but its fields are empty. The callbacks keep the bare pointer, so the data must live as
// long as the returned structure is printed. The order in which detail bands are added is part of
// the contract with RowKind and noteRows.
rt::ReportStructure notePrintoutLayout(NotePrintout member, const DeliveryNotePrint *data, bool pdfTimes)
{
    using rt::TextAlign;
    rt::ReportStructure r;
    r.setName(notePrintoutName(member));
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 10});
    rt::PageSetup page;
    // The height of 3325 is the height of the page header band below as well; the two have to be
    // changed together, along with the top of the body.
    page.header = QRect(500, 500, 7000, 3325);
    page.body = QRect(500, 3850, 7000, 6800);
    page.footer = QRect(500, 10000, 7000, 300);
    r.setPageSetup(page);
    Layout l(r, pdfTimes && member == NotePrintout::NoCountNoNotes);
    const auto *p = data;
    // Wraps a getter for the note as a whole into a callback. The pointer is copied into it, not
    // the data, so the field shows what the structure holds when it is printed.
    auto value = [p](auto get) -> rt::ValueCallback {
        return [p, get] { return p ? QVariant(get(*p)) : QVariant(); };
    };
    constexpr int Bold = rt::fontstyle::Bold;
    constexpr int Underline = rt::fontstyle::Underline;

    // Page header: title, pictures, letterhead, the note's particulars, column heads.
    const int head = r.addBand({.kind = rt::BandKind::PageHeader, .height = 3325});
    l.text(head, 58, 8, QStringLiteral("*** Delivery Note ***"), 12, Bold, TextAlign::Center, 6883);
    // The picture's file name is taken now, while the layout is built, unlike the fields, which
    // fetch their values later. The data therefore has to be gathered before this function is
    // called.
    r.addControl(head, {.kind = rt::ControlKind::Image, .x = 21, .y = 17, .width = 1792, .height = 1823,
                        .imageFile = p ? p->imageLeft : QString()});
    r.addControl(head, {.kind = rt::ControlKind::Image, .x = 5158, .y = 21, .width = 1792, .height = 1823,
                        .imageFile = p ? p->imageRight : QString()});
    l.field(head, 2125, 292, 2658, value([](const DeliveryNotePrint &d) { return d.letterhead.name; }), QString(),
            10, TextAlign::Center, true, Bold);
    l.field(head, 2125, 533, 2658, value([](const DeliveryNotePrint &d) { return d.letterhead.add1; }), QString(), 8,
            TextAlign::Center);
    l.field(head, 2125, 708, 2658, value([](const DeliveryNotePrint &d) { return d.letterhead.add2; }), QString(), 8,
            TextAlign::Center);
    l.field(head, 2125, 917, 2658, value([](const DeliveryNotePrint &d) { return d.letterhead.add3; }), QString(), 8,
            TextAlign::Center);
    l.text(head, 2467, 1092, QStringLiteral("Telephone .:"), 8, -1, TextAlign::Right, 633);
    l.field(head, 3158, 1092, 1600, value([](const DeliveryNotePrint &d) { return d.letterhead.telephone; }),
            QString(), 8);
    l.text(head, 2467, 1267, QStringLiteral("Cell .:"), 8, -1, TextAlign::Right, 633);
    l.field(head, 3158, 1267, 1600, value([](const DeliveryNotePrint &d) { return d.letterhead.cell; }), QString(),
            8);
    l.text(head, 2467, 1492, QStringLiteral("Fax .:"), 8, -1, TextAlign::Right, 633);
    l.field(head, 3158, 1492, 1600, value([](const DeliveryNotePrint &d) { return d.letterhead.fax; }), QString(), 8);
    l.text(head, 1800, 1677, QStringLiteral("VAT Registration # .:"), 8, -1, TextAlign::Right, 1300);
    l.field(head, 3156, 1677, 1600, value([](const DeliveryNotePrint &d) { return d.letterhead.vatNo; }), QString(),
            8);
    l.text(head, 2100, 1906, QStringLiteral("GGN .:"), 8, -1, TextAlign::Right, 500, false);
    l.field(head, 2687, 1906, 2260, value([](const DeliveryNotePrint &d) { return d.ggn; }), QString(), 8,
            TextAlign::Left, false);
    l.text(head, 183, 2058, QStringLiteral("Deliver to :"), 10, Underline);
    l.text(head, 4042, 2073, QStringLiteral("Delivery # .:"), 8);
    l.field(head, 4885, 2083, 2000, value([](const DeliveryNotePrint &d) { return d.noteNumber; }), QString(), 8);
    l.field(head, 183, 2242, 3000, value([](const DeliveryNotePrint &d) { return d.deliverTo; }), QString());
    l.text(head, 4058, 2250, QStringLiteral("Date .:"));
    l.field(head, 4908, 2250, 1500, value([](const DeliveryNotePrint &d) { return d.date; }), QStringLiteral("@d17"));
    l.field(head, 183, 2442, 3000, value([](const DeliveryNotePrint &d) { return d.deliverToAdd1; }), QString());
    l.text(head, 4058, 2450, QStringLiteral("Market .:"));
    l.field(head, 4908, 2450, 2000, value([](const DeliveryNotePrint &d) { return d.market; }), QString());
    l.field(head, 183, 2642, 3000, value([](const DeliveryNotePrint &d) { return d.deliverToAdd2; }), QString());
    l.text(head, 4058, 2650, QStringLiteral("Page .:"));
    r.addControl(head, {.kind = rt::ControlKind::PageNumber, .x = 4908, .y = 2650, .width = 1000,
                        .picture = QStringLiteral("@p<<<#p")});
    l.text(head, 183, 2842, QStringLiteral("Agent .:"), 8);
    l.field(head, 567, 2842, 1550, value([](const DeliveryNotePrint &d) { return d.agent; }), QString(), 8);
    l.text(head, 2150, 2842, QStringLiteral("Cell .:"), 8);
    l.field(head, 2433, 2842, 1500, value([](const DeliveryNotePrint &d) { return d.agentCell; }), QString(), 8);
    l.text(head, 3958, 2867, QStringLiteral("Order Number .:"), 8, -1, TextAlign::Right, 900);
    l.field(head, 4908, 2867, 1500, value([](const DeliveryNotePrint &d) { return d.orderNumber; }), QString(), 8);
    l.rule(head, 10, 3052, 6900);
    // The column heads and the fields of the lines take their positions from this one result, so
    // they stay lined up when a wide pallet number moves the columns.
    const Columns c = columnsOf(member);
    l.text(head, c.palletHead, 3100, QStringLiteral("Pallet"), 8, -1, TextAlign::Left, 0, false);
    l.text(head, c.quantityRight - QuantityWidth, 3100, QStringLiteral("Quantity"), 8, -1, TextAlign::Right,
           QuantityWidth);
    l.text(head, c.product, 3100, QStringLiteral("Product"), 8);
    l.text(head, c.variety, 3100, QStringLiteral("Variety"), 8);
    l.text(head, c.grade, 3100, QStringLiteral("Grade"), 8);
    l.text(head, c.pack, 3100, QStringLiteral("Pack"), 8);
    if (withCount(member))
        l.text(head, c.count, 3100, QStringLiteral("Count"), 8);
    l.rule(head, 10, 3292, 6908);

    // The body's rows: each names its kind and its entry, which `current` holds while it prints.
    const int lineBand = r.addBand({.kind = rt::BandKind::Detail, .height = 200, .font = {.pointSize = 8}});
    // Fetches a value from the line that `current` points to. The index is shared by lines,
    // pallets and notes, and its meaning follows from the band being printed. An index outside the
    // list gives an empty value, not a read past the end.
    auto lineValue = [p](auto get) -> rt::ValueCallback {
        return [p, get] {
            if (!p || p->current < 0 || size_t(p->current) >= p->lines.size())
                return QVariant();
            return QVariant(get(p->lines[size_t(p->current)]));
        };
    };
    l.field(lineBand, c.pallet, 0, c.quantityRight - c.pallet - QuantityWidth - 50,
            lineValue([](const PrintedLine &x) { return x.pallet; }), QStringLiteral("@s18"), 0, TextAlign::Left,
            false);
    const int quantity = l.field(lineBand, c.quantityRight - QuantityWidth, 0, QuantityWidth,
                                 lineValue([](const PrintedLine &x) { return x.quantity; }),
                                 QStringLiteral("@n13.3b"), 0, TextAlign::Right);
    // The picture cannot be fixed for the whole column, since it depends on the value: this rule
    // picks it from the quantity being printed, with or without decimals.
    r.control(quantity)->pictureRule = [](const QVariant &v) { return lineQuantityPicture(v.toDouble()); };
    const qint32 productWidth = c.variety - c.product - 50;
    l.field(lineBand, c.product, 0, productWidth, lineValue([](const PrintedLine &x) { return x.crop; }),
            QStringLiteral("@s15"));
    l.field(lineBand, c.variety, 0, c.grade - c.variety - 50, lineValue([](const PrintedLine &x) { return x.variety; }),
            QStringLiteral("@s15"));
    l.field(lineBand, c.grade, 0, c.pack - c.grade - 50, lineValue([](const PrintedLine &x) { return x.grade; }),
            QStringLiteral("@s25"));
    // Without a count column the pack description gets the room up to the line's end: from 5400 to
    // 6950 in the unshifted layouts, which is 1550. With one it stops 50 before the count.
    const qint32 packEnd = withCount(member) ? c.count - 50 : LineRight;
    l.field(lineBand, c.pack, 0, packEnd - c.pack, lineValue([](const PrintedLine &x) { return x.pack; }),
            QStringLiteral("@s25"));
    if (withCount(member))
        l.field(lineBand, c.count, 0, LineRight - c.count, lineValue([](const PrintedLine &x) { return x.count; }),
                QStringLiteral("@s15"));

    // Second detail band, printed once after the lines. It uses the whole note and not `current`,
    // so the index of its row has no effect. The headings of the pallet list are part of it and
    // come out directly above the first pallet row.
    const int totalsBand = r.addBand({.kind = rt::BandKind::Detail, .height = 525, .font = {.pointSize = 8}});
    l.rule(totalsBand, 0, 10, 6917);
    l.field(totalsBand, 0, 63, 400, value([](const DeliveryNotePrint &d) { return qint32(d.lines.size()); }),
            QStringLiteral("@n6"), 0, TextAlign::Right);
    // The total travels inside the QVariant as a Decimal. The picture rule below takes it out as
    // the same type, so the two must be changed together.
    const int total = l.field(totalsBand, c.quantityRight - QuantityWidth, 67, QuantityWidth,
                              value([](const DeliveryNotePrint &d) { return QVariant::fromValue(d.loadedTotal); }),
                              QStringLiteral("@n-13.3"), 0, TextAlign::Right);
    r.control(total)->pictureRule = [](const QVariant &v) { return totalQuantityPicture(v.value<rt::Decimal>()); };
    l.rule(totalsBand, 0, 271, 6908);
    l.field(totalsBand, 225, 333, 1800, value([](const DeliveryNotePrint &d) { return d.palletHead; }),
            QStringLiteral("@s20b"), 10, TextAlign::Left, false, Underline);
    l.field(totalsBand, 1558, 333, 1000, value([](const DeliveryNotePrint &d) { return d.receivedHead; }),
            QStringLiteral("@s10b"), 10, TextAlign::Right, false, Underline);
    l.field(totalsBand, 2858, 333, 1000, value([](const DeliveryNotePrint &d) { return d.deliveredHead; }),
            QStringLiteral("@s10b"), 10, TextAlign::Right, false, Underline);

    // Third detail band, one row for each pallet type. The three figures and texts stand under the
    // headings of the totals band, so a change of position here needs the same change there.
    const int palletBand = r.addBand({.kind = rt::BandKind::Detail, .height = 225});
    auto palletValue = [p](auto get) -> rt::ValueCallback {
        return [p, get] {
            if (!p || p->current < 0 || size_t(p->current) >= p->pallets.size())
                return QVariant();
            return QVariant(get(p->pallets[size_t(p->current)]));
        };
    };
    l.field(palletBand, 225, 33, 1800, palletValue([](const PalletMovement &m) { return m.description; }),
            QStringLiteral("@s25"), 8, TextAlign::Left, false);
    l.field(palletBand, 1567, 33, 1000, palletValue([](const PalletMovement &m) { return m.in; }),
            QStringLiteral("@n13"), 8, TextAlign::Right, false);
    l.field(palletBand, 2867, 33, 1000, palletValue([](const PalletMovement &m) { return m.out; }),
            QStringLiteral("@n13"), 8, TextAlign::Right, false);

    // The three notes bands are the last of the detail bands, so leaving them out does not move
    // the positions 1 to 3 of the others. The same row kinds can therefore serve all four layouts.
    int notesHead = 0, noteBand = 0, notesTotal = 0;
    if (withNotes(member)) {
        notesHead = r.addBand({.kind = rt::BandKind::Detail, .height = 300, .font = {.pointSize = 8}});
        l.text(notesHead, 396, 83, QStringLiteral("Notes"));
        l.text(notesHead, 2948, 83, QStringLiteral("Quantity"), 0, -1, TextAlign::Right, 781);
        l.text(notesHead, 3990, 83, QStringLiteral("Amount"), 0, -1, TextAlign::Right, 750);
        l.rule(notesHead, 396, 271, 4396);
        noteBand = r.addBand({.kind = rt::BandKind::Detail, .height = 200, .font = {.pointSize = 8}});
        // Uses fromValue because the getters return different types: the text is a QString, the
        // quantity and amount are Decimals.
        auto noteValue = [p](auto get) -> rt::ValueCallback {
            return [p, get] {
                if (!p || p->current < 0 || size_t(p->current) >= p->notes.size())
                    return QVariant();
                return QVariant::fromValue(get(p->notes[size_t(p->current)]));
            };
        };
        l.field(noteBand, 396, 10, 2500, noteValue([](const PrintedNote &n) { return n.text; }), QStringLiteral("@s40"));
        l.field(noteBand, 2948, 10, 781, noteValue([](const PrintedNote &n) { return n.quantity; }),
                QStringLiteral("@n-13.3b"), 0, TextAlign::Right);
        l.field(noteBand, 3990, 10, 750, noteValue([](const PrintedNote &n) { return n.amount; }),
                QStringLiteral("@n-13.2b"), 0, TextAlign::Right);
        notesTotal = r.addBand({.kind = rt::BandKind::Detail, .height = 300, .font = {.pointSize = 8}});
        l.rule(notesTotal, 0, 10, 6000);
        l.field(notesTotal, 3990, 52, 750,
                value([](const DeliveryNotePrint &d) { return QVariant::fromValue(d.notesTotal); }),
                QStringLiteral("@n-13.2"), 0, TextAlign::Right);
        l.rule(notesTotal, 0, 250, 6000);
    }

    // The closing block, once after everything else.
    const int closing = r.addBand({.kind = rt::BandKind::ReportFooter, .height = 2500});
    l.text(closing, 10, 92, QStringLiteral("Total Crates delivered .:"), 0, -1, TextAlign::Right, 1823);
    l.field(closing, 1875, 100, 1000, value([](const DeliveryNotePrint &d) { return d.cratesOut; }),
            QStringLiteral("@n-13"));
    l.text(closing, 3658, 92, QStringLiteral("Dizivi # .:"), 0, -1, TextAlign::Right, 1100, false);
    l.field(closing, 4883, 100, 1800, value([](const DeliveryNotePrint &d) { return d.dizivi; }), QString(), 8,
            TextAlign::Left, false);
    l.text(closing, 10, 323, QStringLiteral("Total Crates returned .:"), 0, -1, TextAlign::Right, 1823);
    l.rule(closing, 1948, 469, 802);
    l.text(closing, 2842, 333, QStringLiteral("E-Mail .:"), 0, -1, TextAlign::Right, 700, false);
    l.field(closing, 3567, 333, 3317, value([](const DeliveryNotePrint &d) { return d.email; }), QStringLiteral("@s64"),
            0, TextAlign::Left, false);
    l.text(closing, 8, 567, QStringLiteral("Transporter .:"), 0, -1, TextAlign::Right, 1823);
    l.field(closing, 1883, 583, 2300, value([](const DeliveryNotePrint &d) { return d.transporter; }), QString());
    l.text(closing, 4042, 567, QStringLiteral("Bank .:"), 0, Bold, TextAlign::Right, 800, false);
    l.field(closing, 4883, 583, 2000, value([](const DeliveryNotePrint &d) { return d.accountName; }), QString(), 8,
            TextAlign::Left, false);
    l.field(closing, 4883, 717, 2000, value([](const DeliveryNotePrint &d) { return d.bankName; }), QString(), 8,
            TextAlign::Left, false);
    l.text(closing, 8, 792, QStringLiteral("Transport Registration # .:"), 0, -1, TextAlign::Right, 1823);
    l.field(closing, 1883, 792, 2406, value([](const DeliveryNotePrint &d) { return d.vehicle; }), QStringLiteral("@s30"));
    l.field(closing, 4883, 850, 2000, value([](const DeliveryNotePrint &d) { return d.accountNumber; }), QString(), 8,
            TextAlign::Left, false);
    l.text(closing, 742, 975, QStringLiteral("Contact number .:"));
    l.field(closing, 1883, 992, 2000, value([](const DeliveryNotePrint &d) { return d.transporterCell; }), QString());
    l.field(closing, 4883, 992, 2000, value([](const DeliveryNotePrint &d) { return d.branchCode; }), QString(), 8,
            TextAlign::Left, false);
    // Draws the signature block twice. The block at 1302 has its lines at 1500 and its captions at
    // 1573; the second at 2094 has them at 2292 and 2365, which is still inside the band's height
    // of 2500.
    for (const qint32 y : {1302, 2094}) {
        l.text(closing, 10, y, QStringLiteral("Received in good order .:"), 0, -1, TextAlign::Right, 1823);
        l.rule(closing, 1896, y + 198, 2000);
        l.rule(closing, 4062, y + 198, 1802);
        l.text(closing, 4167, y + 271, QStringLiteral("Name / ID"));
    }
    l.text(closing, 10, 1813, QStringLiteral("Market"), 0, -1, TextAlign::Right, 1823);

    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 300});
    l.rule(footer, 0, 31, 6000);

    (void)lineBand;
    (void)totalsBand;
    (void)palletBand;
    (void)notesHead;
    (void)noteBand;
    (void)notesTotal;
    return r;
}

namespace {

// The rows the body prints, each with its kind and the index into its list.
rt::ListSource noteRows(const DeliveryNotePrint &p, bool notes)
{
    // The order of the rows is the order on paper. Two lines and one pallet type without notes
    // give the pairs (1,0), (1,1), (2,0), (3,0); one note adds (4,0), (5,0), (6,0). Totals are
    // added even for a note without lines, and the notes heading and total even when the list of
    // notes is empty.
    rt::ListSource rows(rowFields());
    for (size_t i = 0; i < p.lines.size(); ++i)
        rows.addRow({LineRow, qint32(i)});
    rows.addRow({TotalsRow, 0});
    for (size_t i = 0; i < p.pallets.size(); ++i)
        rows.addRow({PalletRow, qint32(i)});
    if (notes) {
        rows.addRow({NotesHeadRow, 0});
        for (size_t i = 0; i < p.notes.size(); ++i)
            rows.addRow({NoteRow, qint32(i)});
        rows.addRow({NotesTotalRow, 0});
    }
    return rows;
}

// The detail bands of a layout in the order notePrintoutLayout adds them.
int detailBandOf(const rt::ReportStructure &r, int kind)
{
    // Bands count from 1 and `seen` rises at detail bands alone. With the page header as band 1,
    // kind 1 gives band 2 and kind 4 gives band 5. Kind 0, or one beyond the last detail band,
    // gives 0.
    int seen = 0;
    for (int b = 1; b <= r.bandCount(); ++b)
        if (r.band(b).kind == rt::BandKind::Detail && ++seen == kind)
            return b;
    return 0;
}

// Prints the note that is current in the header buffer: choose the target, gather, build the
// layout, make the rows, then run. The layout comes after the gathering because it takes the
// picture names at once, and after the choice of target because one member changes its font for a
// PDF.
void printNote(NotePrintout member)
{
    // Taken before anything else runs, because the buffer is global and the steps that follow work
    // through it.
    const quint32 hAutoNumber = DELNH().HAutoNumber;
    // The target first: a cancelled choice reads nothing.
    const int format = zrv01::ReportProcedure::chooseOutputFormat();
    if (format < 0) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    // Declared before the layout, so it is destroyed after it: the layout's callbacks point into
    // this structure until the run is over.
    auto data = std::make_shared<DeliveryNotePrint>();
    {
        // The busy cursor is confined to this block, so it covers the reading of the files and is
        // gone before the report runs.
        rt::BusyCursor busy;
        *data = gatherDeliveryNote(hAutoNumber, withNotes(member));
    }
    rt::ReportStructure layout = notePrintoutLayout(member, data.get(), format == 1);
    // A note that was not found gives a source without rows. The field names are still passed, so
    // the two callbacks below can ask for them.
    rt::ListSource rows = data->found ? noteRows(*data, withNotes(member)) : rt::ListSource(rowFields());
    zrv01::ReportProcedure procedure(QStringLiteral("zrv05"), notePrintoutName(member), GlobalErrors());
    procedure.setOutputFormat(format);
    // Connects the rows with the layout: the row's index goes into `current`, from which the
    // callbacks of the line, pallet and note fields pick their entry. Without this step they would
    // not follow the rows.
    procedure.setBeforeDetail([&data, &rows] { data->current = rows.value(QStringLiteral("index")).toInt(); });
    procedure.setDetailBand([&layout, &rows] { return detailBandOf(layout, rows.value(QStringLiteral("kind")).toInt()); });
    (void)procedure.run(layout, rows);
}

} // namespace

// ---- Pallets of a delivery note ----

NotePallets gatherNotePallets(quint32 hAutoNumber)
{
    // Works like gatherDeliveryNote, but for the pallets packed on the note, with one entry for
    // each content row. Without a readable header `found` stays false. If just the pallet file
    // will not open, `found` is true and the list is empty, so the heading still prints.
    NotePallets p;
    const OpenFiles files{&ACCESS_MrDelNH(), &ACCESS_MrMark(), &ACCESS_MrPallet(), &ACCESS_MrPallC()};
    const MrDelNHRecord keptNote = DELNH();
    if (!reads(files, ACCESS_MrDelNH()) || !lookUp(ACCESS_MrDelNH(), DELNH_HAUTONUMBERKEY, [&] {
            DELNH().HAutoNumber = hAutoNumber;
        })) {
        DELNH() = keptNote;
        return p;
    }
    const MrDelNHRecord note = DELNH();
    DELNH() = keptNote;
    p.found = true;
    p.letterhead = readLetterhead(false);
    p.dnNumber = text(note.DNNumber);
    p.date = note.DNDate;
    p.orderNumber = text(note.OrderNumber);
    p.deliverTo = text(note.DeliverTo);
    p.deliverToAdd1 = text(note.DeliverToAdd1);
    p.deliverToAdd2 = text(note.DeliverToAdd2);
    if (note.MarketNumber != 0
        && lookUp(ACCESS_MrMark(), MARK_MARKETNUMBERKEY, [&] { MARK().MarketNumber = note.MarketNumber; }))
        p.market = text(MARK().Description);
    if (!reads(files, ACCESS_MrPallet()))
        return p;

    rt::FileManager &pallets = ACCESS_MrPallet();
    pallets.file().clearBuffer();
    PALL().HAutoNumber = hAutoNumber;
    pallets.file().setFromBuffer(PALL_KEYDELNOTEHEADER);
    std::vector<MrPalletRecord> read;
    while (pallets.next() && PALL().HAutoNumber == hAutoNumber)
        read.push_back(PALL());
    for (const MrPalletRecord &pallet : read) {
        // Counts pallets and not rows, so a mixed pallet adds one however many contents it has. It
        // comes before the test below, which means that a mixed pallet is counted even when the
        // contents file did not open.
        ++p.totalPallets;
        if (pallet.MixedPallet != 0) {
            if (!reads(files, ACCESS_MrPallC()))
                continue;
            rt::FileManager &contents = ACCESS_MrPallC();
            contents.file().clearBuffer();
            std::memcpy(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber);
            contents.file().setFromBuffer(PALC_KEYPALLETNUMBER);
            // Remembers where this pallet's entries begin. Whether it is shown as mixed depends on
            // the number of its rows, which is known after the loop, so the entries go in as mixed
            // and are corrected from here on. Contents of 40, 20 and 10 cartons give three
            // entries, 70 cartons and one pallet.
            const size_t first = p.entries.size();
            // Compares all bytes of the number field and not the clipped text, matching the way
            // the key was copied in above.
            while (contents.next()
                   && std::memcmp(PALC().PalletNumber, pallet.PalletNumber, sizeof pallet.PalletNumber) == 0) {
                // A reference into the global buffer, good until the next read; what the entry
                // needs is copied out before the loop goes on.
                const MrPallCRecord &c = PALC();
                p.entries.push_back({text(pallet.PalletNumber), text(c.CropCode), text(c.VarietyCode),
                                     text(c.GradeCode), text(c.PackCode), text(c.CountCode), c.Cartons, true});
                p.totalCartons += c.Cartons;
            }
            // A pallet of one content row is shown as that row, not as a mixed pallet.
            const bool mixed = zrv01::trade::shownMixed(pallet, int(p.entries.size() - first));
            for (size_t e = first; e < p.entries.size(); ++e)
                p.entries[e].mixed = mixed;
        } else {
            p.entries.push_back({text(pallet.PalletNumber), text(pallet.CropCode), text(pallet.VarietyCode),
                                 text(pallet.GradeCode), text(pallet.PackCode), text(pallet.CountCode),
                                 pallet.Cartons, false});
            p.totalCartons += pallet.Cartons;
        }
    }
    // Sorted as text. Rows with the same pallet number keep the order in which they were read, so
    // the contents of a mixed pallet stay together.
    std::stable_sort(p.entries.begin(), p.entries.end(),
                     [](const PalletEntry &a, const PalletEntry &b) { return a.pallet < b.pallet; });
    return p;
}

// Builds the pallet list with a single detail band, so its rows have kind 1. As in
// notePrintoutLayout, `data` may be null, and otherwise has to outlive the structure because the
// callbacks keep a bare pointer to it.
rt::ReportStructure palletPrintoutLayout(const NotePallets *data)
{
    using rt::TextAlign;
    rt::ReportStructure r;
    r.setName(QStringLiteral("PrintDeliveryPallets"));
    r.setFont({.family = QStringLiteral("Arial"), .pointSize = 10});
    rt::PageSetup page;
    page.header = QRect(500, 500, 7000, 2667);
    page.body = QRect(500, 3167, 7000, 6800);
    page.footer = QRect(500, 10000, 7000, 300);
    r.setPageSetup(page);
    // With `false` here the Times choice is off for the whole layout, so the timesInPdf arguments
    // further down make no difference.
    Layout l(r, false);
    const auto *p = data;
    auto value = [p](auto get) -> rt::ValueCallback {
        return [p, get] { return p ? QVariant(get(*p)) : QVariant(); };
    };

    const int head = r.addBand({.kind = rt::BandKind::PageHeader, .height = 2667});
    l.text(head, 52, 10, QStringLiteral("*** List of Pallets on Delivery Note ***"), 12, rt::fontstyle::Bold,
           TextAlign::Center, 6896);
    l.field(head, 52, 292, 4000, value([](const NotePallets &d) { return d.letterhead.name; }), QString(), 10,
            TextAlign::Left, false, rt::fontstyle::Bold);
    l.field(head, 31, 531, 1600, value([](const NotePallets &d) { return d.letterhead.add1; }), QString(), 8);
    l.field(head, 1688, 531, 1600, value([](const NotePallets &d) { return d.letterhead.add2; }), QString(), 8);
    l.text(head, 3600, 533, QStringLiteral("Order Number .:"), 8, -1, TextAlign::Right, 1108);
    l.field(head, 5550, 533, 1400, value([](const NotePallets &d) { return d.orderNumber; }), QString(), 8);
    l.field(head, 31, 729, 3000, value([](const NotePallets &d) { return d.letterhead.add3; }), QString(), 8);
    l.text(head, 4667, 729, QStringLiteral("Telephone .:"), 8, -1, TextAlign::Right, 813);
    l.field(head, 5552, 729, 1400, value([](const NotePallets &d) { return d.letterhead.telephone; }), QString(), 8);
    l.text(head, 31, 927, QStringLiteral("VAT Registration # .:"), 8, -1, TextAlign::Right, 1208);
    l.field(head, 1323, 927, 1600, value([](const NotePallets &d) { return d.letterhead.vatNo; }), QString(), 8);
    l.text(head, 4667, 927, QStringLiteral("Fax .:"), 8, -1, TextAlign::Right, 833);
    l.field(head, 5552, 927, 1400, value([](const NotePallets &d) { return d.letterhead.fax; }), QString(), 8);
    l.text(head, 198, 1406, QStringLiteral("Deliver to :"), 10, rt::fontstyle::Underline);
    l.text(head, 3854, 1406, QStringLiteral("Delivery # .:"), 0, -1, TextAlign::Right, 1125);
    l.field(head, 5052, 1406, 1500, value([](const NotePallets &d) { return d.dnNumber; }), QStringLiteral("@s10"));
    l.field(head, 198, 1604, 3000, value([](const NotePallets &d) { return d.deliverTo; }), QString());
    l.text(head, 3854, 1604, QStringLiteral("Date .:"), 0, -1, TextAlign::Right, 1125);
    l.field(head, 5052, 1604, 1500, value([](const NotePallets &d) { return d.date; }), QStringLiteral("@d17"));
    l.field(head, 208, 1802, 3000, value([](const NotePallets &d) { return d.deliverToAdd1; }), QString());
    l.text(head, 3854, 1802, QStringLiteral("Market .:"), 0, -1, TextAlign::Right, 1125);
    l.field(head, 5052, 1802, 1900, value([](const NotePallets &d) { return d.market; }), QString());
    l.field(head, 198, 2000, 3000, value([](const NotePallets &d) { return d.deliverToAdd2; }), QString());
    l.text(head, 3854, 2000, QStringLiteral("Page .:"), 0, -1, TextAlign::Right, 1125);
    r.addControl(head, {.kind = rt::ControlKind::PageNumber, .x = 5052, .y = 2000, .width = 1000,
                        .picture = QStringLiteral("@p<<<#p")});
    l.rule(head, 0, 2417, 7000);
    // The pallet number prints whole in 18 of the font's widest characters, and each code of
    // four after it in four. Two such entries do not fit side by side, so each row holds one.
    const qint32 crop = 20 + rt::widestTextWidth(PalletNumberLength, QStringLiteral("Arial"), 8) + 60;
    const qint32 code = rt::widestTextWidth(4, QStringLiteral("Arial"), 8) + 40;
    // Left edges of the eight columns. With a measured pallet number of 1500 and a code of 330,
    // `crop` is 1580 and `code` 370, which gives 20, 1580, 1950, 2320, 2690, 3060, 3430 and 3970.
    // The cartons field is 450 wide and so ends 90 before the last column.
    const qint32 columns[] = {20, crop, crop + code, crop + 2 * code, crop + 3 * code, crop + 4 * code,
                              crop + 5 * code, crop + 5 * code + 540};
    const char *heads[] = {"BarCode", "Crop", "Varty", "Grad", "Pack", "Count", "Cartons", "Mix"};
    // Column 6 holds the cartons; its head is right-aligned in the same 450 as its figures, so
    // that both end at the same edge. The other heads start at the left edge of their column.
    for (int i = 0; i < 8; ++i)
        l.text(head, columns[i], 2469, QString::fromLatin1(heads[i]), 8, -1,
               i == 6 ? TextAlign::Right : TextAlign::Left, i == 6 ? 450 : 0);
    l.rule(head, 0, 2667, 7000);

    const int band = r.addBand({.kind = rt::BandKind::Detail, .height = 200, .font = {.pointSize = 8}});
    auto entryValue = [p](auto get) -> rt::ValueCallback {
        return [p, get] {
            if (!p || p->current < 0 || size_t(p->current) >= p->entries.size())
                return QVariant();
            return QVariant(get(p->entries[size_t(p->current)]));
        };
    };
    l.field(band, columns[0], 21, columns[1] - columns[0] - 40,
            entryValue([](const PalletEntry &e) { return e.pallet; }), QStringLiteral("@s18"));
    // The order must be that of the heads from "Crop" to "Count", because entry i is printed in
    // column 1 + i.
    const QString PalletEntry::*codes[] = {&PalletEntry::crop, &PalletEntry::variety, &PalletEntry::grade,
                                           &PalletEntry::pack, &PalletEntry::count};
    // Each callback captures its own copy of the member pointer. It could not refer to the array
    // or to i, since both are gone by the time the report is printed.
    for (int i = 0; i < 5; ++i)
        l.field(band, columns[1 + i], 21, code - 40, entryValue([m = codes[i]](const PalletEntry &e) { return e.*m; }),
                QStringLiteral("@s4"));
    l.field(band, columns[6], 21, 450, entryValue([](const PalletEntry &e) { return e.cartons; }), QStringLiteral("@n6"),
            0, TextAlign::Right);
    l.field(band, columns[7], 21, 200,
            entryValue([](const PalletEntry &e) { return e.mixed ? QStringLiteral("x") : QString(); }),
            QStringLiteral("@s1"));
    // Drawn at the full height of the band, so it separates this entry from the next one.
    l.rule(band, 0, 200, 7000);

    const int closing = r.addBand({.kind = rt::BandKind::ReportFooter, .height = 700});
    l.text(closing, 510, 167, QStringLiteral("Total Pallets .:"), 0, -1, TextAlign::Right, 1156);
    l.field(closing, 1750, 167, 800, value([](const NotePallets &d) { return d.totalPallets; }), QStringLiteral("@n9"),
            0, TextAlign::Right);
    l.text(closing, 510, 417, QStringLiteral("Total Cartons .:"), 0, -1, TextAlign::Right, 1156);
    l.field(closing, 1750, 417, 800, value([](const NotePallets &d) { return d.totalCartons; }), QStringLiteral("@n9"),
            0, TextAlign::Right);

    const int footer = r.addBand({.kind = rt::BandKind::PageFooter, .height = 300});
    l.rule(footer, 0, 31, 7000);
    return r;
}

namespace {

// Prints the pallets of the note current in the header buffer. No output format is chosen here,
// unlike in printNote. `data` is declared before the layout whose callbacks point into it, and has
// to stay so.
void printPallets()
{
    const quint32 hAutoNumber = DELNH().HAutoNumber;
    auto data = std::make_shared<NotePallets>();
    {
        rt::BusyCursor busy;
        *data = gatherNotePallets(hAutoNumber);
    }
    const rt::ReportStructure layout = palletPrintoutLayout(data.get());
    rt::ListSource rows(rowFields());
    if (data->found) {
        // One entry a row; a note without pallets still prints its heading and totals.
        const qint32 n = qint32(data->entries.size());
        // The kind is 1 for every entry because the layout has one detail band.
        for (qint32 i = 0; i < n; ++i)
            rows.addRow({1, i});
        // Kind 0 matches no detail band in detailBandOf, so this row gives the report something to
        // run on without an entry of its own. Its index 0 is outside the empty list, for which the
        // field callbacks return an empty value.
        if (n == 0)
            rows.addRow({0, 0});
    }
    zrv01::ReportProcedure procedure(QStringLiteral("zrv05"), QStringLiteral("PrintDeliveryPallets"), GlobalErrors());
    procedure.setBeforeDetail([&data, &rows] { data->current = rows.value(QStringLiteral("index")).toInt(); });
    procedure.setDetailBand([&layout, &rows] { return detailBandOf(layout, rows.value(QStringLiteral("kind")).toInt()); });
    (void)procedure.run(layout, rows);
}

} // namespace

} // namespace zrv05

using zrv05::NotePrintout;

// The four note procedures differ in nothing but the member they pass. They take no arguments, so
// the note to print must already be in the DELNH buffer when they are called.
void PRINTDELIVERYNOCOUNTNONOTES()
{
    zrv05::printNote(NotePrintout::NoCountNoNotes);
}

void PRINTDELIVERYNOCOUNTWITHNOTES()
{
    zrv05::printNote(NotePrintout::NoCountWithNotes);
}

void PRINTDELIVERYCOUNTNONOTES()
{
    zrv05::printNote(NotePrintout::CountNoNotes);
}

void PRINTDELIVERYCOUNTWITHNOTES()
{
    zrv05::printNote(NotePrintout::CountWithNotes);
}

// Needs the note in the DELNH buffer as well, and prints the same list whatever layout was used
// for the note itself.
void PRINTDELIVERYPALLETS()
{
    zrv05::printPallets();
}
