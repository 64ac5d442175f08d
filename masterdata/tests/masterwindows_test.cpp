// The windows of the master-data procedures number their controls as translation and rights
// address them: list 1, Select 2, Insert 3, Edit 4, Delete 5, the sheet and its tabs, Close,
// Help; the settings form its prompts and entries in order, then OK and Cancel.
#include <gtest/gtest.h>

#include "masterdata/masterwindows.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/ui/window.h"

namespace {

TEST(MasterWindows, ControlsStandWhereTranslationAndRightsFindThem)
{
    const struct
    {
        const char *name;
        std::unique_ptr<rt::Window> (*make)();
        const char *caption;
        int tabs;
        int close;
    } browses[] = {
        {"VatRates", zrv04::vatRatesWindow, "VAT Rates", 1, 8},
        {"PackStores", zrv04::packStoresWindow, "Pack Stores", 2, 9},
        {"PaletTypes", zrv04::paletTypesWindow, "Palet Types", 2, 9},
        {"Pickers", zrv04::pickersWindow, "Pickers", 2, 9},
    };
    for (const auto &b : browses) {
        SCOPED_TRACE(b.name);
        const auto w = b.make();
        EXPECT_EQ(w->procedureName(), b.name);
        EXPECT_EQ(w->structureName(), "QuickWindow");
        EXPECT_EQ(w->caption(), b.caption);
        EXPECT_EQ(w->type(1), rt::ControlType::List);
        EXPECT_EQ(w->text(2), "&Select");
        EXPECT_EQ(w->text(3), "&Insert");
        EXPECT_EQ(w->text(4), "&Edit");
        EXPECT_EQ(w->text(5), "&Delete");
        EXPECT_EQ(w->type(6), rt::ControlType::Sheet);
        EXPECT_EQ(w->number("?Close"), b.close);
        EXPECT_EQ(w->lastControl(), b.close + 1);   // Help
        EXPECT_TRUE(w->declarationsValid());
    }

    const auto specs = zrv04::programSpecsWindow();
    EXPECT_EQ(specs->procedureName(), "ProgramSpecs");
    EXPECT_EQ(specs->caption(), "Program Specifications");
    EXPECT_EQ(specs->text(1), "Price Evaluation &Units .:");
    EXPECT_EQ(specs->picture(2), "@n-10.2");
    EXPECT_EQ(specs->text(13), "Next available &Delivery Number .:");
    EXPECT_EQ(specs->picture(14), "@n_6");
    EXPECT_EQ(specs->tip(16), "The VuvuVad Data Directory");
    EXPECT_EQ(specs->type(21), rt::ControlType::Check);
    EXPECT_EQ(specs->number("?OK"), 22);
    EXPECT_EQ(specs->number("?Cancel"), 23);
    EXPECT_TRUE(specs->declarationsValid());
}

// The rights editor knows every guarded master window from the start.
TEST(MasterWindows, GuardedWindowsAreKnownToTheRightsEditorFromTheStart)
{
    for (const char *name : {"VatRates", "PackStores", "PaletTypes", "Pickers"}) {
        SCOPED_TRACE(name);
        const QString list = rt::GuardedProcedures::actionList(QString::fromLatin1(name));
        EXPECT_TRUE(list.startsWith("Access|Insert:3|Change:3|Delete:3|"));
        EXPECT_EQ(list.count(QLatin1Char('|')), 250);
    }
}

} // namespace
