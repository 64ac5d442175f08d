// The queue utility's text, CSV and XML import and export. The formats are the system's own:
// CSV with a quoted header line, XML with one element per line; other programs and older files
// are read through the same rules, so the line layouts here are part of the file formats.
#include "base/services/proqclass.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include "base/dictionary/globals.h"
#include "base/services/chunkedlinereader.h"
#include "base/services/fieldqueue.h"
#include "base/services/servicemessages.h"
#include "base/services/unstorablelines.h"
#include "base/dictionary/globals.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/filenames.h"
#include "runtime/core/threadcontext.h"

using zrv01::ChunkedLineReader;
using zrv01::FieldQueue;
using zrv01::ServiceMessages;
using zrv01::UnstorableLines;

namespace {

const QByteArray CrLf("\r\n");
// EXPORTTOXML writes this as the first line, and the import without trimming skips a first line
// only if it equals this text. The import also looks for the encoding named here to decide how to
// decode the file, so the three must change together.
const QString XmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>");

// The five characters that XML text escapes, in the order they are replaced.
struct Entity
{
    QChar character;
    QLatin1StringView name;
};
// Both xmlEscape and xmlUnescape go through this table for a position in the text. No name is the
// beginning of another, so at most one entry can match.
const Entity Entities[] = {
    {QLatin1Char('&'), QLatin1StringView("&amp;")},   {QLatin1Char('<'), QLatin1StringView("&lt;")},
    {QLatin1Char('>'), QLatin1StringView("&gt;")},    {QLatin1Char('"'), QLatin1StringView("&quot;")},
    {QLatin1Char('\''), QLatin1StringView("&apos;")},
};

// Code 1 and every code not listed mean CR LF. Codes 5 and 6 split the file at tabs or at a
// backslash with a bar, so what counts as a line is then a piece of a text line.
QByteArray lineEndFor(int code)
{
    switch (code) {
    case 2: return QByteArray("\n\r");
    case 3: return QByteArray("\r");
    case 4: return QByteArray("\n");
    case 5: return QByteArray("\t");
    case 6: return QByteArray("\\|");
    default: return CrLf;
    }
}

qint64 chunkSize(qint32 maxBufSize)
{
    // A size of zero or less stops a debug build here; a release build goes on with 32768.
    Q_ASSERT(maxBufSize > 0);
    return maxBufSize > 0 ? maxBufSize : 32768;
}

// Room for a line of `characters` characters in any of the encodings read.
qsizetype byteLimit(qsizetype characters)
{
    // The limit is in bytes because the reader applies it before decoding: 100 characters give 404
    // bytes. The text and CSV imports check the exact number of characters on the decoded line.
    // Zero characters stands for no limit and stays 0.
    return characters > 0 ? 4 * characters + 4 : 0;
}

bool isNumber(const QString &value)
{
    // Accepts "12", "12.", "-.5" and "1e3", with blanks around them. An empty value, a decimal
    // comma and digit grouping do not match, and EXPORTTOCSV then quotes the whole column.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(value.trimmed()).hasMatch();
}

QString lineTitle(const QString &line)
{
    return line.left(30) + QStringLiteral("..");
}

bool afrikaans()
{
    return zrv01::inAfrikaans();
}

// "Line 7 of agents.csv".
QString lineOf(qsizetype line, const QString &fileName)
{
    return (afrikaans() ? QStringLiteral("Reël %1 van %2") : QStringLiteral("Line %1 of %2")).arg(line).arg(fileName);
}

void malformedLine(const QString &fileName, qsizetype line, qsizetype quotes, const QString &text)
{
    // The line itself is joined on after the arg calls, so a "%1" in the data stays plain text.
    ServiceMessages::show(lineTitle(text),
                          (afrikaans() ? QStringLiteral("%1 het 'n onewe getal \" (%2); die invoer stop daar en "
                                                        "hou net die reëls daarvoor.|")
                                       : QStringLiteral("%1 has an un-even number of \" (%2); the import stops there "
                                                        "and keeps only the lines before it.|"))
                                  .arg(lineOf(line, fileName))
                                  .arg(quotes)
                              + text);
    rt::ThreadContext::current().setError(5, QStringLiteral("Un-even number of \""), fileName);
}

// Reports why a read failed and returns false; a missing file is not shown, only recorded.
bool readFailed(ChunkedLineReader::Status status, const ChunkedLineReader &reader, const QString &fileName,
                qsizetype maxCharacters)
{
    // The result is false for every status, so an import can report and leave in one return
    // statement. Done and Stopped report nothing here: a callback that stopped the reader has to
    // give its own reason, or the caller passes TooLong in its place.
    switch (status) {
    case ChunkedLineReader::Status::Done:
    case ChunkedLineReader::Status::Stopped:
        break;
    case ChunkedLineReader::Status::Missing:
        rt::ThreadContext::current().setError(2, reader.errorText(), fileName);
        break;
    case ChunkedLineReader::Status::OpenError:
        ServiceMessages::show(QStringLiteral("Error Open"), fileName + QLatin1Char('|') + reader.errorText());
        rt::ThreadContext::current().setError(5, reader.errorText(), fileName);
        break;
    case ChunkedLineReader::Status::ReadError:
        ServiceMessages::show(QStringLiteral("Error Reading"), fileName + QLatin1Char('|') + reader.errorText());
        rt::ThreadContext::current().setError(5, reader.errorText(), fileName);
        break;
    case ChunkedLineReader::Status::TooLong:
        ServiceMessages::show(QStringLiteral("Line too long"),
                              QStringLiteral("Line %1 of %2 is longer than %3 characters.")
                                  .arg(reader.lineNumber()).arg(fileName).arg(maxCharacters));
        rt::ThreadContext::current().setError(5, QStringLiteral("Line too long"), fileName);
        break;
    }
    return false;
}

// Writes a file line by line as the lines are made, each followed by CR LF, holding no more
// than a buffer of it; the file is replaced only when every line was written, so a failure keeps
// an old file as it was. A line over `maxLine` characters (0: no limit) is reported and ends the
// writing.
class LineWriter
{
public:
    // The calls go open, then add for each line, then finish. QSaveFile collects the data in a
    // temporary file, and only the commit in finish puts it in place of the old one; a writer
    // destroyed without finish discards what it wrote.
    LineWriter(const QString &fileName, bool latin1, qsizetype maxLine = 0)
        : m_name(fileName), m_file(rt::findFileNoCase(rt::clipString(fileName))), m_latin1(latin1),
          m_maxLine(maxLine)
    {
    }

