// The encryption pass (see pdfstreamencryption.h). What comes in is kept until an object is whole
// (a stream whose length object follows it waits for that too); the object is then rebuilt token by
// token with its strings encrypted, its stream data encrypted in blocks, written out and its bytes
// forgotten: only the new offsets of the objects (eight bytes each) are kept. The catalogue and the
// document information are known by their content as they pass and checked against the trailer at
// the end, with every object the cross-reference table names. The keys and the encryption
// dictionary's entries come from qpdf, the cipher from pdfcipher.h.
#include "runtime/office/pdfstreamencryption.h"

#include <optional>
#include <vector>

#include <QFile>
#include <QHash>

#include <qpdf/QPDF.hh>
#include <sodium.h>

#include "runtime/office/pdfcipher.h"
#include "runtime/office/pdflexer.h"

namespace rt::office {

namespace {

using pdf::Input;
using pdf::isInteger;
using pdf::isWhite;
using pdf::Lexer;
using pdf::Tok;
using pdf::Token;

constexpr qint64 ReadChunk = 256 * 1024;
constexpr qint64 CipherChunk = 1024 * 1024;
constexpr int XrefEntrySize = 20;
// An object number further than this past the highest one so far is not of a file we read.
constexpr qint64 NumberGap = 65536;
// The new offset of an object not (yet) seen, and of one seen but left out (the metadata stream).
constexpr qint64 NotSeen = -1;
constexpr qint64 LeftOut = -2;

bool isInfoKey(const QByteArray &key)
{
    for (const char *info : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer", "/CreationDate",
                             "/ModDate", "/Trapped"}) {
        if (key == info)
            return true;
    }
    return false;
}

// A reference "n g R" or an integer, as a dictionary's value gives it.
struct Simple
{
    bool isRef = false;
    qint64 number = 0;
    int generation = 0;
};

// What an object's outermost dictionary says of it, and where in its copy.
struct TopDictionary
{
    std::optional<Simple> length;    // its /Length
    qsizetype lengthAt = -1;         // the length's text in the copy
    qsizetype lengthSize = 0;
    std::optional<Simple> metadata;  // its /Metadata
    qsizetype metadataAt = -1;       // the metadata entry in the copy
    qsizetype metadataSize = 0;
    bool catalogue = false;          // /Type /Catalog
    bool extensions = false;         // /Extensions or /Version: would have to be merged with ours
    int keys = 0;
    bool onlyInfoKeys = true;        // every key one of the document information's
};

} // namespace

class PlainPdfEncryptor::Pass
{
public:
    Pass(QIODevice &out, const std::string &user, const std::string &owner, std::int32_t P);

    // Takes the next bytes of the PDF; false once the pass has stopped.
    bool push(const char *data, qint64 size);
    StreamPassResult finish(QString *problem);

private:
    // One object: copied, not yet whole (wait for more), or the pass stopped.
    enum class Step { Copied, NeedMore, Stopped };

    Step stop(StreamPassResult result, const QString &why)
    {
        if (!m_result) {
            m_result = result;
            m_problem = why;
        }
        return Step::Stopped;
    }
    Step notPlain() { return stop(StreamPassResult::NotPlain, QStringLiteral("not a plain PDF")); }
    Step writeFailed() { return stop(StreamPassResult::Failed, m_out.errorString()); }
    Step encryptionFailed() { return stop(StreamPassResult::Failed, QStringLiteral("encryption failed")); }
    // A parse that failed: at the end of what has come so far the object may only be incomplete.
    Step incomplete() { return m_in.hitEnd() && !m_final ? Step::NeedMore : notPlain(); }
    bool seen(qint64 number) const { return number < qint64(m_offsets.size()) && m_offsets[size_t(number)] != NotSeen; }

