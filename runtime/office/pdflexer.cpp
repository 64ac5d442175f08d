// The PDF token reader (see pdflexer.h): comments are skipped, literal and hexadecimal strings are
// read as the bytes they stand for.
#include "runtime/office/pdflexer.h"

namespace rt::office::pdf {

// A sign may only come first: "-12" passes, "1-2" and "4.0" do not. The value's range is not
// checked.
bool isInteger(const Token &t)
{
    if (t.kind != Tok::Word || t.text.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.text.size(); ++i) {
        const char c = t.text[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '+' || c == '-')))
            return false;
    }
    // A lone "+" or "-" gets through the loop, so a single character must be a digit.
    return t.text.size() > 1 || (t.text[0] >= '0' && t.text[0] <= '9');
}

Token Lexer::scan()
{
    int c = m_input.get();
    // Blanks and comments may alternate, so the loop goes on until some other character or the
    // end.
    while (c >= 0 && (isWhite(c) || c == '%')) {
        if (c == '%') {
            while (c >= 0 && c != '\n' && c != '\r')
                c = m_input.get();
        }
        c = m_input.get();
    }
    if (c < 0)
        return {Tok::End, {}};
    switch (c) {
    case '[':
        return {Tok::ArrayOpen, {}};
    case ']':
        return {Tok::ArrayClose, {}};
    case '<':
        if (m_input.peek() == '<') {
            m_input.get();
            return {Tok::DictOpen, {}};
        }
        return hexString();
    case '>':
        if (m_input.get() == '>')
            return {Tok::DictClose, {}};
        return {Tok::Bad, {}};
    case '(':
        return literalString();
    case '/':
        // The slash is already read; stepping back one keeps it in the token.
        return {Tok::Name, m_input.regularFrom(m_input.pos() - 1)};
    case ')':
    case '{':
    case '}':
        return {Tok::Bad, {}};
    default:
        break;
    }
    return {Tok::Word, m_input.regularFrom(m_input.pos() - 1)};
}

Token Lexer::hexString()
{
    QByteArray bytes;
    int high = -1;
    for (;;) {
        const int c = m_input.get();
        // The input has noted that its end was reached, which tells a string cut off from a
        // malformed one.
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
    // A last digit without a partner counts as the high half: "<4A7>" gives the bytes 4A and 70.
    if (high >= 0)
        bytes.append(char(high * 16));
    return {Tok::String, bytes};
}

Token Lexer::literalString()
{
    QByteArray bytes;
    // The opening bracket is already read, so the depth starts at 1. Balanced inner brackets
    // belong to the string: "(a(b)c)" gives a(b)c.
    int depth = 1;
    for (;;) {
        int c = m_input.get();
        if (c < 0)
            return {Tok::Bad, {}};
        if (c == '\\') {
            c = m_input.get();
            switch (c) {
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            case 'b': bytes.append('\b'); break;
            case 'f': bytes.append('\f'); break;
            // A backslash before a line end joins the lines: nothing is added, and a CR LF pair
            // goes as one.
            case '\r':
                if (m_input.peek() == '\n')
                    m_input.get();
                break;
            case '\n':
                break;
            case -1:
                return {Tok::Bad, {}};
            default:
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    // At most three octal digits are taken: "\1013" gives "A" and then "3".
                    for (int i = 0; i < 2 && m_input.peek() >= '0' && m_input.peek() <= '7'; ++i)
                        v = v * 8 + (m_input.get() - '0');
                    // Three digits can exceed a byte; the ninth bit is dropped, so "\777" (511)
                    // becomes 255.
                    bytes.append(char(v & 0xff));
                } else {
                    // The backslash is dropped and the character kept, which covers escaped
                    // brackets and the backslash itself.
                    bytes.append(char(c));
                }
            }
            // Skips the counting below, so an escaped bracket leaves the depth alone.
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                break;
        } else if (c == '\r') {
            // An end of line inside a string reads as one line feed.
            if (m_input.peek() == '\n')
                m_input.get();
            c = '\n';
        }
        bytes.append(char(c));
    }
    return {Tok::String, bytes};
}

} // namespace rt::office::pdf
