// PDF encryption through qpdf. The owner password comes from libsodium's random generator, is
// handed to qpdf and wiped; it is never stored, shown or logged. qpdf reports failures by
// exception; they stop here and become the thread's error status.
#include "runtime/office/pdfprotection.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <sodium.h>

#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/pdfstreamencryption.h"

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
         QCoreApplication::translate("rt::office", "The file %1 could not be written (%2).").arg(target, why));
}

void failNotApplied(const QString &target, const QString &problem)
{
    fail(OfficeError::ProtectionFailed,
         QCoreApplication::translate("rt::office",
                                     "The password and permissions could not be applied to %1 (%2).")
             .arg(target, problem));
}

// 32 random bytes as 64 hex digits; wiped by the caller.
std::string randomOwnerPassword()
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    std::string hex(sizeof raw * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    hex.resize(sizeof raw * 2);
    return hex;
}

void wipe(std::string &s)
{
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
    s.clear();
}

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

} // namespace

bool protectPdf(const QString &source, const QString &target, const QString &userPassword,
                std::int32_t permissionBits)
{
    // Both files are streamed: neither is ever held in memory whole.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(OfficeError::ReadFailed,
             QCoreApplication::translate("rt::office", "The PDF file %1 could not be read.")
                 .arg(source));
        return false;
    }
    in.close();

    if (sodium_init() < 0) {
        fail(OfficeError::ProtectionFailed,
             QCoreApplication::translate("rt::office",
                                         "The password could not be applied to %1: no random "
                                         "numbers are available.")
                 .arg(target));
        return false;
    }

    std::string user = userPassword.toStdString();
    std::string owner = randomOwnerPassword();
    const Grants grants = grantsFor(permissionBits);

    // A file as the report renderer writes it is encrypted in one pass over it, so memory does
    // not grow with its pages; a file of any other form goes through qpdf's full parser below.
    {
        QSaveFile out(target);
        QString problem;
        if (!out.open(QIODevice::WriteOnly)) {
            wipe(user);
            wipe(owner);
            failNotWritten(target, out.errorString());
            return false;
        }
        const StreamPassResult pass = encryptPlainPdf(source, out, user, owner, permissionEntry(grants), &problem);
        if (pass == StreamPassResult::Written) {
            wipe(user);
            wipe(owner);
            if (!out.commit()) {
                failNotWritten(target, out.errorString());
                return false;
            }
            return true;
        }
        out.cancelWriting();
        if (pass == StreamPassResult::Failed) {
            wipe(user);
            wipe(owner);
            failNotApplied(target, problem);
            return false;
        }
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
            writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, grants.extract, grants.assemble,
                                             grants.annotate, grants.fillForms, grants.modify,
                                             grants.print ? qpdf_r3p_full : qpdf_r3p_none, true);
            writer.write();
            written = true;
        }
    } catch (const std::exception &e) {
        problem = QString::fromStdString(e.what());
    } catch (...) {
        problem = QStringLiteral("unknown error");
    }
    wipe(user);
    wipe(owner);

    if (opened && !written) {
        out.cancelWriting();
        failNotApplied(target, problem);
        return false;
    }
    if (!opened || !out.commit()) {
        failNotWritten(target, out.errorString());
        return false;
    }
    return true;
}

} // namespace rt::office
