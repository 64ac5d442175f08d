// Encrypting a PDF of the form the report renderer writes (one classic cross-reference table, no
// object streams, no earlier revisions) while it is written: its bytes are pushed in as they come,
// from QPdfWriter itself or read from a file, each object is copied out as soon as it is whole with
// its strings and stream data encrypted (AES-256, revision 6); memory holds about one object, and
// at the end the source's cross-reference table (20 bytes an object).
// A PDF of any other form is left to the full parser (see pdfprotection.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QIODevice>
#include <QString>

namespace rt::office {

enum class StreamPassResult {
    Written,   // the encrypted file is in `out`
    NotPlain,  // the source is not of the form this pass reads; `out` holds a partial file
    Failed,    // the source could not be read or `out` not written; `problem` says which
};

// A write-only device that takes a PDF and writes its encrypted copy to `out`: user and owner
// passwords (UTF-8), the permission entry `P` of the encryption dictionary, strings and streams
// encrypted, the document information replaced by a blank one, and no metadata stream. Once the
// pass stops (a PDF of another form, `out` failing) every further write fails.
class PlainPdfEncryptor final : public QIODevice
{
public:
    PlainPdfEncryptor(QIODevice &out, const std::string &userPassword, const std::string &ownerPassword,
                      std::int32_t P);
    ~PlainPdfEncryptor() override;
    PlainPdfEncryptor(const PlainPdfEncryptor &) = delete;
    PlainPdfEncryptor &operator=(const PlainPdfEncryptor &) = delete;

    bool isSequential() const override { return true; }

    // After the whole PDF was written in: copies what is left, then writes the blank document
    // information, the encryption dictionary, the cross-reference table and the trailer.
    StreamPassResult finish(QString *problem);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    class Pass;
    std::unique_ptr<Pass> m_pass;
};

// Writes to `out` the encrypted copy of the PDF file `source`, read once in blocks, as
// PlainPdfEncryptor does.
StreamPassResult encryptPlainPdf(const QString &source, QIODevice &out, const std::string &userPassword,
                                 const std::string &ownerPassword, std::int32_t P, QString *problem);

} // namespace rt::office
