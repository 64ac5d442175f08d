// What the master-data window tests share: a fresh data set as the current directory with a
// logged-in user holding chosen rights, a procedure run on a thread of its own with its window
// caught as it opens, message boxes answered as they appear, and the file managers' messages
// recorded.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include "runtime/core/errorhandler.h"
#include "runtime/testsupport/loggedinuser.h"
#include "runtime/testsupport/tempdir.h"

class QLineEdit;
class QTreeWidget;

namespace rt {
class FileManager;
class Window;
} // namespace rt

namespace mdtest {

// Answers every message box as soon as it shows: the button with text `click`, or Enter. Each
// box counts once, however often it is found still showing (a busy machine may not have handled
// the answer before the next look).
class MessageBoxes
{
public:
    explicit MessageBoxes(const QString &click = QString());
    void setClick(const QString &click) { m_click = click; }
    // false: each box is counted and left for the test to answer as the user does, once it has
    // the keys (through the window system on a real display).
    void setAnswering(bool answering) { m_answering = answering; }
    // Runs `shown` with each box's "caption: text" when it is first found, before it is answered
    // (another station's write while the user reads the question).
    void setOnShown(std::function<void(const QString &)> shown) { m_onShown = std::move(shown); }
    const QStringList &shown() const { return m_shown; }   // "caption: text"
    int count() const { return int(m_shown.size()); }

private:
    QString m_click;
    bool m_answering = true;
    std::function<void(const QString &)> m_onShown;
    QTimer m_timer;
    QStringList m_shown;
    QList<QPointer<QWidget>> m_counted;
};

class MasterTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's AccessFlags per rights name; call before start().
    void logIn(const std::vector<std::pair<QString, QString>> &rights);
    // Runs `body` on a new procedure thread; `window` is the first window it opens.
    void start(std::function<void()> body);
    // Waits until the window is open and its list shows `rows` rows (-1: any number).
    bool waitOpen(int rows = -1);
    bool waitEnded();
    // Processes events until `done` holds (at most 5 s).
    static bool waitFor(const std::function<bool()> &done);
    // Lets the window's thread handle what was posted.
    void settle();
    // Waits until `window` has handled every event queued before now, and the messages they
    // showed were answered: whatever those events do has happened, however busy the machine.
    static bool drain(rt::Window *window);
    // Presses `control` of `window` and waits for the next window to open; nullptr when none did.
    rt::Window *open(rt::Window *window, int control);
    // Puts `value` into a control of `window` and leaves it, as Tab does.
    void enter(rt::Window *window, int control, const QVariant &value);
    // Waits until `window` takes input again (the window it opened has closed).
    static bool back(rt::Window *window);
    // Types over `entry` of `window` as the user does: a click into it, End and Backspace over what
    // it holds once the window has done what the click set off, then the text, a character at a
    // time, through the X server on a real desktop. Call under ASSERT_NO_FATAL_FAILURE.
    static void typeOver(rt::Window *window, QLineEdit *entry, const QString &text);
    static void typeOver(rt::Window *window, int control, const QString &text);
    // `key` pressed as the user presses it, and what it set off in `window` done: once the program
    // has read the key, the window's events queued behind it are handled. Call under
    // ASSERT_NO_FATAL_FAILURE.
    static void pressKey(rt::Window *window, QKeyCombination key);
    // OK pressed in `form` once in English and once in Afrikaans is refused each time with one
    // box ending with that language's text, the form staying open; `nothingWritten` checks the
    // files after each. Call under ASSERT_NO_FATAL_FAILURE.
    // OK pressed in `form` in the user's language `language` is refused with one box (caught by
    // `boxes`) ending with `told`, the form staying open. Call under ASSERT_NO_FATAL_FAILURE.
    static void expectOkRefusedIn(rt::Window *form, const MessageBoxes &boxes, qint16 language, const char *told);
    void expectOkRefusedInEachLanguage(rt::Window *form, const char *english, const char *afrikaans,
                                       const std::function<void()> &nothingWritten);

    // The window's first list (control 1, or 2 behind a panel) and its widget.
    int listControl() const;
    QTreeWidget *list() const;
    // The entry box over a cell of the highlighted row (0-based column), or nullptr.
    QLineEdit *editor(int column) const;
    // Types into the entry of `column` of the row under edit, replacing what it holds.
    void type(int column, const QString &keys) const;
    // Presses `key` in the entry of `column` of the row under edit and lets the window handle it.
    void press(int column, Qt::Key key);
    int highlightedRow() const;               // 1-based
    QStringList shownRow(int row) const;      // 1-based, as the list shows it
    // Records in a file, counted on the test's own thread.
    static qint64 records(rt::FileManager &file);
    // Shows the windows opened from now on in `language` (1 English, 2 Afrikaans: translated by
    // the shipped language file, copied into the data set), with their pictures and the texts
    // built in code in that language; English again after the test.
    void showIn(qint16 language);

    rt::test::TempDir m_dir;
    QString m_previousDir;
    qint16 m_previousLanguage = 0;   // the user's language, put back after the test
    bool m_translating = false;       // showIn() started the translation of the windows
    std::unique_ptr<rt::test::LoggedInUser> m_user;
    rt::RecordingErrorSink m_errors;
    rt::Window *m_window = nullptr;   // the first window the procedure opened
    rt::Window *m_last = nullptr;     // the window opened last (a form, a lookup)
    int m_opened = 0;                 // windows opened so far
    bool m_ended = false;
};

// Fills a STRING field, blank-padded.
template<size_t N>
void setText(char (&field)[N], const char *text)
{
    size_t i = 0;
    for (; i < N && text[i]; ++i)
        field[i] = text[i];
    for (; i < N; ++i)
        field[i] = ' ';
}

template<size_t N>
QString text(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

} // namespace mdtest
