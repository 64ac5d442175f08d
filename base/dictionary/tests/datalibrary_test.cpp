// The data library's life cycle: its objects at load, each thread's managers from thread start
// to thread end, lazy initialisation at first use, the shared files' name globals, the private
// work file, and ZRV01_INIT/ZRV01_KILL running once.
#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/datalibrary.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "dictionarytestsupport.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fuzzymatcher.h"
#include "runtime/core/inifile.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/packed.h"

using dicttest::DataSet;
using dicttest::ProcedureThread;

namespace {

TEST(DataLibrary, EachThreadGetsItsOwnManagersAndThreadOneOnlyOnce)
{
    rt::FileManager *mainLand = &ACCESS_MrLand();
    rt::RelationManager *mainRelate = &RELATE_MrLand();

    // Running the start hooks again on the main thread must keep its managers, or references taken
    // earlier would point at released ones.
    rt::ThreadContext::mainThread().runStartHooks();
    EXPECT_EQ(&ACCESS_MrLand(), mainLand);

    rt::ThreadContext other(3);
    // ACCESS_ and RELATE_ answer for the current thread context, so the new one must be current
    // before its hooks run and its managers are compared.
    rt::ThreadContext::setCurrent(&other);
    other.runStartHooks();
    EXPECT_TRUE(zrv01::hasDictionary(other));
    EXPECT_NE(&ACCESS_MrLand(), mainLand);
    EXPECT_NE(&RELATE_MrLand(), mainRelate);
    // The start hooks only make the manager; it is initialised at its first use.
    EXPECT_FALSE(ACCESS_MrLand().isInitialised());
    other.runEndHooks();
    EXPECT_FALSE(zrv01::hasDictionary(other));
    // Without a context of its own the code is back on the main thread's, as the next check shows.
    // This must happen before the local context is destroyed.
    rt::ThreadContext::setCurrent(nullptr);

    EXPECT_EQ(&ACCESS_MrLand(), mainLand);
    EXPECT_TRUE(zrv01::hasDictionary(rt::ThreadContext::mainThread()));
}

TEST(DataLibrary, FirstUseInitialisesTheManagerOnce)
{
    // Declared before the thread, so it is destroyed after it: the thread's managers go while the
    // data set still exists.
    DataSet dataSet;
    ProcedureThread thread(2);
    rt::FileManager &land = ACCESS_MrLand();
    EXPECT_FALSE(land.isInitialised());
    ASSERT_TRUE(land.useFile());
    // The second call finds the manager initialised, so the count below stays at 1.
    ASSERT_TRUE(land.useFile());
    EXPECT_EQ(land.initialisationCount(), 1);
    ASSERT_EQ(land.keys().size(), 5u);
    EXPECT_EQ(land.keys()[0].description, "Land:LandNumberKey");
    EXPECT_TRUE(land.keys()[0].autoNumber);
    EXPECT_EQ(land.keys()[3].description, "Land:FarmNumberKey");
    EXPECT_FALSE(land.keys()[3].autoNumber);
    EXPECT_EQ(land.openMode(), 0x42);

    ASSERT_TRUE(ACCESS_MrPayD().useFile());
    // This key is described in words of its own, where the land keys above are described by their
    // names.
    EXPECT_EQ(ACCESS_MrPayD().keys()[PAYD_DNNUMBERKEY].description, "Delivery Note");
    EXPECT_EQ(ACCESS_MrW50().openMode(), 0x12);
}

TEST(DataLibrary, NewPurchaseHeaderStartsAsPackagingPurchase)
{
    DataSet dataSet;
    ProcedureThread thread(2);
    ASSERT_TRUE(ACCESS_MrPurcH().useFile());
    // Puts a 1 in the buffer first, so the 0 below can come only from priming the record.
    PURCH().PurchaseType = 1;
    ACCESS_MrPurcH().primeRecord();
    EXPECT_EQ(rt::test::packed(PURCH().PurchaseType), 0);
}

// The name global in force when the file opens decides which file opens.
TEST(DataLibrary, SharedFileNameIsReadAtEachOpen)
{
    DataSet dataSet;
    ProcedureThread thread(2);
    QDir(dataSet.path()).mkdir("a");
    QDir(dataSet.path()).mkdir("b");
    // The last part of the path names the file's table and the directory says where its orva.vrx
    // goes, so both names give a QzS90 table, each in a database of its own.
    const QString inA = dataSet.path() + "/a/QzS90";
    const QString inB = dataSet.path() + "/b/QzS90";

    GLO_SYS90() = inA;
    ASSERT_TRUE(ACCESS_QzS90().open());
    ACCESS_QzS90().primeRecord();
    dicttest::setText(S90().DataSetName, "Farm A");
    ASSERT_TRUE(ACCESS_QzS90().insert());
    // Closed before the global changes, because the name is read at the open and an open file
    // would keep the old one.
    ACCESS_QzS90().close();

    GLO_SYS90() = inB;
    ASSERT_TRUE(ACCESS_QzS90().open());
    // No records here means that the one inserted under a is not seen through b.
    EXPECT_EQ(ACCESS_QzS90().file().records(), 0);
    ACCESS_QzS90().close();

    GLO_SYS90() = inA;
    ASSERT_TRUE(ACCESS_QzS90().open());
    EXPECT_EQ(ACCESS_QzS90().file().records(), 1);
    ACCESS_QzS90().close();
    EXPECT_TRUE(QFileInfo::exists(dataSet.path() + "/a/orva.vrx"));
    EXPECT_TRUE(QFileInfo::exists(dataSet.path() + "/b/orva.vrx"));
    // The data set's own directory gets no database, because only the shared file was opened and
    // its global points elsewhere.
    EXPECT_FALSE(QFileInfo::exists(dataSet.path() + "/orva.vrx"));
}

// Two reports at once each work in a work file of their own: neither blocks nor sees the other.
TEST(DataLibrary, WorkFileIsPrivateToEachThread)
{
    DataSet dataSet;
    ProcedureThread first(2);
    ASSERT_TRUE(ACCESS_MrW50().open());
    W50().FarmNumber = 1;
    ASSERT_TRUE(ACCESS_MrW50().insert());
    {
        ProcedureThread second(3);
        ASSERT_TRUE(ACCESS_MrW50().open());
        EXPECT_EQ(ACCESS_MrW50().file().records(), 0);
        W50().FarmNumber = 2;
        ASSERT_TRUE(ACCESS_MrW50().insert());
        // Inserted twice so that the two threads' counts differ: 2 here against 1 in the first
        // thread's file.
        ASSERT_TRUE(ACCESS_MrW50().insert());
        EXPECT_EQ(ACCESS_MrW50().file().records(), 2);
        // Switches back while the second thread still holds its two records, so the count of 1
        // shows two separate files at the same moment.
        first.enter();
        EXPECT_EQ(ACCESS_MrW50().file().records(), 1);
    }
    // Entered again after the second thread has ended: its end must not take the first thread's
    // record with it.
    first.enter();
    EXPECT_EQ(ACCESS_MrW50().file().records(), 1);
}

// Load-time objects, then the first ZRV01_INIT wins; later INITs (also after a KILL) change
// nothing, and threads started afterwards report through the first caller's handler.
TEST(DataLibrary, InitKeepsTheFirstCallersHandler)
{
    // The checks on the load-time objects must come before the first ZRV01_INIT, which replaces
    // the error handler and the settings. After it INIMgr would name first.INI.
    ASSERT_NE(zrv01::GlobalErrors(), nullptr);
    EXPECT_EQ(ACCESS_MrLand().errorHandler(), zrv01::GlobalErrors());
    ASSERT_NE(zrv01::INIMgr(), nullptr);
    EXPECT_EQ(QFileInfo(zrv01::INIMgr()->fileName()).fileName(), "zrv01.INI");
    ASSERT_NE(zrv01::FuzzyMatcher(), nullptr);
    EXPECT_EQ(zrv01::FuzzyMatcher()->option(rt::FuzzyMatcher::NoCase), 1);
    EXPECT_EQ(zrv01::FuzzyMatcher()->option(rt::FuzzyMatcher::WordsOnly), 0);
    EXPECT_EQ(zrv01::AppNameDesc(), "Orva v6");

    // They outlive the test: the library keeps referring to them.
    static rt::RecordingErrorSink recorded;
    static rt::ErrorHandler first;
    static rt::ErrorHandler second;
    static rt::IniFile firstSettings("first.INI");
    static rt::IniFile secondSettings("second.INI");
    first.setSink(recorded.sink());

    ZRV01_INIT(&first, &firstSettings);
    ZRV01_INIT(&second, &secondSettings);
    EXPECT_EQ(zrv01::GlobalErrors(), &first);
    EXPECT_EQ(zrv01::INIMgr(), &firstSettings);
    // These managers existed before the call, and they too move to the new handler.
    EXPECT_EQ(ACCESS_MrLand().errorHandler(), &first);
    EXPECT_EQ(ACCESS_MrW50().errorHandler(), &first);

    ZRV01_KILL();
    // Neither the second handler nor the null settings take effect, since the library keeps the
    // first caller's handler even after a KILL.
    ZRV01_INIT(&second, nullptr);
    EXPECT_EQ(zrv01::GlobalErrors(), &first);

    DataSet dataSet;
    // Started after all the INIT calls, so its managers show which handler a new thread is given.
    ProcedureThread later(2);
    EXPECT_EQ(ACCESS_MrFarm().errorHandler(), &first);
    ASSERT_TRUE(ACCESS_MrFarm().open());
    // Both records carry the farm code KL: the first goes in and the second breaks the unique key.
    // The insert's result is dropped because one of the two is meant to fail, and the recorded
    // message is checked instead.
    for (int i = 0; i < 2; ++i) {
        ACCESS_MrFarm().primeRecord();
        dicttest::setText(FARM().FarmCode, "KL");
        (void)ACCESS_MrFarm().insert();
    }
    // Exactly one message: the first insert reports nothing, and the second reports its error
    // once.
    ASSERT_EQ(recorded.messages().size(), 1u);
    EXPECT_EQ(recorded.messages()[0].title, "Duplicate Key Error");
    // The key is named by what its field holds, as the dictionary describes it.
    EXPECT_EQ(recorded.messages()[0].text, "Adding this record creates a duplicate entry for the key: The farm code");
}

} // namespace
