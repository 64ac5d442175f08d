// The orva program as main.cpp builds it, with the start-up benchmark's probe: it ends once the
// first dialog is on the screen.
#include <QApplication>

#include "main/programstart.h"
#include "main/tests/dialogshownprobe.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orva::test::reportFirstDialogShown();
    orva::ProgramStart program;
    return program.run();
}
