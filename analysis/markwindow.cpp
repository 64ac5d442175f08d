// The marking windows; see markwindow.h.
#include "analysis/markwindow.h"

#include <algorithm>

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

// Lists agents or markets with their marks and lets the user turn one mark over or set them all.
// The MarkList value picks the file, key and fields in the small helpers, so the rest of the code
// serves both lists. Button and list events call toggleMark or setAllMarks, which write to the
// file; load then reads the whole file again, so the list shows what is stored. A row carries its
// record's number as a hidden fifth value, which leads from the highlighted row back to the
// record. The helpers work on the shared record buffer, so each read replaces what they return.
constexpr int TransactionSeconds = 2;

rt::FileManager &fileOf(MarkList list)
{
    return list == MarkList::Agents ? ACCESS_MrAgent() : ACCESS_MrMark();
}

int numberKey(MarkList list)
{
    return list == MarkList::Agents ? AGENT_AGENTNUMBERKEY : MARK_MARKETNUMBERKEY;
}

// A reference into the record buffer: assigning to it changes what the next put writes, and the
// next read overwrites it.
quint8 &markOf(MarkList list)
{
    return list == MarkList::Agents ? AGENT().Mark : MARK().Mark;
}

qint64 numberOf(MarkList list)
{
    return list == MarkList::Agents ? qint64(AGENT().AgentNumber) : qint64(MARK().MarketNumber);
}

// The two files differ in type: agent numbers are unsigned, market numbers signed. Both fit the
// qint64 used by the callers.
void setNumber(MarkList list, qint64 number)
{
    if (list == MarkList::Agents)
        AGENT().AgentNumber = quint32(number);
    else
        MARK().MarketNumber = qint32(number);
}

void reportFailure(const QString &caption)
{
    rt::message(rt::ThreadContext::current().errorText(), caption, rt::MessageIcon::Hand);
}

QString captionOf(MarkList list)
{
    return list == MarkList::Agents ? QStringLiteral("Mark Agents") : QStringLiteral("Mark Markets");
}

} // namespace

bool toggleMark(MarkList list, qint64 number)
{
    rt::FileManager &manager = fileOf(list);
    rt::RecordFile &file = manager.file();
    rt::Transaction transaction;
    if (!transaction.begin(TransactionSeconds, {&file})) {
        reportFailure(captionOf(list));
        return false;
    }
    // Emptied first, so that the number set next is the only thing in the buffer when the record
    // is looked up.
    file.clearBuffer();
    setNumber(list, number);
    if (!file.get(numberKey(list))) {
        reportFailure(captionOf(list));
        return false;
    }
    quint8 &mark = markOf(list);
    mark = mark == 0 ? 1 : 0;
    // The commit is tried only after a successful put. When either fails, the function leaves
    // without having committed.
    if (!file.put() || !transaction.commit()) {
        reportFailure(captionOf(list));
        return false;
    }
    return true;
}

// One transaction spans the whole pass, which is what makes it all or none: if the fiftieth write
// fails, the return comes before the commit and the first forty-nine are not committed either.
bool setAllMarks(MarkList list, bool marked)
{
    rt::RecordFile &file = fileOf(list).file();
    rt::Transaction transaction;
    if (!transaction.begin(TransactionSeconds, {&file})) {
        reportFailure(captionOf(list));
        return false;
    }
    const quint8 value = marked ? 1 : 0;
    // With an empty buffer the pass begins at the front of the number key, so no record is passed
    // over.
    file.clearBuffer();
    file.set(numberKey(list));
    while (file.next()) {
        quint8 &mark = markOf(list);
        // Records that already hold the value are not written again. The comparison is exact, so
        // when marking, a stored 2 is still rewritten as 1.
        if (mark == value)
            continue;
        mark = value;
        if (!file.put()) {
            reportFailure(captionOf(list));
            return false;
        }
    }
    if (!transaction.commit()) {
        reportFailure(captionOf(list));
        return false;
    }
    return true;
}

