// EXPORTREJECTED: the rejected export produce of each line of the note in MrDelNH's buffer,
// typed in the list itself, and on closing carried into the lines' first sales advices; the
// produce newly rejected can go to a new delivery note for an internal market. Closing checks
// the new note's number first and then writes everything in one transaction (advicerules.h).
#include "deliveries/salesprocedures.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/notes/linecodes.h"
#include "deliveries/frame/frame.h"
#include "deliveries/sales/advicerules.h"
#include "deliveries/windowfiles.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/decimal.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/editinplace.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

// The window numbers its controls from 1 in the order declare() adds them, and the same number
// picks the entry in Places. A control put in the middle shifts the ones after it, so this enum,
// the table and the add() calls have to change together.
enum Control : int {
    List = 1, Transfer, NumberPrompt, Number, DatePrompt, Date,
    MarketPrompt, MarketCode, MarketLookup, MarketName, AgentPrompt, AgentCode, AgentLookup, AgentName,
    Insert, Delete, Change, Close,
};
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };
// Counted from 0 over the browse's columns: the date is 0, the four line codes are 1 to 4, loaded
// is 5, destroyed 6 and rejected 7. A column added before it in run() moves this number as well.
constexpr int RejectedColumn = 7;
const char *const RejectedPicture = "@n13.3b";

// Where each control stands, in dialog units: the lines, the transfer under them, the buttons at
// the foot.
const QRect Places[] = {
    {},
    {6, 6, 408, 110}, {6, 122, 220, 12},
    {6, 140, 70, 10}, {80, 138, 56, 12}, {150, 140, 40, 10}, {194, 138, 60, 12},
    {6, 156, 70, 10}, {80, 154, 30, 12}, {112, 154, 16, 12}, {132, 154, 160, 12},
    {6, 172, 70, 10}, {80, 170, 30, 12}, {112, 170, 16, 12}, {132, 170, 160, 12},
    {256, 192, 50, 14}, {256, 192, 50, 14}, {310, 192, 50, 14}, {364, 192, 50, 14},
};

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Export Rejected Produce"),
                                               QSize(420, 212));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ExportRejected"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = Places[w.lastControl() + 1];
        return w.add(d);
    };
    add({rt::ControlType::List, QStringLiteral("?Browse:1"), {}, {},
           QStringLiteral("48R(2)|M~Date~C(0)@d17@24L(2)|M~Crop~@s4@24L(2)|M~Var~@s4@24L(2)|M~Grd~@s4@"
                          "24L(2)|M~Pack~@s4@52R(2)|M~Qty Loaded~C(0)@n13.3b@52R(2)|M~Destroyed~C(0)@n13.3b@"
                          "52R(2)|M~Rejected~C(0)@n13.3b@"),
           {}, {}, QStringLiteral("The lines of the delivery note")});
    rt::ControlDecl transfer{rt::ControlType::Check, QStringLiteral("?LOC:NEWDELIVERY"),
                             QStringLiteral("Transfer this to an Internal Market")};
    transfer.disabled = true;
    add(transfer);
    auto field = [&add](const char *prompt, const char *use, const char *picture, bool lookup) {
        add({rt::ControlType::Prompt, {}, QString::fromLatin1(prompt)});
        rt::ControlDecl e{rt::ControlType::Entry, QString::fromLatin1(use), {}, QString::fromLatin1(picture)};
        e.disabled = true;
        add(e);
        if (!lookup)
            return;
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.disabled = true;
        add(b);
        rt::ControlDecl shown{rt::ControlType::Entry, {}, {}, QStringLiteral("@s25")};
        shown.readOnly = true;
        add(shown);
    };
    field("&Delivery # .:", "?LOC:DNNUMBER", "@s10", false);
    field("D&ate .:", "?LOC:DELDATE", "@d17", false);
    field("&Market .:", "?LOC:MARKETCODE", "@s4", true);
    field("A&gent Code .:", "?LOC:AGENTCODE", "@s4", true);
    // Lines are added and deleted elsewhere: Insert and Delete are there for the rights only.
    for (const auto &[use, text] : {std::pair{"?Insert", "&Insert"}, std::pair{"?Delete", "&Delete"}}) {
        rt::ControlDecl b{rt::ControlType::Button, QString::fromLatin1(use), QString::fromLatin1(text)};
        b.hidden = true;
        b.disabled = true;
        add(b);
    }
    add({rt::ControlType::Button, QStringLiteral("?Change"), QStringLiteral("&Edit")});
    add({rt::ControlType::Button, QStringLiteral("?Close"), QStringLiteral("Close")});
    // Close is 18, so Places needs 19 entries with the empty one at index 0. The assertion notices
    // a control added or dropped in a debug build, the static_assert a wrong table length; neither
    // notices two entries that have changed places.
    Q_ASSERT(w.lastControl() == Close);
    static_assert(std::size(Places) == Close + 1);
    return window;
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

