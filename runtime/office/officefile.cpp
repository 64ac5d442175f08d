// Saving a finished Office package, encrypted or not, without ever leaving a partial or
// unprotected file under the target name. A package is saved only when it is whole: every XML
// part of it ends where its root element ends. Parts that a writer put together in files of a
// full temporary area come back cut short without any error on the way, and the disk that takes
// the file itself may take only part of it; neither is ever reported as a file written.
#include "runtime/office/officefile.h"

#include <memory>
#include <optional>

#include <QSaveFile>

#include <zip.h>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/officeencryption.h"

namespace rt::office {

namespace {

constexpr qsizetype HeadBytes = 512;   // enough for the XML declaration and the root's start tag
constexpr qsizetype TailBytes = 256;   // enough for the root's end tag and trailing blanks

struct ArchiveClose
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryClose
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// The name of the root element of an XML text that starts with `head`; empty when there is none.
QByteArray rootName(const QByteArray &head, qsizetype *rootAt)
{
    qsizetype at = 0;
    for (;;) {
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size())
            return {};
        const char next = head.at(at + 1);
        if (next != '?' && next != '!')
            break;
        at = head.indexOf('>', at);   // a declaration, comment or document type
        if (at < 0)
            return {};
    }
    qsizetype end = at + 1;
    while (end < head.size() && !QChar::isSpace(uchar(head.at(end))) && head.at(end) != '>' && head.at(end) != '/')
        ++end;
    *rootAt = at;
    return head.mid(at + 1, end - at - 1);
}

// Whether an XML part of `size` bytes that starts with `head` and ends with `tail` ends where its
// root element ends.
bool xmlPartWhole(const QByteArray &head, const QByteArray &tail, qint64 size)
{
    qsizetype rootAt = 0;
    const QByteArray root = rootName(head, &rootAt);
    if (root.isEmpty())
        return false;
    const QByteArray end = tail.trimmed();
    if (end.endsWith("</" + root + '>'))
        return true;
    // A root element that closes itself holds nothing: the whole part is in `head`.
    return size <= HeadBytes && end.endsWith("/>") && head.indexOf('<', rootAt + 1) < 0;
}

// Whether `package` is a whole zip archive whose XML parts are whole; `why` says what is not.
bool packageWhole(const QByteArray &package, QString *why)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    std::unique_ptr<zip_t, ArchiveClose> archive(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error)
                                                        : nullptr);
    if (!archive) {
        *why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        return false;
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries <= 0) {
        *why = QStringLiteral("no parts");
        return false;
    }
    for (zip_int64_t i = 0; i < entries; ++i) {
        const QByteArray name(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        std::unique_ptr<zip_file_t, EntryClose> part(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!part) {
            *why = QString::fromUtf8(zip_strerror(archive.get()));
            return false;
        }
        QByteArray head, tail;
        qint64 size = 0;
        char chunk[16384];   // small: this may run on a procedure thread's own stack
        zip_int64_t got = 0;
        while ((got = zip_fread(part.get(), chunk, sizeof chunk)) > 0) {
            size += got;
            if (head.size() < HeadBytes)
                head.append(chunk, qMin<qsizetype>(HeadBytes - head.size(), qsizetype(got)));
            tail.append(chunk, qsizetype(got));
            if (tail.size() > TailBytes)
                tail.remove(0, tail.size() - TailBytes);
        }
        if (got < 0 || !xmlPartWhole(head, tail, size)) {
            *why = QStringLiteral("the part %1 is cut short").arg(QString::fromUtf8(name));
            return false;
        }
    }
    return true;
}

} // namespace

bool officeFailure(OfficeError code, const QString &text)
{
    ThreadContext::current().setError(static_cast<int>(code), text);
    return false;
}

bool saveOfficeFile(const QByteArray &package, const QString &fileName, const QString &openPassword)
{
    QString cut;
    if (!packageWhole(package, &cut)) {
        return officeFailure(OfficeError::WriteFailed,
                             inLanguage("The file %1 could not be made whole (%2); the disk may be full. "
                                        "Nothing was written.",
                                        "Die lêer %1 kon nie volledig gemaak word nie (%2); die skyf is dalk vol. "
                                        "Niks is geskryf nie.")
                                 .arg(fileName, cut));
    }
    QByteArray bytes = package;
    if (!openPassword.isEmpty()) {
        std::optional<QByteArray> encrypted = encryptOfficePackage(package, openPassword);
        if (!encrypted) {
            return officeFailure(OfficeError::ProtectionFailed,
                                 inLanguage("The password could not be applied to %1, so the file was not "
                                            "written.",
                                            "Die wagwoord kon nie op %1 toegepas word nie, dus is die lêer nie "
                                            "geskryf nie.")
                                     .arg(fileName));
        }
        bytes = std::move(*encrypted);
    }
    // What the disk took is measured before the file takes the target's name: a write cut short
    // by a full disk is not always reported as an error.
    QSaveFile out(fileName);
    QString problem;
    if (!out.open(QIODevice::WriteOnly)) {
        problem = out.errorString();
    } else if (out.write(bytes) != bytes.size() || !out.flush()) {
        problem = out.errorString();
        out.cancelWriting();
    } else if (out.size() != bytes.size()) {
        problem = inLanguage("the disk took %1 of its %2 bytes and may be full",
                             "die skyf het %1 van die %2 grepe geneem en is dalk vol")
                      .arg(out.size())
                      .arg(bytes.size());
        out.cancelWriting();
    } else if (!out.commit()) {
        problem = out.errorString();
    }
    if (!problem.isEmpty()) {
        return officeFailure(OfficeError::WriteFailed,
                             inLanguage("The file %1 could not be written (%2).",
                                        "Die lêer %1 kon nie geskryf word nie (%2).")
                                 .arg(fileName, problem));
    }
    return true;
}

} // namespace rt::office
