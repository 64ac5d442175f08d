// The deliveries library's frame: its guarded procedures known with their ActionLists before any
// is opened, and its INIT entry handing its error handler to the record files.
#include <QStringList>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/security/actionlist.h"
#include "runtime/security/guardedprocedures.h"
#include "zrv05_export.h"

// Checks the library's start-up state from outside, without opening a window or a record file. One
// test looks up each guarded procedure's action list by name and compares it with a table; the
// other calls the INIT entry declared here and then walks the file ids, comparing each file
// manager's error handler by address.
ORVA_ZRV05_EXPORT void ZRV05_INIT(rt::ErrorHandler *errors, rt::IniFile *settings);

namespace {

TEST(DeliveriesFrame, TheFifteenGuardedProceduresCarryTheirActionLists)
{
    const struct
    {
        const char *name;
        // The expected entries in order, without the trailing separators; a suffix such as ":3" is
        // compared as part of its entry.
        const char *actions;
    } cases[] = {
        {"DeliveryNotes", "Access|SalesAdv|Print|Payment|Additions|Export|Insert:3|Change:3|Delete:3|PrnSales"},
        {"DeliveryNotePayments", "Access|Delete"},
        {"DeliveryNoteNotes", "Access|Insert:2|Change:2|Delete:2"},
        {"ExportDestroyed", "Access|Insert|Change|Delete"},
        {"ExportRejected", "Access|Insert|Change|Delete"},
        {"ProdSalesAdvices", "Access|Insert|Change|Delete"},
        {"AveragePrices", "Access|Insert:3|Change:3|Delete:3"},
        {"SalesAdvice", "Access|Insert:3|Change:3|Delete:3"},
        {"SelectMemoLands", "Access|Insert:3|Change:3|Delete:3"},
        {"SelectMemoStores", "Access|Insert:3|Change:3|Delete:3"},
        {"InternalDeliveries", "Access|Insert:3|Change:3|Delete:3"},
        {"Memowords", "Access|Insert:3|Change:3|Delete:3"},
        {"Payments", "Access|Insert:3|Change:3|Delete:3"},
        {"SelectSalesAccounts", "Access|Insert:3|Change:3|Delete:3"},
        {"ItemPurchases", "Access|Insert:3|Change:3|Delete:3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString list = rt::GuardedProcedures::actionList(QString::fromLatin1(c.name));
        // The separator count is the same however few entries a list has: "Access|Delete" uses one
        // between its entries and 249 after them.
        EXPECT_EQ(list.count(QLatin1Char('|')), 250);
        // Joining the entries gives the short form only if the empty places at the end are
        // dropped.
        EXPECT_EQ(rt::ActionList::entries(list).join(QLatin1Char('|')), QString::fromLatin1(c.actions));
    }
    // The list of the notes browse with its trailing separators: 323 characters.
    EXPECT_EQ(rt::GuardedProcedures::actionList(QStringLiteral("DeliveryNotes")).size(), 323);
}

TEST(DeliveriesFrame, InitGivesItsErrorHandlerToTheFilesOfTheLibrary)
{
    static rt::ErrorHandler mine;   // the file managers keep it for the rest of the process
    ZRV05_INIT(&mine, nullptr);
    using F = zrv01::FileId;
    // These ids are skipped, not checked for having another handler.
    const QList<F> others = {F::MrSpes, F::MrSum, F::QzA90, F::QzA92, F::QzA93, F::QzA94};
    int given = 0;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const auto id = F(i);
        SCOPED_TRACE(i);
        if (!others.contains(id)) {
            EXPECT_EQ(zrv01::access(id).errorHandler(), &mine);
            ++given;
        }
    }
    // Keeps the loop from passing on too few files: a new file id changes this count unless it is
    // added to the exceptions.
    EXPECT_EQ(given, 57);
}

} // namespace
