// The market-data files staged in a data set; see stagedfiles.h.
#include "production/imports/stagedfiles.h"

#include <cstring>
#include <vector>

#include <QFileInfo>

#include "production/imports/openedfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

// Laid out byte for byte as the file's fields, as every record buffer is.
#pragma pack(push, 1)
struct StagedRecord
{
    quint8 Kind;         // 1 sales, 2 payments
    char Checksum[64];   // SHA-256 of the file's bytes, as hex
    qint32 Staged;       // the day it was staged
};
#pragma pack(pop)
static_assert(sizeof(StagedRecord) == 69);

// One record per staged file; its memo holds the path it was read from (UTF-8).
const rt::FileDecl &stagedDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzImpF"), QStringLiteral("ImpF"),
                                                         QStringLiteral("Market-data files staged"))
                                         .diskName(QStringLiteral("QZIMPF"))
                                         .field(QStringLiteral("ImpF:Kind"), rt::FieldType::Byte)
                                         .string(QStringLiteral("ImpF:Checksum"), 64, QStringLiteral("@s64"))
                                         .field(QStringLiteral("ImpF:Staged"), rt::FieldType::Long)
                                         .memo(QStringLiteral("ImpF:Path"), 4096, true)
                                         .key("ImpF:ContentKey", {"ImpF:Kind", "ImpF:Checksum"},
                                              rt::KeyUnique | rt::KeyCaseSensitive)
                                         .build(sizeof(StagedRecord));
    return decl;
}

} // namespace

struct StagedFiles::Private
{
    StagedRecord record{};
    rt::RecordFile file{stagedDecl(), &record};
};

StagedFiles::StagedFiles() : d(new Private) {}

StagedFiles::~StagedFiles()
{
    delete d;
}

bool StagedFiles::open()
{
    return d->file.isOpen() || d->file.open();
}

rt::RecordFile &StagedFiles::file()
{
    return d->file;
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
    return d->file.add();
}

StagedLines stageLines(const ImportLines &lines, rt::FileManager &staging,
                       const std::function<bool(const QString &, QString *)> &parse, const std::atomic<bool> *cancel,
                       std::atomic<qint64> *done, const StagedFile *remember)
{
    StagedLines result;
    const auto failed = [&result] {
        result.error = rt::ThreadContext::current().errorText();
        result.staged = 0;
        return result;   // the guard rolls every row of this file back
    };
    const OpenedFiles files{&staging};
    StagedFiles known;
    if (!files.ok() || (remember && !known.open()))
        return failed();
    rt::Transaction transaction;
    std::vector<rt::RecordFile *> written{&staging.file()};
    if (remember)
        written.push_back(&known.file());
    if (!transaction.begin(1, written))
        return failed();
    // One pass: every line is read, and added while no line has been refused; a file is staged
    // whole or not at all.
    ImportLines::Reader reader(lines);
    QString line;
    while (reader.next(&line)) {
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
        }
    }
    result.ok = true;
    if (!result.rejected.isEmpty() || result.staged == 0) {
        result.staged = 0;
        return result;
    }
    if ((remember && !known.remember(*remember)) || !transaction.commit())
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
