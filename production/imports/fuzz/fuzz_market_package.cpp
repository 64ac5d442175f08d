// Any bytes as a market-data package: the zip is opened with libzip and only its expected entry
// read (bounded), then its lines routed into sales and payment lines; the bytes are also routed as
// a package text file themselves. Nothing may crash or read beyond the entry.
#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "production/imports/importfile.h"
#include "production/imports/marketpackage.h"
#include "runtime/zip/ziparchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList sales, payments;
    zrv06::imports::routePackageLines(zrv06::imports::importLines(bytes), &sales, &payments);

    const QString zip = dir.filePath(QStringLiteral("ID1.zip"));
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    QByteArray content;
    QString error;
    if (rt::zip::readArchiveEntry(zip, QStringLiteral("_ID1"), 1 << 20, &content, &error)) {
        if (content.size() > (1 << 20))
            __builtin_trap();
        zrv06::imports::routePackageLines(zrv06::imports::importLines(content), &sales, &payments);
    }
    return 0;
}
