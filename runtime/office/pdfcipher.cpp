// The PDF cipher (see pdfcipher.h).
#include "runtime/office/pdfcipher.h"

#include <openssl/evp.h>
#include <sodium.h>

namespace rt::office::pdf {

namespace {

// This is also the AES block size, so the buffers below use it as room for one extra block.
constexpr int IvSize = 16;

} // namespace

Cipher::Cipher(const std::string &key) : m_key(key), m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {}

Cipher::~Cipher()
{
    sodium_memzero(m_key.data(), m_key.size());
}

bool Cipher::begin(QByteArray *out)
{
    unsigned char iv[IvSize];
    randombytes_buf(iv, sizeof iv);
    out->append(reinterpret_cast<const char *>(iv), IvSize);
    // A failed allocation in the constructor shows up here, so begin must succeed before update or
    // finish is called.
    return m_ctx && EVP_EncryptInit_ex(m_ctx.get(), EVP_aes_256_cbc(), nullptr,
                                       reinterpret_cast<const unsigned char *>(m_key.data()), iv)
                        == 1;
}

bool Cipher::update(const char *data, qint64 size, QByteArray *out)
{
    const qsizetype at = out->size();
    // CBC holds back an unfinished block, so the output can be shorter or longer than the input:
    // two pieces of 10 bytes give 0, then 16.
    out->resize(at + size + IvSize);
    int written = 0;
    if (EVP_EncryptUpdate(m_ctx.get(), reinterpret_cast<unsigned char *>(out->data() + at), &written,
                          reinterpret_cast<const unsigned char *>(data), int(size))
        != 1)
        return false;
    out->resize(at + written);
    return true;
}

bool Cipher::finish(QByteArray *out)
{
    const qsizetype at = out->size();
    out->resize(at + IvSize);
    int written = 0;
    if (EVP_EncryptFinal_ex(m_ctx.get(), reinterpret_cast<unsigned char *>(out->data() + at), &written) != 1)
        return false;
    out->resize(at + written);
    return true;
}

bool Cipher::string(const QByteArray &bytes, QByteArray *out)
{
    // Sealed apart, so that a failure leaves `out` as it was.
    QByteArray sealed;
    if (!begin(&sealed) || !update(bytes.constData(), bytes.size(), &sealed) || !finish(&sealed))
        return false;
    out->append('<').append(sealed.toHex()).append('>');
    return true;
}

qint64 Cipher::sealedSize(qint64 plain)
{
    // Padding adds 1 to 16 bytes, even after a full block: 15 bytes seal to 32, 16 bytes to 48.
    return IvSize + (plain / 16 + 1) * 16;
}

} // namespace rt::office::pdf
