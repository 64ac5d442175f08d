// The range window and its work-file cycle; see parameterwindow.h.
#include "base/services/parameterwindow.h"

#include <algorithm>

#include <QDateTime>

#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/workfile.h"
#include "base/services/reportprocedure.h"
#include "base/services/workfilewriter.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/yield.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv01 {

namespace {

constexpr int ProgressSliceMs = 40;   // how long the fill runs between two looks at the window

// The result has exactly four characters: "AB" gets two blanks behind it and "ABCDE" is cut to
// "ABCD".
QString padded(const QString &code)
{
    return code.leftJustified(4, QLatin1Char(' '), true);
}

// The codes as the code key orders them.
int compareCodes(const QString &a, const QString &b)
{
    // Both codes go through the same clipping and folding, so the padded code from toCode() and
    // the code of a record meet on equal terms.
    return rt::foldedString(rt::clipString(a)).compare(rt::foldedString(rt::clipString(b)));
}

} // namespace

ParameterWindow::ParameterWindow(const QString &procedureName, const QString &caption, RangeMaster master,
                                 std::vector<rt::FileManager *> files, QSize designSize)
    : rt::Window(QStringLiteral("QuickWindow"), caption, designSize)
    , m_master(std::move(master))
    , m_files(std::move(files))
    , m_writer(std::make_unique<WorkFileWriter>())
{
    // The master parameter has been moved from by now, so the rest of the constructor reads
    // m_master.
    setProcedureName(procedureName);
    using rt::ControlType;
    auto lookupButton = [](const QString &use, const QString &tip, QRect at) {
        rt::ControlDecl b{ControlType::Button, use, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = tip;
        b.at = at;
        return b;
    };
    // Without a code range its controls stay hidden (their numbers are fixed) and the dates move up.
    const bool hide = !ranged();
    const int dates = hide ? 8 : 44;
    const int w = m_master.promptWidth;   // the entries start right of the prompts
    // The lookup button sits 32 to the right of x and the description 52. With a prompt width of
    // 70 and a design width of 280, x is 80, the description starts at 132 and is 280 - 8 - 132 =
    // 140 wide.
    const int x = w + 10;
    // A wider prompt column narrows the descriptions, which end at the window's right margin.
    const int describe = std::min(150, designSize.width() - 8 - (x + 52));
    auto lookup = lookupButton(QStringLiteral("?LookupFrom"), m_master.fromTip, {x + 32, 7, 16, 14});
    lookup.hidden = hide;
    // The handlers and value() calls reach these controls through constants such as From and
    // ToDesc, not through what add() returns, so the order of the add() calls has to stay in step
    // with those constants.
    add({.type = ControlType::Prompt, .text = m_master.fromPrompt, .at = {8, 9, w, 10}, .hidden = hide});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:From"), .picture = QStringLiteral("@s4"),
         .at = {x, 8, 30, 12}, .hidden = hide});
    add(lookup);
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:FromDesc"), .picture = QStringLiteral("@s25"),
         .at = {x + 52, 8, describe, 12}, .hidden = hide, .readOnly = true});
    lookup = lookupButton(QStringLiteral("?LookupTo"), m_master.toTip, {x + 32, 25, 16, 14});
    lookup.hidden = hide;
    add({.type = ControlType::Prompt, .text = m_master.toPrompt, .at = {8, 27, w, 10}, .hidden = hide});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:To"), .picture = QStringLiteral("@s4"),
         .at = {x, 26, 30, 12}, .hidden = hide});
    add(lookup);
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:ToDesc"), .picture = QStringLiteral("@s25"),
         .at = {x + 52, 26, describe, 12}, .hidden = hide, .readOnly = true});
    add({.type = ControlType::Prompt, .text = QStringLiteral("&Starting date .:"), .at = {8, dates + 1, w, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:StartingDate"), .picture = QStringLiteral("@d17"),
         .at = {x, dates, 62, 12}});
    add({.type = ControlType::Prompt, .text = QStringLiteral("&Ending date .:"), .at = {8, dates + 17, w, 10}});
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:EndingDate"), .picture = QStringLiteral("@d17"),
         .at = {x, dates + 16, 62, 12}});

    on(rt::Event::OpenWindow, 0, [this] { openWindow(); });
    setEnterAcceptsEntry(From);
    setEnterAcceptsEntry(To);
    on(rt::Event::Accepted, From, [this] { codeAccepted(true); });
    on(rt::Event::Accepted, To, [this] { codeAccepted(false); });
    // These handlers serve a press on the button and also the event that codeAccepted() posts when
    // a typed code is not found.
    on(rt::Event::Accepted, FromLookup, [this] { lookUp(true); });
    on(rt::Event::Accepted, ToLookup, [this] { lookUp(false); });
}

