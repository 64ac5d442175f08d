// The market-data files staged in a data set; see stagedfiles.h.
#include "production/imports/stagedfiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QFileInfo>

#include "base/dictionary/keepingfiles.h"
#include "production/imports/openedfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

// One record per staged file, its memo the path it was read from, and the staging rows each file
// added: declared with the data set's other files.
using StagedRecord = zrv01::StagedFileRecord;
using zrv01::StagedRowsRecord;

const rt::FileDecl &stagedDecl()
{
    return zrv01::stagedFilesDecl();
}

using zrv01::stagedRowsDecl;

} // namespace

struct StagedFiles::Private
{
    StagedRecord record{};
    rt::RecordFile file{stagedDecl(), &record};
    StagedRowsRecord rowsRecord{};
    rt::RecordFile rows{stagedRowsDecl(), &rowsRecord};
};

StagedFiles::StagedFiles() : d(new Private) {}

StagedFiles::~StagedFiles()
{
    delete d;
}

bool StagedFiles::open()
{
    return (d->file.isOpen() || d->file.open()) && (d->rows.isOpen() || d->rows.open());
}

rt::RecordFile &StagedFiles::file()
{
    return d->file;
}

rt::RecordFile &StagedFiles::rowsFile()
{
    return d->rows;
}

bool StagedFiles::find(StagedKind kind, const QByteArray &checksum, std::optional<QString> *path)
{
    path->reset();
    d->file.clearBuffer();
    d->record.Kind = quint8(kind);
    rt::toStringField(QString::fromLatin1(checksum), d->record.Checksum, int(sizeof d->record.Checksum));
    if (d->file.get(0)) {
        *path = QString::fromUtf8(d->file.memo());
        return true;
    }
    return d->file.errorCode() == rt::fileerror::NotFound;
}

bool StagedFiles::remember(const StagedFile &staged)
{
    d->file.clearBuffer();
    d->record.Kind = quint8(staged.kind);
    rt::toStringField(QString::fromLatin1(staged.checksum), d->record.Checksum, int(sizeof d->record.Checksum));
    d->record.Staged = rt::today();
    d->file.setMemo(staged.path.toUtf8());
    if (!d->file.add())
        return false;
    if (staged.firstRow <= 0)
        return true;
    d->rows.clearBuffer();
    d->rowsRecord.Kind = d->record.Kind;
    std::memcpy(d->rowsRecord.Checksum, d->record.Checksum, sizeof d->rowsRecord.Checksum);
    d->rowsRecord.FirstRow = qint32(staged.firstRow);
    d->rowsRecord.LastRow = qint32(staged.lastRow);
    return d->rows.add();
}

bool StagedFiles::rowsGone(StagedKind kind, const std::vector<qint64> &posted, bool all)
{
    // The files of this kind whose rows are remembered, then what becomes of each.
    struct Remembered
    {
        qint64 position;
        StagedRowsRecord record;
    };
    std::vector<Remembered> remembered;
    d->rows.clearBuffer();
    d->rowsRecord.Kind = quint8(kind);
    d->rows.setFromBuffer(0, 1);
    while (d->rows.next() && d->rowsRecord.Kind == quint8(kind))
        remembered.push_back({d->rows.position(), d->rowsRecord});
    if (d->rows.errorCode() != rt::fileerror::NoError && d->rows.errorCode() != rt::fileerror::NoRecord)
        return false;
    for (const Remembered &r : remembered) {
        const auto first = std::lower_bound(posted.begin(), posted.end(), qint64(r.record.FirstRow));
        const bool transferred = first != posted.end() && *first <= r.record.LastRow;
        if (!transferred && !all)
            continue;
        if (!transferred) {
            d->file.clearBuffer();
            d->record.Kind = r.record.Kind;
            std::memcpy(d->record.Checksum, r.record.Checksum, sizeof d->record.Checksum);
            if (d->file.get(0) && !d->file.remove())
                return false;
        }
        if (!d->rows.getPosition(r.position) || !d->rows.remove())
            return false;
    }
    return true;
}

StagedLines stageLines(const ImportLines &lines, rt::FileManager &staging,
                       const std::function<bool(const QString &, QString *)> &parse, qsizetype most,
                       const std::atomic<bool> *cancel,
                       std::atomic<qint64> *done, const StagedFile *remember)
{
    StagedLines result;
    const auto failed = [&result] {
        // A write that waited out another station's lock says so in the words every such write
        // uses, never the database's own.
        const rt::ThreadContext &thread = rt::ThreadContext::current();
        result.ok = false;
        result.error = thread.errorCode() == rt::fileerror::FileLocked ? rt::errorTemplate(rt::ErrorId::SavingElsewhere)
                                                                       : thread.errorText();
        result.staged = 0;
        return result;   // the guard rolls every row of this file back
    };
    const OpenedFiles files{&staging};
    StagedFiles known;
    if (!files.ok() || (remember && !known.open()))
        return failed();
    rt::Transaction transaction;
    std::vector<rt::RecordFile *> written{&staging.file()};
    if (remember) {
        written.push_back(&known.file());
        written.push_back(&known.rowsFile());
    }
    StagedFile file = remember ? *remember : StagedFile{};
    if (!transaction.begin(1, written))
        return failed();
    // One pass: every line is read, and added while no line has been refused; a file is staged
    // whole or not at all.
    ImportLines::Reader reader(lines);
    QString line;
    while (reader.next(&line, most)) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            result.staged = 0;
            return result;
        }
        if (done)
            ++*done;
        QString reason;
        if (!parse(line, &reason)) {
            if (!reason.isEmpty())
                result.rejected.add(int(reader.number()), reason);
            continue;
        }
        if (result.rejected.isEmpty()) {
            if (!staging.file().add())
                return failed();
            ++result.staged;
            file.lastRow = staging.file().position();
            if (file.firstRow == 0)
                file.firstRow = file.lastRow;
        }
    }
    result.ok = true;
    if (!result.rejected.isEmpty() || result.staged == 0) {
        result.staged = 0;
        return result;
    }
    if (remember && !known.remember(file)) {
        // Another station staged a file of this content meanwhile (its commit came first).
        result.stagedElsewhere = rt::ThreadContext::current().errorCode() == rt::fileerror::DuplicateKey;
        return failed();
    }
    // The file still holds what was read: a file still being written is not staged in part.
    if (QString changed; !lines.unchanged(&changed)) {
        result.ok = false;
        result.staged = 0;
        result.error = changed;
        return result;
    }
    if (!transaction.commit())
        return failed();
    return result;
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    const QString cx = x.canonicalFilePath(), cy = y.canonicalFilePath();
    if (!cx.isEmpty() && !cy.isEmpty())
        return cx == cy;
    return x.absoluteFilePath() == y.absoluteFilePath();
}

} // namespace zrv06::imports
