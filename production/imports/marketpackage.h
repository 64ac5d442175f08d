// The TechnoFresh market-data package: a zip named after the subscriber id, holding one text
// file "_<id>" with sales and payment sections, cut into the files "_Sales" and "_Pay" of the
// data set's directory for the readers. The zip is read with libzip, only its one expected
// entry; the id may hold only letters, digits, "-" and "_", so no path is ever built from it.
#pragma once

#include <QString>
#include <QStringList>

#include "zrv06_export.h"

namespace zrv06::imports {

// Whether `id` may name a package: one or more letters, digits, "-" or "_".
[[nodiscard]] ORVA_ZRV06_EXPORT bool validSubscriberId(const QString &id);

// The lines of the package text file routed into its sales and payment lines, marker lines
// decided by their leading characters (see the window's help): a line is routed before it can
// change the section, so an unterminated section takes the next START line as its last line.
ORVA_ZRV06_EXPORT void routePackageLines(const QStringList &lines, QStringList *sales, QStringList *payments);

struct UnpackedPackage
{
    enum class Outcome : quint8 { Unpacked, NoPackage, Refused } outcome = Outcome::NoPackage;
    QString message;       // what the user is told (in the user's language)
    int salesLines = 0;    // lines written to "_Sales" (0: the file was left as it was)
    int paymentLines = 0;  // lines written to "_Pay"
};

// Unpacks the package of subscriber `id` in `dataDir`: reads "_<id>" from "<id>.zip", writes
// "_Sales" and "_Pay" (each through a temporary file renamed into place, only when its section
// has lines), then moves the zip aside to "<id><day><time>.old". Nothing is changed when the id is
// not valid, the package is missing or cannot be read.
ORVA_ZRV06_EXPORT UnpackedPackage unpackMarketPackage(const QString &dataDir, const QString &id);

// Writes `lines` as the text file `path` through a temporary file renamed into place.
[[nodiscard]] ORVA_ZRV06_EXPORT bool writeLinesFile(const QString &path, const QStringList &lines, QString *error);

} // namespace zrv06::imports
