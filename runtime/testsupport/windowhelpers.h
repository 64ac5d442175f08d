// What the window tests share: run the event loop until something holds, find the windows and
// message boxes that procedure threads opened, type into entries, open a list's popup menu, and
// a fixture that leaves no procedure thread or window hook behind for the next test.
#pragma once

#include <functional>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "runtime/testsupport/hang.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace rt::test {

// Processes events until `done` holds or `ms` pass; returns whether it held.
inline bool pumpUntil(const std::function<bool()> &done, int ms = HangMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes the events waiting now, `turns` times.
inline void pump(int turns = 20)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// The visible top-level widget with this title (a window, a message box), or nullptr.
inline QWidget *topLevel(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

// The visible message box, or nullptr.
inline QMessageBox *messageBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The push button inside `parent` with this text, or nullptr.
inline QPushButton *buttonIn(QWidget *parent, const QString &text)
{
    if (!parent)
        return nullptr;
    const QList<QPushButton *> buttons = parent->findChildren<QPushButton *>();
    for (auto *b : buttons)
        if (b->text() == text)
            return b;
    // A text given without its Alt letter ("Print" for "Prin&t").
    for (auto *b : buttons)
        if (!text.contains(QLatin1Char('&')) && QString(b->text()).remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

// Replaces what the entry holds by typing `keys` into it, as a user does.
inline void typeInto(QLineEdit *entry, const QString &keys)
{
    ASSERT_TRUE(entry) << "no entry to type " << keys.toStdString() << " into";
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, keys);
}

// Presses one key in `widget` and lets the events it caused run.
inline void pressIn(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(widget) << "no widget to press a key in";
    QTest::keyClick(widget, key, modifiers);
    pump(100);
}

// The popup menu a window shows now (the runtime names it "orvaPopup"), or nullptr.
inline QMenu *shownPopup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible() && m->objectName() == QLatin1String("orvaPopup"))
            return m;
    return nullptr;
}

// Right-clicks `view` (a list's viewport) near its top-left corner and waits for the popup
// menu; nullptr when none opened.
inline QMenu *rightClick(QWidget *view)
{
    if (!view)
        return nullptr;
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    QMenu *menu = nullptr;
    pumpUntil([&] { return (menu = shownPopup()) != nullptr; });
    return menu;
}

// The menu's item with this text, or nullptr.
inline QAction *menuItem(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->text() == text)
            return a;
    // A text given without its letter ("Excel" for "&Excel").
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !text.contains(QLatin1Char('&')) && QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

// Ends every procedure thread a test left (asking each to end, then unwinding the rest) and lets
// new ones start. Every fixture whose tests run procedure threads calls it in its TearDown,
// before the objects those threads use go; the test programs' main() calls it after every test
// as well.
inline void endProcedureThreads()
{
    rt::ProcedureThreads::shutdown(500);
    rt::ProcedureThreads::reset();
    pump();
}

// A fixture for window tests that install window hooks of their own: threads ended and the
// process-wide window hooks cleared when each test ends, also when an assertion stopped it.
class WindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        endProcedureThreads();
        rt::Window::clearGlobalHooks();
        pump();
    }
};

} // namespace rt::test
