// The queue utility's copies between queues and record files (the other half of PROQCLASS is in
// proqclass.cpp). Values cross as text through the file's field descriptors (RecordText), so a
// queue built from the file's layout round-trips every field exactly.
#include "base/services/proqclass.h"

#include "base/services/fieldqueue.h"
#include "base/services/recordtext.h"
#include "base/services/servicemessages.h"
#include "runtime/core/filterexpression.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/browseview.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/memoname.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

using zrv01::FieldQueue;
using zrv01::RecordText;
using zrv01::ServiceMessages;

namespace {

constexpr int CopyLockSeconds = 3;
constexpr int CopyPageRows = 512;   // records read by one query of a filtered copy

// The queue's fields that carry the file's fields, in order; empty when the queue is too short.
QList<int> valueFields(const FieldQueue &queue, const rt::FileDecl &decl)
{
    QList<int> fields;
    for (int f = 0; f < queue.fieldCount() && fields.size() < qsizetype(decl.fields.size()); ++f) {
        if (!queue.isGroup(f))
            fields.append(f);
    }
    if (fields.size() < qsizetype(decl.fields.size()))
        fields.clear();
    return fields;
}

bool queueTooShort(const rt::RecordFile &file)
{
    ServiceMessages::show(file.label(), QStringLiteral("FileQ Size less than %1").arg(file.decl().recordSize));
    return false;
}

// The entry in the buffer as "name: value" lines, for the message of a refused add.
QString recordLines(const FieldQueue &queue)
{
    QStringList lines;
    for (int f = 0; f < queue.fieldCount(); ++f) {
        if (!queue.isGroup(f))
            lines.append(queue.fieldName(f) + QStringLiteral(": ") + rt::clipString(queue.value(f)));
    }
    return lines.join(QLatin1Char('|'));
}

// The fields of the file's record buffer, by name ("CT:Number" or "Number"), and its text memo,
// for a filter evaluated against each record read.
class RecordFields : public rt::FilterResolver
{
public:
    explicit RecordFields(const rt::RecordFile &file) : m_file(file) {}

    int field(const QString &name) override
    {
        if (rt::namesTextMemo(m_file.decl(), name)) {
            m_sqlForm = false;
            return memoHandle();
        }
        const int f = m_file.decl().fieldIndex(name);
        // Floating-point fields compare here by their text (7 or 15 digits), which the stored
        // value does not match exactly; the memo is compared as decoded text.
        if (f >= 0 && (m_file.decl().fields[size_t(f)].type == rt::FieldType::Real
                       || m_file.decl().fields[size_t(f)].type == rt::FieldType::SReal))
            m_sqlForm = false;
        return f;
    }

    // Whether the filter compiled against these fields compares the same in SQL over the stored
    // values (integers, dates, decimals and texts do).
    bool sqlForm() const { return m_sqlForm; }

    QVariant value(int field) const override
    {
        if (field == memoHandle())
            return rt::fromWindows1252(m_file.memo());
        const rt::FieldDecl &fd = m_file.decl().fields[size_t(field)];
        const QString text = RecordText::fieldText(fd, m_file.buffer());
        switch (fd.type) {
        case rt::FieldType::String: return text;
        case rt::FieldType::SReal:
        case rt::FieldType::Real: return text.toDouble();
        case rt::FieldType::Decimal: return fd.places > 0 ? QVariant(text.toDouble()) : QVariant(text.toLongLong());
        default: return text.toLongLong();   // integers, and a DATE as its day number
        }
    }

    bool isText(int field) const override
    {
        return field == memoHandle() || m_file.decl().fields[size_t(field)].type == rt::FieldType::String;
    }

private:
    int memoHandle() const { return int(m_file.decl().fields.size()); }

    const rt::RecordFile &m_file;
    bool m_sqlForm = true;
};

// Closes the file on leaving when this operation opened it.
struct OpenedHere
{
    rt::RecordFile &file;
    bool opened = false;
    ~OpenedHere()
    {
        if (opened)
            file.close();
    }
};

} // namespace

