// SPLITLINE; see splitline.h.
#include "production/imports/splitline.h"

void SPLITLINE(QStringList &fieldQueue, const QString &line, const QString &delimiter, int width)
{
    fieldQueue.clear();
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1) == QLatin1Char(' '))
        --n;
    if (delimiter.isEmpty()) {
        if (n > 0)
            fieldQueue << line.left(qMin<qsizetype>(n, width));
        return;
    }
    qsizetype p = 0;
    while (p < n) {
        qsizetype q = line.indexOf(delimiter, p);
        if (q < 0 || q >= n) {
            fieldQueue << line.mid(p, qMin<qsizetype>(n - p, width));
            return;
        }
        fieldQueue << line.mid(p, qMin<qsizetype>(q - p, width));
        p = q + delimiter.size();
    }
}