namespace {
// Lets a heading click travel as a key code: the third column, section 2, is sent as HeaderClick +
// 2, and the handler subtracts the base again.
constexpr int HeaderClick = 0x00E00000;   // + the column whose heading was clicked
} // namespace

// Controls are numbered in the order they are added, and the handlers address them by the
// constants of the class. A new control must therefore go after the existing ones, or the
// constants must change with it.
MarkWindow::MarkWindow(MarkList list)
    : rt::Window(QStringLiteral("QuickWindow"), captionOf(list), QSize(244, 190))
    , m_list(list)
{
    const bool agents = list == MarkList::Agents;
    setProcedureName(agents ? QStringLiteral("MarkAgents") : QStringLiteral("MarkMarkets"));
    using rt::ControlType;
    const int listControl =
        add({.type = ControlType::List, .useName = QStringLiteral("?List"),
             .format = agents ? QStringLiteral("12L(2)|MI~M~@n3@20L(2)|M~Code~@s4@100L(2)|M~Name~@s25@")
                              : QStringLiteral("10L(2)|MI~Mark~@n3@22L(2)|M~Code~@s4@100L(2)|M~Description~@s25@"),
             .at = {4, 4, 236, 160}});
    const int one = add({.type = ControlType::Button, .useName = QStringLiteral("?SelectOne"),
                         .text = QStringLiteral("&Select One"), .at = {4, 170, 56, 14}});
    add({.type = ControlType::Button, .useName = QStringLiteral("?SelectAll"), .text = QStringLiteral("Select &All"),
         .at = {62, 170, 56, 14}});
    add({.type = ControlType::Button, .useName = QStringLiteral("?ClearAll"), .text = QStringLiteral("&Clear All"),
         .at = {120, 170, 64, 14}});
    // No default button: Enter on the list marks the row, as a double click does.
    const int ok = add({.type = ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"),
                        .at = {192, 170, 48, 14}});
    // Checks the first, second and last number; the two buttons between them follow from the
    // order. It does nothing in builds without assertions.
    Q_ASSERT(listControl == List && one == SelectOne && ok == OkButton);

    on(rt::Event::OpenWindow, 0, [this] {
        setListIcons(List, {QStringLiteral(":/zrv1a/smalltik.png")});
        // A click on a column heading sorts the list by that column; the click comes to the
        // window's thread as an event of the list.
        if (auto *tree = qobject_cast<QTreeWidget *>(controlWidget(List))) {
            tree->header()->setSectionsClickable(true);
            // The tree is the context of the connection, so the connection ends with it; the
            // handler only posts and leaves sorting to the AlertKey handler.
            QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [this, alive = QPointer<QTreeWidget>(tree)](int section) {
                if (alive)
                    post(rt::WindowEvent{rt::Event::AlertKey, List, HeaderClick + section, false});
            });
        }
        // Without a focus the number is -1, and load falls back to the first row.
        load();
    });
    on(rt::Event::AlertKey, List, [this] {
        const int key = currentEvent().key;
        // The list has three visible columns, so only sections 0 to 2 are accepted; other keys
        // leave the order as it is.
        if (key < HeaderClick || key > HeaderClick + 2)
            return;
        m_sortColumn = key - HeaderClick;
        // The number of the highlighted record is read before load replaces the rows, so the
        // highlight follows the record to its new place. With nothing highlighted, -1 is passed.
        load(value(List).toInt() > 0 ? row(List, value(List).toInt()).value(4).toLongLong() : -1);
    });
    on(rt::Event::Accepted, SelectOne, [this] { toggleHighlighted(); });
    // A double click marks as Select One does, and only where Select One may.
    on(rt::Event::Accepted, List, [this] {
        if (isEnabled(SelectOne))
            toggleHighlighted();
    });
    on(rt::Event::Accepted, SelectAll, [this] {
        (void)setAllMarks(m_list, true);
        // Reloads even when the marks could not be set, since the list should show the stored
        // state; the user has had the message by then.
        load(value(List).toInt() > 0 ? row(List, value(List).toInt()).value(4).toLongLong() : -1);
    });
    on(rt::Event::Accepted, ClearAll, [this] {
        (void)setAllMarks(m_list, false);
        load(value(List).toInt() > 0 ? row(List, value(List).toInt()).value(4).toLongLong() : -1);
    });
    on(rt::Event::Accepted, OkButton, [this] { close(rt::response::Completed); });
}

