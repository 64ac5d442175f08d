// The one-pass PDF encryption (see pdfstreamencryption.h). The source is read through a small
// buffer; each object's text is rebuilt token by token with its strings encrypted, stream data
// is encrypted in chunks, and only the new offsets of the objects (eight bytes each) are kept.
// The keys and the encryption dictionary's entries come from qpdf, the cipher from libcrypto.
#include "runtime/office/pdfstreamencryption.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <QFile>
#include <QHash>
#include <QIODevice>

#include <openssl/evp.h>
#include <qpdf/QPDF.hh>
#include <sodium.h>

namespace rt::office {

namespace {

constexpr qint64 ReadChunk = 64 * 1024;
constexpr int XrefEntrySize = 20;
constexpr int IvSize = 16;

// The source file read through a buffer, one character at a time or in blocks.
class Source
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::ReadOnly);
    }
    qint64 size() const { return m_file.size(); }
    qint64 pos() const { return m_start + m_at; }
    bool failed() const { return m_failed; }

    void seek(qint64 position)
    {
        m_start = position;
        m_at = 0;
        m_buffer.clear();
    }
    int peek()
    {
        if (m_at >= m_buffer.size() && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_at]);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_at;
        return c;
    }
    // Up to `n` bytes from the current position (fewer only at the end of the file).
    QByteArray read(qint64 n)
    {
        QByteArray out;
        while (n > 0) {
            if (m_at >= m_buffer.size() && !fill())
                break;
            const qint64 take = qMin<qint64>(n, m_buffer.size() - m_at);
            out.append(m_buffer.constData() + m_at, take);
            m_at += take;
            n -= take;
        }
        return out;
    }

private:
    bool fill()
    {
        m_start += m_buffer.size();
        m_at = 0;
        if (!m_file.seek(m_start)) {
            m_failed = true;
            m_buffer.clear();
            return false;
        }
        m_buffer = m_file.read(ReadChunk);
        if (m_buffer.isEmpty() && m_file.error() != QFileDevice::NoError)
            m_failed = true;
        return !m_buffer.isEmpty();
    }

    QFile m_file;
    QByteArray m_buffer;
    qint64 m_start = 0;  // file position of m_buffer[0]
    qint64 m_at = 0;
    bool m_failed = false;
};

bool isWhite(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isDelimiter(int c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
           || c == '/' || c == '%';
}

enum class Tok { End, Bad, DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word };

struct Token
{
    Tok kind = Tok::End;
    QByteArray text;  // a name as written (with its slash), a string's bytes, a word
};

bool isInteger(const Token &t)
{
    if (t.kind != Tok::Word || t.text.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.text.size(); ++i) {
        const char c = t.text[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '+' || c == '-')))
            return false;
    }
    return t.text.size() > 1 || (t.text[0] >= '0' && t.text[0] <= '9');
}

class Lexer
{
public:
    explicit Lexer(Source &source) : m_source(source) {}

    Token next()
    {
        if (!m_ahead.empty()) {
            Token t = std::move(m_ahead.front());
            m_ahead.pop_front();
            return t;
        }
        return scan();
    }
    // The token `n` places ahead (0: the next one), not taken.
    const Token &peek(size_t n)
    {
        while (m_ahead.size() <= n)
            m_ahead.push_back(scan());
        return m_ahead[n];
    }
    bool nothingAhead() const { return m_ahead.empty(); }
    void reset() { m_ahead.clear(); }

private:
    Token scan()
    {
        int c = m_source.get();
        while (c >= 0 && (isWhite(c) || c == '%')) {
            if (c == '%') {
                while (c >= 0 && c != '\n' && c != '\r')
                    c = m_source.get();
            }
            c = m_source.get();
        }
        if (c < 0)
            return {Tok::End, {}};
        switch (c) {
        case '[':
            return {Tok::ArrayOpen, {}};
        case ']':
            return {Tok::ArrayClose, {}};
        case '<':
            if (m_source.peek() == '<') {
                m_source.get();
                return {Tok::DictOpen, {}};
            }
            return hexString();
        case '>':
            if (m_source.get() == '>')
                return {Tok::DictClose, {}};
            return {Tok::Bad, {}};
        case '(':
            return literalString();
        case '/': {
            QByteArray name("/");
            while (m_source.peek() >= 0 && !isWhite(m_source.peek()) && !isDelimiter(m_source.peek()))
                name.append(char(m_source.get()));
            return {Tok::Name, name};
        }
        case ')':
        case '{':
        case '}':
            return {Tok::Bad, {}};
        default:
            break;
        }
        QByteArray word(1, char(c));
        while (m_source.peek() >= 0 && !isWhite(m_source.peek()) && !isDelimiter(m_source.peek()))
            word.append(char(m_source.get()));
        return {Tok::Word, word};
    }