    void run();
    Step copyNext();
    Step copyObject(qint64 number);
    Step copyStream(qint64 number, QByteArray &text, const TopDictionary &top);
    std::optional<qint64> lengthObjectAfter(qsizetype dataAt, qint64 number, Step *step);
    std::optional<Simple> simpleValue(QByteArray *sink);
    bool copyValue(const Token &first, QByteArray *sink);
    bool copyTopDictionary(QByteArray *sink, TopDictionary *top);
    std::optional<QByteArray> blankInformation();
    bool readTable(qint64 *size);
    void writeEnd(qint64 size);
    bool write(const QByteArray &bytes);
    bool writeObject(qint64 number, const QByteArray &text);
    static QByteArray hex(const std::string &bytes) { return '<' + QByteArray::fromStdString(bytes).toHex() + '>'; }

    QIODevice &m_out;
    Input m_in;
    Lexer m_lexer{m_in};
    std::unique_ptr<pdf::Cipher> m_cipher;
    std::string m_id, m_O, m_U, m_OE, m_UE, m_perms;  // the file identifier and encryption entries
    std::int32_t m_P;
    std::optional<StreamPassResult> m_result;  // set once the pass has stopped
    QString m_problem;
    bool m_final = false;    // everything has come: the end of the input is the end of the PDF
    bool m_inTable = false;  // the cross-reference table has begun: the rest is read by finish()

    qint64 m_written = 0;
    std::vector<qint64> m_offsets;  // per object number: its new offset, NotSeen or LeftOut
    qint64 m_root = -1;             // the catalogue
    qint64 m_info = -1;             // the document information
    qint64 m_metadata = -1;         // the catalogue's metadata stream, left out
    QHash<qint64, qint64> m_pendingLengths;  // length objects still to come: their new values
    QHash<qint64, qint64> m_integers;        // objects holding an integer, a stream's length among them
};

PlainPdfEncryptor::Pass::Pass(QIODevice &out, const std::string &user, const std::string &owner, std::int32_t P)
    : m_out(out), m_P(P)
{
    // The keys: a random file identifier, the dictionary's entries and the file key from qpdf.
    unsigned char idBytes[16];
    randombytes_buf(idBytes, sizeof idBytes);
    m_id.assign(reinterpret_cast<const char *>(idBytes), sizeof idBytes);
    std::string key;
    try {
        QPDF::compute_encryption_parameters_V5(user.c_str(), owner.c_str(), 5, 6, 32, P, true, m_id, key, m_O, m_U,
                                               m_OE, m_UE, m_perms);
    } catch (const std::exception &e) {
        stop(StreamPassResult::Failed, QString::fromStdString(e.what()));
        return;
    }
    m_cipher = std::make_unique<pdf::Cipher>(key);
    sodium_memzero(key.data(), key.size());
    if (!write("%PDF-1.7\n%\xbf\xf7\xa2\xfe\n"))
        writeFailed();
}

bool PlainPdfEncryptor::Pass::push(const char *data, qint64 size)
{
    if (m_result)
        return false;
    // Objects are copied when one ends in what came: nothing is parsed twice while a long stream comes.
    const qsizetype from = qMax<qsizetype>(m_in.pos(), m_in.size() - 5);
    m_in.append(data, size);
    if (!m_inTable && m_in.bytes().indexOf("endobj", from) >= 0)
        run();
    return !m_result;
}

void PlainPdfEncryptor::Pass::run()
{
    for (;;) {
        const qsizetype start = m_in.pos();
        m_lexer.reset();
        const Step step = copyNext();
        if (step == Step::Stopped)
            return;
        if (step == Step::NeedMore) {
            m_in.rewind(start);
            break;
        }
    }
    m_in.dropRead();
}

PlainPdfEncryptor::Pass::Step PlainPdfEncryptor::Pass::copyNext()
{
    const Token n = m_lexer.next();
    if (n.kind == Tok::Word && n.text == "xref") {
        m_inTable = true;
        return Step::NeedMore;
    }
    const Token g = m_lexer.next();
    const Token obj = m_lexer.next();
    if (!isInteger(n) || g.text != "0" || obj.text != "obj")
        return incomplete();
    const qint64 number = n.text.toLongLong();
    if (number <= 0 || number > qint64(m_offsets.size()) + NumberGap || seen(number))
        return notPlain();
    return copyObject(number);
}

