// How the export file and the marks of its records become one step. The file is written under a
// temporary name beside its own (".OV2435.FVL.k2x9", held locked by the run that writes it), and
// before the file is made at all a journal record naming both names is committed, saying the
// marks are not: nothing a run puts in the folder is ever without its record. The file is then given its name as a second link to the same file, and the marks
// are committed in one transaction with the record, which from then on says they are; only then
// does the temporary name go, and the record after it. Whatever point a run is stopped at (a kill,
// a power cut), its record tells the next run which way to go:
//
//   marks not committed   the temporary name and, when this run made it, the export file's name go
//   marks committed       the temporary name goes and the export file stays
//
// Only names a record of the data set's own journal holds are ever touched: an accounting folder
// may be shared by several data sets and people, and a file that merely looks like a temporary
// name is not this data set's. A record whose run is still going is left: its run holds a lock of
// the data set (zrv01::trade::DirectoryLock) from before its record is written, and its temporary
// file locked once made. A record goes only once its file actions have succeeded.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "base/trade/paymententry.h"
#include "runtime/records/recordfile.h"
#include "zrv06_export.h"

namespace zrv06::accounting {

struct Recovery;

// The export file while it is written under its temporary name: the name chosen by choose(), the
// file made and locked by create(); removed when it goes before the run let go of it (letGo) or
// took the name away (release).
class PendingFile
{
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // A temporary name beside `target` that no file has; false with `error` when none is free.
    [[nodiscard]] bool choose(const QString &target, QString *error);
    // Makes the file of the name chosen, as any new file of the user's is, and locks it; false with
    // `error` when it cannot be made (a file of that name came meanwhile: it is left alone).
    [[nodiscard]] bool create(QString *error);
    const QString &path() const { return m_path; }
    // The file takes `target` as its name too, or a copy of it where the folder has no hard links
    // (never replacing a file there): 0, or the errno.
    int linkTo(const QString &target);
    // The temporary name goes; the file stays under its own name. False (errno set) when the
    // name could not be taken away.
    [[nodiscard]] bool release();
    // The run lets go of its file without removing anything: the journal settles its names.
    void letGo();

private:
    QString m_path;
    int m_lock = -1;
};

// The journal of export files being put in place: a small file of the data set, written before
// the export's transaction and in it.
class ORVA_ZRV06_EXPORT ExportJournal
{
public:
    ExportJournal();
    [[nodiscard]] bool open();
    rt::RecordFile &file() { return m_file; }

    // Records that the file to be written as `temporary` is to be named `target`, its marks not
    // committed (in the caller's transaction, committed before the file is made), and holds the
    // run's lock until the record goes or the journal does. False with `error` set.
    [[nodiscard]] bool reserve(const QString &temporary, const QString &target, QString *error);
    // The record reserved says its marks are committed (in the caller's transaction, with them).
    // False when the record is no longer there.
    [[nodiscard]] bool markCommitted();
    // The record reserved goes (its run has finished and its temporary name is gone, or it never
    // made its file). False, removing nothing, when the record at its place is no longer this
    // run's (another station's recovery took it, and another run's record may stand there).
    [[nodiscard]] bool removeReserved();
    // Settles the names of the record reserved, whose run did not commit its marks, and drops it
    // when every file action succeeded (in the caller's transaction).
    [[nodiscard]] bool settleReserved(Recovery &recovery);

    // Settles what runs that were stopped left: every journal record without a live run. Run it
    // inside a transaction over the journal's file.
    [[nodiscard]] bool recover(Recovery &recovery);

private:
    rt::RecordFile m_file;
    qint64 m_reserved = 0;
    QString m_temporary, m_target;
    zrv01::trade::DirectoryLock m_run;   // held while the record reserved is this run's
};

} // namespace zrv06::accounting