    Token hexString()
    {
        QByteArray bytes;
        int high = -1;
        for (;;) {
            const int c = m_source.get();
            if (c < 0)
                return {Tok::Bad, {}};
            if (c == '>')
                break;
            if (isWhite(c))
                continue;
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                return {Tok::Bad, {}};
            if (high < 0) {
                high = v;
            } else {
                bytes.append(char(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0)
            bytes.append(char(high * 16));
        return {Tok::String, bytes};
    }

    Token literalString()
    {
        QByteArray bytes;
        int depth = 1;
        for (;;) {
            int c = m_source.get();
            if (c < 0)
                return {Tok::Bad, {}};
            if (c == '\\') {
                c = m_source.get();
                switch (c) {
                case 'n': bytes.append('\n'); break;
                case 'r': bytes.append('\r'); break;
                case 't': bytes.append('\t'); break;
                case 'b': bytes.append('\b'); break;
                case 'f': bytes.append('\f'); break;
                case '\r':
                    if (m_source.peek() == '\n')
                        m_source.get();
                    break;
                case '\n':
                    break;
                case -1:
                    return {Tok::Bad, {}};
                default:
                    if (c >= '0' && c <= '7') {
                        int v = c - '0';
                        for (int i = 0; i < 2 && m_source.peek() >= '0' && m_source.peek() <= '7'; ++i)
                            v = v * 8 + (m_source.get() - '0');
                        bytes.append(char(v & 0xff));
                    } else {
                        bytes.append(char(c));
                    }
                }
                continue;
            }
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0)
                    break;
            } else if (c == '\r') {
                // An end of line inside a string reads as one line feed.
                if (m_source.peek() == '\n')
                    m_source.get();
                c = '\n';
            }
            bytes.append(char(c));
        }
        return {Tok::String, bytes};
    }

    Source &m_source;
    std::deque<Token> m_ahead;
};

// A reference "n g R" or an integer, as a dictionary's value gives it.
struct Simple
{
    bool isRef = false;
    qint64 number = 0;
    int generation = 0;
};

// AES-256 in CBC mode with PKCS#7 padding and a random initialisation vector written first.
class Cipher
{
public:
    explicit Cipher(const std::string &key) : m_key(key), m_ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {}
    ~Cipher() { sodium_memzero(m_key.data(), m_key.size()); }
    Cipher(const Cipher &) = delete;
    Cipher &operator=(const Cipher &) = delete;

    // Starts one string or stream: the vector is the first output.
    bool begin(QByteArray *out)
    {
        unsigned char iv[IvSize];
        randombytes_buf(iv, sizeof iv);
        out->append(reinterpret_cast<const char *>(iv), IvSize);
        return m_ctx && EVP_EncryptInit_ex(m_ctx.get(), EVP_aes_256_cbc(), nullptr,
                                           reinterpret_cast<const unsigned char *>(m_key.data()), iv)
                            == 1;
    }
    bool update(const char *data, qint64 size, QByteArray *out)
    {
        const qsizetype at = out->size();
        out->resize(at + size + IvSize);
        int written = 0;
        if (EVP_EncryptUpdate(m_ctx.get(), reinterpret_cast<unsigned char *>(out->data() + at), &written,
                              reinterpret_cast<const unsigned char *>(data), int(size))
            != 1)
            return false;
        out->resize(at + written);
        return true;
    }
    bool finish(QByteArray *out)
    {
        const qsizetype at = out->size();
        out->resize(at + IvSize);
        int written = 0;
        if (EVP_EncryptFinal_ex(m_ctx.get(), reinterpret_cast<unsigned char *>(out->data() + at), &written) != 1)
            return false;
        out->resize(at + written);
        return true;
    }
    // The whole of `bytes`, encrypted, as a hexadecimal string.
    bool string(const QByteArray &bytes, QByteArray *out)
    {
        QByteArray sealed;
        if (!begin(&sealed) || !update(bytes.constData(), bytes.size(), &sealed) || !finish(&sealed))
            return false;
        out->append('<').append(sealed.toHex()).append('>');
        return true;
    }
    static qint64 sealedSize(qint64 plain) { return IvSize + (plain / 16 + 1) * 16; }

private:
    std::string m_key;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)> m_ctx;
};