std::optional<Simple> PlainPdfEncryptor::Pass::simpleValue(QByteArray *sink)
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
    if (sink) {
        sink->append(first.text).append(' ');
        if (s.isRef)
            sink->append(QByteArray::number(s.generation)).append(" R ");
    }
    return s;
}

// Copies one value whose first token is `first` to `sink` (none: the value is skipped), every
// string in it encrypted.
bool PlainPdfEncryptor::Pass::copyValue(const Token &first, QByteArray *sink)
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

// An object's outermost dictionary up to its end (the ">>" is the caller's to write), noting in
// `top` what the object is and where its length and metadata entries stand in the copy.
bool PlainPdfEncryptor::Pass::copyTopDictionary(QByteArray *sink, TopDictionary *top)
{
    sink->append("<< ");
    for (;;) {
        const Token key = m_lexer.next();
        if (key.kind == Tok::DictClose)
            return true;
        if (key.kind != Tok::Name)
            return false;
        ++top->keys;
        top->onlyInfoKeys = top->onlyInfoKeys && isInfoKey(key.text);
        top->extensions = top->extensions || key.text == "/Extensions" || key.text == "/Version";
        if (key.text == "/Type" && m_lexer.peek(0).kind == Tok::Name && m_lexer.peek(0).text == "/Catalog")
            top->catalogue = true;
        const qsizetype at = sink->size();
        sink->append(key.text).append(' ');
        if ((key.text == "/Length" || key.text == "/Metadata") && isInteger(m_lexer.peek(0))) {
            const qsizetype valueAt = sink->size();
            const std::optional<Simple> value = simpleValue(sink);
            if (key.text == "/Length") {
                top->length = value;
                top->lengthAt = valueAt;
                top->lengthSize = sink->size() - valueAt;
            } else {
                top->metadata = value;
                top->metadataAt = at;
                top->metadataSize = sink->size() - at;
            }
            continue;
        }
        if (!copyValue(m_lexer.next(), sink))
            return false;
    }
}

std::optional<QByteArray> PlainPdfEncryptor::Pass::blankInformation()
{
    QByteArray text = "<< ";
    for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer"}) {
        text.append(key).append(' ');
        if (!m_cipher->string(QByteArray(), &text))
            return std::nullopt;
        text.append(' ');
    }
    return text.append(">>");
}

PlainPdfEncryptor::Pass::Step PlainPdfEncryptor::Pass::copyObject(qint64 number)
{
    QByteArray text;
    TopDictionary top;
    const Token first = m_lexer.next();
    const bool dictionary = first.kind == Tok::DictOpen;
    if (!(dictionary ? copyTopDictionary(&text, &top) : copyValue(first, &text)))
        return incomplete();
    const Token end = m_lexer.next();
    if (dictionary && end.text == "stream")
        return copyStream(number, text, top);
    if (end.text != "endobj" || !m_lexer.nothingAhead())
        return incomplete();
    if (m_in.hitEnd() && !m_final)
        return Step::NeedMore;  // "endobj" may go on in what comes next

    // Whole: the catalogue loses its metadata stream and gains the extension level of this
    // encryption; the document information becomes blank.
    if (dictionary && top.catalogue && m_root < 0) {
        if (top.extensions)
            return notPlain();
        if (top.metadata) {
            // Left out, so it must still be to come.
            if (!top.metadata->isRef || top.metadata->number <= 0 || seen(top.metadata->number))
                return notPlain();
            m_metadata = top.metadata->number;
            text.remove(top.metadataAt, top.metadataSize);
        }
        text.append("/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> >> ");
        m_root = number;
    }
    if (dictionary)
        text.append(">>");
    if (dictionary && !top.catalogue && top.keys > 0 && top.onlyInfoKeys && m_info < 0) {
        const std::optional<QByteArray> blank = blankInformation();
        if (!blank)
            return encryptionFailed();
        text = *blank;
        m_info = number;
    }
    const bool integer = isInteger(first) && text == first.text + ' ';
    if (const auto pending = m_pendingLengths.find(number); pending != m_pendingLengths.end()) {
        if (!integer)
            return notPlain();
        text = QByteArray::number(pending.value());
        m_pendingLengths.erase(pending);
    } else if (integer) {
        m_integers.insert(number, first.text.toLongLong());
    }
    if (number == m_metadata) {
        m_offsets.resize(qMax(m_offsets.size(), size_t(number) + 1), NotSeen);
        m_offsets[size_t(number)] = LeftOut;
        return Step::Copied;
    }
    return writeObject(number, text + "\nendobj\n") ? Step::Copied : writeFailed();
}