// Record fields are written at full width without a terminator. The text is cut to N bytes and the
// rest stays blank: "AB" in a four-byte field becomes "AB" and two spaces, which textOf() trims
// off again.
template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

class ExportRejected
{
public:
    int run();

private:
    MrDelNDRecord rowLine() const;
    bool checked(double rejected);
    void readLines(bool opening);
    void enableTransfer();
    void transferTicked();
    void takeMarket(bool lookup);
    void takeAgent(bool lookup);
    void closing();

    rt::Window *m_window = nullptr;
    rt::Browse *m_browse = nullptr;
    rt::EditInPlace *m_eip = nullptr;
    std::vector<RejectedAtOpening> m_opening;
    // Sums of ExportRejected over the note's lines, at opening and at the last successful read.
    // Their difference decides whether a transfer can be chosen.
    double m_openingTotal = 0, m_total = 0;
    // Numbers of the market and the agent found last, not the codes typed. A lookup that finds
    // nothing leaves them as they were.
    qint32 m_market = 0;
    quint32 m_agent = 0;
    // Set as soon as an edit is asked for, not when a value has changed, so an edit given up again
    // still sends closing() through carryRejected().
    bool m_edited = false;
};

// Copies the highlighted row's record out of the browse page. With no highlighted row the result
// is all zeros, so checked() then has a limit of 0 to compare with.
MrDelNDRecord ExportRejected::rowLine() const
{
    MrDelNDRecord line{};
    const int row = m_browse->highlighted();
    if (row >= 0 && row < int(m_browse->page().size()))
        std::memcpy(&line, m_browse->page()[size_t(row)].record.constData(), sizeof line);
    return line;
}

// A line rejects at most what it loaded less what was destroyed, and only once it has a sales
// advice to carry the change (the advices are what the note's totals are re-posted from).
bool ExportRejected::checked(double rejected)
{
    const MrDelNDRecord line = rowLine();
    // With 100 loaded and 10 destroyed, 90 can be rejected: typing 95 brings the message, puts 90
    // in the cell and returns false, so the user sees the corrected figure before going on.
    const double most = line.QtyLoaded - line.Destroyed;
    auto reset = [this](double value) {
        m_eip->setText(RejectedColumn, rt::picturetext::format(QString::fromLatin1(RejectedPicture),
                                                               QVariant::fromValue(rt::Decimal::fromDouble(value, 3))));
    };
    if (beyond(rejected, most)) {
        (void)rt::message(inLanguage("You are rejecting more than what is available ...",
                                     "U verwerp meer as wat beskikbaar is ..."),
                          inLanguage("Probably a typing error!", "Seker 'n tik fout!"), rt::MessageIcon::Information);
        reset(most);
        return false;
    }
    AdviceTotals totals;
    // The figure is compared with the one in the row, so a line left unchanged passes without
    // advices. When sumAdvices() returns false there is no count to judge by, and the line is not
    // refused here.
    if (beyond(std::abs(rejected - line.ExportRejected), 0) && sumAdvices(line.ItemAutoNumber, &totals)
        && totals.count == 0) {
        (void)rt::message(inLanguage("This line has no sales advice yet. Enter its sales advice before its "
                                     "rejected produce.",
                                     "Hierdie lyn het nog geen verkoopsadvies nie. Sleutel eers sy verkoopsadvies "
                                     "in, dan sy afgekeurde produkte."),
                          inLanguage("Rejected Produce", "Afgekeurde Produkte"), rt::MessageIcon::Exclamation);
        reset(line.ExportRejected);
        return false;
    }
    return true;
}