    bool open()
    {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        ServiceMessages::show(QStringLiteral("Error Open"), m_name + QLatin1Char('|') + m_file.errorString());
        return false;
    }

    bool add(const QString &line)
    {
        // Counted before the check, so the message gives the refused line its own number, starting
        // from 1.
        ++m_lines;
        // The limit counts characters without the CR LF, and a line of exactly that length is
        // accepted. The writer does not remember a refusal: the caller must give up on false,
        // since a later finish would commit a file that lacks this line.
        if (m_maxLine > 0 && line.size() > m_maxLine) {
            ServiceMessages::show(QStringLiteral("Line too long"),
                                  QStringLiteral("Line %1 of %2 would be longer than %3 characters.")
                                      .arg(m_lines).arg(m_name).arg(m_maxLine));
            return false;
        }
        // toLatin1 cannot keep characters beyond ISO-8859-1, so values for a Latin-1 file must go
        // through xmlEscape first.
        m_bytes += m_latin1 ? line.toLatin1() : line.toUtf8();
        m_bytes += CrLf;
        return m_bytes.size() < BufferBytes || flush();
    }

    // Qt's own buffer is emptied and checked before the commit: a last write that finds no room is
    // not always told by commit() itself.
    bool finish() { return flush() && ((m_file.flush() && m_file.commit()) || writeFailed()); }

private:
    static constexpr qsizetype BufferBytes = 64 * 1024;

