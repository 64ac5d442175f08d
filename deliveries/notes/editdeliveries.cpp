// EDITDELIVERIES: the form of one delivery note: its header with the market, agent, delivery
// address and transporter, the list of its lines (added one by one in the line form or from
// built pallets) and the list of its rented pallet movements. A new note takes the next number
// from the program settings and gives it back when it is not saved; a new note that is not saved
// (Cancel, or the program ending) goes with its lines, giving their packaging back, or, when that
// cannot be written, stays whole. The number is fixed once the note has lines or
// payments. Saving carries the note's number and date to lines that still carry another.
#include "deliveries/deliveryprocedures.h"

#include <cstring>
#include <iterator>
#include <optional>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/deliverynumber.h"
#include "base/trade/paymententry.h"
#include "base/trade/quantitypicture.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/notes/linecodes.h"
#include "deliveries/frame/frame.h"
#include "deliveries/notes/addbuiltpallets.h"
#include "deliveries/notes/deliverydeletes.h"
#include "deliveries/notes/noterules.h"
#include "deliveries/windowfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/rowtexts.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

enum Control : int {
    NumberPrompt = 1, Number, DatePrompt, Date,
    MarketPrompt, MarketCode, MarketButton, MarketName,
    AgentPrompt, AgentCode, AgentButton, AgentName, AddressButton,
    DeliverToPrompt, DeliverTo, AddressPrompt, Address1, Address2,
    OrderPrompt, Order,
    TransporterPrompt, TransporterCode, TransporterButton, TransporterName,
    VehiclePrompt, Vehicle,
    DeliveryType, LandDelivery, StoreDelivery,
    IsExport,
    CratesOutPrompt, CratesOut, CratesInPrompt, CratesIn,
    LinesPrompt, LinesList, LineInsert, LineChange, LineDelete, TotalPrompt, Total,
    PalletsPrompt, PalletsList, PalletAdd, PalletChange, PalletRemove,
    BuildPallets, SelectPallets,
    Ok, Cancel, Help,
};

