// PDF encryption: in one pass as the report renderer writes (pdfstreamencryption.cpp), through qpdf
// for a PDF of any other form. The owner password comes from libsodium's random generator, is
// handed to the encryption and wiped; it is never stored, shown or logged. qpdf reports failures by
// exception; they stop here and become the thread's error status.
#include "runtime/office/pdfprotection.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>
#include <sodium.h>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/pdfstreamencryption.h"
#include "runtime/report/pagerenderer.h"

namespace rt::office {

namespace {

// Bits of the PDF encryption dictionary's permission entry.
constexpr std::int32_t BitPrint = 4;      // bit 3
constexpr std::int32_t BitModify = 8;     // bit 4
constexpr std::int32_t BitCopy = 16;      // bit 5
constexpr std::int32_t BitAnnotate = 32;  // bit 6
constexpr std::int32_t BitFillForms = 256;   // bit 9
constexpr std::int32_t BitAssemble = 1024;   // bit 11
constexpr std::int32_t BitPrintHigh = 2048;  // bit 12

void fail(OfficeError code, const QString &text)
{
    ThreadContext::current().setError(static_cast<int>(code), text);
}

void failNotWritten(const QString &target, const QString &why)
{
    fail(OfficeError::WriteFailed,
         inLanguage("The file %1 could not be written (%2).",
                    "Die lêer %1 kon nie geskryf word nie (%2).").arg(target, why));
}

void failNotApplied(const QString &target, const QString &problem)
{
    fail(OfficeError::ProtectionFailed,
         inLanguage("The password and permissions could not be applied to %1 (%2).",
                    "Die wagwoord en regte kon nie op %1 toegepas word nie (%2).")
             .arg(target, problem));
}

// The user's password and a random owner password (32 random bytes as 64 hex digits), both wiped
// when they go.
// The bytes of `typed` that an AES-256 password is made of: its UTF-8 form, cut at 127 bytes as
// PDF readers cut what is typed into them, so a longer password opens the file when typed whole.
// The cut is by bytes, as the readers make it, even inside a character.
std::string pdfPasswordBytes(const QString &typed)
{
    constexpr size_t Most = 127;
    std::string bytes = typed.toStdString();
    if (bytes.size() > Most) {
        sodium_memzero(bytes.data() + Most, bytes.size() - Most);
        bytes.resize(Most);
    }
    return bytes;
}

struct Passwords
{
    explicit Passwords(const QString &userPassword) : user(pdfPasswordBytes(userPassword))
    {
        unsigned char raw[32];
        randombytes_buf(raw, sizeof raw);
        owner.assign(sizeof raw * 2 + 1, '\0');
        sodium_bin2hex(owner.data(), owner.size(), raw, sizeof raw);
        sodium_memzero(raw, sizeof raw);
        owner.resize(sizeof raw * 2);
    }
    ~Passwords()
    {
        for (std::string *s : {&user, &owner}) {
            if (!s->empty())
                sodium_memzero(s->data(), s->size());
        }
    }
    Passwords(const Passwords &) = delete;
    Passwords &operator=(const Passwords &) = delete;