    bool flush()
    {
        // A write that takes only part of the bytes counts as a failure too. The buffer is emptied
        // only after a full write.
        if (!m_bytes.isEmpty() && m_file.write(m_bytes) != m_bytes.size())
            return writeFailed();
        m_bytes.clear();
        return true;
    }

    bool writeFailed()
    {
        ServiceMessages::show(QStringLiteral("Error WriteFile"), m_name + QLatin1Char('|') + m_file.errorString());
        return false;
    }

    QString m_name;
    QSaveFile m_file;
    bool m_latin1;
    qsizetype m_maxLine;
    qsizetype m_lines = 0;
    QByteArray m_bytes;
};

// Characters that XML 1.0 cannot carry at all, not even as character references: the C0
// controls other than TAB, LF and CR, the surrogates and U+FFFE, U+FFFF. They are written as
// the escape character U+E000 (itself written as a character reference) followed by the
// character's code as four hex digits; U+E000 in a value is escaped the same way ("E000"), so
// a reader of this program gets every value back exactly, and other readers get well-formed XML.
constexpr char16_t XmlEscapeMark = 0xE000;

bool needsXmlEscape(char16_t c)
{
    // Callers must deal with complete surrogate pairs first, because this test is true for either
    // half. The mark itself is included, as otherwise a mark in a value could not be told from an
    // escape when read back.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE
           || c == 0xFFFF || c == XmlEscapeMark;
}

// The value with the five entities escaped, TAB, LF and CR and every character beyond
// ISO-8859-1 written as character references (a parser keeps a referenced CR, where it would
// turn a written CR LF into LF), and characters XML cannot carry escaped as above.
QString xmlEscape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const Entity *entity = nullptr;
        for (const Entity &e : Entities) {
            if (e.character == c)
                entity = &e;
        }
        if (entity) {
            out += entity->name;
        } else if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            // The pair becomes one reference, U+1F600 for instance "&#128512;", and the increment
            // inside the call skips its second half. This branch has to come before
            // needsXmlEscape, which would take the halves for lone surrogates.
            out += QStringLiteral("&#%1;").arg(quint32(QChar::surrogateToUcs4(c, value[++i])));
        } else if (needsXmlEscape(c.unicode())) {
            // U+0001 becomes "&#57344;0001": the mark as a decimal reference, then the code padded
            // to four hex digits, the fixed length that xmlUnescapeMarks relies on.
            out += QStringLiteral("&#%1;%2").arg(quint32(XmlEscapeMark)).arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        } else if (c.unicode() <= 0xFF && c.unicode() >= 0x20) {
            out += c;
        } else {
            // What is left is TAB, LF, CR and characters above U+00FF: TAB becomes "&#9;" and the
            // euro sign "&#8364;".
            out += QStringLiteral("&#%1;").arg(uint(c.unicode()));
        }
    }
    return out;
}

// Undoes the escapes of characters XML cannot carry (see xmlEscape); a mark without four hex
// digits after it stays as read.
QString xmlUnescapeMarks(const QString &value)
{
    if (!value.contains(QChar(XmlEscapeMark)))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        bool ok = false;
        // The mark counts only if four more characters follow it. An escaped mark gives back a
        // single U+E000, and because the index then moves past its digits, the result is not read
        // as the start of another escape.
        const uint code = value[i] == QChar(XmlEscapeMark) && i + 4 < value.size()
                              ? QStringView(value).sliced(i + 1, 4).toUInt(&ok, 16)
                              : 0;
        if (ok) {
            out += QChar(char16_t(code));
            i += 4;
        } else {
            out += value[i];
        }
    }
    return out;
}

