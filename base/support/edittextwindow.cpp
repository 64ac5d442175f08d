// The dictionary's text editor: a text beside the token list, with an optional history of texts
// saved under names in an XML file per title in the current directory.
#include "base/support/prodictionaryclass.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "base/services/fieldqueue.h"
#include "base/services/proqclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace {

// Runs a modal editor on a working copy of a text and writes it back to the caller only when OK
// goes through. The history is read from its XML file before the window opens. After that it lives
// in memory, and the whole file is written again after each save or removal. The save and select
// dialogs are lambdas inside EDITTEXT that share its locals: the history, the name last used and
// the text last saved or opened. The code reaches controls by the enum numbers, which follow the
// order of the add calls in each window's constructor.
enum : int { WorkText = 1, TokenList, OpenButton, SaveButton, OkButton, CancelButton };
// Numbering starts again at 1 in each window, so a number means something only together with its
// own window. A control added in the middle of a constructor needs its enumerator at the same
// place here.
enum : int { TextList = 1, RemoveButton, SelectButton, CancelSelectButton };
enum : int { NamePrompt = 1, SaveName, SaveNameButton, CancelSaveButton };

// Limit in characters for the text on opening, for a token insertion and for the text field of the
// history. The text handed back is cut separately, to the caller's size.
constexpr int WorkSize = 4096;

class EditTextWindow final : public rt::Window
{
public:
    EditTextWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Edit"), QSize(300, 160))
    {
        setProcedureName(QStringLiteral("ProEditText"));
        add({.type = rt::ControlType::Text, .useName = QStringLiteral("?WORKTEXT")});
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?TOKENQ"), .format = QStringLiteral("100L(2)@s64@")});
        // Open and Save start hidden. The OpenWindow handler shows them when the text history is
        // enabled.
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OPENBUTTON"), .text = QStringLiteral("Open"), .hidden = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SAVEBUTTON"), .text = QStringLiteral("Save"), .hidden = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OKBUTTON"), .text = QStringLiteral("OK")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELBUTTON"), .text = QStringLiteral("&Cancel")});
    }
};