bool PROQCLASS::COPYTOFILE(rt::RecordFile &file, FieldQueue &queue, bool emptyFirst)
{
    const rt::FileDecl &decl = file.decl();
    const QList<int> fields = valueFields(queue, decl);
    if (fields.isEmpty() && !decl.fields.empty())
        return queueTooShort(file);

    OpenedHere guard{file};
    if (!file.isOpen()) {
        file.setCreate(true);
        if (!file.open(rt::openmode::Exclusive)) {
            ServiceMessages::show(file.label(), QStringLiteral("Open File:") + file.errorText());
            return false;
        }
        guard.opened = true;
    }

    rt::Transaction transaction;
    if (!transaction.begin(CopyLockSeconds, {&file})) {
        ServiceMessages::show(file.label(), QStringLiteral("Logout:") + file.errorText());
        return false;
    }
    if (emptyFirst && !file.empty()) {
        ServiceMessages::show(file.label(), QStringLiteral("Empty File:") + file.errorText());
        return false;
    }
    for (qsizetype i = 0; i < queue.records(); ++i) {
        queue.get(i);
        file.clearBuffer();
        for (qsizetype f = 0; f < fields.size(); ++f)
            RecordText::setFieldText(decl.fields[size_t(f)], queue.value(fields[f]), file.buffer());
        if (!file.add()) {
            ServiceMessages::show(QStringLiteral("#%1 Add File %2 - %3").arg(i + 1).arg(file.label(), file.errorText()),
                                  recordLines(queue));
            return false;   // the transaction rolls back: none of the entries stays
        }
    }
    if (!transaction.commit()) {
        ServiceMessages::show(file.label(), QStringLiteral("Commit:") + file.errorText());
        return false;
    }
    return true;
}

bool PROQCLASS::COPYFROMFILE(rt::RecordFile &file, FieldQueue &queue, bool append, const QString &filter)
{
    const rt::FileDecl &decl = file.decl();
    const QList<int> fields = valueFields(queue, decl);
    if (fields.isEmpty() && !decl.fields.empty())
        return queueTooShort(file);
    if (!append)
        queue.free();

    OpenedHere guard{file};
    if (!file.isOpen()) {
        file.setCreate(false);
        const bool opened = file.open(rt::openmode::ReadOnly | rt::openmode::DenyNone);
        file.setCreate(true);   // the driver's default again
        if (!opened) {
            if (file.errorCode() == rt::fileerror::FileNotFound)
                return true;
            ServiceMessages::show(file.label(), QStringLiteral("Open File:") + file.errorText());
            return false;
        }
        guard.opened = true;
    }
    // The filter's literals stay values: the evaluator compares them and never builds text from them.
    RecordFields recordFields(file);
    std::optional<rt::FilterExpression> expression;
    if (!rt::clipString(filter).isEmpty()) {
        QString error;
        expression = rt::FilterExpression::compile(filter, recordFields, &error);
        if (!expression) {
            ServiceMessages::show(QStringLiteral("Evaluate Error"), error + QLatin1Char('|') + filter);
            return false;
        }
    }

    const auto addEntry = [&](const unsigned char *record) {
        queue.clearRecord();
        for (qsizetype f = 0; f < fields.size(); ++f)
            queue.setValue(fields[f], RecordText::fieldText(decl.fields[size_t(f)], record));
        queue.add();
    };
    if (expression && recordFields.sqlForm() && decl.kind == rt::FileKind::Keyed) {
        // The filter becomes part of the query (unless it needs a regular expression, which the
        // view evaluates per row): only the records it lets through are read, a page at a time,
        // in record order.
        rt::BrowseView view(file);
        view.setOrder({});
        if (!view.setFilter(filter)) {
            ServiceMessages::show(QStringLiteral("Evaluate Error"), filter);
            return false;
        }
        std::vector<rt::BrowseRow> page;
        std::optional<rt::BrowseRow> last;
        do {
            if (!view.read(last ? &*last : nullptr, true, CopyPageRows, &page)) {
                ServiceMessages::show(file.label(), QStringLiteral("Next:") + rt::ThreadContext::current().errorText());
                return false;
            }
            for (const rt::BrowseRow &row : page)
                addEntry(reinterpret_cast<const unsigned char *>(row.record.constData()));
            if (!page.empty())
                last = std::move(page.back());
        } while (int(page.size()) == CopyPageRows);
        return true;
    }

    file.set(-1);
    while (file.next()) {
        if (expression && !expression->evaluate())
            continue;
        addEntry(file.buffer());
    }
    if (file.errorCode() != rt::fileerror::NoRecord) {
        ServiceMessages::show(file.label(), QStringLiteral("Next:") + file.errorText());
        return false;
    }
    return true;
}
