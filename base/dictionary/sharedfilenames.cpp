// The name globals of the shared files in the program directory.
#include "base/dictionary/sharedfilenames.h"

QString &GLO_SYS90()
{
    static QString name;
    return name;
}

QString &GLO_SYS92()
{
    static QString name;
    return name;
}

QString &GLO_A01()
{
    static QString name;
    return name;
}
