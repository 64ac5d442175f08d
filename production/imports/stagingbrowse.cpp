// A browse of a staging file of the market-data imports; see stagingbrowse.h.
#include "production/imports/stagingbrowse.h"

#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {
namespace {

enum Control : int { List = 1, Select, Insert, Change, Delete, Probable, Transfer, Import, Zap, Close, Help };
enum Flag : int { InsertFlag = 2, ChangeFlag, DeleteFlag };

using rt::inLanguage;

struct Controls final : rt::GuardedControls
{
    explicit Controls(rt::Window &w) : w(w) {}
    bool isControlDisabled(int c) const override { return !w.isEnabled(c); }
    void disableControl(int c) override { w.setEnabled(c, false); }
    rt::Window &w;
};

class StagingBrowse
{
public:
    StagingBrowse(rt::Window &w, rt::AccessGuard &guard, const StagingSettings &s) : w(w), guard(guard), s(s) {}

    void refresh()
    {
        const int highlighted = w.value(List).toInt();
        m_positions.clear();
        m_posted.clear();
        m_open = 0;
        std::vector<QVariantList> rows;
        rt::RecordFile &file = s.file->file();
        file.set(-1);
        while (file.next()) {
            const qint64 position = file.position();
            m_positions.push_back(position);
            m_posted.push_back(s.posted());
            if (s.open())
                ++m_open;
            rows.push_back(s.row());
            // Reading the codes of a row reads other files only; the next row follows this one.
            (void)file.getPosition(position);
        }
        w.setRows(List, rows);
        if (!rows.empty())
            w.setValue(List, qBound(1, highlighted, int(rows.size())));
        enable();
    }

    void enable()
    {
        const bool any = !m_positions.empty();
        const int current = w.value(List).toInt();
        w.setEnabled(Zap, any);
        w.setEnabled(Transfer, any && current >= 1 && size_t(current) <= m_posted.size() && !m_posted[size_t(current - 1)]);
        w.setEnabled(Change, any);
        w.setEnabled(Delete, any);
        const bool probable = s.probable && m_open > 0;
        w.setHidden(Probable, !probable);
        w.setEnabled(Probable, probable);
        Controls controls(w);
        guard.apply(controls);
    }

    // The highlighted row into the file's buffer; false when there is none or it has gone.
    bool fetchHighlighted()
    {
        const int current = w.value(List).toInt();
        if (current < 1 || size_t(current) > m_positions.size())
            return false;
        return s.file->file().getPosition(m_positions[size_t(current - 1)]);
    }

    void update(int request)
    {
        if (request == RequestInsert) {
            s.file->file().clearBuffer();
        } else if (!fetchHighlighted()) {
            refresh();
            return;
        }
        GLOBALREQUEST() = request;
        s.form();
        GLOBALREQUEST() = 0;
        refresh();
    }

    void erase()
    {
        if (!fetchHighlighted() || !FCDELETE())
            return;
        if (fetchHighlighted())
            (void)s.relate->deleteRecord();
        refresh();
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
        refresh();
    }

    // Deletes the posted rows (or all rows), in one transaction; false after telling the user
    // why nothing was deleted.
    bool deleteRows(bool postedOnly)
    {
        rt::RecordFile &file = s.file->file();
        rt::Transaction transaction;
        if (!transaction.begin(1, {&file})) {
            zrv01::reportTransactionError(rt::ThreadContext::current().errorText().left(32));
            return false;
        }
        std::vector<qint64> doomed;
        file.set(-1);
        while (file.next())
            if (!postedOnly || s.posted())
                doomed.push_back(file.position());
        for (const qint64 position : doomed)
            if (!file.getPosition(position) || !file.remove()) {
                const QString reason = rt::ThreadContext::current().errorText().left(32);
                transaction.rollback();
                rt::beep();
                zrv01::reportTransactionError(reason);
                return false;
            }
        if (!transaction.commit()) {
            zrv01::reportTransactionError(rt::ThreadContext::current().errorText().left(32));
            return false;
        }
        return true;
    }

    void transfer()
    {
        s.transfer();
        refresh();
        if (deleteRows(true))
            refresh();
    }

    void zap()
    {
        if (rt::message(inLanguage(s.zapQuestion, s.zapQuestionAf), w.caption(), rt::MessageIcon::Question,
                        inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;
        {
            const rt::BusyCursor busy;
            (void)deleteRows(false);
        }
        refresh();
    }

    void import()
    {
        s.reader();
        refresh();
    }

private:
    rt::Window &w;
    rt::AccessGuard &guard;
    const StagingSettings &s;
    std::vector<qint64> m_positions;
    std::vector<bool> m_posted;
    int m_open = 0;
};

} // namespace

std::unique_ptr<rt::Window> declareStagingBrowse(const StagingSettings &s)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption), QSize(520, 240));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    w.add({.type = rt::ControlType::List, .useName = QStringLiteral("?List"), .format = QString::fromLatin1(s.format),
           .tip = QString::fromLatin1(s.listTip)});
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
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    if (!s.relate->open()) {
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
    StagingBrowse browse(w, guard, s);
    const bool viewOnly = request == RequestView;
    w.on(rt::Event::OpenWindow, 0, [&browse] { browse.refresh(); });
    w.on(rt::Event::NewSelection, List, [&browse] { browse.enable(); });
    w.on(rt::Event::Accepted, List, [&browse, viewOnly] { browse.update(viewOnly ? RequestView : RequestChange); });
    w.on(rt::Event::Accepted, Insert, [&browse, viewOnly] {
        if (!viewOnly)
            browse.update(RequestInsert);
    });
    w.on(rt::Event::Accepted, Change, [&browse, viewOnly] { browse.update(viewOnly ? RequestView : RequestChange); });
    w.on(rt::Event::Accepted, Delete, [&browse, viewOnly] {
        if (!viewOnly)
            browse.erase();
    });
    w.on(rt::Event::Accepted, Probable, [&browse] { browse.probable(); });
    w.on(rt::Event::Accepted, Transfer, [&browse] { browse.transfer(); });
    w.on(rt::Event::Accepted, Import, [&browse] { browse.import(); });
    w.on(rt::Event::Accepted, Zap, [&browse] { browse.zap(); });
    w.on(rt::Event::Accepted, Close, [&w] { w.close(ResponseCompleted); });
    w.addAfterEventHook([&browse](rt::Window &) { browse.enable(); });
    const int answer = w.ask();
    s.relate->close();
    GLOBALRESPONSE() = answer;
}

} // namespace zrv06::imports