class Pass
{
public:
    Pass(const QString &source, QIODevice &out) : m_path(source), m_out(out), m_lexer(m_in) {}

    StreamPassResult run(const std::string &user, const std::string &owner, std::int32_t P, QString *problem);

private:
    // Stops the pass: NotPlain for a file of another form, Failed for a read or write error.
    StreamPassResult stop(StreamPassResult result, const QString &why)
    {
        m_problem = why;
        return result;
    }
    StreamPassResult notPlain() { return stop(StreamPassResult::NotPlain, QStringLiteral("not a plain PDF")); }

    bool readTrailer();
    std::optional<qint64> xrefOffset(qint64 number);
    std::optional<qint64> lengthObject(qint64 number);
    std::optional<Simple> simpleValue();
    bool copyValue(const Token &first, QByteArray *sink);
    bool copyTopDictionary(QByteArray *sink, bool root);
    StreamPassResult copyObject(qint64 number);
    StreamPassResult copyStream(qint64 number, QByteArray &text);
    bool write(const QByteArray &bytes);
    QByteArray hex(const std::string &bytes) const
    {
        return '<' + QByteArray::fromStdString(bytes).toHex() + '>';
    }

    QString m_path;
    QIODevice &m_out;
    Source m_in;
    Lexer m_lexer;
    std::unique_ptr<Cipher> m_cipher;
    QString m_problem;

    // From the source's trailer.
    qint64 m_size = 0;
    qint64 m_root = -1;
    qint64 m_info = -1;
    qint64 m_entries = 0;  // file position of the cross-reference table's first entry

    qint64 m_written = 0;
    std::vector<qint64> m_offsets;   // new offset per object number; -1: not written
    qint64 m_metadata = -1;          // the catalogue's metadata stream, left out
    QHash<qint64, qint64> m_pendingLengths;  // length objects still to come: their new values

    // The /Length entry of the object being copied.
    std::optional<Simple> m_length;
    qsizetype m_lengthAt = -1;
    qsizetype m_lengthSize = 0;
};

bool Pass::write(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        return false;
    m_written += bytes.size();
    return true;
}

std::optional<Simple> Pass::simpleValue()
{
    const Token first = m_lexer.next();
    if (!isInteger(first))
        return std::nullopt;
    Simple s;
    s.number = first.text.toLongLong();
    if (isInteger(m_lexer.peek(0)) && m_lexer.peek(1).kind == Tok::Word && m_lexer.peek(1).text == "R") {
        s.isRef = true;
        s.generation = m_lexer.next().text.toInt();
        (void)m_lexer.next();
    }
    return s;
}

