// Another station writing the data set through a connection of its own, outside this process's
// record files, for the delivery window tests.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/integrity.h"

namespace deliverytest {

inline void otherStationWrites(const char *sql)
{
    ASSERT_TRUE(ACCESS_MrDelNH().open());
    const QString path = ACCESS_MrDelNH().file().databasePath();
    ACCESS_MrDelNH().close();
    EXPECT_EQ(rt::test::runAsAnotherStation(path, sql), QString());
}

} // namespace deliverytest