// Where each control stands, in dialog units: the header in two columns, the lines and the
// rented pallets side by side under it, the buttons at the foot. Radios are placed in their group.
const QRect Places[] = {
    {},
    {6, 8, 62, 10}, {70, 6, 60, 12},                       // number
    {6, 22, 62, 10}, {70, 20, 60, 12},                     // date
    {6, 36, 62, 10}, {70, 34, 34, 12}, {106, 34, 16, 12}, {124, 34, 144, 12},                       // market
    {6, 50, 62, 10}, {70, 48, 34, 12}, {106, 48, 16, 12}, {124, 48, 126, 12}, {252, 48, 16, 12},    // agent
    {6, 64, 62, 10}, {70, 62, 198, 12},                    // deliver to
    {6, 78, 62, 10}, {70, 76, 198, 12}, {70, 90, 198, 12}, // address
    {280, 8, 68, 10}, {350, 6, 70, 12},                    // order number
    {280, 22, 68, 10}, {350, 20, 34, 12}, {386, 20, 16, 12}, {404, 20, 156, 12},                    // transporter
    {280, 36, 68, 10}, {350, 34, 130, 12},                 // vehicle
    {280, 48, 150, 40}, {8, 12, 136, 10}, {8, 25, 136, 10}, // delivery type and its radios
    {280, 92, 200, 12},                                     // export
    {436, 54, 52, 10}, {490, 52, 30, 12},                   // crates out
    {436, 68, 52, 10}, {490, 66, 30, 12},                   // crates in
    {6, 108, 150, 10}, {6, 120, 300, 110},                  // lines
    {150, 234, 48, 14}, {204, 234, 48, 14}, {258, 234, 48, 14},
    {6, 236, 50, 10}, {58, 234, 60, 12},                    // total loaded
    {314, 108, 150, 10}, {314, 120, 246, 110},              // rented pallets
    {404, 234, 48, 14}, {458, 234, 48, 14}, {512, 234, 48, 14},
    {6, 258, 70, 14}, {80, 258, 74, 14},                    // built pallets
    {404, 258, 48, 14}, {458, 258, 48, 14}, {512, 258, 48, 14},   // OK, Cancel, Help
};

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Delivery Notes"),
                                               QSize(566, 278));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditDeliveries"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = Places[w.lastControl() + 1];
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto entry = [&add](const char *picture) { add({rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)}); };
    auto lookup = [&add](const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    auto shown = [&add] {
        rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QStringLiteral("@s25")};
        s.readOnly = true;
        add(s);
    };
    auto button = [&add](const char *use, const char *text, const char *tip = "") {
        rt::ControlDecl b{rt::ControlType::Button, QString::fromLatin1(use), QString::fromUtf8(text)};
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    prompt("Del No&te# .:");
    entry("@s10");
    prompt("Date .:");
    entry("@d17");
    prompt("Mar&ket .:");
    entry("@s4");
    lookup("Look up the Markets");
    shown();
    prompt("A&gent .:");
    entry("@s4");
    lookup("Look up the Agents");
    shown();
    lookup("Look up delivery address for the Agent");
    prompt("Deli&ver To .:");
    entry("@s25");
    prompt("Addre&ss .:");
    entry("@s25");
    entry("@s25");
    prompt("Order Nu&mber .:");
    entry("@s12");
    prompt("Trans&porter .:");
    entry("@s4");
    lookup("Look up the Transporters");
    shown();
    prompt("Vehicle Reg # .:");
    entry("@s30");
    const int option = add({rt::ControlType::Option, {}, QStringLiteral("Delivery Type")});
    add({rt::ControlType::Radio, {}, QStringLiteral("Land Delivery"), {}, {}, {}, {}, {}, option});
    add({rt::ControlType::Radio, {}, QStringLiteral("Pack Store / Silo Delivery"), {}, {}, {}, {}, {}, option});
    add({rt::ControlType::Check, {}, QStringLiteral("This is an Export Delivery Note")});
    prompt("Crates O&ut .:");
    entry("@n4");
    prompt("Crates In .:");
    entry("@n4");
    prompt("Deliver&y Detail");
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
         QStringLiteral("20L(2)|M~Land~@s4@20L(2)|M~Store~@s4@20L(2)|M~Crop~@s4@20L(2)|M~Varty~@s4@"
                        "20L(2)|M~Grade~@s4@20L(2)|M~Pack~@s4@20L(2)|M~Cnt~@s4@52R(2)|M~Loaded~C(0)@s15@"
                        "72L(2)|M~Pallet~@s18@"),
         {}, {}, QStringLiteral("The lines of the delivery note")});
    w.setColumnWhole(LinesList, 8);   // the pallet number
    button("?Insert:2", "&Insert");
    button("?Change:2", "&Edit");
    button("?Delete:2", "&Delete");
    prompt("Total Loaded:");
    rt::ControlDecl total{rt::ControlType::Entry, {}, {}, QStringLiteral("@s%1").arg(zrv01::trade::TotalWidth)};
    total.readOnly = true;
    add(total);
    prompt("Rented Palet Detail");
    add({rt::ControlType::List, QStringLiteral("?Browse:2"), {}, {},
         QStringLiteral("60L(2)|M~Reference~@s15@100L(2)|M~Description~@s25@48R(2)|M~In~C(0)@n13@"
                        "48R(2)|M~Out~C(0)@n13@"),
         {}, {}, QStringLiteral("The rented pallets that went with the note")});
    button("?Insert:1", "&Add");
    button("?Change:1", "Cha&nge");
    button("?Delete:1", "&Remove");
    button("?BuildPallets", "&Build Pallets");
    button("?SelectPallets", "Se&lect  Pallets", "Add built pallets");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    add(ok);
    button("?Cancel", "Cancel");
    button("?Help", "&Help");
    Q_ASSERT(w.lastControl() == Help);
    static_assert(std::size(Places) == Help + 1);
    return window;
}

template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