bool Pass::readTrailer()
{
    const qint64 size = m_in.size();
    const qint64 tailAt = qMax<qint64>(0, size - 1024);
    m_in.seek(tailAt);
    const QByteArray tail = m_in.read(size - tailAt);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    m_in.seek(tailAt + at + 9);
    m_lexer.reset();
    const Token offset = m_lexer.next();
    if (!isInteger(offset))
        return false;
    m_in.seek(offset.text.toLongLong());
    m_lexer.reset();
    if (m_lexer.next().text != "xref")
        return false;
    const Token first = m_lexer.next();
    const Token count = m_lexer.next();
    if (!isInteger(first) || first.text.toLongLong() != 0 || !isInteger(count) || !m_lexer.nothingAhead())
        return false;
    m_size = count.text.toLongLong();
    while (isWhite(m_in.peek()))
        m_in.get();
    m_entries = m_in.pos();
    if (m_size <= 0 || m_entries + m_size * XrefEntrySize > size)
        return false;
    m_in.seek(m_entries + m_size * XrefEntrySize);
    m_lexer.reset();
    if (m_lexer.next().text != "trailer" || m_lexer.next().kind != Tok::DictOpen)
        return false;
    for (;;) {
        const Token key = m_lexer.next();
        if (key.kind == Tok::DictClose)
            break;
        if (key.kind != Tok::Name)
            return false;
        if (key.text == "/Size") {
            const auto v = simpleValue();
            if (!v || v->isRef || v->number != m_size)
                return false;
        } else if (key.text == "/Root" || key.text == "/Info") {
            const auto v = simpleValue();
            if (!v || !v->isRef || v->generation != 0 || v->number <= 0 || v->number >= m_size)
                return false;
            (key.text == "/Root" ? m_root : m_info) = v->number;
        } else if (key.text == "/ID") {
            if (!copyValue(m_lexer.next(), nullptr))
                return false;
        } else {
            // An encrypted file, earlier revisions or a cross-reference stream: not ours to read.
            return false;
        }
    }
    return m_root > 0 && !m_in.failed();
}

std::optional<qint64> Pass::xrefOffset(qint64 number)
{
    if (number <= 0 || number >= m_size)
        return std::nullopt;
    Source entries;
    if (!entries.open(m_path))
        return std::nullopt;
    entries.seek(m_entries + number * XrefEntrySize);
    const QByteArray entry = entries.read(XrefEntrySize);
    if (entry.size() != XrefEntrySize || entry[10] != ' ' || entry[16] != ' ' || entry[17] != 'n')
        return std::nullopt;
    bool ok = false;
    const qint64 offset = entry.left(10).toLongLong(&ok);
    return ok && entry.mid(11, 5) == "00000" ? std::optional<qint64>(offset) : std::nullopt;
}

// The integer that object `number` holds (a stream's length written after the stream).
std::optional<qint64> Pass::lengthObject(qint64 number)
{
    const std::optional<qint64> offset = xrefOffset(number);
    if (!offset)
        return std::nullopt;
    Source source;
    if (!source.open(m_path))
        return std::nullopt;
    source.seek(*offset);
    Lexer lexer(source);
    const Token n = lexer.next();
    const Token g = lexer.next();
    const Token obj = lexer.next();
    const Token value = lexer.next();
    const Token end = lexer.next();
    if (!isInteger(n) || n.text.toLongLong() != number || g.text != "0" || obj.text != "obj" || !isInteger(value)
        || end.text != "endobj" || value.text.toLongLong() < 0)
        return std::nullopt;
    return value.text.toLongLong();
}

// Copies one value whose first token is `first` to `sink` (none: the value is skipped), every
// string in it encrypted.
bool Pass::copyValue(const Token &first, QByteArray *sink)
{
    switch (first.kind) {
    case Tok::String:
        return !sink || m_cipher->string(first.text, sink);
    case Tok::Name:
    case Tok::Word:
        if (sink)
            sink->append(first.text).append(' ');
        // A reference "n g R" is one value.
        if (isInteger(first) && isInteger(m_lexer.peek(0)) && m_lexer.peek(1).kind == Tok::Word
            && m_lexer.peek(1).text == "R") {
            const Token generation = m_lexer.next();
            (void)m_lexer.next();
            if (sink)
                sink->append(generation.text).append(" R ");
        }
        return first.kind == Tok::Name || (first.text != "stream" && first.text != "endobj" && first.text != "obj");
    case Tok::ArrayOpen:
        if (sink)
            sink->append("[ ");
        for (;;) {
            const Token t = m_lexer.next();
            if (t.kind == Tok::ArrayClose)
                break;
            if (!copyValue(t, sink))
                return false;
        }
        if (sink)
            sink->append("] ");
        return true;
    case Tok::DictOpen:
        if (sink)
            sink->append("<< ");
        for (;;) {
            const Token key = m_lexer.next();
            if (key.kind == Tok::DictClose)
                break;
            if (key.kind != Tok::Name)
                return false;
            if (sink)
                sink->append(key.text).append(' ');
            if (!copyValue(m_lexer.next(), sink))
                return false;
        }
        if (sink)
            sink->append(">> ");
        return true;
    case Tok::End:
    case Tok::Bad:
    case Tok::DictClose:
    case Tok::ArrayClose:
        break;
    }
    return false;
}

