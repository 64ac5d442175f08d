// The mass update's work without windows: the records of the browse's view get their new values
// in one transaction, run on a worker thread with a connection of its own (rt::runOnWorkerThread)
// while the calling thread shows progress and passes Stop on. Every record changes, or, stopped,
// failed or killed, none; a record that cannot take its values is left as it was and listed, and
// so is one that another station changed or deleted after the view was read (a record that took
// its place in the table included).
#include <atomic>
#include <memory>

#include <QLocale>

#include "base/dictionary/dictionary.h"
#include "base/support/browsewindow_p.h"
#include "base/support/currentrecordfields.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/filterexpression.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv01::browse {

namespace {

// Seconds the update waits for other stations' writers before it gives up, changing nothing.
constexpr int LockSeconds = 3;

std::function<void(int)> &recordHook()
{
    static std::function<void(int)> h;
    return h;
}

// A record of the view: where it was and what it held when the view was read.
struct ViewedRecord
{
    qint64 position = 0;
    QByteArray record;
};

// The update itself, on whichever thread runs it, in one transaction over `file`: every record
// changes, or (stopped, failed) none. A record that cannot take its values is left as it was and
// listed; the others still change.
class Run
{
public:
    Run(const std::vector<MassChange> &changes, const std::vector<ViewedRecord> &records, std::atomic<int> &done,
        const std::atomic<bool> &stop, MassUpdateResult &result)
        : m_changes(changes), m_records(records), m_done(done), m_stop(stop), m_result(result)
    {
    }

