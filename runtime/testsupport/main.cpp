// main() of the tests without windows: folders of the process's own, then the tests.
#include <gtest/gtest.h>

#include "runtime/testsupport/processhome.h"

int main(int argc, char **argv)
{
    const rt::test::ProcessHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