rt::UpdateForm::CodeLookup codeLookup(rt::FileManager &other, int codeKey, int numberKey, const char *description,
                                      const char *recordField, std::function<void()> browse)
{
    const rt::FileDecl &od = other.file().decl();
    rt::UpdateForm::CodeLookup l;
    l.other = &other;
    l.codeKey = codeKey;
    l.numberKey = numberKey;
    l.codeField = od.keys[size_t(codeKey)].components.back().field;
    l.numberField = od.keys[size_t(numberKey)].components.back().field;
    l.descriptionField = od.fieldIndex(QString::fromLatin1(description));
    l.recordField = ACCESS_MrDelNH().file().decl().fieldIndex(QString::fromLatin1(recordField));
    l.lookup = std::move(browse);
    return l;
}

class EditDeliveriesWindow
{
public:
    int run();

private:
    bool cancelAllowed();
    // Removes the new note written for its lines, with the lines; false (the user told why) when
    // it could not, and the note stays whole.
    bool removeNewNote();
    void selectPallets();
    void lockNumber();
    // The header's entries into the buffer before a nested window reads the note, and back after.
    void takeEntries();
    void showEntries();
    // A new note is written when the first line, movement or pallet is about to be written for
    // it (they carry its number); OK writes it over. False when it could not be written.
    bool writeNewNote();

    rt::Window *m_window = nullptr;
    rt::UpdateForm *m_form = nullptr;
    int m_request = 0;
    std::optional<quint32> m_taken;   // the counter written when this insert took its number
    bool m_mayCloseWithoutOk = true;
    bool m_written = false;           // a new note is on file (something was written for it)
    QByteArray m_storedNumber;        // the number the note has on file
    quint32 m_storedAuto = 0;         // the auto-number of the note written for its lines
    // Held while the form is open on a stored note (or on the new note once written), so no
    // other window or station opens it in its form or deletes it meanwhile.
    zrv01::trade::NoteHold m_hold;
};

void tellNoteHeld(const QString &text)
{
    (void)rt::message(text, inLanguage("Edit Delivery Notes", "Wysig Afleweringsbriewe"), rt::MessageIcon::Exclamation);
}

void EditDeliveriesWindow::takeEntries()
{
    (void)m_form->takeRecord();
    DELNH().TranCode = quint8(std::max(0, m_window->value(DeliveryType).toInt() - 1));
    const QByteArray date = noteDateString(DELNH().DNDate);
    std::memcpy(DELNH().DateString, date.constData(), sizeof DELNH().DateString);
}

bool EditDeliveriesWindow::writeNewNote()
{
    if (m_request != RequestInsert)
        return true;
    // Written before: what is written next carries its auto-number, so it must still be this
    // note (another station may have deleted it, and another note taken the number since).
    if (m_written)
        return m_form->writeNewRecordNow();
    takeEntries();
    if (!m_form->writeNewRecordNow())
        return false;
    m_written = true;
    m_storedNumber = QByteArray(DELNH().DNNumber, sizeof DELNH().DNNumber);
    m_storedAuto = DELNH().HAutoNumber;
    QString why;
    if (m_hold.hold(ACCESS_MrDelNH().file(), qint32(m_storedAuto), &why))
        return true;
    // Not held, so not to be entered: the new note goes again, and the form with it.
    tellNoteHeld(why);
    m_form->cancelForm();
    return false;
}

void EditDeliveriesWindow::showEntries()
{
    m_form->showRecord();
    m_window->setValue(DeliveryType, DELNH().TranCode + 1);
}

void EditDeliveriesWindow::lockNumber()
{
    char number[10];
    std::memcpy(number, m_storedNumber.constData(), sizeof number);
    // A note still without a number (none could be taken) gets one typed, lines or not.
    const bool locked = !m_storedNumber.trimmed().isEmpty() && noteHasDependants(DELNH().HAutoNumber, number);
    m_window->setReadOnly(Number, locked || m_request == RequestView);
}