// One pass over the value: each entity or character reference is replaced once, so "&amp;lt;"
// gives "&lt;". Anything else after "&" stays as written.
QString xmlUnescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] != QLatin1Char('&')) {
            out += value[i++];
            continue;
        }
        bool replaced = false;
        for (const Entity &e : Entities) {
            if (QStringView(value).sliced(i).startsWith(e.name)) {
                out += e.character;
                i += e.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced && QStringView(value).sliced(i).startsWith(QLatin1StringView("&#"))) {
            const qsizetype semi = value.indexOf(QLatin1Char(';'), i);
            // At least one character must stand between "&#" and the semicolon. The longest
            // references needed, "&#1114111;" and "&#x10FFFF;", have the semicolon 9 places on, so
            // 10 leaves room for one leading zero. The bound also keeps a stray "&#" from claiming
            // a semicolon far along the text.
            if (semi > i + 2 && semi - i <= 10) {
                const QStringView digits = QStringView(value).sliced(i + 2, semi - i - 2);
                bool ok = false;
                const uint code = digits.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)
                                      ? digits.sliced(1).toUInt(&ok, 16)
                                      : digits.toUInt(&ok, 10);
                // Code 0 and codes past the end of Unicode are refused, and the reference then
                // stays in the text as written.
                if (ok && code > 0 && code <= 0x10FFFF) {
                    // fromUcs4 makes a surrogate pair of a code above U+FFFF, which a single QChar
                    // could not hold.
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                    i = semi + 1;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            out += value[i++];
    }
    return out;
}

} // namespace

bool PROQCLASS::IMPORTFROMASC(const QString &fileName, FieldQueue &queue, int lineEndCode)
{
    // Only the first field is filled; any others stay as clearRecord leaves them. If that field is
    // not text the width is 0, and lines of any length are accepted.
    Q_ASSERT(queue.fieldCount() > 0);
    const zrv01::QueueField &first = queue.field(0);
    const qsizetype width = first.kind == zrv01::QueueFieldKind::Text ? first.size : 0;
    ChunkedLineReader reader(lineEndFor(lineEndCode), chunkSize(MAXBUFSIZE), byteLimit(width));
    QStringList lines;
    UnstorableLines unstorable;
    // The lines are gathered before the queue is touched, so a file that is missing or cannot be
    // opened leaves the old records in place. The callback's only reason to return false is a line
    // wider than the field, which is why Stopped means too long further on.
    const ChunkedLineReader::Status status = reader.read(fileName, [&](const QByteArray &bytes) {
        lines.append(rt::fromUtf8OrWindows1252(bytes));
        unstorable.check(lines.size(), lines.last());
        return width == 0 || lines.last().size() <= width;
    });
    if (status == ChunkedLineReader::Status::Missing || status == ChunkedLineReader::Status::OpenError)
        return readFailed(status, reader, fileName, width);

    // From here the old records are gone. A later read error or an over-long line still makes the
    // result false, but the lines before it are stored.
    queue.free();
    bool tooLong = false;
    if (status == ChunkedLineReader::Status::Stopped) {
        lines.removeLast();   // the over-long line is reported, not stored cut
        tooLong = true;
    }
    for (const QString &line : std::as_const(lines)) {
        queue.clearRecord();
        queue.setValue(0, line);
        queue.add();
    }
    if (tooLong)
        return readFailed(ChunkedLineReader::Status::TooLong, reader, fileName, width);
    if (status != ChunkedLineReader::Status::Done)
        return readFailed(status, reader, fileName, width);
    unstorable.report(fileName);
    return true;
}

