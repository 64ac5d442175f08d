/*
 * Checks what the viewer makes of a queue: column pictures, alignments and widths worked out from
 * the values, the name and value listing of one record, and the live window. The first two tests
 * call the viewer's functions and read the result directly. The window tests run it on a procedure
 * thread and steer it from an after-event hook with posted events. The hook copies what it sees
 * into locals, which are checked once the pumped event loop has seen the procedure end.
 */
#include "base/services/queueviewer.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include "base/services/fieldqueue.h"
#include "runtime/core/daynumber.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"
#include "runtime/testsupport/hang.h"

using zrv01::FieldQueue;
using zrv01::QueueFieldKind;
using zrv01::QueueViewer;

namespace {

// The kind defaults to text, so a numeric or date picture expected below has to come from the
// values themselves. Each value goes into the record buffer first, and add() then appends that
// buffer as a record.
FieldQueue queueOf(const QStringList &values, QueueFieldKind kind = QueueFieldKind::Text)
{
    FieldQueue q({{QStringLiteral("Q:Value"), kind, 0, 0}});
    for (const QString &v : values) {
        q.setValue(0, v);
        q.add();
    }
    return q;
}

TEST(QueueViewer, ColumnsTakeTheirPictureAndAlignmentFromTheValues)
{
    const QString day2010 = QString::number(rt::dayNumber(2010, 3, 1));
    const QString day2011 = QString::number(rt::dayNumber(2011, 7, 9));
    // Apart from the date case, the expected width is 4 per character plus 10, counting at least 5
    // characters: "abc" gives 30 and 30 characters give 130. The picture stops at @s255 but the
    // width does not, so 300 characters give 1210.
    const struct
    {
        const char *name;
        QStringList values;
        QString picture;
        char align;
        int width;
    } cases[] = {
        {"day numbers of 2010", {day2010, day2011}, QStringLiteral("@d06"), 'C', 50},
        {"small whole numbers", {QStringLiteral("7"), QStringLiteral("12")}, QStringLiteral("@n-15"), 'R', 4 * 5 + 10},
        {"one decimal digit", {QStringLiteral("1.5"), QStringLiteral("2")}, QStringLiteral("@n-15.2"), 'R', 4 * 5 + 10},
        {"three decimal digits", {QStringLiteral("1.125")}, QStringLiteral("@n-15.3"), 'R', 4 * 5 + 10},
        {"short text", {QStringLiteral("abc")}, QStringLiteral("@s20"), 'L', 4 * 5 + 10},
        {"text of 30", {QString(30, QLatin1Char('x'))}, QStringLiteral("@s30"), 'L', 4 * 30 + 10},
        {"text of 300", {QString(300, QLatin1Char('x'))}, QStringLiteral("@s255"), 'L', 4 * 300 + 10},
        {"a number among texts", {QStringLiteral("12"), QStringLiteral("x")}, QStringLiteral("@s20"), 'L', 4 * 5 + 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<zrv01::ViewColumn> columns = QueueViewer::columns(queueOf(c.values));
        ASSERT_EQ(columns.size(), 1);
        EXPECT_EQ(columns[0].FIELDNAME, QStringLiteral("Value"));
        EXPECT_EQ(columns[0].PICTURE, c.picture);
        EXPECT_EQ(columns[0].align, c.align);
        EXPECT_EQ(columns[0].width, c.width);
    }
}

TEST(QueueViewer, RecordViewListsFieldsWithDatesAndWithoutPrefixes)
{
    // The group Period takes index 1 although the listing has no line for it, which is why From is
    // set as field 2 and Note as field 3.
    FieldQueue record({{QStringLiteral("Del:Number"), QueueFieldKind::Number, 0, 0},
                       {QStringLiteral("Del:Period"), QueueFieldKind::Group, 0, 2},
                       {QStringLiteral("Del:From"), QueueFieldKind::Number, 0, 0},
                       {QStringLiteral("Del:Note"), QueueFieldKind::Text, 20, 0}});
    record.setValue(0, QStringLiteral("12"));
    record.setValue(2, QString::number(rt::dayNumber(2010, 3, 1)));
    record.setValue(3, QStringLiteral("Late"));
    FieldQueue view = QueueViewer::recordView(record, true);
    QStringList lines;
    for (qsizetype i = 0; i < view.records(); ++i) {
        view.get(i);
        lines << view.value(0) + QLatin1Char('=') + view.value(1);
    }
    // From holds a day number and gets its date in brackets, while the 12 in Number stays bare.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Number=12"),
                                  QStringLiteral("From=%1 (01/03/2010)").arg(rt::dayNumber(2010, 3, 1)),
                                  QStringLiteral("Note=Late")}));
}

TEST(QueueViewer, ViewShowsTheQueueUnderItsTitleUntilClosed)
{
    bool ended = false;
    QString caption;
    int rows = 0;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        std::unique_ptr<rt::Window> w = QueueViewer::window(queueOf({QStringLiteral("a"), QStringLiteral("b")}),
                                                            QStringLiteral("VeldQ"));
        // The hook ignores events other than the opening. Accepting control 3 from there is what
        // lets ask() return.
        w->addAfterEventHook([&](rt::Window &win) {
            if (win.currentEvent().event != rt::Event::OpenWindow)
                return;
            caption = win.caption();
            rows = win.rowCount(2);
            win.post(rt::Event::Accepted, 3);   // Close
        });
        (void)w->ask();
        ended = true;
    }));
    QElapsedTimer t;
    t.start();
    // The limit turns a window that never closes into a failed assertion instead of an endless
    // wait.
    while (!ended && t.elapsed() < rt::test::HangMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    EXPECT_EQ(caption, QStringLiteral("VeldQ"));
    EXPECT_EQ(rows, 2);
}

TEST(QueueViewer, RightClickOnAColumnLetsTheUserChangeItsPicture)
{
    bool ended = false;
    QString shown;
    QString format;
    bool entryHiddenAgain = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        std::unique_ptr<rt::Window> w = QueueViewer::window(queueOf({QStringLiteral("7"), QStringLiteral("12")}));
        w->addAfterEventHook([&](rt::Window &win) {
            const rt::WindowEvent &e = win.currentEvent();
            if (e.event == rt::Event::OpenWindow) {
                auto *tree = qobject_cast<QTreeView *>(win.controlWidget(2));
                // The click is sent, not posted, so it has been handled before the next line fills
                // in entry 7.
                QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), tree->viewport()->mapToGlobal(QPoint(5, 5)));
                QCoreApplication::sendEvent(tree->viewport(), &click);
                win.setValue(7, QStringLiteral("@n-15.2"));
                win.post(rt::Event::Accepted, 7);
            } else if (e.event == rt::Event::Accepted && e.control == 7) {
                // Row 1 is the first record, the 7, which the new picture must show as 7.00. The
                // state is read before Close is posted, while the window is still open.
                shown = win.displayedRow(2, 1).join(QLatin1Char('|'));
                format = win.format(2);
                entryHiddenAgain = win.isHidden(7) && win.isEnabled(2);
                win.post(rt::Event::Accepted, 3);
            }
        });
        (void)w->ask();
        ended = true;
    }));
    QElapsedTimer t;
    t.start();
    while (!ended && t.elapsed() < rt::test::HangMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    EXPECT_EQ(shown.trimmed(), QStringLiteral("7.00"));
    EXPECT_TRUE(format.contains(QStringLiteral("R(2)|M~Value~@n-15.2@"))) << format.toStdString();
    EXPECT_TRUE(entryHiddenAgain);
}

} // namespace
