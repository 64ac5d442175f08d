// The okaback program: backs the data set of its current directory up into rotating zip files
// and restores them. The main program starts it in the chosen data set's directory and waits.
#include <QApplication>

#include "companions/backup/okabackwindows.h"
#include "runtime/core/wholefile.h"
#include "runtime/ui/message.h"

int main(int argc, char **argv)
{
    rt::failWritesPastSizeLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OkaBack"));
    rt::installErrorMessageBoxes();
    return okaback::runFrame();
}
