// Encrypting a PDF as the report renderer writes it (one classic cross-reference table, no object
// streams, no earlier revisions) in one pass over its file: objects are copied in their order with
// their strings and stream data encrypted (AES-256, revision 6), so memory does not grow with the
// number of pages. A file of any other form is left to the full parser (see pdfprotection.cpp).
#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QIODevice;

namespace rt::office {

enum class StreamPassResult {
    Written,   // the encrypted file is in `out`
    NotPlain,  // the source is not of the form this pass reads; `out` holds a partial file
    Failed,    // the source could not be read or `out` not written; `problem` says which
};

// Writes to `out` the encrypted copy of `source`: user and owner passwords (UTF-8), the
// permission entry `P` of the encryption dictionary, strings and streams encrypted, the document
// information replaced by a blank one, and no metadata stream.
StreamPassResult encryptPlainPdf(const QString &source, QIODevice &out, const std::string &userPassword,
                                 const std::string &ownerPassword, std::int32_t P, QString *problem);

} // namespace rt::office