void ExportRejected::readLines(bool opening)
{
    std::vector<rt::BrowseRow> rows;
    // The total comes from the view and not from the browse page, which may show just a part of
    // the note's lines. If the read fails, the earlier totals stay in force.
    if (!m_browse->view().read(nullptr, true, 100000, &rows))
        return;
    m_total = 0;
    for (const rt::BrowseRow &row : rows) {
        const auto &line = *reinterpret_cast<const MrDelNDRecord *>(row.record.constData());
        m_total += line.ExportRejected;
        if (!opening)
            continue;
        m_opening.push_back({line.ItemAutoNumber, line.ExportRejected, line.LandNumber, line.FarmNumber,
                             line.StoreNumber, line.CropNumber, line.VarietyNumber, line.GradeNumber,
                             line.PackNumber});
    }
    if (opening)
        m_openingTotal = m_total;
}

// The transfer can be chosen only while more is rejected than when the window opened.
void ExportRejected::enableTransfer()
{
    rt::Window &w = *m_window;
    if (!w.isOpen())
        return;
    // Opened with 5 rejected in total and now at 12, the box can be ticked. Back at 5 it is
    // disabled, and a tick already set is taken out.
    const bool more = beyond(m_total, m_openingTotal);
    if (!more && w.value(Transfer).toBool()) {
        // Setting the value from code is followed by a direct call of transferTicked(), so that
        // the entries of the new note are emptied and disabled along with the tick.
        w.setValue(Transfer, false);
        transferTicked();
    }
    w.setEnabled(Transfer, more);
}

void ExportRejected::transferTicked()
{
    rt::Window &w = *m_window;
    const bool on = w.value(Transfer).toBool();
    for (int c : {Number, Date, MarketCode, MarketLookup, AgentCode, AgentLookup})
        w.setEnabled(c, on);
    if (on)
        return;
    w.setValue(Number, QString());
    w.setValue(Date, qint64(0));
    w.setValue(MarketCode, QString());
    w.setValue(AgentCode, QString());
}

// Tries the typed code on the market code key first; if that fails, or if the lookup button was
// pressed, MARKETS lets the user choose. A blank code is passed over unless the button asked, so
// leaving the empty entry opens no list.
void ExportRejected::takeMarket(bool lookup)
{
    rt::Window &w = *m_window;
    const QString code = w.value(MarketCode).toString().trimmed();
    if (code.isEmpty() && !lookup)
        return;
    ACCESS_MrMark().file().clearBuffer();
    putText(MARK().MarketCode, code);
    bool found = !lookup && ACCESS_MrMark().tryFetch(MARK_MARKETCODEKEY);
    if (!found) {
        // MARKETS learns from GLOBALREQUEST that it is to select, and reports through
        // GLOBALRESPONSE. The caller's request is put back straight after, before the answer is
        // looked at.
        const int request = GLOBALREQUEST();
        GLOBALREQUEST() = RequestSelect;
        MARKETS();
        GLOBALREQUEST() = request;
        found = GLOBALRESPONSE() == ResponseCompleted;
    }
    if (!found)
        return;   // the code stays as typed, the market chosen before stays
    // Either way the record found is now in the MARK() buffer. Its number is kept for the new
    // note, and the code is rewritten from the record because the list may have yielded another
    // market than the one typed.
    m_market = MARK().MarketNumber;
    w.setValue(MarketCode, textOf(MARK().MarketCode));
    w.setValue(MarketName, textOf(MARK().Description));
    w.select(AgentCode);
}

