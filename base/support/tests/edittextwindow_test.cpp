// The dictionary's text editor: tokens inserted at the caret, the single-line form, and the
// history of texts saved under names.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/dictionary/tests/dictionarytestsupport.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/support/prodictionaryclass.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

using namespace rt::test;

// Drives the modal editor from the test's thread while the EDITTEXT call that opened it waits on a
// procedure thread. edit() starts that call, waits for the window captioned "Land filter", hands
// it to the test's callback and then pumps events until the call has come back. The text goes in
// by reference, so a test reads the outcome from its own variable once edit() has returned. Two
// calls within one test share the data set's directory, which is how the second test finds the
// text that its first call saved.
class TextEditor : public WindowTest
{
protected:
    bool edit(QString &text, bool singleLine, const std::function<void(QWidget *)> &act)
    {
        bool ended = false, result = false;
        EXPECT_TRUE(rt::ProcedureThreads::start([&] {
            result = dictionary.EDITTEXT(QStringLiteral("Land filter"), text, singleLine);
            ended = true;
        }));
        EXPECT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Land filter")) != nullptr; }));
        pump();
        // The callback has to close the window with OK or Cancel: EDITTEXT returns only after
        // that, and the wait below depends on it.
        act(topLevel(QStringLiteral("Land filter")));
        EXPECT_TRUE(pumpUntil([&] { return ended; }));
        return result;
    }

    dicttest::DataSet dataSet;   // the current directory, where the history lies
    PRODICTIONARYCLASS dictionary;
};

} // namespace

TEST_F(TextEditor, TokensGoInAtTheCaretAndTheSingleLineFormHasNoLineBreaks)
{
    dictionary.ADDTOKEN(QStringLiteral("Description"), QStringLiteral("Land:Description"));
    // Position 1 lies between "a" and the line break, so this text shows both the insertion point
    // and what becomes of the break.
    QString text = QStringLiteral("a\nb");
    EXPECT_TRUE(edit(text, true, [&](QWidget *w) {
        EXPECT_FALSE(buttonIn(w, QStringLiteral("Open"))->isVisible());
        EXPECT_FALSE(buttonIn(w, QStringLiteral("Save"))->isVisible());
        auto *editor = w->findChild<QPlainTextEdit *>();
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);   // after "a"
        editor->setTextCursor(cursor);
        auto *tokens = w->findChild<QTreeWidget *>();
        // Emitting the signal stands for activating the first token with the mouse or the
        // keyboard.
        emit tokens->itemActivated(tokens->topLevelItem(0), 0);
        pump();
        // The token goes in with a blank before it, and the editor still holds the line break at
        // this point.
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("a Land:Description\nb"));
        buttonIn(w, QStringLiteral("OK"))->click();
    }));
    // The break turns into a blank on the way back to the caller: "a Land:Description\nb" comes
    // back as "a Land:Description b".
    EXPECT_EQ(text, QStringLiteral("a Land:Description b"));
    EXPECT_TRUE(dictionary.BEGINDELIMITER.isEmpty());
    EXPECT_TRUE(QDir(dataSet.path()).entryList({QStringLiteral("Filter_*")}).isEmpty());

    QString kept = QStringLiteral("x");
    EXPECT_FALSE(edit(kept, false, [&](QWidget *w) { buttonIn(w, QStringLiteral("&Cancel"))->click(); }));
    EXPECT_EQ(kept, QStringLiteral("x"));
}

TEST_F(TextEditor, TextsAreSavedUnderNamesAndTakenBack)
{
    dictionary.ENABLETEXTHISTORY = 1;
    QString text = QStringLiteral("Land:LandNumber > 5");
    EXPECT_TRUE(edit(text, false, [&](QWidget *w) {
        EXPECT_FALSE(buttonIn(w, QStringLiteral("Open"))->isEnabled());   // nothing kept yet
        buttonIn(w, QStringLiteral("Save"))->click();
        ASSERT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Save Land filter")) != nullptr; }));
        QWidget *save = topLevel(QStringLiteral("Save Land filter"));
        typeInto(save->findChild<QLineEdit *>(), QStringLiteral("big lands"));
        pressIn(save->findChild<QLineEdit *>(), Qt::Key_Return);   // Enter presses Save
        // Open can be enabled only once the name is stored, so the Save window has to be gone
        // before the button is looked at.
        ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Save Land filter")); }));
        pump();
        EXPECT_TRUE(buttonIn(w, QStringLiteral("Open"))->isEnabled());
        // Set up before OK is pressed, so that a question would be recorded here.
        dicttest::MessageBoxes boxes;
        buttonIn(w, QStringLiteral("OK"))->click();   // unchanged since saved: no question
        pump();
        EXPECT_TRUE(boxes.shown().empty());
    }));
    QFile file(QDir(dataSet.path()).filePath(QStringLiteral("Filter_Land filter.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(xml.contains(QLatin1String("<Filters>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<textname>big lands</textname>")));
    // The text is escaped for XML, so ">" lies in the file as "&gt;".
    EXPECT_TRUE(xml.contains(QLatin1String("<text>Land:LandNumber &gt; 5</text>")));
    file.close();

    // A new call takes the kept text back; a caller's text left unchanged is asked about.
    QString other = QStringLiteral("something else");
    dicttest::MessageBoxes no(QStringLiteral("No"));
    EXPECT_TRUE(edit(other, false, [&](QWidget *w) {
        buttonIn(w, QStringLiteral("Open"))->click();
        ASSERT_TRUE(pumpUntil([&] { return topLevel(QStringLiteral("Select Land filter")) != nullptr; }));
        // Select is pressed without choosing a row, as "big lands" is the one name saved so far.
        buttonIn(topLevel(QStringLiteral("Select Land filter")), QStringLiteral("&Select"))->click();
        ASSERT_TRUE(pumpUntil([&] { return !topLevel(QStringLiteral("Select Land filter")); }));
        pump();
        buttonIn(w, QStringLiteral("OK"))->click();
    }));
    EXPECT_EQ(other, QStringLiteral("Land:LandNumber > 5"));
    EXPECT_TRUE(no.shown().empty());
}
