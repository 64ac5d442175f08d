// The help window; see helpwindow.h.
#include "main/helpwindow.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "main/frametext.h"

namespace orva {

namespace {

QPointer<QWidget> g_window;

QString pageFile(HelpPage page)
{
    switch (page) {
    case HelpPage::HowToUse: return QStringLiteral("usinghelp.html");
    case HelpPage::Contents:
    case HelpPage::Search: break;
    }
    return QStringLiteral("index.html");
}

} // namespace

QWidget *helpWindow()
{
    return g_window;
}

QWidget *showHelp(const QString &directory, HelpPage page)
{
    if (!g_window) {
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("orvaHelp"));
        window->resize(640, 520);
        auto *layout = new QVBoxLayout(window);
        auto *search = new QLineEdit(window);
        search->setObjectName(QStringLiteral("helpSearch"));
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setOpenExternalLinks(false);
        layout->addWidget(search);
        layout->addWidget(browser);
        // Enter finds the next place of the text on the page shown.
        QObject::connect(search, &QLineEdit::returnPressed, browser, [search, browser] {
            if (!browser->find(search->text())) {
                browser->moveCursor(QTextCursor::Start);
                (void)browser->find(search->text());
            }
        });
        g_window = window;
    }
    auto *browser = g_window->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    auto *search = g_window->findChild<QLineEdit *>(QStringLiteral("helpSearch"));
    g_window->setWindowTitle(frameText("Orva Help", "Orva Hulp"));
    search->setPlaceholderText(frameText("Search for help on ...", "Soek hulp oor ..."));
    browser->setSearchPaths({directory});
    const QString file = directory + QLatin1Char('/') + pageFile(page);
    if (QFileInfo::exists(file))
        browser->setSource(QUrl::fromLocalFile(file));
    else
        browser->setPlainText(frameText("The help page %1 is missing.", "Die hulpblad %1 ontbreek.").arg(file));
    g_window->show();
    g_window->raise();
    if (page == HelpPage::Search)
        search->setFocus();
    return g_window;
}

} // namespace orva
