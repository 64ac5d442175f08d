// The choose-language window and PROTAALCLASS::KIESTAAL, which runs it.
#include "base/services/kiestaal.h"

#include "base/services/protaalclass.h"
#include "base/services/structuretranslation.h"
#include "runtime/core/threadcontext.h"

namespace zrv01 {

namespace {
constexpr char Format[] = "80L(2)|M~Taal~@s25@";
}

KiesTaalWindow::KiesTaalWindow()
    : rt::Window(QStringLiteral("Window"), QStringLiteral("Kies Taal"))
{
    // The results of add() are not kept; the rest of the class reaches the controls through
    // constants such as Sheet and ChooseButton, so the order of these calls has to stay in step
    // with them.
    setProcedureName(QStringLiteral("KIESTAAL"));
    add({.type = rt::ControlType::List, .format = QString::fromLatin1(Format)});
    add({.type = rt::ControlType::Button, .text = QStringLiteral("&Kies"), .defaultButton = true});
    add({.type = rt::ControlType::Sheet});
    add({.type = rt::ControlType::Tab, .text = QStringLiteral("Taal"), .parent = Sheet});
    add({.type = rt::ControlType::Button, .text = QStringLiteral("Klaar")});
    // Opens the window's help page, as every Help button does.
    add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Help"), .text = QStringLiteral("Help")});

    // Kept in the order of the list's rows, so row n, counted from 1, is m_languages[n - 1];
    // showHighlighted() and choose() both depend on this.
    m_languages = PROTAALCLASS::languageRows();
    std::vector<QVariantList> rows;
    for (const PRO100Record &r : std::as_const(m_languages))
        rows.push_back({LanguageFile::string(r.TAALBESKRYF, 25)});
    setRows(LanguageList, rows);

    on(rt::Event::OpenWindow, 0, [this] {
        // A language number of 0 highlights the first row but posts no selection, so the window
        // keeps the texts it was built with. Any other number is used as the row, and the posted
        // event puts the window's texts in that language.
        const int current = PROTAALCLASS().GETTAALNO();
        setValue(LanguageList, current == 0 ? 1 : current);
        if (current != 0)
            post(rt::Event::NewSelection, LanguageList);
    });
    on(rt::Event::NewSelection, LanguageList, [this] { showHighlighted(); });
    // A double click or Enter on the list chooses, as the Kies button does.
    on(rt::Event::Accepted, LanguageList, [this] { post(rt::Event::Accepted, ChooseButton); });
    on(rt::Event::Accepted, ChooseButton, [this] { choose(); });
    // Leaves without STELTAAL(), so the language stays as it was.
    on(rt::Event::Accepted, CloseButton, [this] { close(rt::response::Cancelled); });
}

void KiesTaalWindow::showHighlighted()
{
    const int row = value(LanguageList).toInt();
    // toInt() gives 0 for a value that is not a number, so this also covers a list without a
    // selection; the texts then stay unchanged.
    if (row < 1 || row > m_languages.size())
        return;
    const PRO100Record &r = m_languages[row - 1];
    // Highlighting changes only the texts of this window, as a preview; the language itself is set
    // in choose().
    setCaption(LanguageFile::string(r.KIESTAALBYSKRIF, 40));
    const QString language = LanguageFile::string(r.TAALBYSKRIF, 20);
    (void)setFormat(LanguageList, structuretext::replaceHeaders(format(LanguageList), {language}));
    setText(LanguageTab, language);
    setText(ChooseButton, LanguageFile::string(r.KIESBYSKRIF, 20));
    setText(CloseButton, LanguageFile::string(r.KLAARBYSKRIF, 20));
    setText(HelpButton, LanguageFile::string(r.HELPBYSKRIF, 20));
}

void KiesTaalWindow::choose()
{
    const int row = value(LanguageList).toInt();
    if (row >= 1 && row <= m_languages.size())
        PROTAALCLASS().STELTAAL(m_languages[row - 1].TAALNO);
    close(rt::response::Completed);
}

} // namespace zrv01

void PROTAALCLASS::KIESTAAL()
{
    // The answer of ask() can be dropped because choose() has already set the language by the time
    // the window closes.
    zrv01::KiesTaalWindow window;
    (void)window.ask();
}