// The length of a stream whose /Length is object `number` still to come: QPdfWriter writes that
// object right after the stream, "endstream endobj number 0 obj length endobj", the data being
// `length` bytes before the end of line that precedes "endstream".
std::optional<qint64> PlainPdfEncryptor::Pass::lengthObjectAfter(qsizetype dataAt, qint64 number, Step *step)
{
    const QByteArray &bytes = m_in.bytes();
    for (qsizetype at = bytes.indexOf("endstream", dataAt); at >= 0; at = bytes.indexOf("endstream", at + 1)) {
        m_in.rewind(at);
        m_lexer.reset();
        Token t[7];
        for (Token &token : t)
            token = m_lexer.next();
        if (m_in.hitEnd() && !m_final) {
            *step = Step::NeedMore;
            return std::nullopt;
        }
        if (t[0].text != "endstream" || t[1].text != "endobj" || !isInteger(t[2]) || t[2].text.toLongLong() != number
            || t[3].text != "0" || t[4].text != "obj" || !isInteger(t[5]) || t[6].text != "endobj")
            continue;
        const qint64 length = t[5].text.toLongLong();
        const qsizetype dataEnd = dataAt + length;
        if (length < 0 || dataEnd > at || at - dataEnd > 2)
            continue;
        bool endOfLine = true;
        for (qsizetype i = dataEnd; i < at; ++i)
            endOfLine = endOfLine && (bytes[i] == '\r' || bytes[i] == '\n');
        if (endOfLine)
            return length;
    }
    *step = m_final ? notPlain() : Step::NeedMore;
    return std::nullopt;
}

PlainPdfEncryptor::Pass::Step PlainPdfEncryptor::Pass::copyStream(qint64 number, QByteArray &text,
                                                                  const TopDictionary &top)
{
    // The data begins after the end of line that follows the keyword.
    if (!m_lexer.nothingAhead() || !top.length)
        return notPlain();
    int c = m_in.get();
    if (c == '\r')
        c = m_in.get();
    if (c != '\n')
        return incomplete();
    const qsizetype dataAt = m_in.pos();
    qint64 plain = top.length->number;
    const bool lengthToCome = top.length->isRef && !seen(top.length->number);
    if (top.length->isRef) {
        const auto known = m_integers.constFind(top.length->number);
        if (known != m_integers.constEnd()) {
            plain = known.value();
        } else if (lengthToCome) {
            Step step = Step::NeedMore;
            const std::optional<qint64> length = lengthObjectAfter(dataAt, top.length->number, &step);
            if (!length)
                return step;
            plain = *length;
        } else {
            return notPlain();
        }
    }
    if (plain < 0)
        return notPlain();
    if (m_in.size() - dataAt < plain)
        return m_final ? notPlain() : Step::NeedMore;
    m_in.rewind(dataAt + plain);
    m_lexer.reset();
    if (m_lexer.next().text != "endstream" || m_lexer.next().text != "endobj" || !m_lexer.nothingAhead())
        return incomplete();
    if (m_in.hitEnd() && !m_final)
        return Step::NeedMore;

    // Whole: a length object still to come gets the new length; one already copied is not used.
    const qint64 sealed = pdf::Cipher::sealedSize(plain);
    QByteArray lengthText = QByteArray::number(sealed) + ' ';
    if (lengthToCome) {
        m_pendingLengths.insert(top.length->number, sealed);
        lengthText = QByteArray::number(top.length->number) + " 0 R ";
    }
    text.replace(top.lengthAt, top.lengthSize, lengthText);
    text.append(">>");
    if (number == m_metadata) {
        m_offsets.resize(qMax(m_offsets.size(), size_t(number) + 1), NotSeen);
        m_offsets[size_t(number)] = LeftOut;
        return Step::Copied;
    }
    if (!writeObject(number, text + "\nstream\n"))
        return writeFailed();
    QByteArray out;
    if (!m_cipher->begin(&out))
        return encryptionFailed();
    const char *data = m_in.bytes().constData() + dataAt;
    for (qint64 done = 0; done < plain;) {
        const qint64 block = qMin(plain - done, CipherChunk);
        if (!m_cipher->update(data + done, block, &out))
            return encryptionFailed();
        if (!write(out))
            return writeFailed();
        out.clear();
        done += block;
    }
    if (!m_cipher->finish(&out))
        return encryptionFailed();
    return write(out + "\nendstream\nendobj\n") ? Step::Copied : writeFailed();
}

