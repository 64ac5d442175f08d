// An entry's text replaced by the user's keys, as the window tests of the deliveries type: a click
// into it, End and Backspace over what it holds once the window has done what the click set off,
// then the text, a character at a time. The keys go through the X server on a real desktop.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include "masterdata/tests/masterdatafixture.h"
#include "runtime/testsupport/desktop.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace deliveriestest {

// The master-data fixture with the user's typing over an entry.
class TypingTest : public mdtest::MasterTest
{
protected:
    // `entry` belongs to `window`. Call under ASSERT_NO_FATAL_FAILURE.
    static void typeOver(rt::Window *window, QLineEdit *entry, const QString &text)
    {
        namespace desktop = rt::test::desktop;
        ASSERT_TRUE(entry) << "no entry to type " << text.toStdString() << " into";
        desktop::click(entry);
        ASSERT_TRUE(rt::test::pumpUntil([&] { return entry->hasFocus(); }));
        ASSERT_TRUE(drain(window));
        desktop::key(Qt::Key_End);
        for (qsizetype i = entry->text().size(); i > 0; --i)
            desktop::key(Qt::Key_Backspace);
        ASSERT_TRUE(rt::test::pumpUntil([&] { return entry->text().isEmpty(); })) << entry->text().toStdString();
        desktop::type(text);
        ASSERT_TRUE(rt::test::pumpUntil([&] { return entry->text() == text; })) << entry->text().toStdString();
    }
    // `key` pressed as the user presses it, and what it set off in `window` done: once the program
    // has read the key (on a real X server it comes a moment later), the window's events queued
    // behind it are handled. Call under ASSERT_NO_FATAL_FAILURE.
    static void pressKey(rt::Window *window, QKeyCombination key)
    {
        struct Seen : QObject
        {
            QKeyCombination key;
            bool seen = false;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->keyCombination() == key)
                    seen = true;
                return false;
            }
        } seen;
        seen.key = key;
        QCoreApplication::instance()->installEventFilter(&seen);
        rt::test::desktop::key(key);
        const bool read = rt::test::pumpUntil([&] { return seen.seen; });
        QCoreApplication::instance()->removeEventFilter(&seen);
        ASSERT_TRUE(read) << "the key never reached the program";
        ASSERT_TRUE(drain(window));
    }
    static void pressKey(rt::Window *window, Qt::Key key) { pressKey(window, QKeyCombination(key)); }

    static void typeOver(rt::Window *window, int control, const QString &text)
    {
        typeOver(window, qobject_cast<QLineEdit *>(window->controlWidget(control)), text);
    }
};

} // namespace deliveriestest
