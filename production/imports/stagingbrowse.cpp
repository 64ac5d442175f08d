// A browse of a staging file of the market-data imports; see stagingbrowse.h.
#include "production/imports/stagingbrowse.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "production/imports/openedfiles.h"
#include "production/imports/stagedfiles.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/browseview.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {
namespace {

enum Control : int { List = 1, Select, Insert, Change, Delete, Probable, Transfer, Import, Zap, Close, Help };
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

// A posted row's text: grey, on the list's own background.
constexpr int PostedText = 0x808080;

using rt::inLanguage;

// Whether any row of `file` passes `filter`: one row read through a view of the file.
bool anyRow(rt::RecordFile &file, const char *filter)
{
    rt::BrowseView view(file);
    view.setOrder({}, true);
    std::vector<rt::BrowseRow> rows;
    return view.setFilter(QString::fromLatin1(filter)) && view.read(nullptr, true, 1, &rows) && !rows.empty();
}

// Where a row of `file` keeps its posted mark (a byte).
qsizetype postedOffset(const rt::RecordFile &file, const char *postedField)
{
    const rt::FileDecl &decl = file.decl();
    return decl.fields[size_t(decl.fieldIndex(QString::fromLatin1(postedField)))].offset;
}

qsizetype postedOffset(const StagingSettings &s)
{
    return postedOffset(s.file().file(), s.postedField);
}

// The positions of the rows of `file` whose posted mark at `posted` is set, ascending; false when
// the file could not be read (the thread's error status says why).
bool postedRows(rt::RecordFile &file, qsizetype posted, std::vector<qint64> *rows)
{
    file.set(-1);
    while (file.next())
        if (file.buffer()[posted] != 0)
            rows->push_back(file.position());
    std::sort(rows->begin(), rows->end());
    return file.errorCode() == rt::fileerror::NoRecord;
}

} // namespace

bool removePostedRows(rt::FileManager &manager, const char *postedField, StagedKind kind, QString *error)
{
    rt::RecordFile &file = manager.file();
    const qsizetype posted = postedOffset(file, postedField);
    std::vector<qint64> doomed;
    StagedFiles known;
    if (!postedRows(file, posted, &doomed) || !known.open()) {
        *error = rt::ThreadContext::current().errorText();
        return false;
    }
    std::vector<qint64> gone;
    for (size_t from = 0; from < doomed.size(); from += CleanUpBatchRows) {
        rt::Transaction transaction;
        bool done = transaction.begin(1, {&file, &known.file(), &known.rowsFile()});
        gone.clear();
        for (size_t i = from; done && i < std::min(doomed.size(), from + CleanUpBatchRows); ++i)
            // A row gone meanwhile, or no longer posted, is left as it is.
            if (file.getPosition(doomed[i])) {
                if (file.buffer()[posted] != 0) {
                    done = file.remove();
                    gone.push_back(doomed[i]);
                }
            } else {
                done = file.errorCode() == rt::fileerror::NotFound;
            }
        // The files whose rows these were stay read, in the batch that deletes them.
        if (!done || !known.rowsGone(kind, gone, false) || !transaction.commit()) {
            *error = rt::ThreadContext::current().errorText();
            return false;
        }
    }
    return true;
}

namespace {

class StagingBrowse
{
public:
    StagingBrowse(rt::Window &w, rt::Browse &browse, const StagingSettings &s)
        : w(w), browse(browse), s(s), m_postedOffset(postedOffset(s))
    {
    }

    bool posted(const rt::BrowseRow &row) const { return row.record.at(m_postedOffset) != 0; }

    // Whether a row waits for Probable: what the buttons depend on beyond the page, looked for
    // again only when the file changed since.
    void count()
    {
        rt::RecordFile &file = s.file().file();
        const QByteArray mark = file.dataMark();
        if (mark == m_counted && !mark.isEmpty())
            return;
        m_counted = mark;
        m_open = s.probable && anyRow(file, s.openFilter);
    }

    void enable()
    {
        const bool any = !browse.page().empty();
        w.setEnabled(Zap, any);
        // Transfer has work while the list holds rows: it transfers the rows not posted and
        // clears the posted ones, which stay only when a Transfer was stopped before its clean-up.
        w.setEnabled(Transfer, any);
        w.setHidden(Probable, !m_open);
        w.setEnabled(Probable, m_open);
    }

    void probable()
    {
        int matched = 0;
        {
            const rt::BusyCursor busy;
            matched = s.probable();
        }
        if (matched < 0)
            zrv01::reportTransactionError(rt::ThreadContext::current().errorText());
        else if (matched > 0)
            (void)rt::message(inLanguage("Found %1 most probable delivery notes ...", "%1 waarskynlike afleweringsbriewe gevind ...")
                                  .arg(matched),
                              w.caption());
        browse.refresh();
    }

    // Deletes the posted rows (a batch to a transaction) or all rows (in one), on a worker thread
    // of its own so that the windows stay live however many rows go; false after telling the
    // user why not every row was deleted.
    bool deleteRows(bool postedOnly)
    {
        QString error;
        bool deleted = false;
        {
            const rt::BusyCursor busy;
            const StagingSettings &settings = s;
            rt::runOnWorkerThread([&] { deleted = deleteOnThisThread(settings, postedOnly, &error); }, {});
        }
        if (!deleted) {
            rt::beep();
            zrv01::reportTransactionError(error.left(32));
        }
        return deleted;
    }

    void transfer()
    {
        s.transfer();
        browse.refresh();
        (void)deleteRows(true);
        browse.refresh();
    }