// Works as takeMarket() does, on the agent code key and the AGENTS list, and leaves the number in
// m_agent for closing(). Finding nothing keeps the agent chosen before.
void ExportRejected::takeAgent(bool lookup)
{
    rt::Window &w = *m_window;
    const QString code = w.value(AgentCode).toString().trimmed();
    if (code.isEmpty() && !lookup)
        return;
    ACCESS_MrAgent().file().clearBuffer();
    putText(AGENT().AgentCode, code);
    bool found = !lookup && ACCESS_MrAgent().tryFetch(AGENT_AGENTCODEKEY);
    if (!found) {
        const int request = GLOBALREQUEST();
        GLOBALREQUEST() = RequestSelect;
        AGENTS();
        GLOBALREQUEST() = request;
        found = GLOBALRESPONSE() == ResponseCompleted;
    }
    if (!found)
        return;
    m_agent = AGENT().AgentNumber;
    w.setValue(AgentCode, textOf(AGENT().AgentCode));
    w.setValue(AgentName, textOf(AGENT().Name));
    w.select(Close);
}

// Ends the window in stages: save the open cell, total the lines again, then hand the result to
// carryRejected(). The window closes when there was nothing to carry or the outcome is Done;
// otherwise it stays open for another try.
void ExportRejected::closing()
{
    rt::Window &w = *m_window;
    if (m_eip->isEditing() && !m_eip->save())
        return;
    readLines(false);
    const bool transfer = w.value(Transfer).toBool() && beyond(m_total, m_openingTotal);
    if (!m_edited && !transfer) {
        w.close(ResponseCompleted);
        return;
    }
    RejectedTransfer to;
    to.dnNumber = w.value(Number).toString().trimmed();
    to.date = qint32(w.value(Date).toLongLong());
    to.marketNumber = m_market;
    to.agentNumber = m_agent;
    QString failure;
    // A null second argument asks for no new note: the rejected produce is then carried into the
    // advices alone.
    switch (carryRejected(m_opening, transfer ? &to : nullptr, &failure)) {
    case RejectedOutcome::Done:
        m_opening.clear();
        w.close(ResponseCompleted);
        return;
    case RejectedOutcome::NumberBlank:
        (void)rt::message(inLanguage("Type the number of the new delivery note.",
                                     "Tik die nommer van die nuwe afleweringsbrief in."),
                          inLanguage("Rejected Produce", "Afgekeurde Produkte"), rt::MessageIcon::Exclamation);
        break;
    case RejectedOutcome::NumberTaken:
        (void)rt::message(inLanguage("Delivery note %1 already exists. Type another number for the new note.",
                                     "Afleweringsbrief %1 bestaan reeds. Tik 'n ander nommer vir die nuwe brief in.")
                              .arg(to.dnNumber),
                          inLanguage("Rejected Produce", "Afgekeurde Produkte"), rt::MessageIcon::Exclamation);
        break;
    case RejectedOutcome::Failed:
        // m_opening is kept on this path, so pressing Close again repeats the attempt against the
        // same starting figures.
        reportTransactionError(failure);
        return;
    }
    w.select(Number);
}

