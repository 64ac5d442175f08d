// Deleting a report's page files when its preview has closed or the report was cancelled.
#include "runtime/report/pagequeue.h"

#include <QDir>
#include <QFile>

namespace rt {

void deletePageFiles(const PageQueue &queue)
{
    for (const QString &fileName : queue.fileNames())
        QFile::remove(fileName);
    // rmdir() removes a folder only when it is empty, so one that still holds other files stays.
    if (!queue.folder().isEmpty())
        QDir().rmdir(queue.folder());
}

} // namespace rt
