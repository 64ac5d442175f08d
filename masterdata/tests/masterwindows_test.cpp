// The windows of the master-data procedures number their controls as translation and rights
// address them: list 1, Select 2, Insert 3, Edit 4, Delete 5, the sheet and its tabs, Close,
// Help; the settings form its prompts and entries in order, then OK and Cancel.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "masterdata/masterwindows.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/guardedprocedures.h"
#include "runtime/ui/window.h"

namespace {

// Each window is built by its factory function and asked for its declarations; nothing here opens
// it or runs its procedure. The checks are EXPECTs, so a wrong number is reported and the
// remaining controls and windows are still compared.
TEST(MasterWindows, ControlsStandWhereTranslationAndRightsFindThem)
{
    // One row for each list window that follows the common layout. A window belongs here only if
    // its list is control 1, its four buttons are 2 to 5 and its sheet is 6, because the loop
    // below has those numbers fixed.
    const struct
    {
        const char *name;
        // A plain function pointer, so the table builds nothing itself; each window is made when
        // the loop reaches its row.
        std::unique_ptr<rt::Window> (*make)();
        // The caption is what the user reads and need not resemble the procedure name: Pickers is
        // captioned "Harvesters". Neither can be derived from the other, so both are written out.
        const char *caption;
        int tabs;
        // The tabs are numbered straight after sheet 6, so this is 7 plus the number of tabs: 8
        // for VatRates with one tab, 9 for the others with two. Adding a tab to a window moves
        // Close and Help up by one.
        int close;
    } browses[] = {
        {"VatRates", zrv04::vatRatesWindow, "VAT Rates", 1, 8},
        {"PackStores", zrv04::packStoresWindow, "Pack Stores", 2, 9},
        {"PaletTypes", zrv04::paletTypesWindow, "Pallet Types", 2, 9},
        {"Pickers", zrv04::pickersWindow, "Harvesters", 2, 9},
    };
    for (const auto &b : browses) {
        // Every row goes through the same EXPECT lines, so without the name in the trace a failure
        // would not tell which window it came from.
        SCOPED_TRACE(b.name);
        // The factory hands over ownership, and the window is destroyed at the end of each pass,
        // before the next one is made.
        const auto w = b.make();
        EXPECT_EQ(w->procedureName(), b.name);
        EXPECT_EQ(w->structureName(), "QuickWindow");
        EXPECT_EQ(w->caption(), b.caption);
        EXPECT_EQ(w->type(1), rt::ControlType::List);
        // The text is compared with its ampersand, which marks the access key, so moving the key
        // to another letter fails here even though the visible word stays the same.
        EXPECT_EQ(w->text(2), "&Select");
        EXPECT_EQ(w->text(3), "&Insert");
        EXPECT_EQ(w->text(4), "&Edit");
        EXPECT_EQ(w->text(5), "&Delete");
        EXPECT_EQ(w->type(6), rt::ControlType::Sheet);
        // Looks the control up by its name and expects its number, which ties the two ways of
        // addressing Close together.
        EXPECT_EQ(w->number("?Close"), b.close);
        // Fixes the size of the window as well: a control added after Help leaves Close where it
        // was but still raises the last number.
        EXPECT_EQ(w->lastControl(), b.close + 1);   // Help
        EXPECT_TRUE(w->declarationsValid());
    }

    // The settings form has no list or standard buttons, so it is checked apart from the table.
    // Only some of its controls are sampled, spread from 1 to 23: a control inserted at 3, say,
    // would push every later one up and make OK 23 instead of 22.
    const auto specs = zrv04::programSpecsWindow();
    EXPECT_EQ(specs->procedureName(), "ProgramSpecs");
    EXPECT_EQ(specs->caption(), "Program Specifications");
    EXPECT_EQ(specs->text(1), "Price Evaluation &Units .:");
    // Prompts and entries alternate here: the prompt is control 1 and the picture belongs to the
    // entry after it, as with 13 and 14 below.
    EXPECT_EQ(specs->picture(2), "@n-10.2");
    EXPECT_EQ(specs->text(13), "Next available Delivery &Number .:");
    EXPECT_EQ(specs->picture(14), "@n_6");
    EXPECT_EQ(specs->tip(16), "The VuvuVad Data Directory");
    // The check box stands directly before OK and Cancel, so 21, 22 and 23 together fix the end of
    // the form.
    EXPECT_EQ(specs->type(21), rt::ControlType::Check);
    EXPECT_EQ(specs->number("?OK"), 22);
    EXPECT_EQ(specs->number("?Cancel"), 23);
    EXPECT_TRUE(specs->declarationsValid());
}

// The rights editor knows every guarded master window from the start.
TEST(MasterWindows, GuardedWindowsAreKnownToTheRightsEditorFromTheStart)
{
    // These are the same procedure names the windows in the test above report. The spelling must
    // match exactly, "PaletTypes" included, since the name is the only thing passed to the lookup.
    for (const char *name : {"VatRates", "PackStores", "PaletTypes", "Pickers"}) {
        SCOPED_TRACE(name);
        // A static call with nothing but the name: this test builds no window first, so the list
        // has to be there without one.
        const QString list = rt::GuardedProcedures::actionList(QString::fromLatin1(name));
        // Only the beginning is compared, so the order of these four entries matters, and so does
        // the separator closing the fourth.
        EXPECT_TRUE(list.startsWith("Access|Insert:3|Change:3|Delete:3|"));
        // Counts the separators of the whole list. The beginning checked above holds 4 of them, so
        // 246 more must follow; what stands between those is not looked at.
        EXPECT_EQ(list.count(QLatin1Char('|')), 250);
    }
}

} // namespace