// Expects the delivery note in MrDelNH's buffer, because the browse takes its range from there.
// Rights are checked before the files are opened, and a failure of either ends the procedure
// before a window is built.
int ExportRejected::run()
{
    rt::AccessGuard guard(QStringLiteral("ExportRejected"), QStringLiteral("Access|Insert|Change|Delete"));
    if (!guard.initialise()) {
        GLOBALREQUEST() = 0;
        return ResponseCancelled;
    }
    WindowFiles files({&ACCESS_MrSAdv(), &ACCESS_MrDelNH(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                       &ACCESS_MrPack(), &ACCESS_MrMark(), &ACCESS_MrAgent()},
                      &RELATE_MrDelND());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    guard.addGuard(InsertFlag, Insert);
    guard.addGuard(ChangeFlag, Change);
    guard.addGuard(DeleteFlag, Delete);
    rt::attachAccessGuard(w, guard);
    GLOBALREQUEST() = 0;
    int answer = ResponseCancelled;
    {
        // The view, browse and editor live in this block so that they are gone before
        // files.close() below; m_browse and m_eip point at them and are valid until its end.
        rt::RecordFile &lines = ACCESS_MrDelND().file();
        const rt::FileDecl &ld = lines.decl();
        rt::BrowseView view(lines);
        view.addFilterFile(ACCESS_MrDelNH().file());
        constexpr LineCode codes[] = {LineCode::Crop, LineCode::Variety, LineCode::Grade, LineCode::Pack};
        joinLineCodes(view, codes);
        rt::Browse b(w, List, view, RELATE_MrDelND());
        m_browse = &b;
        b.setChangeControl(Change);
        const int order = b.addSortOrder(DELND_HAUTONUMBERKEY, -1, rt::LocatorKind::None);
        b.addRange(order, ld.fieldIndex(QStringLiteral("DelND:HAutoNumber")), ACCESS_MrDelNH().file(),
                   ACCESS_MrDelNH().file().decl().fieldIndex(QStringLiteral("DelnH:HAutoNumber")));
        b.addColumn(ld.fieldIndex(QStringLiteral("DelND:DNDate")));
        showLineCodes(b, codes);
        for (const char *f : {"DelND:QtyLoaded", "DelND:Destroyed", "DelND:ExportRejected"})
            b.addColumn(ld.fieldIndex(QString::fromLatin1(f)));
        b.addHidden(ld.fieldIndex(QStringLiteral("DelND:ItemAutoNumber")));
        // A refresh may bring in changed lines, so the total is kept current here for
        // enableTransfer(), and the rights are put on the controls again.
        b.addAfterRefreshHook([this, &w, &guard] {
            readLines(false);
            rt::WindowControls controls(w);
            guard.apply(controls);
        });
        rt::EditInPlace eip(b);
        m_eip = &eip;
        for (int c = 0; c < 8; ++c)
            eip.setEditable(c, c == RejectedColumn);
        auto typed = [this] {
            return rt::picturetext::parse(QString::fromLatin1(RejectedPicture), m_eip->text(RejectedColumn))
                .value_or(QVariant())
                .value<rt::Decimal>()
                .toDouble();
        };
        // The same rule is tested twice: on the typed text when the cell is left, and on the
        // DELND() buffer before the row is saved, which also covers a save started by closing().
        eip.setCellDone([this, typed](int column) { return column != RejectedColumn || checked(typed()); });
        eip.setSaveCheck([this] { return checked(DELND().ExportRejected); });
        // The lines as they stand when the window has opened.
        w.addAfterOpenHook([this](rt::Window &) { readLines(true); });
        w.addEventFilter([this](rt::Window &, const rt::WindowEvent &e) {
            if (e.event == rt::Event::Accepted && (e.control == Change || e.control == List))
                m_edited = true;
            // The close box and Esc close as Close does.
            if (e.event == rt::Event::CloseWindow) {
                // Posted to the Close button rather than closed at once, so that closing() can
                // save and check first; returning false keeps the event itself from going further.
                m_window->post(rt::Event::Accepted, Close);
                return false;
            }
            return true;
        });
        w.addAfterEventHook([this](rt::Window &) { enableTransfer(); });
        w.on(rt::Event::Accepted, Transfer, [this] { transferTicked(); });
        w.on(rt::Event::Accepted, MarketCode, [this] { takeMarket(false); });
        w.on(rt::Event::Accepted, MarketLookup, [this] { takeMarket(true); });
        w.on(rt::Event::Accepted, AgentCode, [this] { takeAgent(false); });
        w.on(rt::Event::Accepted, AgentLookup, [this] { takeAgent(true); });
        w.on(rt::Event::Accepted, Close, [this] { closing(); });
        answer = w.ask();
    }
    return files.close(answer, true);
}

} // namespace

std::unique_ptr<rt::Window> exportRejectedWindow()
{
    return declare();
}

} // namespace zrv05

// Each call works on a fresh object, so the opening figures, the edited mark and the chosen market
// and agent start empty. The answer of run() is dropped.
void EXPORTREJECTED()
{
    (void)zrv05::ExportRejected().run();
}