bool PROQCLASS::IMPORTFROMCSV(const QString &fileName, FieldQueue &queue, qint32 linesToDrop, bool append)
{
    // Unlike the text import, this empties the queue before the file is opened, so a missing file
    // leaves it empty unless append is set.
    if (!append)
        queue.free();
    // Files from other programs end their lines in LF or CR as well.
    ChunkedLineReader reader = ChunkedLineReader::anyLineEnd(chunkSize(MAXBUFSIZE), byteLimit(MAXLINESIZE));
    qsizetype lineNumber = 0;
    bool lineTooLong = false;
    UnstorableLines unstorable;
    const ChunkedLineReader::Status status = reader.read(fileName, [&](const QByteArray &bytes) {
        // Dropped lines skip every check, so a heading with an odd quote does no harm. They still
        // count, so messages give the line's place in the file. A count of zero or less drops
        // nothing.
        if (++lineNumber <= linesToDrop)
            return true;
        const QString line = rt::clipString(rt::fromUtf8OrWindows1252(bytes));
        unstorable.check(lineNumber, line);
        if (MAXLINESIZE > 0 && line.size() > MAXLINESIZE) {
            // The flag tells this stop apart from the two below, which have already shown their
            // message when the reader returns Stopped.
            lineTooLong = true;
            return false;
        }
        // A quote left open (a file cut off inside a value, or a broken line) leaves no way to
        // tell the values apart: the import stops before the line.
        if (const qsizetype quotes = line.count(QLatin1Char('"')); quotes % 2 != 0) {
            malformedLine(fileName, lineNumber, quotes, line);
            return false;
        }
        QStringList values;
        if (!EXTRACTCOLUMNS(line, values))
            return false;
        // Values go to the fields in order, passing over groups without using up a value. A short
        // line leaves the remaining fields cleared, surplus values are ignored, and an empty line
        // still adds a cleared record.
        queue.clearRecord();
        qsizetype next = 0;
        for (int f = 0; f < queue.fieldCount() && next < values.size(); ++f) {
            if (!queue.isGroup(f))
                queue.setValue(f, values[next++]);
        }
        queue.add();
        return true;
    });
    if (lineTooLong)
        return readFailed(ChunkedLineReader::Status::TooLong, reader, fileName, MAXLINESIZE);
    if (status == ChunkedLineReader::Status::Stopped)
        return false;   // EXTRACTCOLUMNS has shown why
    if (status != ChunkedLineReader::Status::Done)
        return readFailed(status, reader, fileName, MAXLINESIZE);
    unstorable.report(fileName);
    return true;
}

namespace {

bool importXml(const QString &fileName, FieldQueue &queue, const QString &rootTag, const QString &recordTag,
               bool append, bool trimLeading, qint64 chunk)
{
    if (!append)
        queue.free();
    ChunkedLineReader reader(CrLf, chunk, byteLimit(PROQCLASS::MaxLineLength));
    QList<QByteArray> raw;
    // The whole file is held as bytes before any line is decoded, because the encoding is known
    // only once the first line has been seen.
    const ChunkedLineReader::Status status = reader.read(fileName, [&](const QByteArray &bytes) {
        raw.append(bytes);
        return true;
    });
    if (status != ChunkedLineReader::Status::Done)
        return readFailed(status, reader, fileName, PROQCLASS::MaxLineLength);

    // The files this reads declare ISO-8859-1; others are taken as import files.
    const bool latin1 = !raw.isEmpty() && raw.first().toLower().contains("encoding=\"iso-8859-1\"");
    const QString root = rt::clipString(rootTag);
    const QString record = rt::clipString(recordTag);
    // 0 is outside the root, 1 inside the root between records, 2 inside a record. Each line's tag
    // names the state it requires and the state it leads to.
    int state = 0;
    bool rootSeen = false;
    for (qsizetype n = 0; n < raw.size(); ++n) {
        QString line = latin1 ? QString::fromLatin1(raw[n]) : rt::fromUtf8OrWindows1252(raw[n]);
        if (trimLeading) {
            // Only spaces are removed; a tab before the tag makes the line illegal.
            qsizetype lead = 0;
            while (lead < line.size() && line[lead] == QLatin1Char(' '))
                ++lead;
            line.remove(0, lead);
        }
        // The search starts at index 2 so that the tag has at least one character. For
        // "<Name>x</Name>" the bracket is at 5 and the tag is "Name". An element must stand
        // complete on one line, and a blank line is refused.
        const qsizetype close = line.indexOf(QLatin1Char('>'), 2);
        if (!line.startsWith(QLatin1Char('<')) || close < 0) {
            ServiceMessages::show(QStringLiteral("Illegal"), line + QLatin1Char('|') + lineOf(n + 1, fileName));
            return false;
        }
        const QString tag = line.mid(1, close - 1);
        if (n == 0 && (trimLeading ? tag.startsWith(QLatin1StringView("?xml")) : rt::clipString(line) == XmlDeclaration))
            continue;
        // Without its closing tag on the same line an element has an empty value, and a field is
        // then left cleared.
        const qsizetype end = line.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), close + 1);
        QString value = end >= 0 ? line.mid(close + 1, end - close - 1) : QString();
        // References come first, because the escape mark is itself written as one: "&#57344;0001"
        // turns into the mark with "0001", and only then into U+0001.
        if (value.contains(QLatin1Char('&')))
            value = xmlUnescapeMarks(xmlUnescape(value));

