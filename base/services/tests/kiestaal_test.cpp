/*
 * Walks the language choice window through a preview and a choice, against language tables written
 * fresh for the test. The window runs in a procedure thread while the test pumps events until it
 * has ended. An event hook plays the user: it notes the captions at each new selection and posts
 * the next step, and the results come back through captured locals.
 */
#include "base/services/kiestaal.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "base/services/languagesetup.h"
#include "base/services/protaalclass.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/testsupport/windowhelpers.h"

using zrv01::KiesTaalWindow;

namespace {

using rt::test::pumpUntil;

class KiesTaalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables have to exist before the engine is started on their directory.
        ASSERT_TRUE(zrv01::languagesetup::writeTables(dir.path() + QStringLiteral("/ZRVlan.vrx\\!")));
        engine.INIT(QStringLiteral("ZRV"), dir.path(), PROTAALCLASS::ModeTranslate, 1, 0, 0);
    }
    void TearDown() override
    {
        // Procedure threads end while the engine they may use still stands.
        rt::test::endProcedureThreads();
        engine.KILL();
    }

    rt::test::TempDir dir;
    PROTAALCLASS engine;
};

TEST_F(KiesTaalTest, HighlightedLanguagePreviewsItsCaptionsAndKiesMakesItCurrent)
{
    QStringList seen;
    bool ended = false;
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        KiesTaalWindow w;
        // Opened in English, the window highlights and previews the first row itself.
        w.addAfterEventHook([&](rt::Window &) {
            if (w.currentEvent().event != rt::Event::NewSelection
                || w.currentEvent().control != KiesTaalWindow::LanguageList)
                return;
            seen << w.caption() << w.text(KiesTaalWindow::ChooseButton) << w.text(KiesTaalWindow::CloseButton)
                 << w.text(KiesTaalWindow::LanguageTab) << w.headers(KiesTaalWindow::LanguageList).value(0);
            // Row 1 moves the highlight to row 2 and posts the selection event that brings the
            // hook back; row 2 accepts, which ends the loop.
            if (w.value(KiesTaalWindow::LanguageList).toInt() == 1) {
                w.setValue(KiesTaalWindow::LanguageList, 2);
                w.post(rt::Event::NewSelection, KiesTaalWindow::LanguageList);
            } else {
                w.post(rt::Event::Accepted, KiesTaalWindow::LanguageList);   // Enter on the list
            }
        });
        (void)w.ask();
        ended = true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    // Two passes of five texts: caption, choose button, close button, tab and list header, in
    // English and then in Afrikaans.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Choose Language"), QStringLiteral("&Choose"), QStringLiteral("Close"),
                                 QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("Kies Taal"),
                                 QStringLiteral("&Kies"), QStringLiteral("Klaar"), QStringLiteral("Taal"),
                                 QStringLiteral("Taal")}));
    EXPECT_EQ(engine.GETTAALNO(), 2);
}

} // namespace