// Defined here, where workfilewriter.h is included, because std::unique_ptr needs the complete
// type to delete the writer.
ParameterWindow::~ParameterWindow() = default;

// Adds the progress bar and the two buttons on the row at y. The constructor does not call this,
// and print() needs the number kept in m_percent, so it must run before the window is used.
void ParameterWindow::finishControls(int y)
{
    using rt::ControlType;
    m_percent = add({.type = ControlType::Progress, .useName = QStringLiteral("?LOC:Percent"), .at = {8, y + 2, 150, 10},
                     .hidden = true});
    m_print = add({.type = ControlType::Button, .useName = QStringLiteral("?Print"), .text = QStringLiteral("Print"),
                   .tip = QStringLiteral("Print the report"), .at = {174, y, 48, 14}, .defaultButton = true});
    m_cancel = add({.type = ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel"),
                    .tip = QStringLiteral("Cancel the report"), .at = {226, y, 48, 14}});
    on(rt::Event::Accepted, m_print, [this] { print(); });
    on(rt::Event::Accepted, m_cancel, [this] {
        // During a fill this handler runs inside print(), by way of keepAlive(). It only sets the
        // flag, so that print() can leave its loop, empty the work file and close the window
        // itself.
        if (m_filling)
            m_cancelled = true;   // the fill stops at its next look at the window
        else
            post(rt::Event::CloseWindow);
    });
}

QString ParameterWindow::fromCode() const
{
    return padded(value(From).toString());
}

QString ParameterWindow::toCode() const
{
    return padded(value(To).toString());
}

qint32 ParameterWindow::startDate() const
{
    return qint32(value(Start).toLongLong());
}

qint32 ParameterWindow::endDate() const
{
    return qint32(value(End).toLongLong());
}

WorkFileWriter &ParameterWindow::writer()
{
    return *m_writer;
}

// Opens the master file and then the others, asks for the range, and closes the files again in
// reverse order. If one does not open, the rest are not tried, the window is not shown and the
// result is Cancelled.
int ParameterWindow::run(rt::ErrorHandler *errors)
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    thread.globalRequest = rt::request::None;
    thread.globalResponse = 0;
    if (errors)
        errors->setProcedureName(procedureName());
    // Holds only the files that did open, so that a failure halfway closes just those.
    std::vector<rt::FileManager *> opened;
    bool ok = m_master.file->open();
    if (ok)
        opened.push_back(m_master.file);
    for (rt::FileManager *f : m_files) {
        if (!ok)
            break;
        ok = f->open();
        if (ok)
            opened.push_back(f);
    }
    int response = rt::response::Cancelled;
    if (ok)
        response = ask();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
    // Set after the window is done, because a lookup leaves its own response in the same field.
    thread.globalResponse = response;
    if (errors)
        errors->setProcedureName(QString());
    return response;
}

void ParameterWindow::openWindow()
{
    const int today = rt::today();
    setValue(Start, qint64(today - 30));
    setValue(End, qint64(today));
    if (!ranged()) {
        select(Start);
        return;
    }
    if (m_master.openBlank)
        return;
    // The first and the last code of the master file.
    rt::RecordFile &file = m_master.file->file();
    // set() puts the file at the start of the key order for next(), and a second set() lets
    // previous() begin from the other end. With a single record From and To are the same; with an
    // empty file both stay blank.
    file.clearBuffer();
    file.set(m_master.codeKey);
    if (file.next()) {
        setValue(From, rt::clipString(m_master.code()));
        setValue(FromDesc, rt::clipString(m_master.name()));
        file.set(m_master.codeKey);
        if (file.previous()) {
            setValue(To, rt::clipString(m_master.code()));
            setValue(ToDesc, rt::clipString(m_master.name()));
        }
    }
    file.clearBuffer();
}

// Checks a typed code against the master file. A blank code, or a window that opens blank, is
// accepted without a check. A code that is found is shown as the record holds it and the selection
// moves on.
void ParameterWindow::codeAccepted(bool from)
{
    const int entry = from ? From : To;
    const QString code = value(entry).toString();
    if (m_master.openBlank || rt::clipString(code).isEmpty())
        return;
    rt::RecordFile &file = m_master.file->file();
    file.clearBuffer();
    m_master.setCode(code);
    if (m_master.file->fetch(m_master.codeKey)) {
        setValue(entry, rt::clipString(m_master.code()));
        setValue(from ? FromDesc : ToDesc, rt::clipString(m_master.name()));
        select(from ? To : Start);
    } else {
        // Posting the button's event sends an unknown code down the same path as a press on the
        // button.
        post(rt::Event::Accepted, from ? FromLookup : ToLookup);
    }
}