        // These defaults are for any tag that is not the root or the record, which makes it a
        // field and allows it only inside a record. A record opened within a record needs state 1
        // but finds 2, and so gives "Err 3".
        int required = 2;
        int next = 2;
        QString error = QStringLiteral("Err 5");
        if (tag == root) {
            rootSeen = true;
            required = 0, next = 1, error = QStringLiteral("Err 1");
        } else if (tag == QLatin1Char('/') + root) {
            required = 1, next = 0, error = QStringLiteral("Err 2");
        } else if (tag == record) {
            required = 1, next = 2, error = QStringLiteral("Err 3");
        } else if (tag == QLatin1Char('/') + record) {
            required = 2, next = 1, error = QStringLiteral("Err 4");
        }
        if (state != required) {
            ServiceMessages::show(error, line + QLatin1Char('|') + lineOf(n + 1, fileName));
            return false;
        }
        state = next;
        if (tag == record) {
            queue.clearRecord();
        } else if (tag == QLatin1Char('/') + record) {
            // A record reaches the queue only at its closing tag, so one that is cut off halfway
            // is not stored.
            queue.add();
        } else if (tag != root && tag != QLatin1Char('/') + root && !rt::clipString(value).isEmpty()) {
            // The tag is put in lower case for the comparison, so field names must be lower case
            // to be found. Root and record tags are compared exactly as given. A tag without a
            // matching field is passed over, and of a repeated tag the last filled value stays.
            const QString name = tag.toLower();
            for (int f = 0; f < queue.fieldCount(); ++f) {
                if (!queue.isGroup(f) && queue.fieldName(f) == name) {
                    queue.setValue(f, value);
                    break;
                }
            }
        }
    }
    // A file that ends before its root is closed was cut off: the records read stay.
    if (state != 0 || !rootSeen) {
        ServiceMessages::show(afrikaans() ? QStringLiteral("Onvolledige lêer") : QStringLiteral("Incomplete file"),
                              (afrikaans() ? QStringLiteral("%1 eindig by reël %2 voordat <%3> gesluit is; die "
                                                            "invoer hou net die rekords daarvoor.")
                                           : QStringLiteral("%1 ends at line %2 before <%3> is closed; the import "
                                                            "keeps only the records before it."))
                                  .arg(fileName)
                                  .arg(raw.size())
                                  .arg(root));
        rt::ThreadContext::current().setError(5, QStringLiteral("Incomplete file"), fileName);
        return false;
    }
    return true;
}

} // namespace

bool PROQCLASS::IMPORTFROMXML(const QString &fileName, FieldQueue &queue, const QString &rootTag, bool append)
{
    // The strict form: records are named "Entry", lines may not be indented, and the declaration
    // must match the exported one exactly.
    return importXml(fileName, queue, rootTag, QStringLiteral("Entry"), append, false, chunkSize(MAXBUFSIZE));
}

bool PROQCLASS::IMPORTFROMXML(const QString &fileName, FieldQueue &queue, const QString &rootTag,
                              const QString &recordTag, bool append)
{
    // The tolerant form removes leading spaces and skips any first line whose tag starts with
    // "?xml".
    return importXml(fileName, queue, rootTag, recordTag, append, true, chunkSize(MAXBUFSIZE));
}