// An object's outermost dictionary: its /Length noted for a stream that may follow; in the
// catalogue the metadata stream left out and the extension level of this encryption added.
bool Pass::copyTopDictionary(QByteArray *sink, bool root)
{
    sink->append("<< ");
    for (;;) {
        const Token key = m_lexer.next();
        if (key.kind == Tok::DictClose)
            break;
        if (key.kind != Tok::Name)
            return false;
        if (root && key.text == "/Metadata") {
            // Left out, so it must still be to come.
            const auto v = simpleValue();
            if (!v || !v->isRef || v->number <= 0 || v->number >= m_size || m_offsets[size_t(v->number)] >= 0)
                return false;
            m_metadata = v->number;
            continue;
        }
        // The catalogue's own version or extensions would have to be merged with ours.
        if (root && (key.text == "/Extensions" || key.text == "/Version"))
            return false;
        sink->append(key.text).append(' ');
        if (key.text == "/Length" && isInteger(m_lexer.peek(0))) {
            m_length = simpleValue();
            m_lengthAt = sink->size();
            const QByteArray written = m_length->isRef ? QByteArray::number(m_length->number) + " 0 R "
                                                       : QByteArray::number(m_length->number) + ' ';
            sink->append(written);
            m_lengthSize = written.size();
            continue;
        }
        if (!copyValue(m_lexer.next(), sink))
            return false;
    }
    if (root)
        sink->append("/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> >> ");
    sink->append(">>");
    return true;
}

StreamPassResult Pass::copyStream(qint64 number, QByteArray &text)
{
    // The data begins after the end of line that follows the keyword.
    if (!m_lexer.nothingAhead() || !m_length)
        return notPlain();
    int c = m_in.get();
    if (c == '\r')
        c = m_in.get();
    if (c != '\n')
        return notPlain();
    qint64 plain = m_length->number;
    if (m_length->isRef) {
        const std::optional<qint64> length = lengthObject(m_length->number);
        if (!length)
            return notPlain();
        plain = *length;
    }
    const qint64 sealed = Cipher::sealedSize(plain);
    QByteArray lengthText = QByteArray::number(sealed) + ' ';
    if (m_length->isRef) {
        const qint64 ref = m_length->number;
        // A length object still to come gets the new length; one already copied is not used.
        if (ref < qint64(m_offsets.size()) && m_offsets[size_t(ref)] < 0) {
            m_pendingLengths.insert(ref, sealed);
            lengthText = QByteArray::number(ref) + " 0 R ";
        }
    }
    text.replace(m_lengthAt, m_lengthSize, lengthText);
    const bool kept = number != m_metadata;
    if (kept) {
        m_offsets[size_t(number)] = m_written;
        text.prepend(QByteArray::number(number) + " 0 obj\n");
        text.append("\nstream\n");
        if (!write(text))
            return stop(StreamPassResult::Failed, m_out.errorString());
    }
    QByteArray out;
    if (kept && !m_cipher->begin(&out))
        return stop(StreamPassResult::Failed, QStringLiteral("encryption failed"));
    for (qint64 left = plain; left > 0;) {
        const QByteArray chunk = m_in.read(qMin(left, ReadChunk));
        if (chunk.isEmpty())
            return m_in.failed() ? stop(StreamPassResult::Failed, QStringLiteral("read error")) : notPlain();
        left -= chunk.size();
        if (!kept)
            continue;
        if (!m_cipher->update(chunk.constData(), chunk.size(), &out))
            return stop(StreamPassResult::Failed, QStringLiteral("encryption failed"));
        if (!write(out))
            return stop(StreamPassResult::Failed, m_out.errorString());
        out.clear();
    }
    if (kept && (!m_cipher->finish(&out) || !write(out + "\nendstream\nendobj\n")))
        return stop(StreamPassResult::Failed, m_out.errorString());
    if (m_lexer.next().text != "endstream" || m_lexer.next().text != "endobj")
        return notPlain();
    return StreamPassResult::Written;
}