// Runs the master's lookup with the request set to Select, then puts the caller's request back.
// Unless the lookup completed, the entries keep their values. The chosen code and name are read
// from m_master, so nothing may move the master record in between.
void ParameterWindow::lookUp(bool from)
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    const int request = thread.globalRequest;
    thread.globalRequest = rt::request::Select;
    m_master.lookup();
    thread.globalRequest = request;
    if (thread.globalResponse != rt::response::Completed)
        return;
    setValue(from ? From : To, rt::clipString(m_master.code()));
    setValue(from ? FromDesc : ToDesc, rt::clipString(m_master.name()));
    select(from ? To : Start);
}

// Called for each record of the fill, so it is kept cheap: the bar is set only when the percentage
// changes, and waiting events are handled only once a slice has passed. Returns false once the
// fill is cancelled.
bool ParameterWindow::keepAlive(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent != m_shown) {
        setValue(m_percent, percent);
        m_shown = percent;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_sliceStart >= ProgressSliceMs) {
        rt::yieldProcedureThread();
        if (!handlePending())
            m_cancelled = true;   // the window was closed or the program ends
        // The clock is read again, so time spent in the handlers does not count towards the next
        // slice.
        m_sliceStart = QDateTime::currentMSecsSinceEpoch();
    }
    return !m_cancelled;
}

// Without a work file the report is printed at once. Otherwise the master file is read through the
// range, fillFor() is called per record, and the report is printed from the work file if that has
// records.
void ParameterWindow::print()
{
    if (!fillsWorkFile()) {
        printReport();
        if (!m_keepOpen)
            close(rt::response::Completed);
        return;
    }
    bool failed = false;
    {
        rt::BusyCursor busy;
        (void)FCCLEARWORK();
        rt::RecordFile &master = m_master.file->file();
        const qint64 total = master.records();
        qint64 read = 0;
        // No percentage equals -1, so the first keepAlive() call always sets the bar.
        m_shown = -1;
        m_sliceStart = QDateTime::currentMSecsSinceEpoch();
        setValue(m_percent, 0);
        setHidden(m_percent, false);
        m_writer->clear();
        m_filling = true;
        m_cancelled = false;
        startFill();

        // Taken once before the loop, because events are handled during the fill and a later
        // change to the entry must not move the end of the range.
        const QString to = toCode();
        master.clearBuffer();
        if (ranged()) {
            m_master.setCode(fromCode());
            // Reading starts at the From code, so the loop only has to test the upper end.
            master.setFromBuffer(m_master.codeKey);
        } else {
            master.set(m_master.codeKey);
        }
        while (!failed && !m_cancelled) {
            if (!master.next()) {
                // NoRecord is the normal end of the file; other errors are shown and end the fill
                // as failed.
                if (master.errorCode() != rt::fileerror::NoRecord) {
                    rt::message(master.errorText(), caption(), rt::MessageIcon::Hand);
                    failed = true;
                }
                break;
            }
            ++read;
            const bool inRange = !ranged() || compareCodes(m_master.code(), to) <= 0;
            // With stopAfterTo the first code past the range ends the fill; without it such
            // records are skipped and reading goes on to the end. For a range up to 0020, record
            // 0021 either stops the loop or is passed over.
            if (!inRange && m_master.stopAfterTo)
                break;
            // flushIfFull() is not reached when fillFor() fails. The percentage below counts
            // records read against the whole file, 50 of 200 giving 25, so a partial range can end
            // well short of 100. The loop condition picks up a cancel from keepAlive().
            if (inRange)
                failed = !fillFor() || !m_writer->flushIfFull();
            (void)keepAlive(total > 0 ? int(read * 100 / total) : 100);
        }
        // A finishFill() that returns false after a cancel is not counted as a failure. The flush
        // writes what the writer still holds, and must come before the records are counted below.
        if (!failed && !m_cancelled)
            failed = (!finishFill() && !m_cancelled) || !m_writer->flush();
        // From here on the Cancel button closes the window again.
        m_filling = false;
    }
    // A failed or cancelled fill leaves no partial data behind and closes the window even when
    // m_keepOpen is set. The window may already have been closed while events were handled, hence
    // the isOpen() test.
    if (failed || m_cancelled) {
        m_writer->clear();
        (void)FCCLEARWORK();
        if (isOpen())
            close(rt::response::Cancelled);
        return;
    }
    if (ACCESS_MrW50().file().records() > 0) {
        printReport();
        (void)FCCLEARWORK();
    } else if (m_sayWhenEmpty) {
        sayNoRecords();
    }
    if (m_keepOpen)
        return;
    close(rt::response::Completed);
}

} // namespace zrv01
