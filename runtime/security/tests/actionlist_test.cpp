/*
 * Checks the text form of access rights: a "|"-separated list of action names per guarded
 * procedure, and a string of flags in which the character at an action's position grants or
 * refuses it. GuardedProcedures hands out the list for a procedure name, ActionList::entries
 * splits it back into the real actions, and ActionList::allows reads one flag. The procedure table
 * is reached through static calls, so what one test registers can still be there for the next.
 */
#include "runtime/security/actionlist.h"

#include <iterator>

#include <gtest/gtest.h>

#include "runtime/security/guardedprocedures.h"

namespace {

using rt::ActionList;
using rt::GuardedProcedures;

TEST(ActionList, RegisteredListsArePaddedTo251Entries)
{
    struct Case
    {
        const char *rightsName;
        int length;
    };
    // "Access|Insert:3|Change:3|Delete:3" is 33 characters with 3 of the 250 separators used.
    const Case cases[] = {
        {"AgentDeliveryAddress", 280},
        {"Agents", 286},
        {"Crops", 285},
        {"PackCodes", 298},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rightsName);
        const QString list = GuardedProcedures::actionList(QString::fromLatin1(c.rightsName));
        EXPECT_EQ(list.size(), c.length);
        EXPECT_EQ(list.count(QLatin1Char('|')), 250);
        EXPECT_TRUE(list.startsWith(QLatin1String("Access|")));
    }
    // The empty padding positions are dropped: 251 positions come back as the five named ones, in
    // order, since an action's place in the list is its flag number.
    EXPECT_EQ(ActionList::entries(GuardedProcedures::actionList(QStringLiteral("Agents"))),
              QStringList({QStringLiteral("Access"), QStringLiteral("Insert:3"),
                           QStringLiteral("Change:3"), QStringLiteral("Delete:3"),
                           QStringLiteral("DelAdr")}));
}

TEST(ActionList, PaddingKeepsAFullListAndCutsALongerOne)
{
    const QString full = ActionList::padded(QStringLiteral("Access|Delete"));
    // Padding a list that is already full must change nothing, so callers may pad twice.
    EXPECT_EQ(ActionList::padded(full), full);
    QString tooLong = QStringLiteral("Access");
    // 301 entries with 300 separators, so the last 50 have to be cut.
    for (int i = 0; i < 300; ++i)
        tooLong += QStringLiteral("|A");
    EXPECT_EQ(ActionList::padded(tooLong).count(QLatin1Char('|')), 250);
    // An empty text gives no entries, not one empty entry as a plain split would.
    EXPECT_EQ(ActionList::entries(QString()), QStringList());
}

TEST(ActionList, OnlyACharacterOneAllowsAndMissingPositionsRefuse)
{
    struct Case
    {
        const char *flags;
        int position;
        bool allowed;
    };
    // Positions count from 1, so 0 and -1 are refused like those past the end. In "1x1 " the "x"
    // and the space are present but still refuse.
    const Case cases[] = {
        {"1101", 1, true},  {"1101", 2, true},  {"1101", 3, false}, {"1101", 4, true},
        {"1101", 5, false}, {"11", 3, false},   {"", 1, false},     {"1", 0, false},
        {"1", -1, false},   {"1x1 ", 2, false}, {"1x1 ", 4, false}, {"Y", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " @" + std::to_string(c.position));
        EXPECT_EQ(ActionList::allows(QString::fromLatin1(c.flags), c.position), c.allowed);
    }
}

TEST(GuardedProcedures, FiftyProceduresAreKnownBeforeAnyIsOpened)
{
    const char *const guarded[] = {
        "Main", "DataSets", "EditDataSets", "EditBankDetail", "AgentDeliveryAddress",
        "CropVarieties", "Grades", "Suppliers", "Items", "VatRates", "MarketAccounts",
        "MarketDeductions", "PackStores", "PaletTypes", "Pickers", "Select4Lands",
        "TransporterCosts", "MaintainDNNotes", "Agents", "Crops", "PackCodes", "ActionTypes",
        "UnattachedGrades", "UnattachedVarieties", "UnattachedLands", "SelectItems", "Lands",
        "Farms", "Markets", "Seasons", "Transporters", "AveragePrices", "SalesAdvice",
        "SelectMemoLands", "SelectMemoStores", "InternalDeliveries", "Memowords", "Payments",
        "SelectSalesAccounts", "ItemPurchases", "ExportDestroyed", "ExportRejected",
        "ProdSalesAdvices", "DeliveryNotes", "DeliveryNotePayments", "DeliveryNoteNotes",
        "AgentTargets", "LandActions", "BuildPallets", "ReconcileTransport"};
    ASSERT_EQ(std::size(guarded), 50u);
    const QStringList names = GuardedProcedures::names();
    // Checks for presence only, because the table may hold further names. An unknown name would
    // give an empty list and fail the separator count too.
    for (const char *name : guarded) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
        EXPECT_EQ(GuardedProcedures::actionList(QString::fromLatin1(name)).count(QLatin1Char('|')), 250)
            << name;
    }

    // Looked up in lower case on purpose; the indexes below count from 0, the flags from 1.
    const QStringList main = ActionList::entries(GuardedProcedures::actionList(QStringLiteral("main")));
    ASSERT_EQ(main.size(), 32);
    EXPECT_EQ(main.at(2), QStringLiteral("Maint"));      // flag 3
    EXPECT_EQ(main.at(31), QStringLiteral("Manage"));    // flag 32
    EXPECT_EQ(GuardedProcedures::actionList(QStringLiteral("NoSuchProcedure")), QString());
}

TEST(GuardedProcedures, RegisteringAddsOrReplacesByNameWithoutCase)
{
    GuardedProcedures::registerProcedure(QStringLiteral("TestOnlyWindow"), QStringLiteral("Access|Print"));
    EXPECT_EQ(ActionList::entries(GuardedProcedures::actionList(QStringLiteral("testonlywindow"))).size(), 2);
    // The second call replaces the whole list, giving three entries and not five.
    GuardedProcedures::registerProcedure(QStringLiteral("TESTONLYWINDOW"),
                                         QStringLiteral("Access|Print|Export"));
    EXPECT_EQ(ActionList::entries(GuardedProcedures::actionList(QStringLiteral("TestOnlyWindow"))).size(), 3);
    // This search is case-sensitive, so it also shows that the first spelling survives the
    // replacement.
    EXPECT_TRUE(GuardedProcedures::names().contains(QStringLiteral("TestOnlyWindow")));
}

} // namespace
