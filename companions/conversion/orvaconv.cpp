// The orvaconv program: brings the record files of the data set in its current directory to the
// current layouts and repairs data of older versions. The main program runs it, waits, and takes
// a zero exit code as success.
#include <QApplication>

#include "companions/conversion/conversionwindow.h"
#include "runtime/core/wholefile.h"
#include "runtime/ui/message.h"

int main(int argc, char **argv)
{
    rt::failWritesPastSizeLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaConv"));
    rt::installErrorMessageBoxes();
    return orvaconv::runConversion(true);
}
