// The orva program: builds the application and hands over to the start-up, which runs the
// frame until the user closes it.
#include <QApplication>

#include "main/programstart.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orva::ProgramStart program;
    return program.run();
}
