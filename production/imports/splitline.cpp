// SPLITLINE; see splitline.h.
#include "production/imports/splitline.h"

void SPLITLINE(QStringList &fieldQueue, const QString &line, const QString &delimiter, int width)
{
    fieldQueue.clear();
    // Copies each view into a string of its own, so the queue does not depend on `line`.
    zrv06::forEachColumn(line, delimiter, width, [&fieldQueue](QStringView column) { fieldQueue << column.toString(); });
}
