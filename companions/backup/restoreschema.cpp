// A backup's record database judged by its schema; see restoreschema.h.
#include "companions/backup/restoreschema.h"

#include <memory>
#include <vector>

#include <sqlite3.h>

#include <QFile>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/keepingfiles.h"
#include "companions/conversion/layoutversions.h"
#include "runtime/core/language.h"
#include "runtime/records/storedschema.h"
#include "runtime/records/filedecl.h"
#include "runtime/zip/ziparchive.h"

namespace okaback {

namespace {

// The files a data set's record database may hold, with their current layouts.
std::vector<rt::StoredFile> dataSetFiles()
{
    // The list holds pointers to the declarations, not copies, so these must outlive it.
    // Declarations that are not keyed, are private to a thread or are an alias of another are left
    // out, so a table made for one of those gets no entry here.
    std::vector<rt::StoredFile> files;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const rt::FileDecl &decl = zrv01::fileDecl(zrv01::FileId(i));
        if (decl.kind == rt::FileKind::Keyed && !decl.threadPrivate && !decl.aliasOf)
            files.push_back({&decl, orvaconv::layoutVersion(decl.label)});
    }
    // The program's own keeping files beside them (the export's journal, the staged files).
    for (const rt::FileDecl *decl : zrv01::keepingFiles())
        files.push_back({decl, orvaconv::layoutVersion(decl->label)});
    return files;
}

// The schema judged through `db`.
QString judged(sqlite3 *db, bool olderLayouts)
{
    return rt::schemaProblem(db, {dataSetFiles(), int(orvaconv::layoutVersions().size()), olderLayouts});
}

QString unreadable(const QString &reason)
{
    return rt::inLanguage("it cannot be read (%1)", "dit kan nie gelees word nie (%1)").arg(reason);
}

} // namespace

QString schemaProblemInArchive(rt::zip::ArchiveReader &archive, const QString &entry, const QString &spillDir,
                               qint64 maxFilledBytes, bool olderLayouts, rt::zip::EntryFailure *failure)
{
    QString problem;
    QString error;
    // Two strings keep two outcomes apart: `error` says why the entry could not be read, `problem`
    // what the schema holds. A failed read returns `error`, even if the callback has already set
    // `problem`.
    if (!archive.readEntryDatabase(
            entry, spillDir, maxFilledBytes, [&problem, olderLayouts](sqlite3 *db) { problem = judged(db, olderLayouts); },
            failure, &error))
        return error;
    return problem;
}

QString schemaProblemInPlace(const QString &path, bool olderLayouts, rt::zip::EntryFailure *failure)
{
    QString problem;
    QString error;
    // A verdict counts only when the whole read succeeds, as for an archive's entry.
    if (!rt::zip::readDatabaseFile(
            path, [&problem, olderLayouts](sqlite3 *db) { problem = judged(db, olderLayouts); }, failure, &error))
        return error;
    return problem;
}

QString schemaProblemIn(const QString &path, bool olderLayouts)
{
    sqlite3 *raw = nullptr;
    // Read-only without the create flag: a missing file is an error here, not a new empty
    // database.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands out a connection even when opening fails, so it is owned before `rc` is
    // checked and the early return closes it too.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    // The text comes from `rc`, since `raw` is null when SQLite had no memory for a connection.
    // SQLite reads the file lazily, so a file that is no database can pass here and fail only in
    // the judging.
    if (rc != SQLITE_OK)
        return unreadable(QString::fromUtf8(sqlite3_errstr(rc)));
    return judged(db.get(), olderLayouts);
}

bool recordedLayoutsOf(sqlite3 *db, QHash<QString, int> *versions, QString *problem)
{
    // This needs a name: an unnamed temporary would be destroyed before the read below starts.
    const rt::JudgingBudget budget(db);
    return rt::recordedLayouts(db, int(orvaconv::layoutVersions().size()), versions, problem);
}

} // namespace okaback
