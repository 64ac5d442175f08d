// The tokens of PDF's object syntax (names, strings as their bytes, words, brackets) read from the
// bytes of a PDF held in memory while it is being written: the encryption pass copies each object
// once it is whole, and a token cut off by the end of what has come so far is told apart.
#pragma once

#include <deque>

#include <QByteArray>

namespace rt::office::pdf {

inline bool isWhite(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

inline bool isRegular(char c)
{
    switch (c) {
    case 0: case '\t': case '\n': case '\f': case '\r': case ' ':
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return false;
    default:
        return true;
    }
}

// The bytes pushed in and not yet copied, read one character at a time. Reading at the end notes
// it (hitEnd): whatever failed to parse there may only be incomplete.
class Input
{
public:
    void append(const char *data, qsizetype size) { m_bytes.append(data, size); }
    const QByteArray &bytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }
    qsizetype pos() const { return m_at; }
    bool hitEnd() const { return m_hitEnd; }
    void rewind(qsizetype position)
    {
        m_at = position;
        m_hitEnd = false;
    }
    int peek()
    {
        if (m_at >= m_bytes.size()) {
            m_hitEnd = true;
            return -1;
        }
        return static_cast<unsigned char>(m_bytes[m_at]);
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_at;
        return c;
    }
    // Moves past the regular characters (neither white space nor delimiters) from the current
    // position and returns the bytes from `from` to there.
    QByteArray regularFrom(qsizetype from)
    {
        while (m_at < m_bytes.size() && isRegular(m_bytes[m_at]))
            ++m_at;
        m_hitEnd = m_hitEnd || m_at >= m_bytes.size();
        return QByteArray(m_bytes.constData() + from, m_at - from);
    }
    // Forgets the bytes before the current position, which becomes 0.
    void dropRead()
    {
        m_bytes.remove(0, m_at);
        m_at = 0;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_hitEnd = false;
};

enum class Tok { End, Bad, DictOpen, DictClose, ArrayOpen, ArrayClose, Name, String, Word };

struct Token
{
    Tok kind = Tok::End;
    QByteArray text;  // a name as written (with its slash), a string's bytes, a word
};

bool isInteger(const Token &t);

class Lexer
{
public:
    explicit Lexer(Input &input) : m_input(input) {}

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
    Token scan();
    Token hexString();
    Token literalString();

    Input &m_input;
    std::deque<Token> m_ahead;
};

} // namespace rt::office::pdf