StreamPassResult Pass::copyObject(qint64 number)
{
    m_length.reset();
    m_lengthAt = -1;
    QByteArray text;
    const Token first = m_lexer.next();
    if (number == m_info) {
        // The document information is replaced by a blank one.
        if (!copyValue(first, nullptr) || m_lexer.next().text != "endobj")
            return notPlain();
        text = "<< ";
        for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"}) {
            text.append(key).append(' ');
            if (!m_cipher->string(QByteArray(), &text))
                return stop(StreamPassResult::Failed, QStringLiteral("encryption failed"));
            text.append(' ');
        }
        text.append(">>");
    } else {
        const bool ok = first.kind == Tok::DictOpen ? copyTopDictionary(&text, number == m_root)
                                                    : number != m_root && copyValue(first, &text);
        if (!ok)
            return notPlain();
        const Token end = m_lexer.next();
        if (end.text == "stream")
            return copyStream(number, text);
        if (end.text != "endobj")
            return notPlain();
        if (const auto pending = m_pendingLengths.find(number); pending != m_pendingLengths.end()) {
            text = QByteArray::number(pending.value());
            m_pendingLengths.erase(pending);
        }
    }
    if (number == m_metadata)
        return StreamPassResult::Written;
    m_offsets[size_t(number)] = m_written;
    if (!write(QByteArray::number(number) + " 0 obj\n" + text + "\nendobj\n"))
        return stop(StreamPassResult::Failed, m_out.errorString());
    return StreamPassResult::Written;
}