bool PROQCLASS::EXPORTTOASC(const FieldQueue &lines, const QString &fileName, bool clipLines)
{
    // The queue comes in as const, so the records are loaded one after another into a copy.
    FieldQueue q = lines;
    const zrv01::QueueField &first = q.field(0);
    LineWriter out(fileName, false);
    if (!out.open())
        return false;
    for (qsizetype i = 0; i < q.records(); ++i) {
        q.get(i);
        QString v = q.value(0);
        // Without clipping, text is filled with spaces to the field's full width: "abc" in a field
        // of 10 gets 7. The width counts characters, so lines with accented letters can differ in
        // bytes.
        if (clipLines)
            v = rt::clipString(v);
        else if (first.kind == zrv01::QueueFieldKind::Text && v.size() < first.size)
            v += QString(first.size - v.size(), QLatin1Char(' '));
        if (!out.add(v))
            return false;
    }
    return out.finish();
}

bool PROQCLASS::EXPORTTOCSV(const FieldQueue &queue, const QString &titleLine, const QString &fileName,
                            bool withHeader)
{
    FieldQueue q = queue;
    QList<int> columns;
    for (int f = 0; f < q.fieldCount(); ++f) {
        if (!q.isGroup(f))
            columns.append(f);
    }
    // Too many columns is no failure: after the message the export goes on with the first
    // MaxFields of them.
    if (columns.size() > MaxFields) {
        ServiceMessages::show(QStringLiteral("Too many fields"),
                              QStringLiteral("%1 more than max %2").arg(columns.size()).arg(MaxFields));
        columns.resize(MaxFields);
    }
    // A first pass over all records decides per column whether it is written bare or in quotes.
    // One value that is not a number, an empty one included, puts the whole column in quotes, so a
    // column has the same form in every line.
    QList<bool> numeric(columns.size(), true);
    for (qsizetype r = 0; r < q.records(); ++r) {
        q.get(r);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (numeric[c] && !isNumber(q.value(columns[c])))
                numeric[c] = false;
        }
    }

    LineWriter out(fileName, false, MaxLineLength);
    if (!out.open())
        return false;
    // A title takes a line of its own above the names, so reading the file back means dropping two
    // lines with a title and one without.
    if (withHeader && !rt::clipString(titleLine).isEmpty() && !out.add(rt::clipString(titleLine)))
        return false;
    if (withHeader) {
        QStringList names;
        for (int f : std::as_const(columns))
            names.append(QLatin1Char('"') + q.fieldName(f) + QLatin1Char('"'));
        if (!out.add(names.join(QLatin1Char(','))))
            return false;
    }
    QString line;
    for (qsizetype r = 0; r < q.records(); ++r) {
        q.get(r);
        line.clear();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                line += QLatin1Char(',');
            // Trailing blanks go, and a quote inside the text is doubled: 5" pipe is written as
            // "5"" pipe". Each value thus adds an even number of quotes, which IMPORTFROMCSV
            // checks for on every line.
            const QString v = rt::clipString(q.value(columns[c]));
            if (numeric[c])
                line += v.trimmed();
            else
                line += QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                        + QLatin1Char('"');
        }
        if (!out.add(line))
            return false;
    }
    return out.finish();
}

bool PROQCLASS::EXPORTTOXML(const FieldQueue &queue, const QString &rootTag, const QString &fileName,
                            const QString &recordTag)
{
    FieldQueue q = queue;
    const QString root = rt::clipString(rootTag);
    // A blank record tag becomes "Entry", the name that the import without a record tag expects.
    const QString record = rt::clipString(recordTag).isEmpty() ? QStringLiteral("Entry") : rt::clipString(recordTag);
    LineWriter out(fileName, true, MaxLineLength);
    if (!out.open() || !out.add(XmlDeclaration) || !out.add(QLatin1Char('<') + root + QLatin1Char('>')))
        return false;
    for (qsizetype r = 0; r < q.records(); ++r) {
        q.get(r);
        if (!out.add(QLatin1Char('<') + record + QLatin1Char('>')))
            return false;
        for (int f = 0; f < q.fieldCount(); ++f) {
            const QString v = rt::clipString(q.value(f));
            // An empty value gets no element; on import the field keeps what clearRecord gave it.
            if (v.isEmpty())
                continue;
            const QString name = q.fieldName(f);
            // The element must stay on one line, as importXml reads no other form. xmlEscape sees
            // to that by turning CR and LF in the value into references.
            if (!out.add(QLatin1Char('<') + name + QLatin1Char('>') + xmlEscape(v) + QStringLiteral("</") + name
                         + QLatin1Char('>')))
                return false;
        }
        if (!out.add(QStringLiteral("</") + record + QLatin1Char('>')))
            return false;
    }
    // The file replaces the old one only if the closing root tag was added as well.
    return out.add(QStringLiteral("</") + root + QLatin1Char('>')) && out.finish();
}