bool EditDeliveriesWindow::cancelAllowed()
{
    if (m_request == RequestInsert && !m_mayCloseWithoutOk) {
        rt::message(inLanguage("You have created detail on this delivery note, you must use OK ...",
                               "U het detail op hierdie afleweringsbrief geskep, U moet die OK gebruik ..."),
                    inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
        return false;
    }
    return true;
}

bool EditDeliveriesWindow::removeNewNote()
{
    if (m_request != RequestInsert || !m_written)
        return true;
    // The new note goes with the lines typed into it, and their packaging goes back to stock.
    // Only the note as this form wrote it: another station may have deleted it and saved a note
    // of its own under the same numbers since.
    const QByteArray written = m_form->writtenRecord();
    MrDelNHRecord asWritten{};
    if (written.size() != qsizetype(sizeof asWritten))
        return true;
    std::memcpy(&asWritten, written.constData(), sizeof asWritten);
    const MrDelNHRecord kept = DELNH();
    std::vector<MrDelNDRecord> lines;
    if (!readNoteLines(qint32(m_storedAuto), &lines)) {
        reportTransactionError(ACCESS_MrDelND().file().errorText());
        return false;
    }
    DELNH().HAutoNumber = m_storedAuto;
    std::memcpy(DELNH().DNNumber, m_storedNumber.constData(), sizeof DELNH().DNNumber);
    const DeleteResult result = deleteDeliveryNote(lines, &asWritten, &m_hold);
    DELNH() = kept;
    switch (result.outcome) {
    case DeleteResult::Outcome::Deleted:
    case DeleteResult::Outcome::Gone:   // another station deleted it; a note in its place stays
        m_written = false;
        m_hold.release();
        return true;
    case DeleteResult::Outcome::Refused:
        rt::message(result.text, result.caption, rt::MessageIcon::Exclamation);
        return false;
    case DeleteResult::Outcome::Failed:
        reportTransactionError(result.text);
        return false;
    }
    return false;
}

void EditDeliveriesWindow::selectPallets()
{
    takeEntries();
    MrDelNHRecord note = DELNH();
    const int saved = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    GLOBALRESPONSE() = 0;
    SELECTBUILTPALLETS();
    GLOBALREQUEST() = saved;
    const int answer = GLOBALRESPONSE();
    GLOBALRESPONSE() = 0;
    DELNH() = note;
    if (answer == ResponseCancelled)
        return;
    if (!writeNewNote())
        return;
    note = DELNH();
    // The lines go under the note by the number it has on file, as a line typed in does.
    if (!m_storedNumber.isEmpty())
        std::memcpy(DELNH().DNNumber, m_storedNumber.constData(), sizeof DELNH().DNNumber);
    BuiltPalletsRun run;
    {
        rt::BusyCursor busy;
        run = ADDBUILTPALLETS();
    }
    DELNH() = note;
    for (const QString &warning : run.warnings)
        rt::message(warning, inLanguage("Warning! Not including pallet", "Waarskuwing! Tel nie by nie"),
                    rt::MessageIcon::Exclamation);
    if (!run.failure.isEmpty())
        rt::message(inLanguage("Problems creating detail record ...|Error ", "Probleem met skep van detail rekord ...|Fout ")
                        + run.failure,
                    inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
    // Only pallets that went onto the note tie it to OK; a run that skipped them all leaves
    // nothing that Cancel would have to take back.
    if (m_request == RequestInsert && run.committed && run.palletsUsed > 0)
        m_mayCloseWithoutOk = false;
}

int EditDeliveriesWindow::run()
{
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    m_request = GLOBALREQUEST();
    const bool view = m_request == RequestView;

    WindowFiles files({&ACCESS_MrDelND(), &ACCESS_MrPalT(), &ACCESS_MrSpec(), &ACCESS_MrAgnDel(), &ACCESS_MrLand(),
                       &ACCESS_MrPStore(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(),
                       &ACCESS_MrCount(), &ACCESS_MrSAdv(), &ACCESS_MrPayD(), &ACCESS_MrPallet(),
                       &ACCESS_MrPackItem(), &ACCESS_MrItem()});

    // A new note takes its number at once; nothing is written for it until OK or until the
    // first line, movement or pallet is written for it.
    if (m_request == RequestInsert) {
        DELNH().PrintCopies = 1;
        m_taken = NEXTDELIVERYNUMBER();
    } else {
        m_storedNumber = QByteArray(DELNH().DNNumber, sizeof DELNH().DNNumber);
    }
    // One form at a time has a note open to change it: one open at another window or station is
    // not opened.
    if (m_request == RequestChange) {
        QString why;
        if (!ACCESS_MrDelNH().useFile() || !m_hold.hold(ACCESS_MrDelNH().file(), qint32(DELNH().HAutoNumber), &why)) {
            if (why.isEmpty())
                reportTransactionError(ACCESS_MrDelNH().file().errorText());
            else
                tellNoteHeld(why);
            return files.close(ResponseCancelled);
        }
    }
    // The transport of the note's lines was priced for these.
    const quint32 pricedTransporter = DELNH().TransportNumber;
    const quint32 pricedMarket = DELNH().MarketNumber;
    // The transporters' own list once it is built; until then the selection list.
    std::function<void()> transporters = exportedProcedure("TRANSPORTERS");
    if (!transporters)
        transporters = [] { SELECTTRANSPORTER(); };

    int answer = ResponseCancelled;
    {
        rt::UpdateForm form(w, RELATE_MrDelNH());
        m_form = &form;
        const rt::FileDecl &nd = ACCESS_MrDelNH().file().decl();
        auto field = [&nd](const char *name) { return nd.fieldIndex(QString::fromLatin1(name)); };
        form.bind(Number, field("DelnH:DNNumber"));
        form.bind(Date, field("DelnH:DNDate"));
        form.bind(DeliverTo, field("DelnH:DeliverTo"));
        form.bind(Address1, field("DelnH:DeliverToAdd1"));
        form.bind(Address2, field("DelnH:DeliverToAdd2"));
        form.bind(Order, field("DelnH:OrderNumber"));
        form.bind(Vehicle, field("DelnH:VehRegistration"));
        form.bind(IsExport, field("DelnH:IsExport"));
        form.bind(CratesOut, field("DelnH:CratesOut"));
        form.bind(CratesIn, field("DelnH:CratesIn"));
        form.setOkControl(Ok);
        form.setRemoveWritten([this] { return removeNewNote(); });
        form.setHistoryFields({Number, Date, DeliverTo, Address1, Address2, Order, Vehicle, CratesOut, CratesIn});
        auto market = codeLookup(ACCESS_MrMark(), MARK_MARKETCODEKEY, MARK_MARKETNUMBERKEY, "Mark:Description",
                                 "DelnH:MarketNumber", [] { MARKETS(); });
        market.entry = MarketCode;
        market.button = MarketButton;
        market.display = MarketName;
        market.next = AgentCode;
        form.addCodeLookup(market);
        auto agent = codeLookup(ACCESS_MrAgent(), AGENT_AGENTCODEKEY, AGENT_AGENTNUMBERKEY, "Agent:Name",
                                "DelnH:AgentNumber", [] { AGENTS(); });
        agent.entry = AgentCode;
        agent.button = AgentButton;
        agent.display = AgentName;
        agent.next = AddressButton;
        form.addCodeLookup(agent);
        auto transporter = codeLookup(ACCESS_MrTrans(), TRANS_TRANSPORTCODEKEY, TRANS_TRANSPORTNUMBERKEY, "Trans:Name",
                                      "DelnH:TransportNumber", transporters);
        transporter.entry = TransporterCode;
        transporter.button = TransporterButton;
        transporter.display = TransporterName;
        transporter.next = Vehicle;
        form.addCodeLookup(transporter);

        // The delivery address of the agent.
        w.on(rt::Event::Accepted, AddressButton, [&] {
            takeEntries();
            const MrDelNHRecord note = DELNH();
            ACCESS_MrAgent().file().clearBuffer();
            AGENT().AgentNumber = note.AgentNumber;
            if (note.AgentNumber == 0 || !ACCESS_MrAgent().tryFetch(AGENT_AGENTNUMBERKEY))
                return;
            const int saved = GLOBALREQUEST();
            GLOBALREQUEST() = RequestSelect;
            GLOBALRESPONSE() = 0;
            AGENTDELIVERYADDRESS();
            GLOBALREQUEST() = saved;
            DELNH() = note;
            if (GLOBALRESPONSE() == ResponseCompleted) {
                std::memcpy(DELNH().DeliverTo, AGNDEL().ToWhom, sizeof DELNH().DeliverTo);
                std::memcpy(DELNH().DeliverToAdd1, AGNDEL().Add1, sizeof DELNH().DeliverToAdd1);
                std::memcpy(DELNH().DeliverToAdd2, AGNDEL().Add2, sizeof DELNH().DeliverToAdd2);
                showEntries();
                w.select(DeliverTo);
            }
            GLOBALRESPONSE() = 0;
            ACCESS_MrMark().file().clearBuffer();
            MARK().MarketNumber = DELNH().MarketNumber;
            (void)ACCESS_MrMark().tryFetch(MARK_MARKETNUMBERKEY);
        });

        // The lines of the note.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::RecordFile &notesFile = ACCESS_MrDelNH().file();
        rt::RecordFile &linesFile = ACCESS_MrDelND().file();
        const rt::FileDecl &ld = linesFile.decl();
        rt::BrowseView linesView(linesFile);
        linesView.addFilterFile(notesFile);
        joinLineCodes(linesView, AllLineCodes);
        rt::Browse lines(w, LinesList, linesView, RELATE_MrDelND());
        const int lineOrder = lines.addSortOrder(DELND_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
        lines.addRange(lineOrder, ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), notesFile,
                       nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        showLineCodes(lines, AllLineCodes);
        lines.addColumn(ld.fieldIndex(QStringLiteral("DelND:QtyLoaded")));
        lines.addColumn(ld.fieldIndex(QStringLiteral("DelND:PalletNo")));
        lines.addHidden(ld.fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
        zrv04::addRowText(w, lines, 7, zrv01::trade::TotalWidth, [](const rt::BrowseRow &row) {
            return zrv01::trade::quantityText(reinterpret_cast<const MrDelNDRecord *>(row.record.constData())->QtyLoaded, 13);
        });
        if (!view) {
            lines.setInsertControl(LineInsert);
            lines.setChangeControl(LineChange);
            lines.setDeleteControl(LineDelete);
        }
        // A nested window reads the note as the entries stand; the header buffer comes back as
        // it was, with the loaded total the lines now give.
        lines.setUpdateProcedure([this] {
            if (GLOBALREQUEST() == RequestInsert && !writeNewNote())
                return;
            takeEntries();
            const MrDelNHRecord note = DELNH();
            // A line goes under the note as it stands on file, by the number it has there, which
            // the line's write checks; OK carries a number typed since to every line.
            if (!m_storedNumber.isEmpty())
                std::memcpy(DELNH().DNNumber, m_storedNumber.constData(), sizeof DELNH().DNNumber);
            EDITDELIVERYDETAIL();
            DELNH() = note;
        });
        lines.setConfirmDelete([this] {
            if (!FCDELETE())
                return false;
            const MrDelNHRecord note = DELNH();
            const DeleteResult result = deleteDeliveryLine();
            DELNH() = note;
            if (result.outcome == DeleteResult::Outcome::Refused)
                rt::message(result.text, result.caption, rt::MessageIcon::Exclamation);
            else if (result.outcome == DeleteResult::Outcome::Failed)
                reportTransactionError(result.text);
            else if (result.outcome == DeleteResult::Outcome::Gone)
                ACCESS_MrDelND().errors().report(rt::ErrorId::DeletedElsewhere);
            return false;
        });
        lines.addAfterRefreshHook([&] {
            // One aggregate read of the lines, each taken to the places the list shows.
            std::vector<rt::Decimal> totals;
            const double loaded = linesView.sum({ld.fieldIndex(QStringLiteral("DelND:QtyLoaded"))}, 3, &totals)
                                      ? totals[0].toDouble()
                                      : 0;
            DELNH().UnitsLoaded = loaded;
            w.setValue(Total, zrv01::trade::quantityText(loaded, zrv01::trade::TotalWidth, true).trimmed());
            if (w.isOpen())
                lockNumber();
        });

        // The rented pallet movements of the note.
        GLOBALREQUEST() = view ? RequestView : 0;
        rt::RecordFile &movesFile = ACCESS_MrPalT().file();
        const rt::FileDecl &pd = movesFile.decl();
        rt::BrowseView movesView(movesFile);
        movesView.addFilterFile(notesFile);
        rt::Browse moves(w, PalletsList, movesView, RELATE_MrPalT());
        const int moveOrder = moves.addSortOrder(PALT_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
        moves.addRange(moveOrder, pd.fieldIndex(QStringLiteral("PalT:HAutoNumber")), notesFile,
                       nd.fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        for (const char *f : {"PalT:Reference", "PalT:Description", "PalT:CountIn", "PalT:CountOut"})
            moves.addColumn(pd.fieldIndex(QString::fromLatin1(f)));
        if (!view) {
            moves.setInsertControl(PalletAdd);
            moves.setChangeControl(PalletChange);
            moves.setDeleteControl(PalletRemove);
        }
        moves.setUpdateProcedure([this] {
            if (GLOBALREQUEST() == RequestInsert && !writeNewNote())
                return;
            takeEntries();
            const MrDelNHRecord note = DELNH();
            // A movement entered on a new note ties the note to OK.
            if (GLOBALREQUEST() == RequestInsert && m_request == RequestInsert)
                m_mayCloseWithoutOk = false;
            EDITDELIVERYPALETS();
            DELNH() = note;
        });
        moves.setConfirmDelete([] { return FCDELETE(); });

        // Built pallets.
        const auto build = exportedProcedure("BUILDPALLETS");
        w.on(rt::Event::Accepted, BuildPallets, [&] {
            if (!build)
                return;
            if (!writeNewNote())
                return;
            takeEntries();
            const MrDelNHRecord note = DELNH();
            build();
            DELNH() = note;
            lines.refresh();
            moves.refresh();
        });
        w.on(rt::Event::Accepted, SelectPallets, [&] {
            selectPallets();
            lines.refresh();
            w.select(LinesList);
        });

        // OK: the date string for the date tab; Cancel and the close box of a new note.
        w.addEventFilter([this](rt::Window &, const rt::WindowEvent &e) {
            if (e.event == rt::Event::Accepted && e.control == Ok && m_request != RequestView) {
                takeEntries();
                m_mayCloseWithoutOk = true;
                return true;
            }
            const bool closing = e.event == rt::Event::CloseWindow
                                 || (e.event == rt::Event::Accepted && e.control == Cancel);
            if (!closing)
                return true;
            if (cancelAllowed())
                m_form->cancelForm();
            return false;
        });
        w.addAfterOpenHook([&, view](rt::Window &win) {
            win.setValue(DeliveryType, DELNH().TranCode + 1);
            win.setEnabled(BuildPallets, bool(build) && !view);
            win.setEnabled(SelectPallets, !view);
            if (view)
                for (int c : {LandDelivery, StoreDelivery, IsExport, AddressButton, MarketButton, AgentButton})
                    win.setEnabled(c, false);
            lockNumber();
        });
        answer = form.run();
        m_form = nullptr;
    }

    // A completed note carries its number and date to its lines; a new note not saved gives its
    // number back.
    if (answer == ResponseCompleted && m_request != RequestView) {
        QString failure;
        if (!carryNoteNumber(&failure))
            reportTransactionError(failure);
        // A transporter or market chosen or changed after lines were entered prices them again.
        else if ((DELNH().TransportNumber != pricedTransporter || DELNH().MarketNumber != pricedMarket)
                 && !repriceTransport(&failure))
            reportTransactionError(failure);
    } else if (m_request == RequestInsert && m_taken) {
        (void)GIVEBACKDELIVERYNUMBER(*m_taken);
    }
    return files.close(answer);
}

} // namespace

std::unique_ptr<rt::Window> editDeliveriesWindow()
{
    return declare();
}

} // namespace zrv05

void EDITDELIVERIES()
{
    zrv05::EditDeliveriesWindow().run();
}
