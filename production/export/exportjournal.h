// How the export file and the marks of its records become one step. The file is written under a
// temporary name beside its own (".OV2435.FVL.k2x9", held locked by the run that writes it), then
// given its name as a second link to the same file; the marks and a journal record naming both
// names are committed in one transaction; only then does the temporary name go, and the journal
// record after it. Whatever point a run is stopped at (a kill, a power cut), what it left tells
// the next run which way to go:
//
//   temporary name, no journal record    the marks were never committed: the temporary name and,
//                                        when it is the same file, the export file's name go
//   journal record                       the marks were committed: the temporary name goes and
//                                        the export file stays
//
// A temporary name whose lock another process holds belongs to a run still going, and is left.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "runtime/records/recordfile.h"

namespace zrv06::accounting {

struct Recovery;

// The export file while it is written under its temporary name: created and locked by create(),
// removed (with its lock) when the run does not keep it.
class PendingFile
{
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // A new temporary name beside `target`; false with `error` when none could be made.
    [[nodiscard]] bool create(const QString &target, QString *error);
    const QString &path() const { return m_path; }
    // The file takes `target` as its name too, or a copy of it where the folder has no hard links
    // (never replacing a file there): 0, or the errno.
    int linkTo(const QString &target);
    // The temporary name goes; the file stays under its own name.
    void release();

private:
    QString m_path;
    int m_lock = -1;
};

// The journal of export files being put in place: a small file of the data set, written in the
// export's transaction.
class ExportJournal
{
public:
    ExportJournal();
    [[nodiscard]] bool open();
    rt::RecordFile &file() { return m_file; }

    // Records that `temporary` has been given the name `target` (in the caller's transaction).
    [[nodiscard]] bool add(const QString &temporary, const QString &target);
    // The record last added goes (its run has finished).
    [[nodiscard]] bool removeAdded();

    // Settles what runs that were stopped left: every journal record, and every temporary name in
    // `directory` without a live run. Run it inside a transaction over the journal's file.
    [[nodiscard]] bool recover(const QString &directory, Recovery &recovery);

private:
    rt::RecordFile m_file;
    qint64 m_added = 0;
};

} // namespace zrv06::accounting