    void run(rt::RecordFile &file)
    {
        RecordGroup record = RecordGroup::ofFile(file.decl(), file.buffer());
        CurrentRecordFields fields;
        std::vector<std::optional<rt::FilterExpression>> expressions;
        for (const MassChange &c : m_changes)
            expressions.push_back(c.expression ? rt::FilterExpression::compile(c.value, fields) : std::nullopt);
        rt::Transaction t;
        if (!t.begin(LockSeconds, {&file})) {
            m_result.error = file.errorText();
            return;
        }
        for (const ViewedRecord &viewed : m_records) {
            if (m_stop.load()) {
                m_result.stopped = true;
                return;
            }
            const qint64 position = viewed.position;
            QString reason;
            bool ok = file.getUnchanged(position, viewed.record);
            if (!ok) {
                // A record gone or changed since the view was read is left out; anything else
                // (the database refusing) ends the update.
                if (file.errorCode() != rt::fileerror::NotFound && file.errorCode() != rt::fileerror::ChangedByOther)
                    return fail(file);
                reason = rt::errorTemplate(rt::ErrorId::DeletedElsewhere);
            }
            for (size_t c = 0; ok && c < m_changes.size(); ++c)
                ok = assign(record, m_changes[c], expressions[c], &reason);
            if (ok && !file.put()) {
                const int code = file.errorCode();
                if (code != rt::fileerror::DuplicateKey && code != rt::fileerror::ChangedByOther)
                    return fail(file);
                reason = file.errorText();
                ok = false;
            }
            if (ok)
                ++m_result.updated;
            else
                m_result.refused.push_back({position, reason});
            const int done = ++m_done;
            if (recordHook())
                recordHook()(done);
        }
        if (m_stop.load()) {
            m_result.stopped = true;
            return;
        }
        if (!t.commit())
            return fail(file);
        m_result.committed = true;
    }

private:
    // A number result as the field takes it: its shortest decimal form, so that 1.005 stays 1.005
    // and not 1.00499..., rounded half away from zero to a decimal field's places. A floating
    // point field takes the double itself; any other field gets plain decimal notation, never an
    // exponent. nullopt when the number is too large for the field.
    static std::optional<QString> numberText(double v, const RecordLayoutField &field)
    {
        if (!field.group && (field.type == rt::FieldType::Real || field.type == rt::FieldType::SReal))
            return QString::number(v, 'g', QLocale::FloatingPointShortest);
        const bool decimal = !field.group && field.type == rt::FieldType::Decimal;
        int places = decimal ? field.places : rt::Decimal::MaxPlaces;
        rt::Decimal d = rt::Decimal::fromDouble(v, places);
        // A large number leaves fewer digits for places.
        while (!d.isValid() && !decimal && places > 0)
            d = rt::Decimal::fromDouble(v, --places);
        if (!d.isValid())
            return std::nullopt;
        QString text = d.toString();
        if (!decimal && text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }

    // One column's new value into the record buffer; false with the reason when it cannot hold it.
    static bool assign(RecordGroup &record, const MassChange &change, const std::optional<rt::FilterExpression> &expression,
                       QString *reason)
    {
        QString text = change.value;
        if (change.expression) {
            const QVariant v = expression ? expression->value() : QVariant();
            if (v.typeId() == QMetaType::Double) {
                const std::optional<QString> number = numberText(v.toDouble(), record.field(change.field + 1));
                if (!number) {
                    *reason = QStringLiteral("Result is not a numeric value");
                    return false;
                }
                text = *number;
            } else {
                text = v.toString();
            }
            if (!change.text) {
                bool number = false;
                rt::clipString(text).toDouble(&number);
                if (!number) {
                    *reason = QStringLiteral("Result is not a numeric value");
                    return false;
                }
            }
        }
        // At least one character is assigned: an empty value blanks a text and zeroes a number.
        if (rt::clipString(text).isEmpty())
            text = change.text ? QStringLiteral(" ") : QStringLiteral("0");
        const auto checked = record.checkValue(change.field + 1, text, reason);
        if (!checked)
            return false;
        record.setText(change.field + 1, 1, *checked);
        return true;
    }

    void fail(const rt::RecordFile &file)
    {
        m_result.error = file.errorText();
    }

    const std::vector<MassChange> &m_changes;
    const std::vector<ViewedRecord> &m_records;
    std::atomic<int> &m_done;
    const std::atomic<bool> &m_stop;
    MassUpdateResult &m_result;
};

} // namespace

void setMassUpdateRecordHook(std::function<void(int done)> hook)
{
    recordHook() = std::move(hook);
}

MassUpdateResult applyMassUpdate(Session &s, const std::vector<MassChange> &changes, const std::function<bool(int done, int total)> &progress)
{
    MassUpdateResult result;
    // The records of the view, in its order and filter, as read: each is found again by them.
    std::vector<ViewedRecord> viewed;
    {
        std::vector<rt::BrowseRow> rows;
        const rt::BrowseRow *from = nullptr;
        std::vector<rt::BrowseRow> last;
        for (;;) {
            rows.clear();
            if (!s.view->read(from, true, 500, &rows) || rows.empty())
                break;
            for (const rt::BrowseRow &r : rows)
                viewed.push_back({r.position, r.record});
            last = std::move(rows);
            from = &last.back();
        }
    }
    const int total = int(viewed.size());
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    Run run(changes, viewed, done, stop, result);
    if (progress && !progress(0, total))
        return MassUpdateResult{.stopped = true};
    const rt::FileDecl &decl = *s.decl;
    if (decl.threadPrivate) {
        // A work file lives in this thread's own connection only: changed here, at once.
        run.run(*s.file);
    } else {
        // The browse's file stays open as it was on this thread, idle meanwhile; the worker works
        // through this thread's file of the same table in its own connection, so expressions
        // read the record being changed.
        const QString diskName = s.file->diskName();
        rt::runOnWorkerThread(
            [&] {
                zrv01::FileId id;
                std::unique_ptr<rt::RecordFile> own;
                rt::RecordFile *file = nullptr;
                if (zrv01::findFile(decl.label.toLatin1().constData(), &id)) {
                    file = &zrv01::recordFile(id);
                } else {
                    own = std::make_unique<rt::RecordFile>(decl);
                    file = own.get();
                }
                file->setDiskName(diskName);
                file->setCreate(false);
                if (!file->open()) {
                    result.error = file->errorText();
                    return;
                }
                run.run(*file);
                file->close();
            },
            [&] {
                if (progress && !progress(done.load(), total))
                    stop = true;
            },
            [&stop] { stop = true; });
    }
    if (!result.committed) {
        // Stopped or failed: the transaction was rolled back and nothing changed.
        result.updated = 0;
        result.refused.clear();
        return result;
    }
    if (progress)
        (void)progress(total, total);
    return result;
}

} // namespace zrv01::browse
