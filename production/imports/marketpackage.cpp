// The market-data package; see marketpackage.h.
#include "production/imports/marketpackage.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include "runtime/core/wholefile.h"
#include <QTime>

#include "base/dictionary/globals.h"
#include "production/imports/importfile.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/zip/ziparchive.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

} // namespace

// The ranges are compared as ASCII code units, so accented letters and digits of other scripts are
// refused, as are dots, blanks and path separators. An empty id is refused too, although
// unpackMarketPackage catches it first to give it a message of its own.
bool validSubscriberId(const QString &id)
{
    if (id.isEmpty() || id.size() > 128)
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Matching is case-sensitive and looks only at how a line begins. For "=== START _sales", "A",
// "=== END _sales", the first line is met while the section is still empty and goes nowhere, "A"
// goes to the sales, and the END line is held back and closes the section.
void routePackageLines(const QStringList &lines, QStringList *sales, QStringList *payments)
{
    sales->clear();
    payments->clear();
    QString section;
    for (const QString &line : lines) {
        if (section.startsWith(QLatin1String("=== START _sales")) && !line.startsWith(QLatin1String("=== END _sales")))
            sales->append(line);
        if (section.startsWith(QLatin1String("=== START _pay")) && !line.startsWith(QLatin1String("=== END _pay")))
            payments->append(line);
        // Must stay after both routing tests, or a START line would be routed into its own
        // section. Any other line beginning with "===" inside a section is routed and then ends
        // that section. Twenty characters are enough to hold the longest marker tested, which has
        // 16.
        if (line.startsWith(QLatin1String("===")))
            section = line.left(20);
    }
}

// Every line, the last included, gets a CR LF end, and the text is written as UTF-8 whatever
// encoding the lines were read from.
bool writeLinesFile(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return rt::replaceWholeFile(path, bytes, error);
}

UnpackedPackage unpackMarketPackage(const QString &dataDir, const QString &id)
{
    UnpackedPackage result;
    if (id.isEmpty()) {
        result.outcome = UnpackedPackage::Outcome::Refused;
        result.message = inLanguage("No TechnoFresh subscriber id is set in the program specifications, so no package was read.",
                                    "Geen TechnoFresh-intekenaar-id is in die programspesifikasies gestel nie, dus is geen pakket gelees nie.");
        return result;
    }
    if (!validSubscriberId(id)) {
        result.outcome = UnpackedPackage::Outcome::Refused;
        result.message = inLanguage("The TechnoFresh subscriber id \"%1\" in the program specifications may hold only "
                                    "letters, digits, \"-\" and \"_\". No package was read.",
                                    "Die TechnoFresh-intekenaar-id \"%1\" in die programspesifikasies mag net letters, "
                                    "syfers, \"-\" en \"_\" bevat. Geen pakket is gelees nie.")
                             .arg(id);
        return result;
    }
    const QDir dir(dataDir);
    const QString zipPath = dir.filePath(id + QStringLiteral(".zip"));
    // A missing package keeps the default outcome NoPackage, which the window shows as information
    // and not as a warning.
    if (!QFile::exists(zipPath)) {
        result.message = inLanguage("No market-data package %1 was found.", "Geen markdatapakket %1 is gevind nie.")
                             .arg(zipPath);
        return result;
    }
    QByteArray content;
    QString error;
    // Reading comes before any writing, so a failure here leaves "_Sales", "_Pay" and the zip as
    // they were.
    if (!rt::zip::readArchiveEntry(zipPath, QStringLiteral("_") + id, MaxImportFileBytes, &content, &error)) {
        result.outcome = UnpackedPackage::Outcome::Refused;
        result.message = inLanguage("The market-data package cannot be read; nothing was changed.|%1",
                                    "Die markdatapakket kan nie gelees word nie; niks is verander nie.|%1")
                             .arg(error);
        return result;
    }
    QStringList sales, payments;
    routePackageLines(importLines(content), &sales, &payments);
    // Each count points into the result and is set only after its file is written, so a section
    // without lines keeps 0.
    const struct { const QStringList *lines; const char *name; int *count; } outputs[] = {
        {&sales, "_Sales", &result.salesLines},
        {&payments, "_Pay", &result.paymentLines},
    };
    for (const auto &o : outputs) {
        if (o.lines->isEmpty())
            continue;
        // When "_Pay" fails after "_Sales" was written, the new "_Sales" stays. The zip keeps its
        // name, so the next run unpacks both again.
        if (!writeLinesFile(dir.filePath(QString::fromLatin1(o.name)), *o.lines, &error)) {
            result.outcome = UnpackedPackage::Outcome::Refused;
            result.message = inLanguage("The file %1 could not be written: %2", "Die lêer %1 kon nie geskryf word nie: %2")
                                 .arg(dir.filePath(QString::fromLatin1(o.name)), error);
            return result;
        }
        *o.count = int(o.lines->size());
    }
    // The package is kept under a name of its own day and time, so that it is not read twice.
    const int time = QTime::currentTime().msecsSinceStartOfDay() / 10 + 1;
    // The time counts hundredths of a second from midnight, starting at 1: 08:00:00.000 is
    // 28800000 ms and gives 2880001.
    const QString old = dir.filePath(id + QString::number(rt::today()) + QString::number(time) + QStringLiteral(".old"));
    // Set before the rename because the section files are already in place: a failed move adds a
    // message but does not undo the unpacking.
    result.outcome = UnpackedPackage::Outcome::Unpacked;
    // QFile::rename does not overwrite, so an existing file of that name makes the move fail and
    // the zip stays.
    if (!QFile::rename(zipPath, old))
        result.message = inLanguage("The package %1 could not be moved to %2; it will be read again next time.",
                                    "Die pakket %1 kon nie na %2 geskuif word nie; dit sal volgende keer weer gelees word.")
                             .arg(zipPath, old);
    return result;
}

} // namespace zrv06::imports
