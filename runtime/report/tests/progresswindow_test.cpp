/*
 * Checks the progress window by itself, without a process behind it. The child widgets are found
 * by type, and the tests compare their texts and the bar's value after setPercent and
 * setControlText. The window never stops anything itself: cancelling or closing emits one request,
 * and the window stays up until its owner removes it.
 */
#include "runtime/report/progresswindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "runtime/core/picture.h"

namespace rt {
namespace {

// Gathers the texts of all labels, so a test can look for one without knowing which label shows
// it.
QStringList labelTexts(const ProgressWindow &window)
{
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

TEST(ProgressWindow, ShowsThePercentageAndTakesTranslatedTextsByControlNumber)
{
    ProgressWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Progress..."));
    window.setPercent(40);
    EXPECT_EQ(window.findChild<QProgressBar *>()->value(), 40);
    EXPECT_TRUE(labelTexts(window).contains(QStringLiteral("40% completed")));

    EXPECT_TRUE(window.setControlText(0, QStringLiteral("Vordering...")));
    // The text is a pattern whose %1 takes the percentage. It applies at once, as the label reads
    // 40% below without another setPercent.
    EXPECT_TRUE(window.setControlText(ProgressWindow::PercentText, QStringLiteral("%1% voltooi")));
    EXPECT_TRUE(window.setControlText(ProgressWindow::CancelButton, QStringLiteral("Kanselleer")));
    // The bar has no text to set and 9 is no control of this window, so both are turned down.
    EXPECT_FALSE(window.setControlText(ProgressWindow::Thermometer, QStringLiteral("x")));
    EXPECT_FALSE(window.setControlText(9, QStringLiteral("x")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vordering..."));
    EXPECT_TRUE(labelTexts(window).contains(QStringLiteral("40% voltooi")));
    EXPECT_EQ(window.findChild<QPushButton *>()->text(), QStringLiteral("Kanselleer"));
    // Values above 100 are held at 100.
    window.setPercent(140);
    EXPECT_EQ(window.percent(), 100);
}

TEST(ProgressWindow, OpensInAfrikaansWhenTheProgramIsAfrikaans)
{
    setPictureLanguage(2);
    ProgressWindow window;
    // Set back before the checks: the window must keep the language it was created in, and later
    // tests must not inherit this one.
    setPictureLanguage(1);
    window.setPercent(25);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vordering..."));
    EXPECT_TRUE(labelTexts(window).contains(QStringLiteral("25% voltooi")));
    EXPECT_EQ(window.findChild<QPushButton *>()->text(), QStringLiteral("Kanselleer"));
}

TEST(ProgressWindow, CancelAndClosingOnlyAskOnceAndTheWindowWaits)
{
    ProgressWindow window;
    window.show();
    QSignalSpy spy(&window, &ProgressWindow::cancelRequested);
    window.findChild<QPushButton *>()->click();
    // A second request by another route: it must not emit the signal again, and the window refuses
    // to close.
    window.close();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(window.isCancelRequested());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.findChild<QPushButton *>()->isEnabled());
}

} // namespace
} // namespace rt