StreamPassResult Pass::run(const std::string &user, const std::string &owner, std::int32_t P, QString *problem)
{
    const auto result = [&](StreamPassResult r) {
        if (problem)
            *problem = m_problem;
        return r;
    };
    if (!m_in.open(m_path))
        return result(stop(StreamPassResult::Failed, QStringLiteral("cannot be read")));
    if (!readTrailer())
        return result(m_in.failed() ? stop(StreamPassResult::Failed, QStringLiteral("read error")) : notPlain());

    // The keys: a random file identifier, the dictionary's entries and the file key from qpdf.
    unsigned char idBytes[16];
    randombytes_buf(idBytes, sizeof idBytes);
    const std::string id(reinterpret_cast<const char *>(idBytes), sizeof idBytes);
    std::string key, O, U, OE, UE, perms;
    try {
        QPDF::compute_encryption_parameters_V5(user.c_str(), owner.c_str(), 5, 6, 32, P, true, id, key, O, U, OE,
                                               UE, perms);
    } catch (const std::exception &e) {
        return result(stop(StreamPassResult::Failed, QString::fromStdString(e.what())));
    }
    m_cipher = std::make_unique<Cipher>(key);
    sodium_memzero(key.data(), key.size());

    const qint64 encryptNumber = m_size;
    const qint64 infoNumber = m_info > 0 ? m_info : m_size + 1;
    const qint64 newSize = m_info > 0 ? m_size + 1 : m_size + 2;
    m_offsets.assign(size_t(newSize), -1);
    if (!write("%PDF-1.7\n%\xbf\xf7\xa2\xfe\n"))
        return result(stop(StreamPassResult::Failed, m_out.errorString()));

    // Objects in the order of the file, up to its cross-reference table.
    m_in.seek(0);
    m_lexer.reset();
    for (;;) {
        const Token n = m_lexer.next();
        if (n.kind == Tok::Word && n.text == "xref")
            break;
        const Token g = m_lexer.next();
        const Token obj = m_lexer.next();
        if (!isInteger(n) || g.text != "0" || obj.text != "obj")
            return result(m_in.failed() ? stop(StreamPassResult::Failed, QStringLiteral("read error")) : notPlain());
        const qint64 number = n.text.toLongLong();
        if (number <= 0 || number >= m_size || m_offsets[size_t(number)] >= 0)
            return result(notPlain());
        const StreamPassResult copied = copyObject(number);
        if (copied != StreamPassResult::Written)
            return result(copied);
    }
    if (!m_pendingLengths.isEmpty())
        return result(notPlain());

    // Every object the table names was copied (but the metadata stream) and no other.
    Source table;
    if (!table.open(m_path))
        return result(stop(StreamPassResult::Failed, QStringLiteral("cannot be read")));
    table.seek(m_entries);
    for (qint64 number = 0; number < m_size; ++number) {
        const QByteArray entry = table.read(XrefEntrySize);
        if (entry.size() != XrefEntrySize || (entry[17] != 'n' && entry[17] != 'f'))
            return result(notPlain());
        const bool inUse = entry[17] == 'n' && number != 0;
        const bool copied = m_offsets[size_t(number)] >= 0 || (number == m_metadata && m_metadata > 0);
        if (inUse != copied)
            return result(notPlain());
    }

    QByteArray tail;
    if (m_info <= 0) {
        QByteArray text = "<< ";
        for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"}) {
            text.append(key).append(' ');
            if (!m_cipher->string(QByteArray(), &text))
                return result(stop(StreamPassResult::Failed, QStringLiteral("encryption failed")));
            text.append(' ');
        }
        m_offsets[size_t(infoNumber)] = m_written;
        if (!write(QByteArray::number(infoNumber) + " 0 obj\n" + text + ">>\nendobj\n"))
            return result(stop(StreamPassResult::Failed, m_out.errorString()));
    }
    m_offsets[size_t(encryptNumber)] = m_written;
    const QByteArray encrypt = QByteArray::number(encryptNumber) + " 0 obj\n<< /Filter /Standard /V 5 /R 6 /Length 256"
                               + " /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >>"
                               + " /StmF /StdCF /StrF /StdCF /P " + QByteArray::number(P) + " /O " + hex(O)
                               + " /U " + hex(U) + " /OE " + hex(OE) + " /UE " + hex(UE) + " /Perms " + hex(perms)
                               + " >>\nendobj\n";
    if (!write(encrypt))
        return result(stop(StreamPassResult::Failed, m_out.errorString()));

    const qint64 xrefAt = m_written;
    QByteArray xref = "xref\n0 " + QByteArray::number(newSize) + "\n0000000000 65535 f \n";
    for (qint64 number = 1; number < newSize; ++number) {
        const qint64 offset = m_offsets[size_t(number)];
        xref.append(offset >= 0 ? QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"
                                : QByteArray("0000000000 00000 f \n"));
        if (xref.size() >= ReadChunk) {
            if (!write(xref))
                return result(stop(StreamPassResult::Failed, m_out.errorString()));
            xref.clear();
        }
    }
    const QByteArray fileId = hex(id);
    xref.append("trailer\n<< /Size " + QByteArray::number(newSize) + " /Root " + QByteArray::number(m_root)
                + " 0 R /Info " + QByteArray::number(infoNumber) + " 0 R /Encrypt "
                + QByteArray::number(encryptNumber) + " 0 R /ID [ " + fileId + ' ' + fileId + " ] >>\nstartxref\n"
                + QByteArray::number(xrefAt) + "\n%%EOF\n");
    if (!write(xref))
        return result(stop(StreamPassResult::Failed, m_out.errorString()));
    return result(StreamPassResult::Written);
}

} // namespace

StreamPassResult encryptPlainPdf(const QString &source, QIODevice &out, const std::string &userPassword,
                                 const std::string &ownerPassword, std::int32_t P, QString *problem)
{
    Pass pass(source, out);
    return pass.run(userPassword, ownerPassword, P, problem);
}

} // namespace rt::office