class SelectTextWindow final : public rt::Window
{
public:
    SelectTextWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Select"), QSize(200, 120))
    {
        setProcedureName(QStringLiteral("ProEditTextSelect"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?TEXTQ"), .format = QStringLiteral("100L(2)@s80@")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?REMOVEBUTTON"), .text = QStringLiteral("&Remove")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECTBUTTON"), .text = QStringLiteral("&Select"),
             .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELSELECTBUTTON"), .text = QStringLiteral("&Cancel")});
    }
};

class SaveTextWindow final : public rt::Window
{
public:
    SaveTextWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Save"), QSize(200, 40))
    {
        setProcedureName(QStringLiteral("ProEditTextSave"));
        setDialog(true);
        add({.type = rt::ControlType::Prompt, .useName = QStringLiteral("?PROMPT1"), .text = QStringLiteral("Name:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?SAVENAME"), .picture = QStringLiteral("@s80")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SAVENAMEBUTTON"), .text = QStringLiteral("Save"),
             .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCELSAVEBUTTON"), .text = QStringLiteral("&Cancel")});
    }
};

// One history entry. TEXTNAME is its key: saving under a name already in the list replaces that
// entry's text.
struct SavedText
{
    QString TEXTNAME;
    QString TEXT;
};

// Replaces character by character, so the length stays the same: "a\r\nb" becomes "a", two spaces
// and "b".
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

std::unique_ptr<rt::Window> PRODICTIONARYCLASS::editTextWindow() { return std::make_unique<EditTextWindow>(); }
std::unique_ptr<rt::Window> PRODICTIONARYCLASS::selectTextWindow() { return std::make_unique<SelectTextWindow>(); }
std::unique_ptr<rt::Window> PRODICTIONARYCLASS::saveTextWindow() { return std::make_unique<SaveTextWindow>(); }

// Returns true only after OK, and `text` is untouched otherwise. Saves and removals in the history
// are written at once, so Cancel does not undo them.
bool PRODICTIONARYCLASS::EDITTEXT(const QString &title, QString &text, bool singleLine, int size,
                                  const std::function<bool(const QString &)> &take)
{
    BEGINDELIMITER.clear();
    ENDDELIMITER.clear();
    const QString caption = rt::clipString(title);
    QString work = text.left(WorkSize);
    QString saveName, lastSaved;
    // Titles that give the same name share one history. The title "Names" gives Filter_Names.xml,
    // which LEGALIZEFILENAME may still change in place.
    QString fileName = QStringLiteral("Filter_") + caption + QStringLiteral(".xml");
    PROQCLASS::LEGALIZEFILENAME(fileName);
    std::vector<SavedText> history;
    // Import and export both build their queue here, so field labels, order and sizes agree
    // between writing and reading. Field 0 is the name, field 1 the text.
    auto queue = [] {
        return zrv01::FieldQueue({{QStringLiteral("Q:TextName"), zrv01::QueueFieldKind::Text, 80},
                                  {QStringLiteral("Q:Text"), zrv01::QueueFieldKind::Text, WorkSize}});
    };
    auto writeHistory = [&] {
        zrv01::FieldQueue q = queue();
        for (const SavedText &s : history) {
            q.setValue(0, s.TEXTNAME);
            q.setValue(1, s.TEXT);
            q.add();
        }
        PROQCLASS utility;
        (void)utility.EXPORTTOXML(q, rt::clipString(ROOTTAG), fileName, rt::clipString(STARTTAG));
    };
    if (ENABLETEXTHISTORY && QFileInfo::exists(fileName)) {
        zrv01::FieldQueue q = queue();
        PROQCLASS utility;
        (void)utility.IMPORTFROMXML(fileName, q, rt::clipString(ROOTTAG), rt::clipString(STARTTAG), false);
        for (qsizetype i = 0; i < q.records(); ++i) {
            q.get(i);
            // Names are clipped here just as runSave clips the typed one, so the two compare
            // equal. The text is taken as the queue gives it.
            history.push_back({rt::clipString(q.value(0)), q.value(1)});
        }
    }

    EditTextWindow w;
    // Reads the control each time, because `work` holds only the text the window opened with.
    auto currentWork = [&] { return w.value(WorkText).toString(); };
    // Changes `saveName` and `lastSaved` only when a name was accepted. The caller gets no result,
    // so OK goes on even if this dialog was cancelled.
    auto runSave = [&] {
        SaveTextWindow s;
        s.on(rt::Event::OpenWindow, 0, [&] {
            s.setCaption(rt::inLanguage("Save ", "Stoor ") + caption);
            // Offers the name last saved or opened, so saving again under it replaces that entry.
            s.setValue(SaveName, saveName);
            s.select(SaveName);
        });
        s.on(rt::Event::Accepted, SaveNameButton, [&] {
            const QString name = rt::clipString(s.value(SaveName).toString());
            if (name.isEmpty()) {
                s.select(SaveName);
                return;
            }
            QString t = currentWork();
            if (singleLine)
                t = oneLine(t);
            auto at = std::find_if(history.begin(), history.end(), [&](const SavedText &e) { return e.TEXTNAME == name; });
            if (at != history.end()) {
                at->TEXT = t;
            } else {
                // Inserts before the first greater name, or at the end if there is none: "b" goes
                // between "a" and "c". The comparison is by character code, so "Zoo" comes before
                // "apple".
                auto before = std::find_if(history.begin(), history.end(), [&](const SavedText &e) { return e.TEXTNAME > name; });
                history.insert(before, {name, t});
            }
            writeHistory();
            saveName = name;
            // For a single line text this is the form without line breaks, the same form OK
            // compares, so OK does not ask again straight after a save.
            lastSaved = t;
            s.close(rt::response::Completed);
        });
        s.on(rt::Event::Accepted, CancelSaveButton, [&] { s.close(rt::response::Cancelled); });
        (void)s.ask();
        s.kill();
    };
    auto runSelect = [&] {
        SelectTextWindow s;
        auto show = [&] {
            std::vector<QVariantList> rows;
            for (const SavedText &e : history)
                rows.push_back({e.TEXTNAME});
            s.setRows(TextList, rows);
        };
        s.on(rt::Event::OpenWindow, 0, [&] {
            s.setCaption(rt::inLanguage("Select ", "Kies ") + caption);
            show();
            if (!history.empty())
                s.setValue(TextList, 1);
        });
        auto take = [&] {
            const int row = s.value(TextList).toInt();
            // List rows count from 1, so row 1 is history[0]. A value outside the list does
            // nothing and leaves the dialog open.
            if (row < 1 || row > int(history.size()))
                return;
            // The editor's text is replaced without a question. Text and name are remembered
            // together, so that an unchanged text is not offered for saving at OK and Save
            // proposes its name.
            w.setValue(WorkText, history[size_t(row - 1)].TEXT);
            lastSaved = history[size_t(row - 1)].TEXT;
            saveName = history[size_t(row - 1)].TEXTNAME;
            s.close(rt::response::Completed);
        };
        s.on(rt::Event::Accepted, TextList, take);
        s.on(rt::Event::Accepted, SelectButton, take);
        s.on(rt::Event::Accepted, RemoveButton, [&] {
            const int row = s.value(TextList).toInt();
            if (row < 1 || row > int(history.size()))
                return;
            history.erase(history.begin() + (row - 1));
            writeHistory();
            if (history.empty()) {
                s.close(rt::response::Completed);
                return;
            }
            show();
            // Selects the entry that moved up into the gap, or the last one: after removing row 3
            // of 3, min(3, 2) selects row 2.
            s.setValue(TextList, std::min(row, int(history.size())));
        });
        s.on(rt::Event::Accepted, CancelSelectButton, [&] { s.close(rt::response::Cancelled); });
        (void)s.ask();
        s.kill();
    };

    bool result = false;
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setCaption(caption);
        w.setValue(WorkText, work);
        std::vector<QVariantList> rows;
        if (TOKENREPLACEQ)
            for (const TokenEntry &t : *TOKENREPLACEQ)
                rows.push_back({rt::clipString(t.TOKEN)});
        w.setRows(TokenList, rows);
        if (!rows.empty())
            w.setValue(TokenList, 1);
        if (ENABLETEXTHISTORY) {
            w.setHidden(OpenButton, false);
            w.setHidden(SaveButton, false);
            w.setEnabled(OpenButton, !history.empty());
        }
        w.select(WorkText);
    });
    w.on(rt::Event::Accepted, TokenList, [&] {
        const int row = w.value(TokenList).toInt();
        if (!TOKENREPLACEQ || row < 1 || row > int(TOKENREPLACEQ->size()))
            return;
        auto *editor = qobject_cast<QPlainTextEdit *>(w.controlWidget(WorkText));
        QString t = currentWork();
        // Qt counts the caret from 0 and INSERTTOKENINTOTEXT is given a position from 1, so a
        // caret at the very start is passed as 1. Without an editor widget the token goes to the
        // end.
        const int caret = editor ? editor->textCursor().position() + 1 : int(t.size()) + 1;
        const int after = INSERTTOKENINTOTEXT(rt::clipString((*TOKENREPLACEQ)[size_t(row - 1)].REPLACEVALUE), t, caret, WorkSize);
        w.setValue(WorkText, t);
        if (editor) {
            QTextCursor cursor = editor->textCursor();
            // The cursor is set only once the new text is in the control, since the position
            // counts in that text. The clamp keeps it inside the text.
            cursor.setPosition(std::clamp(after - 1, 0, int(t.size())));
            editor->setTextCursor(cursor);
        }
        w.select(WorkText);
    });
    w.on(rt::Event::Accepted, OpenButton, [&] {
        runSelect();
        // The select dialog may have removed the last entry, which leaves nothing to open.
        w.setEnabled(OpenButton, !history.empty());
    });
    w.on(rt::Event::Accepted, SaveButton, [&] {
        if (!rt::clipString(currentWork()).isEmpty())
            runSave();
        w.setEnabled(OpenButton, !history.empty());
    });
    w.on(rt::Event::Accepted, OkButton, [&] {
        QString t = currentWork();
        if (singleLine) {
            t = oneLine(t);
            w.setValue(WorkText, t);
        }
        // The check sees exactly the cut text that would be returned. A refusal keeps the window
        // open with nothing saved or handed back; without a check function the text is accepted.
        if (take && !take(t.left(size))) {
            w.select(WorkText);
            return;
        }
        // `lastSaved` is empty until something is saved or opened here, so a text that came from
        // the caller brings the question even when nobody edited it.
        if (ENABLETEXTHISTORY && t != lastSaved
            && rt::message(rt::inLanguage("Save changes", "Stoor veranderinge"), rt::inLanguage("Save", "Stoor"),
                           rt::MessageIcon::Exclamation, rt::inLanguage("&Yes|&No", "&Ja|&Nee"))
                == 1)
            runSave();
        text = t.left(size);
        result = true;
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, CancelButton, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
    return result;
}
