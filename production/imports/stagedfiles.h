// The market-data files staged in a data set, known by their content: a small file of the data
// set to which a file's record is added in the same transaction as its staged lines, so that a
// file whose staging committed counts as read even when the program was stopped before the file
// took its history name. Reading it again stages nothing: the file is refused as imported
// before, or, still under the name it was staged from, given its history name.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "production/imports/importfile.h"

#include "zrv06_export.h"

namespace rt {
class FileManager;
class RecordFile;
} // namespace rt

namespace zrv06::imports {

enum class StagedKind : quint8 { Sales = 1, Payments = 2 };

// The file's record: its kind, its content's checksum and the path it was read from.
struct StagedFile
{
    StagedKind kind = StagedKind::Sales;
    QByteArray checksum;   // SHA-256 of its bytes, as hex
    QString path;          // absolute, as it was read
    qint64 firstRow = 0, lastRow = 0;   // the positions of the staging rows it added (0: none known)
};

// The data set's file of staged files (of the current directory, on the calling thread).
class ORVA_ZRV06_EXPORT StagedFiles
{
public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    [[nodiscard]] bool open();   // false: the thread's error status says why
    rt::RecordFile &file();

    // The file of this kind and content staged before (its path as it was read), nullopt when
    // there is none; false when the file could not be read (the thread's error status).
    [[nodiscard]] bool find(StagedKind kind, const QByteArray &checksum, std::optional<QString> *path);
    // Adds the file's record, in the caller's transaction over file(); a file of the same kind and
    // content added meanwhile (by another station) refuses it with DuplicateKey. The rows it
    // added are remembered beside it (rowsFile()) until one of them is transferred.
    [[nodiscard]] bool remember(const StagedFile &staged);

    // What a staging file's rows going tells the files of `kind` whose rows are remembered, in the
    // caller's transaction over file() and rowsFile(); `posted` holds the positions of the rows
    // transferred (ascending). A file with a row among them stays read and its rows are no longer
    // remembered. When `all` rows go (Zap), a file none of whose rows was transferred is
    // forgotten, so that it may be imported again, and no file's rows are remembered any more.
    // False when a read or write failed (the thread's error status says why).
    [[nodiscard]] bool rowsGone(StagedKind kind, const std::vector<qint64> &posted, bool all);
    rt::RecordFile &rowsFile();

private:
    struct Private;
    Private *d;
};

struct StagedLines
{
    bool ok = false;              // false: nothing was staged (`error` says why, or cancelled)
    bool cancelled = false;       // the user cancelled: nothing was staged
    int staged = 0;               // rows added
    RejectedLines rejected;       // lines refused: when there are any, nothing was staged
    bool stagedElsewhere = false; // a file of the same content was staged meanwhile (another station): nothing was
    QString error;                // why nothing was staged, in the user's words
};
// Stages a file's lines in one transaction over `staging` (and the staged files, with `remember`
// when given) when every one of them can be read, else none; rows already staged stay. `parse`
// reads a line into the staging file's buffer (no more than its first `most` characters, the rest
// never decoded: `parse` refuses a line that long): false for a blank line, or with the reason for
// a line that cannot be read. A file changed since its lines were read (lines.unchanged()) stages
// nothing, `error` saying so. A failed write rolls all of this file's rows back, and so does a
// `cancel` set meanwhile; `done` counts the lines handled (both may be null, and may be shared
// with another thread: the staging may run on a worker thread). Opens what it writes without the
// file managers' messages.
ORVA_ZRV06_EXPORT StagedLines stageLines(const ImportLines &lines, rt::FileManager &staging,
                                         const std::function<bool(const QString &line, QString *reason)> &parse, qsizetype most,
                                         const std::atomic<bool> *cancel, std::atomic<qint64> *done,
                                         const StagedFile *remember);

// The same path, as the file system names it: relative, dotted or linked names of one file are
// one path.
ORVA_ZRV06_EXPORT bool samePath(const QString &a, const QString &b);

} // namespace zrv06::imports