bool PROQCLASS::EXTRACTCOLUMNS(const QString &line, QStringList &values)
{
    // Finds all commas and quotes first, strikes out the commas inside quotes and cuts the line at
    // the rest. Passing a limit makes the result false, but the values are still filled from what
    // was found.
    values.clear();
    bool ok = true;
    const QString s = rt::clipString(line);

    QList<qsizetype> commas;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char(','))
            continue;
        if (commas.size() == MaxCommas) {
            ServiceMessages::show(lineTitle(s), QStringLiteral("Max number of commas: %1").arg(MaxCommas + 1));
            ok = false;
            break;
        }
        commas.append(i);
    }
    QList<qsizetype> quotes;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('"'))
            continue;
        if (quotes.size() == MaxQuotes) {
            ServiceMessages::show(lineTitle(s), QStringLiteral("Max number of \": %1").arg(MaxQuotes));
            ok = false;
            break;
        }
        quotes.append(i);
    }
    if (quotes.size() % 2 != 0) {
        ServiceMessages::show(lineTitle(s), QStringLiteral("Un-even number of \" in record: %1|").arg(quotes.size()) + s);
    }
    // Quotes are paired in order of appearance. A doubled quote closes one pair and opens the next
    // with nothing between: in "a""b,c" the pairs are 0-2 and 3-7, so the comma at 5 is still
    // struck out.
    for (qsizetype q = 0; q + 1 < quotes.size(); q += 2) {
        commas.removeIf([&](qsizetype c) { return c > quotes[q] && c < quotes[q + 1]; });
    }

    QStringList stretches;
    qsizetype start = 0;
    // Two commas in a row give an empty value between them: a,,b has three values.
    for (qsizetype c : std::as_const(commas)) {
        stretches.append(s.mid(start, c - start));
        start = c + 1;
    }
    // Nothing is added after a final comma, so "a,b," gives two values, and an empty line gives
    // none.
    if (start < s.size())
        stretches.append(s.mid(start));

    bool reportedLength = false;
    for (const QString &stretch : std::as_const(stretches)) {
        // The length is measured with the quotes still on. Only the first such value in a line is
        // shown, but each one is cut to the limit below.
        if (stretch.size() > MaxValueLength && !reportedLength) {
            ServiceMessages::show(lineTitle(s), QStringLiteral("A value is longer than %1 characters.").arg(MaxValueLength));
            reportedLength = true;
            ok = false;
        }
        QString value = stretch;
        REMOVEQUOTES(value);
        // Doubled quotes are halved only where the outer pair was taken off, which shows as two
        // characters fewer than the clipped stretch. "5"" pipe" goes from 10 characters to 8 and
        // then to the 7 of 5" pipe; an unquoted value keeps its double quotes.
        if (value.size() != stretch.size() && value.size() == rt::clipString(stretch).size() - 2)
            value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        values.append(value.left(MaxValueLength));
    }
    return ok;
}

void PROQCLASS::REMOVEQUOTES(QString &text)
{
    // Trailing blanks are ignored in the test and dropped with the quotes, while a blank before
    // the first quote leaves the text unchanged. The size check keeps a lone quote from counting
    // as both ends.
    const QString c = rt::clipString(text);
    if (c.size() > 1 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
        text = c.mid(1, c.size() - 2);
}

void PROQCLASS::LEGALIZEFILENAME(QString &name)
{
    for (QChar &c : name) {
        // Slashes, backslashes and colons are replaced too, so this takes a bare file name and not
        // a path: "C:\a.csv" would become "C__a.csv". The length stays the same.
        if (QStringView(u"|><\"?*:/\\").contains(c))
            c = QLatin1Char('_');
    }
}
