// Helpers of the window tests: run the event loop until something holds, find the windows that
// procedure threads opened, and leave no thread or hook behind for the next test.
#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace uitest {

// Processes events until `done` holds or `ms` pass; returns whether it held.
inline bool pumpUntil(const std::function<bool()> &done, int ms = 5000)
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

inline QPushButton *buttonIn(QWidget *parent, const QString &text)
{
    if (!parent)
        return nullptr;
    for (auto *b : parent->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Ends every thread a test left and clears the process-wide window hooks.
class WindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        rt::ProcedureThreads::shutdown(500);
        rt::ProcedureThreads::reset();
        rt::Window::clearGlobalHooks();
        pump();
    }
};

} // namespace uitest
