// The queue of a report's page files: one full path per page, in page order. The report engine
// fills it; the previewer reads it and never changes it; the report deletes the files it names
// with deletePageFiles() once the preview has closed or the report was cancelled.
#pragma once

#include <QStringList>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT PageQueue
{
public:
    void append(const QString &fileName) { m_fileNames.append(fileName); }
    void clear() { m_fileNames.clear(); }
    qsizetype count() const { return m_fileNames.size(); }
    bool isEmpty() const { return m_fileNames.isEmpty(); }
    // The path of page `index` (0-based).
    const QString &at(qsizetype index) const { return m_fileNames.at(index); }
    const QStringList &fileNames() const { return m_fileNames; }

    // The temporary folder that the report engine made for these pages, or empty.
    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }

private:
    QStringList m_fileNames;
    QString m_folder;
};

// Deletes every page file that `queue` names, in order. A file that is already gone or cannot
// be deleted is skipped silently and the rest are still deleted; the engine's own folder()
// goes too when nothing else is left in it. The queue keeps its entries.
ORVA_RUNTIME_EXPORT void deletePageFiles(const PageQueue &queue);

} // namespace rt