namespace {

// One control as the window's design gives it; a null text or tip is not compared.
struct DesignControl
{
    // The control's number in its window, counted from 1. Numbers left out of a design are simply
    // not compared, so a list of controls may have gaps.
    int number;
    // Null and empty differ: nullptr skips the comparison, while "" would require the control to
    // have no text. The same holds for the tip.
    const char *text;
    const char *tip;
};

// The rows below fill this struct by position, so a member added or moved here means changing
// every row.
struct WindowDesign
{
    // Serves three purposes: the name the window must report, the label in the failure trace, and
    // the key into the table of first controls.
    const char *procedure;
    std::unique_ptr<rt::Window> (*make)();
    // Checked even where few controls are listed, so a control added to or dropped from the window
    // shows up although its neighbours are not in the row.
    int lastControl;
    QSize smallest;                          // empty: not given
    std::vector<DesignControl> controls;
    // For Items, {9, 8} says that button 9 has tab 8 as its parent.
    std::vector<std::pair<int, int>> onTab;  // button, the tab it sits on
};

// The standard buttons of a master list with the tips every list gives them, the sheet at `sheet`.
std::vector<DesignControl> standardList(std::vector<DesignControl> more)
{
    // Starts at 2 because control 1 is the list itself. A window whose buttons have other numbers
    // or tips cannot use this: PackCodes has Select at 3, and Crops speaks of "the highlighted
    // crop", so both spell out their rows.
    std::vector<DesignControl> c = {
        {2, "&Select", "Select the highlighted record"}, {3, "&Insert", "Insert a new record"},
        {4, "&Edit", "Edit the highlighted record"},     {5, "&Delete", "Delete the highlighted record"},
    };
    // The window's own controls are added to the four buttons. Agents passes five and gets nine
    // checks for its eleven controls, leaving 1 and 7 uncompared. Order does not matter, since
    // each entry carries its own number.
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

// For windows whose Close has this tip; the number differs, 10 in Agents and 9 in Suppliers. Rows
// that give {n, "Close", nullptr} instead compare the text alone.
DesignControl closeAt(int n) { return {n, "Close", "Close this window"}; }
DesignControl helpAt(int n) { return {n, nullptr, "Help on this topic"}; }

} // namespace

// Every master window declares its controls with the numbers, texts and tips of its design, so
// that translations and rights find them.
TEST(MasterWindows, ControlsMatchTheirDesign)
{
    // Texts and tips are matched character for character, so any change of wording, access key or
    // trailing " .:" in a window has to be made here too. An empty {} in a row stands for no
    // smallest size or no buttons on tabs.
    const WindowDesign designs[] = {
        {"Agents", zrv04::agentsWindow, 11, {},
         standardList({{6, "Deli&very Addresses", "Additional Delivery Addresses"}, {8, "Agent Code", nullptr},
                       {9, "Name", nullptr}, closeAt(10), helpAt(11)}),
         {}},
        {"EditAgents", zrv04::editAgentsWindow, 25, {},
         {{1, "&Agent Code .:", nullptr}, {2, nullptr, "The agents code"}, {21, "Crates Ret&urned .:", nullptr},
          {22, nullptr, "The number of crates returned"}, {23, "&OK", nullptr}, {24, "Cancel", nullptr},
          {25, "&Help", nullptr}},
         {}},
        {"EditAccounts", zrv04::editAccountsWindow, 18, {},
         {{1, "&Code .:", nullptr}, {9, "Default Values", nullptr}, {16, "&OK", nullptr}, {17, "Cancel", nullptr},
          {18, "&Help", nullptr}},
         {}},
        {"EditMarketAccounts", zrv04::editMarketAccountsWindow, 24, {},
         {{1, "&Account .:", nullptr}, {22, "&OK", nullptr}, {23, "Cancel", nullptr}, {24, "&Help", nullptr}}, {}},
        {"AgentDeliveryAddress", zrv04::agentDeliveryAddressWindow, 9, {},
         {{2, "&Select", "Select the highlighted address"}, {3, "&Insert", "Add a new record"},
          {4, "&Edit", "Edit the highlighted address"}, {5, "&Delete", "Delete the highlighted address"},
          {8, "Close", nullptr}},
         {}},
        {"EditDeliveryAddress", zrv04::editDeliveryAddressWindow, 13, {},
         {{1, "&Name .:", nullptr}, {2, nullptr, "To whom must it be delivered"}, {3, "Address &1 .:", nullptr},
          {4, nullptr, "Address line 1"}, {5, "Address &2 .:", nullptr}, {6, nullptr, "Address line 2"},
          {7, "&Market .:", nullptr}, {9, nullptr, "Look up Markets"}, {10, nullptr, "The market description"},
          {12, "Cancel", nullptr}, {13, "&Help", nullptr}},
         {}},
        {"Crops", zrv04::cropsWindow, 11, {},
         {{1, nullptr, "Highlight record and right click for more Options"},
          {2, "&Select", "Select the highlighted crop"}, {3, "&Insert", "Insert a new record"},
          {4, "&Edit", "Edit the highlighted crop"}, {5, "&Delete", "Delete the highlighted crop"},
          {6, "&Other", nullptr}, {8, "Crop Code", nullptr}, {9, "Description", nullptr}, {10, "Close", nullptr}},
         {}},
        {"CropVarieties", zrv04::cropVarietiesWindow, 10, {},
         standardList({{7, "Variety Code", nullptr}, {8, "Description", nullptr}, {9, "Close", nullptr}}), {}},
        {"Grades", zrv04::gradesWindow, 10, {},
         standardList({{7, "Grade Code", nullptr}, {8, "Description", nullptr}, {9, "Close", nullptr}}), {}},
        {"Suppliers", zrv04::suppliersWindow, 10, {},
         standardList({{7, "Supplier &Code", nullptr}, {8, "&Name", nullptr}, closeAt(9), helpAt(10)}), {}},
        {"Items", zrv04::itemsWindow, 11, QSize(247, 180),
         standardList({{7, "Desc&ription", nullptr}, {8, "S&upplier", nullptr}, {9, "Select a Supplier", nullptr},
                       closeAt(10), helpAt(11)}),
         {{9, 8}}},
        {"EditItems", zrv04::editItemsWindow, 18, {},
         {{2, "&Description .:", nullptr}, {3, nullptr, "The item description"}, {4, "Stoc&k On Hand .:", nullptr},
          {5, nullptr, "The stock on hand"}, {6, "Average Cost .:", nullptr}, {7, nullptr, "The average cost price"},
          {8, "Mi&nimum Level .:", nullptr}, {9, nullptr, "The minimum level to reorder"},
          {10, "Ma&ximum Level .:", nullptr}, {11, nullptr, "The maximum level to order to"},
          {12, "&Supplier .:", nullptr}, {13, nullptr, "Look Up Suppliers"}, {14, nullptr, "The suppliers name"},
          {15, nullptr, "The supplier"}, {16, "&OK", nullptr}, {17, "Cancel", nullptr}, {18, "&Help", nullptr}},
         {}},
        {"SelectBreakUpItems", zrv04::selectBreakUpItemsWindow, 5, {}, {{2, "&Select", nullptr}, {5, "Close", nullptr}},
         {}},
        {"PackCodes", zrv04::packCodesWindow, 13, {},
         {{2, nullptr, "Counts for Pack Codes"}, {3, "&Select", "Select the highlighted record"},
          {4, "&Insert", "Insert a new record"}, {5, "&Edit", "Edit the highlighted record"},
          {6, "&Delete", "Delete the highlighted record"}, {9, "Close", nullptr}, {11, "&Add", nullptr},
          {12, "&Change", nullptr}, {13, "&Remove", nullptr}},
         {}},
        {"EditPackCodes", zrv04::editPackCodesWindow, 18, {},
         {{2, "&Pack Code .:", nullptr}, {3, nullptr, "The packaging code"}, {4, "&Description .:", nullptr},
          {5, nullptr, "The description"}, {6, "Ite&ms .:", nullptr}, {7, "Select Items", nullptr},
          {8, "&Units .:", nullptr}, {9, nullptr, "How many kg one of them"}, {10, "D&escription .:", nullptr},
          {11, nullptr, "The description of the unit"}, {12, "Piece &Work Unit .:", nullptr},
          {13, nullptr, "The mass to meaure piece work in"}, {14, "De&scription .:", nullptr},
          {15, nullptr, "The piece work description"}, {16, "&OK", nullptr}, {17, "Cancel", nullptr},
          {18, "&Help", nullptr}},
         {}},
        {"EditCounts", zrv04::editCountsWindow, 15, {},
         {{2, "Crop .:", nullptr}, {3, nullptr, "The Crop Code"}, {4, nullptr, "The description of the crop"},
          {5, "Pack Code .:", nullptr}, {6, nullptr, "The packaging code"}, {7, nullptr, "The description"},
          {8, "&Count Code .:", nullptr}, {9, nullptr, "The count code"}, {10, "&Description .:", nullptr},
          {11, nullptr, "The description"}, {12, "&Size .:", nullptr}, {13, nullptr, "The size code of the fruit"},
          {15, "Cancel", nullptr}},
         {}},
        {"UnattachedGrades", zrv04::unattachedGradesWindow, 6, {},
         {{3, "&Insert", nullptr}, {4, "&Edit", nullptr}, {5, "&Delete", nullptr}, {6, "Close", nullptr}}, {}},
        {"UnattachedVarieties", zrv04::unattachedVarietiesWindow, 6, {},
         {{3, "&Insert", nullptr}, {4, "&Edit", nullptr}, {5, "&Delete", nullptr}, {6, "Close", nullptr}}, {}},
        {"EditUnattachedGrades", zrv04::editUnattachedGradesWindow, 9, {},
         {{2, "Grade .:", nullptr}, {3, nullptr, "The Grade code"}, {4, "Description .:", nullptr},
          {5, nullptr, "The description"}, {6, "&Crop .:", nullptr}, {9, "Cancel", nullptr}},
         {}},
        {"EditUnattachedVarieties", zrv04::editUnattachedVarietiesWindow, 9, {},
         {{2, "Variety .:", nullptr}, {3, nullptr, "The variety code"}, {5, nullptr, "The variety description"},
          {6, "&Crop .:", nullptr}, {9, "Cancel", nullptr}},
         {}},
        {"Farms", zrv04::farmsWindow, 12, {},
         standardList({{6, "&Lands", "Maintain Lands for this farm"},
                       {7, "&Unattached", "Fix Lands not attached to any farm"}, {9, "Farm Code", nullptr},
                       {10, "Description", nullptr}, {11, "Close", nullptr}}),
         {}},
        {"Lands", zrv04::landsWindow, 11, {},
         standardList({{6, "&Actions", nullptr}, {8, "Land Code", nullptr}, {9, "Description", nullptr},
                       {10, "Close", nullptr}}),
         {}},
        {"UnattachedLands", zrv04::unattachedLandsWindow, 6, {},
         {{3, "&Insert", nullptr}, {4, "&Edit", nullptr}, {5, "&Delete", nullptr}, {6, "Close", nullptr}}, {}},
        {"VatRates", zrv04::vatRatesWindow, 9, {}, standardList({{8, "Close", nullptr}}), {}},
        {"MarketAccounts", zrv04::marketAccountsWindow, 12, QSize(199, 180),
         standardList({{7, "&Account Code", nullptr}, {8, "Desc&ription", nullptr}, {9, "Account &Types", nullptr},
                       {10, "Select a Type", "Select a single type to filter on"}, {11, "Close", nullptr}}),
         {{10, 9}}},
        {"SelectAccountTypes", zrv04::selectAccountTypesWindow, 6, {},
         {{2, "&Select", nullptr}, {4, "&Type Code", nullptr}, {5, "&Description", nullptr}, {6, "Close", nullptr}},
         {}},
        {"Markets", zrv04::marketsWindow, 11, {},
         standardList({{6, "&Market Deductions", "Couple Market Accounts to the Market to calculate deductions"},
                       {8, "Market Code", nullptr}, {9, "Description", nullptr}, {10, "Close", nullptr}}),
         {}},
        {"MarketDeductions", zrv04::marketDeductionsWindow, 11, QSize(399, 168),
         standardList({{7, "&All", nullptr}, {8, "&Crop", nullptr},
                       {9, "Select a Crop", "Select a single crop to filter on"}, {10, "Close", nullptr}}),
         {{9, 8}}},
    };
    // Windows in which control 2 is a list as well or instead, with the type that control 1 must
    // then have. The key is a std::string so that the lookup compares the characters of the name
    // and not the pointer.
    const std::map<std::string, rt::ControlType> firstControl = {
        {"PackCodes", rt::ControlType::List}, {"UnattachedGrades", rt::ControlType::Group},
        {"UnattachedVarieties", rt::ControlType::Group}, {"UnattachedLands", rt::ControlType::Group}};
    for (const WindowDesign &design : designs) {
        SCOPED_TRACE(design.procedure);
        const auto w = design.make();
        EXPECT_EQ(w->procedureName(), design.procedure);
        EXPECT_TRUE(w->declarationsValid());
        EXPECT_EQ(w->lastControl(), design.lastControl);
        for (const DesignControl &c : design.controls) {
            // Nested inside the window's trace, so a failure reports both the window and the
            // control number.
            SCOPED_TRACE(c.number);
            if (c.text) {
                EXPECT_EQ(w->text(c.number), QString::fromUtf8(c.text));
            }
            if (c.tip) {
                EXPECT_EQ(w->tip(c.number), QString::fromUtf8(c.tip));
            }
        }
        for (const auto &[button, tab] : design.onTab) {
            // The parent is first shown to be a tab; otherwise a row with a wrong number could
            // match a sheet or group that happens to hold the button.
            EXPECT_EQ(w->type(tab), rt::ControlType::Tab);
            EXPECT_EQ(w->parent(button), tab);
        }
        // A default QSize is invalid and counts as empty, so rows with {} skip this. Items,
        // MarketAccounts and MarketDeductions are the ones that give a size.
        if (!design.smallest.isEmpty()) {
            EXPECT_EQ(w->designSize(), design.smallest);
        }
        // Windows not in the table get no check of their first control's type here.
        if (const auto it = firstControl.find(design.procedure); it != firstControl.end()) {
            EXPECT_EQ(w->type(1), it->second);
            // Holds for all four entries: behind a group in the three Unattached windows, and as
            // the second of two lists in PackCodes.
            EXPECT_EQ(w->type(2), rt::ControlType::List);
        }
    }
}
