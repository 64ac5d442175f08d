// What the reader of an archive and its reading of a database entry in place share; see
// ziparchive.h. Private to runtime/zip.
#pragma once

#include <memory>

#include <zip.h>

#include <QString>

#include "runtime/zip/ziparchive.h"

namespace rt::zip {

struct DiscardArchive
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct CloseEntry
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

struct ArchiveReader::Private
{
    QString path;
    QString openError;                                 // why it is not open
    std::unique_ptr<zip_t, DiscardArchive> archive;    // read from the one file opened

    // The index of the entry named exactly `name` that is a plain file; -1 with the reason in
    // `error` when it is no safe name, not there, or no plain file.
    zip_int64_t plainEntry(const QString &name, QString *error) const;
    // Why entry `index` cannot be opened or read on, in the user's language: encrypted, or
    // damaged or cut short, by what the zip library said of `failed` (the entry being read) or of
    // the archive.
    QString entryProblem(zip_uint64_t index, zip_file_t *failed = nullptr) const;
};

} // namespace rt::zip
