// The orva program: builds the application and hands over to the start-up, which runs the
// frame until the user closes it.
#include <QApplication>

#include "main/programstart.h"
#include "runtime/core/wholefile.h"

int main(int argc, char **argv)
{
    rt::failWritesPastSizeLimit();
    QApplication app(argc, argv);
    orva::ProgramStart program;
    return program.run();
}