    std::string user;
    std::string owner;
};

// What the encrypted file allows, from the permission bits asked for.
struct Grants
{
    bool extract, assemble, annotate, fillForms, modify, print;
};

Grants grantsFor(std::int32_t permissionBits)
{
    const bool modify = permissionBits & BitModify;
    const bool annotate = permissionBits & BitAnnotate;
    return {.extract = bool(permissionBits & BitCopy),
            .assemble = modify || (permissionBits & BitAssemble),
            .annotate = annotate,
            .fillForms = annotate || (permissionBits & BitFillForms),
            .modify = modify,
            .print = bool(permissionBits & (BitPrint | BitPrintHigh))};
}

// The encryption dictionary's permission entry for `g`: every bit set (bits 1 and 2 clear) but
// those of the permissions not granted. Reading aloud (bit 10) always stays allowed.
std::int32_t permissionEntry(const Grants &g)
{
    std::uint32_t p = 0xFFFFFFFCu;
    const auto deny = [&p](bool granted, std::uint32_t bits) {
        if (!granted)
            p &= ~bits;
    };
    deny(g.print, BitPrint | BitPrintHigh);
    deny(g.modify, BitModify);
    deny(g.extract, BitCopy);
    deny(g.annotate, BitAnnotate);
    deny(g.fillForms, BitFillForms);
    deny(g.assemble, BitAssemble);
    return static_cast<std::int32_t>(p);
}

// Random numbers for the owner password and the keys; false (the thread's error set) without.
bool randomReady(const QString &target)
{
    if (sodium_init() >= 0)
        return true;
    fail(OfficeError::ProtectionFailed,
         inLanguage("The password could not be applied to %1: no random numbers are available.",
                    "Die wagwoord kon nie op %1 toegepas word nie: geen toevalsgetalle is beskikbaar nie.")
             .arg(target));
    return false;
}

// Ends the one-pass encryption into `out`: committed when written, otherwise cancelled with the
// thread's error set, except for a PDF of another form, which is for the full parser.
bool endPass(QSaveFile &out, StreamPassResult pass, const QString &problem, const QString &target)
{
    if (pass == StreamPassResult::Written) {
        // The last bytes leave the buffer here; a full disk then is a failure too.
        if (out.flush() && out.commit())
            return true;
        failNotWritten(target, out.errorString());
        out.cancelWriting();
        return false;
    }
    // A pass that failed for want of room is a file not written, not a password not applied.
    const bool notWritten = out.error() != QFileDevice::NoError;
    const QString why = out.errorString();
    out.cancelWriting();
    if (pass == StreamPassResult::Failed && notWritten)
        failNotWritten(target, why);
    else if (pass == StreamPassResult::Failed)
        failNotApplied(target, problem);
    return false;
}

} // namespace

bool protectPdf(const QString &source, const QString &target, const QString &userPassword,
                std::int32_t permissionBits)
{
    // Both files are streamed: neither is ever held in memory whole.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(OfficeError::ReadFailed,
             inLanguage("The PDF file %1 could not be read.",
                        "Die PDF-lêer %1 kon nie gelees word nie.")
                 .arg(source));
        return false;
    }
    in.close();
    if (!randomReady(target))
        return false;
    const Passwords passwords(userPassword);
    const Grants grants = grantsFor(permissionBits);

    // A file as the report renderer writes it is encrypted in one pass over it, so memory does
    // not grow with its pages; a file of any other form goes through qpdf's full parser below.
    {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            failNotWritten(target, out.errorString());
            return false;
        }
        QString problem;
        const StreamPassResult pass =
            encryptPlainPdf(source, out, passwords.user, passwords.owner, permissionEntry(grants), &problem);
        if (pass != StreamPassResult::NotPlain)
            return endPass(out, pass, problem, target);
        out.cancelWriting();
    }

    QSaveFile out(target);
    bool opened = true;
    bool written = false;
    QString problem;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(source).constData());
        // The document information is blank: the six texts empty, and no metadata stream that
        // would name the program that drew the pages.
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"})
            info.replaceKey(key, QPDFObjectHandle::newString(std::string()));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
        pdf.getRoot().removeKey("/Metadata");

        // The encrypted file goes to the save file's own handle; qpdf closes its copy.
        FILE *file = nullptr;
        if (out.open(QIODevice::WriteOnly)) {
            const int fd = ::dup(out.handle());
            file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            if (!file && fd >= 0)
                ::close(fd);
        }
        if (!file) {
            opened = false;
        } else {
            QPDFWriter writer(pdf);
            writer.setOutputFile(QFile::encodeName(target).constData(), file, true);
            // Reading aloud and other accessibility stay allowed: restricting them is deprecated
            // for AES-256 files and readers ignore it.
            writer.setR6EncryptionParameters(passwords.user.c_str(), passwords.owner.c_str(), true, grants.extract,
                                             grants.assemble, grants.annotate, grants.fillForms, grants.modify,
                                             grants.print ? qpdf_r3p_full : qpdf_r3p_none, true);
            writer.write();
            written = true;
        }
    } catch (const QPDFSystemError &e) {
        // The disk refused the protected file (full, or past the size limit).
        out.cancelWriting();
        failNotWritten(target, QString::fromLocal8Bit(std::strerror(e.getErrno())));
        return false;
    } catch (const std::exception &e) {
        problem = QString::fromStdString(e.what());
    } catch (...) {
        problem = QStringLiteral("unknown error");
    }

    if (opened && !written) {
        out.cancelWriting();
        failNotApplied(target, problem);
        return false;
    }
    if (!opened || !out.flush() || !out.commit()) {
        failNotWritten(target, out.errorString());
        return false;
    }
    return true;
}

bool writeProtectedPdf(const PageQueue &pages, const QString &target, const QString &userPassword,
                       std::int32_t permissionBits)
{
    if (!randomReady(target))
        return false;
    {
        const Passwords passwords(userPassword);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            failNotWritten(target, out.errorString());
            return false;
        }
        // The renderer writes into the encryption, which writes the protected file as the pages come.
        PlainPdfEncryptor encryptor(out, passwords.user, passwords.owner, permissionEntry(grantsFor(permissionBits)));
        if (!PageRenderer::writePdf(pages, encryptor, target)) {
            out.cancelWriting();
            return false;
        }
        QString problem;
        const StreamPassResult pass = encryptor.finish(&problem);
        if (pass != StreamPassResult::NotPlain)
            return endPass(out, pass, problem, target);
        out.cancelWriting();
    }
    // A renderer that wrote another form of PDF: its file, kept in a private folder, goes through
    // the full parser.
    QTemporaryDir work;
    if (!work.isValid()) {
        failNotWritten(target, QStringLiteral("no room for a working copy"));
        return false;
    }
    const QString plain = work.filePath(QStringLiteral("plain.pdf"));
    return PageRenderer::writePdf(pages, plain) && protectPdf(plain, target, userPassword, permissionBits);
}

} // namespace rt::office
