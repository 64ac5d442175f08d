// Message boxes, popup menus, the beep, the busy cursor and the file, printer and font dialogs.
// Each one stands in front of the calling thread's windows only and waits by yielding that
// thread, never by running a nested event loop: other threads' windows stay live meanwhile.
// When the thread is asked to end while one is open, it closes as if cancelled.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "runtime_export.h"

class QFont;
class QPrinter;

class QDialog;

namespace rt {

enum class MessageIcon : std::uint8_t { None, Information, Question, Exclamation, Hand };

// Shows `text` ("|" starts a new line) under `caption` with the buttons of `buttons` ("Yes|No",
// "Yes|Cascade|No"; empty: "OK") and returns the 1-based index of the one pressed. The
// `defaultButton` (1-based) has the focus and answers Enter. Closing the box without a button,
// or the thread ending, answers the last button (the one that changes nothing, by convention).
ORVA_RUNTIME_EXPORT int message(const QString &text, const QString &caption = QString(),
                                MessageIcon icon = MessageIcon::None, const QString &buttons = QString(),
                                int defaultButton = 1);

// How many message boxes this procedure thread has shown since it started: a caller that lets
// a step tell the user why it failed tells the user itself only when the step told nothing.
ORVA_RUNTIME_EXPORT quint64 messagesShown();

// `value` (a folder's or file's name) to stand in a message text as it is: its "|" shows as
// itself, not as a new line. For message texts only: other displays would show the stand-in.
ORVA_RUNTIME_EXPORT QString messageLiteral(const QString &value);

// Shows a popup menu at the mouse from "Insert|Change|-|Delete" ("-" is a separator, not
// counted; an item that starts with "~" is shown disabled and still counted, one that starts
// with "+" carries a tick) and returns the
// 1-based index of the chosen item; 0 when none was chosen.
ORVA_RUNTIME_EXPORT int popup(const QString &items);

ORVA_RUNTIME_EXPORT void beep();

// Makes a dialog of its own (outside the frame) wide enough that the window manager shows its
// whole title, in bold beside the title bar's icon and buttons. A message box sizes itself, so
// it is given the room in its layout.
ORVA_RUNTIME_EXPORT void keepTitleWhole(QDialog *dialog);

// Makes message boxes the way the error handler shows its standard messages (questions with
// Yes and No in the user's language, No the default), for every handler without a sink of its
// own. Called once at
// start-up by the main program.
ORVA_RUNTIME_EXPORT void installErrorMessageBoxes();

// Shows the busy cursor for its lifetime (nests).
class ORVA_RUNTIME_EXPORT BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// File dialogs: the chosen path, or nullopt when cancelled. `filter` as Qt writes it
// ("Text files (*.txt);;All files (*)").
ORVA_RUNTIME_EXPORT std::optional<QString> openFileDialog(const QString &caption, const QString &directory = QString(),
                                                          const QString &filter = QString());
ORVA_RUNTIME_EXPORT std::optional<QString> saveFileDialog(const QString &caption, const QString &directory = QString(),
                                                          const QString &filter = QString());
ORVA_RUNTIME_EXPORT std::optional<QString> directoryDialog(const QString &caption, const QString &directory = QString());
// Lets the user set up `printer`; false when cancelled (the printer is then unchanged).
ORVA_RUNTIME_EXPORT bool printerDialog(QPrinter &printer);
// The chosen font, or nullopt when cancelled.
ORVA_RUNTIME_EXPORT std::optional<QFont> fontDialog(const QFont &initial, const QString &caption = QString());

} // namespace rt