    void zap()
    {
        if (rt::message(inLanguage(s.zapQuestion, s.zapQuestionAf), w.caption(), rt::MessageIcon::Question,
                        inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;
        (void)deleteRows(false);
        browse.refresh(true);
    }

    void import()
    {
        s.reader();
        browse.refresh();
    }

private:
    // The files whose rows go are told which of them were transferred (see stagedfiles.h): a file
    // zapped before any of its rows was transferred may be imported again.
    static bool deleteOnThisThread(const StagingSettings &s, bool postedOnly, QString *error)
    {
        const OpenedFiles files{&s.file()};
        if (files.ok() && postedOnly)
            return removePostedRows(s.file(), s.postedField, s.kind, error);
        rt::RecordFile &file = s.file().file();
        StagedFiles known;
        rt::Transaction transaction;
        if (!files.ok() || !known.open() || !transaction.begin(1, {&file, &known.file(), &known.rowsFile()})) {
            *error = rt::ThreadContext::current().errorText();
            return false;
        }
        std::vector<qint64> posted;
        if (!postedRows(file, postedOffset(s), &posted) || !known.rowsGone(s.kind, posted, true) || !file.empty()
            || !transaction.commit()) {
            *error = rt::ThreadContext::current().errorText();
            return false;
        }
        return true;
    }

    rt::Window &w;
    rt::Browse &browse;
    const StagingSettings &s;
    const qsizetype m_postedOffset;
    QByteArray m_counted;
    bool m_open = false;
};

} // namespace

std::unique_ptr<rt::Window> declareStagingBrowse(const StagingSettings &s)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption), QSize(520, 240));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    w.add({.type = rt::ControlType::List, .useName = QStringLiteral("?List"), .format = QString::fromLatin1(s.format),
           .tip = QString::fromLatin1(s.listTip)});
    w.setColumnWhole(List, s.noteColumn);
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Select"), .text = QStringLiteral("&Select"),
           .hidden = true});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Insert"), .text = QStringLiteral("&Insert")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Change"), .text = QStringLiteral("&Edit")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Delete"), .text = QStringLiteral("&Delete")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Probable"), .text = QStringLiteral("&Probable")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Transfer"), .text = QStringLiteral("&Transfer"),
           .tip = QStringLiteral("Transfer the unposted imports to your data")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Import"), .text = QStringLiteral("I&mport")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Zap"), .text = QStringLiteral("&Zap"),
           .tip = QStringLiteral("Delete ALL the entries")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Close"), .text = QStringLiteral("Close")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Help"), .text = QStringLiteral("&Help")});
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

void runStagingBrowse(const StagingSettings &s)
{
    rt::AccessGuard guard(QString::fromLatin1(s.procedure), QStringLiteral("Access|Insert:3|Change:3|Delete:3"));
    if (!guard.initialise())
        return;
    GLOBALRESPONSE() = 0;
    if (!s.relate().open()) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    const std::unique_ptr<rt::Window> window = declareStagingBrowse(s);
    rt::Window &w = *window;
    guard.addGuard(InsertFlag, Insert);
    guard.addGuard(InsertFlag, Import);
    guard.addGuard(ChangeFlag, Change);
    guard.addGuard(ChangeFlag, Probable);
    guard.addGuard(ChangeFlag, Transfer);
    guard.addGuard(DeleteFlag, Delete);
    guard.addGuard(DeleteFlag, Zap);
    rt::attachAccessGuard(w, guard);
    int answer = ResponseCancelled;
    {
        // The rows in the order they were staged; the list takes the window's request (a view
        // only changes nothing).
        rt::BrowseView view(s.file().file());
        rt::Browse browse(w, List, view, s.relate());
        browse.addSortOrder(-1, -1, rt::LocatorKind::None);
        s.columns(view, browse);
        browse.setSelectControl(Select);
        browse.setInsertControl(Insert);
        browse.setChangeControl(Change);
        browse.setDeleteControl(Delete);
        browse.setCloseControl(Close);
        browse.setUpdateProcedure(s.form);
        browse.setConfirmDelete([] { return FCDELETE(); });
        browse.setRequestAllowed([&guard](int request) {
            const int flag = request == RequestInsert ? InsertFlag : request == RequestChange ? ChangeFlag : DeleteFlag;
            const int control = request == RequestInsert ? Insert : request == RequestChange ? Change : Delete;
            return rt::ActionList::allows(guard.flags(), flag) && !guard.refuses(control);
        });
        StagingBrowse staging(w, browse, s);
        browse.setCellStyle([&staging](const rt::BrowseRow &row, int, rt::CellLook *look) {
            if (staging.posted(row))
                look->text = PostedText;
        });
        // The buttons follow the page and the rights after every refresh and every event.
        const auto enable = [&staging, &w, &guard] {
            staging.enable();
            rt::WindowControls controls(w);
            guard.apply(controls);
        };
        browse.addAfterRefreshHook([&staging, enable] {
            staging.count();
            enable();
        });
        w.addAfterEventHook([enable](rt::Window &) { enable(); });
        const bool viewOnly = browse.request() == RequestView;
        w.on(rt::Event::Accepted, Probable, [&staging, viewOnly] {
            if (!viewOnly)
                staging.probable();
        });
        w.on(rt::Event::Accepted, Transfer, [&staging, viewOnly] {
            if (!viewOnly)
                staging.transfer();
        });
        w.on(rt::Event::Accepted, Import, [&staging, viewOnly] {
            if (!viewOnly)
                staging.import();
        });
        w.on(rt::Event::Accepted, Zap, [&staging, viewOnly] {
            if (!viewOnly)
                staging.zap();
        });
        answer = w.ask();
    }
    s.relate().close();
    GLOBALRESPONSE() = answer;
}

} // namespace zrv06::imports