bool PlainPdfEncryptor::Pass::write(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        return false;
    m_written += bytes.size();
    return true;
}

bool PlainPdfEncryptor::Pass::writeObject(qint64 number, const QByteArray &text)
{
    m_offsets.resize(qMax(m_offsets.size(), size_t(number) + 1), NotSeen);
    m_offsets[size_t(number)] = m_written;
    return write(QByteArray::number(number) + " 0 obj\n" + text);
}

// The source's cross-reference table and trailer: every object the table names was seen and no
// other, and the trailer's catalogue and document information are the ones known on the way.
bool PlainPdfEncryptor::Pass::readTable(qint64 *size)
{
    m_lexer.reset();
    const Token keyword = m_lexer.next();
    const Token first = m_lexer.next();
    const Token count = m_lexer.next();
    if (keyword.text != "xref" || !isInteger(first) || first.text.toLongLong() != 0 || !isInteger(count)
        || !m_lexer.nothingAhead())
        return false;
    *size = count.text.toLongLong();
    while (isWhite(m_in.peek()))
        m_in.get();
    const qsizetype entries = m_in.pos();
    if (*size <= 0 || (m_in.size() - entries) / XrefEntrySize < *size)
        return false;
    for (qint64 number = 0; number < *size; ++number) {
        const char use = m_in.bytes()[entries + number * XrefEntrySize + 17];
        if ((use != 'n' && use != 'f') || (use == 'n' && number != 0) != seen(number))
            return false;
    }
    for (size_t number = size_t(*size); number < m_offsets.size(); ++number) {
        if (m_offsets[number] != NotSeen)
            return false;
    }
    m_in.rewind(entries + *size * XrefEntrySize);
    m_lexer.reset();
    if (m_lexer.next().text != "trailer" || m_lexer.next().kind != Tok::DictOpen)
        return false;
    qint64 root = -1;
    qint64 info = -1;
    for (;;) {
        const Token key = m_lexer.next();
        if (key.kind == Tok::DictClose)
            break;
        if (key.kind != Tok::Name)
            return false;
        if (key.text == "/Size") {
            const auto v = simpleValue(nullptr);
            if (!v || v->isRef || v->number != *size)
                return false;
        } else if (key.text == "/Root" || key.text == "/Info") {
            const auto v = simpleValue(nullptr);
            if (!v || !v->isRef || v->generation != 0)
                return false;
            (key.text == "/Root" ? root : info) = v->number;
        } else if (key.text == "/ID") {
            if (!copyValue(m_lexer.next(), nullptr))
                return false;
        } else {
            // An encrypted file, earlier revisions or a cross-reference stream: not ours to read.
            return false;
        }
    }
    const Token startxref = m_lexer.next();
    const Token offset = m_lexer.next();
    return startxref.text == "startxref" && isInteger(offset) && m_lexer.next().kind == Tok::End && root > 0
           && root == m_root && info == m_info && m_pendingLengths.isEmpty();
}

