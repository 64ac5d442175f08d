// The zip reader of the tests; see the header.
#include "runtime/testsupport/zipentries.h"

#include <QFile>

#include <zip.h>

namespace rt::test {

// Unpacks a zip held in memory into a map from entry name to content, for tests to look into.
// zipEntries() does the work on a read-only archive opened with consistency checks;
// zipFileEntries() feeds it a file's bytes. The result is all or nothing: one entry that cannot be
// opened or read in full gives std::nullopt. Of two entries with one name, the later wins.
std::optional<std::map<QString, QByteArray>> zipEntries(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // An opened archive owns its source and frees it in zip_discard(); after a failed open the
        // source is still ours.
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    std::map<QString, QByteArray> entries;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        zip_file_t *f = nullptr;
        ok = zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0
             && (f = zip_fopen_index(archive, zip_uint64_t(i), 0)) != nullptr;
        if (!ok)
            break;
        QByteArray data(qsizetype(st.size), '\0');
        // A short read counts as a failure, so a cut-off entry never passes for a whole one.
        ok = zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(f);
        entries[QString::fromUtf8(st.name)] = data;
    }
    zip_discard(archive);
    if (!ok)
        return std::nullopt;
    return entries;
}

std::optional<std::map<QString, QByteArray>> zipFileEntries(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return zipEntries(f.readAll());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace rt::test
