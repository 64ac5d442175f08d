// The cipher of an encrypted PDF's strings and streams: AES-256 in CBC mode with PKCS#7 padding
// and a random initialisation vector written first (libcrypto, libsodium for the vector). The key
// is wiped when the cipher goes.
#pragma once

#include <memory>
#include <string>

#include <QByteArray>

struct evp_cipher_ctx_st;

namespace rt::office::pdf {

class Cipher
{
public:
    explicit Cipher(const std::string &key);
    ~Cipher();
    Cipher(const Cipher &) = delete;
    Cipher &operator=(const Cipher &) = delete;

    // Starts one string or stream: the vector is the first output. False when the cipher fails.
    bool begin(QByteArray *out);
    bool update(const char *data, qint64 size, QByteArray *out);
    bool finish(QByteArray *out);
    // The whole of `bytes`, encrypted, as a hexadecimal string.
    bool string(const QByteArray &bytes, QByteArray *out);
    // The size of `plain` bytes sealed: the vector and the padded blocks.
    static qint64 sealedSize(qint64 plain);

private:
    std::string m_key;
    std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st *)> m_ctx;
};

} // namespace rt::office::pdf