MarkWindow::~MarkWindow() = default;

// Every record in the file's own order; the row of `focus` (a record's number) is highlighted.
void MarkWindow::load(qint64 focus)
{
    std::vector<QVariantList> rows;
    int highlighted = 0;
    rt::RecordFile &file = fileOf(m_list).file();
    file.clearBuffer();
    file.set(-1);
    while (file.next()) {
        const quint8 mark = markOf(m_list);
        const QString code = m_list == MarkList::Agents ? rt::fromStringField(AGENT().AgentCode, 4)
                                                        : rt::fromStringField(MARK().MarketCode, 4);
        const QString name = m_list == MarkList::Agents ? rt::fromStringField(AGENT().Name, 25)
                                                        : rt::fromStringField(MARK().Description, 25);
        const qint64 number = numberOf(m_list);
        // Row values: the mark, its icon (1 for the tick, 0 for none), the code, the name and the
        // record number. The number has no column of its own; the handlers fetch it with value(4).
        rows.push_back({qint64(mark), mark != 0 ? 1 : 0, rt::clipString(code), rt::clipString(name), number});
        // Rows count from 1, so the size just after the push is this row's number.
        if (number == focus)
            highlighted = int(rows.size());
    }
    if (m_sortColumn >= 0) {
        // Columns: the mark, the code, the name (row values 0, 2 and 3).
        const int at = m_sortColumn == 0 ? 0 : m_sortColumn + 1;
        // Stable, so rows that compare equal, such as all the marked ones, stay in file order.
        // Marks compare as numbers, the texts without regard to case.
        std::stable_sort(rows.begin(), rows.end(), [at](const QVariantList &a, const QVariantList &b) {
            if (at == 0)
                return a.value(0).toLongLong() < b.value(0).toLongLong();
            return a.value(at).toString().compare(b.value(at).toString(), Qt::CaseInsensitive) < 0;
        });
        // The position found while reading no longer holds after sorting, so the record is
        // searched for again by its number.
        highlighted = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value(4).toLongLong() == focus)
                highlighted = int(i) + 1;
    }
    setRows(List, rows);
    // A focus that is not in the list falls back to the first row; an empty list keeps 0, which
    // toggleHighlighted takes as nothing chosen.
    if (highlighted == 0 && !rows.empty())
        highlighted = 1;
    setValue(List, highlighted);
    select(List);
}

void MarkWindow::toggleHighlighted()
{
    const int chosen = value(List).toInt();
    if (chosen <= 0)
        return;
    const qint64 number = row(List, chosen).value(4).toLongLong();
    (void)toggleMark(m_list, number);
    // Passing the number keeps the same record highlighted, even when sorting by mark moves its
    // row.
    load(number);
}

void MarkWindow::run()
{
    // The file stays open for as long as the window runs, because its handlers read and write it.
    // If it cannot be opened, no window appears.
    if (!fileOf(m_list).open())
        return;
    (void)ask();
    fileOf(m_list).close();
}

} // namespace zrv03

void MARKAGENTS()
{
    zrv03::MarkWindow window(zrv03::MarkList::Agents);
    window.run();
}

void MARKMARKETS()
{
    zrv03::MarkWindow window(zrv03::MarkList::Markets);
    window.run();
}