// The blank document information (unless it took the source's place), the encryption
// dictionary, the cross-reference table and the trailer.
void PlainPdfEncryptor::Pass::writeEnd(qint64 size)
{
    const qint64 encryptNumber = size;
    const qint64 infoNumber = m_info > 0 ? m_info : size + 1;
    const qint64 newSize = m_info > 0 ? size + 1 : size + 2;
    if (m_info <= 0) {
        const std::optional<QByteArray> blank = blankInformation();
        if (!blank) {
            encryptionFailed();
            return;
        }
        if (!writeObject(infoNumber, *blank + "\nendobj\n")) {
            writeFailed();
            return;
        }
    }
    const QByteArray encrypt = "<< /Filter /Standard /V 5 /R 6 /Length 256"
                               " /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >>"
                               " /StmF /StdCF /StrF /StdCF /P "
                               + QByteArray::number(m_P) + " /O " + hex(m_O) + " /U " + hex(m_U) + " /OE " + hex(m_OE)
                               + " /UE " + hex(m_UE) + " /Perms " + hex(m_perms) + " >>\nendobj\n";
    if (!writeObject(encryptNumber, encrypt)) {
        writeFailed();
        return;
    }
    m_offsets.resize(size_t(newSize), NotSeen);
    const qint64 xrefAt = m_written;
    QByteArray xref = "xref\n0 " + QByteArray::number(newSize) + "\n0000000000 65535 f \n";
    for (qint64 number = 1; number < newSize; ++number) {
        const qint64 offset = m_offsets[size_t(number)];
        xref.append(offset >= 0 ? QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n"
                                : QByteArray("0000000000 00000 f \n"));
        if (xref.size() >= ReadChunk) {
            if (!write(xref)) {
                writeFailed();
                return;
            }
            xref.clear();
        }
    }
    const QByteArray fileId = hex(m_id);
    xref.append("trailer\n<< /Size " + QByteArray::number(newSize) + " /Root " + QByteArray::number(m_root)
                + " 0 R /Info " + QByteArray::number(infoNumber) + " 0 R /Encrypt "
                + QByteArray::number(encryptNumber) + " 0 R /ID [ " + fileId + ' ' + fileId + " ] >>\nstartxref\n"
                + QByteArray::number(xrefAt) + "\n%%EOF\n");
    if (!write(xref)) {
        writeFailed();
        return;
    }
    m_result = StreamPassResult::Written;
}

StreamPassResult PlainPdfEncryptor::Pass::finish(QString *problem)
{
    if (!m_result) {
        m_final = true;
        if (!m_inTable)
            run();
        qint64 size = 0;
        if (!m_result && (!m_inTable || !readTable(&size)))
            notPlain();
        if (!m_result)
            writeEnd(size);
    }
    if (problem)
        *problem = m_problem;
    return *m_result;
}

PlainPdfEncryptor::PlainPdfEncryptor(QIODevice &out, const std::string &userPassword,
                                     const std::string &ownerPassword, std::int32_t P)
    : m_pass(std::make_unique<Pass>(out, userPassword, ownerPassword, P))
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

PlainPdfEncryptor::~PlainPdfEncryptor() = default;

StreamPassResult PlainPdfEncryptor::finish(QString *problem)
{
    return m_pass->finish(problem);
}

qint64 PlainPdfEncryptor::readData(char *, qint64)
{
    return -1;
}

qint64 PlainPdfEncryptor::writeData(const char *data, qint64 size)
{
    return m_pass->push(data, size) ? size : -1;
}

StreamPassResult encryptPlainPdf(const QString &source, QIODevice &out, const std::string &userPassword,
                                 const std::string &ownerPassword, std::int32_t P, QString *problem)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("cannot be read");
        return StreamPassResult::Failed;
    }
    PlainPdfEncryptor encryptor(out, userPassword, ownerPassword, P);
    QByteArray block(ReadChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), ReadChunk);
        if (read < 0) {
            if (problem)
                *problem = QStringLiteral("read error");
            return StreamPassResult::Failed;
        }
        if (read == 0 || encryptor.write(block.constData(), read) != read)
            break;
    }
    return encryptor.finish(problem);
}

} // namespace rt::office
