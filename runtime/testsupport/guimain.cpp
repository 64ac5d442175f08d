// main() of the window tests: folders of the process's own, then a QApplication (offscreen under
// CTest), which must exist before any widget.
#include <QApplication>

#include <gtest/gtest.h>

#include "runtime/testsupport/processhome.h"
#include "runtime/testsupport/windowhelpers.h"

namespace {

// No test starts with procedure threads another test left running or ending.
class EndProcedureThreads : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { rt::test::endProcedureThreads(); }
};

} // namespace

int main(int argc, char **argv)
{
    const rt::test::ProcessHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndProcedureThreads);
    return RUN_ALL_TESTS();
}
