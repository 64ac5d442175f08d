// Reading import files and moving them aside; see importfile.h.
#include "production/imports/importfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/dictionary/globals.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/wholefile.h"

namespace zrv06::imports {
using rt::inLanguage;

// Lines handed over as a list leave the bytes null, which is how Reader::next later knows to take
// them from the list.
ImportLines::ImportLines(const QStringList &lines) : m_given(lines), m_count(lines.size()) {}

ImportLines ImportLines::fromBytes(const QByteArray &bytes)
{
    ImportLines l;
    l.m_bytes = bytes;
    // The count must agree with what Reader::next cuts, since the reader stops by it alone: "a\nb"
    // and "a\nb\n" both hold two lines, and no bytes hold none.
    l.m_count = bytes.count('\n') + (!bytes.isEmpty() && !bytes.endsWith('\n') ? 1 : 0);
    // UTF-8 when all of it is: checked a part at a time, each part ending before the first byte of
    // a character (never inside one), so that no copy of the text is made, however long its lines.
    constexpr qsizetype Part = 256 << 10;
    // Stateless judges each part by itself, so a character split between two parts would count as
    // an error; that is why a part may end only between characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype from = 0; from < bytes.size() && l.m_utf8;) {
        qsizetype end = bytes.size();
        if (from + Part < bytes.size()) {
            end = from + Part;
            // Back to the first byte of the character the part would cut (a UTF-8 character has
            // at most three bytes after its first).
            for (int back = 0; back < 3 && (quint8(bytes.at(end)) & 0xC0) == 0x80; ++back)
                --end;
        }
        (void)utf8.decode(QByteArrayView(bytes).sliced(from, end - from));
        // One invalid sequence ends the loop and decides for the whole file: every line is then
        // decoded as Windows-1252, not only the bad one.
        l.m_utf8 = !utf8.hasError();
        from = end;
    }
    return l;
}

// Makes the lines with these numbers, counted from 1, read as empty. They keep their place, so the
// numbers told to the user for later lines still match the file.
void ImportLines::blank(const QList<int> &numbers)
{
    m_blank += numbers;
    // The reader walks this list once, forwards, with a single index, so it must be ascending even
    // after several calls have added to it.
    std::sort(m_blank.begin(), m_blank.end());
}

ImportLines::Reader::Reader(const ImportLines &lines) : m_lines(lines) {}

// Gives the next line without its line end, cut to `most` characters; a negative `most` sets no
// limit. At the end it returns false and leaves *line as it was.
bool ImportLines::Reader::next(QString *line, qsizetype most)
{
    if (m_number >= m_lines.m_count)
        return false;
    ++m_number;
    bool blank = false;
    const QList<int> &blanks = m_lines.m_blank;
    while (m_blank < blanks.size() && blanks.at(m_blank) <= m_number)
        blank = blanks.at(m_blank++) == m_number || blank;
    if (!m_lines.m_bytes.isNull() || m_lines.m_given.isEmpty()) {
        const QByteArray &bytes = m_lines.m_bytes;
        qsizetype end = bytes.indexOf('\n', m_at);
        if (end < 0)
            end = bytes.size();
        QByteArrayView text = QByteArrayView(bytes).sliced(m_at, end - m_at);
        // After a last line without a line feed this lies one past the end of the bytes; the count
        // checked at the top keeps it from being used again.
        m_at = end + 1;
        if (text.endsWith('\r'))
            text.chop(1);
        if (m_number == 1 && m_lines.m_utf8 && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);   // a byte-order mark is no part of the first line
        // Cutting before decoding keeps a huge line from being converted whole. The cut may split
        // a character, but never within the wanted part: for 10 characters 40 bytes are kept, at
        // least 37 of them in whole characters, which give at least 13 UTF-16 units.
        if (most >= 0)   // enough bytes for `most` characters, whatever their width in UTF-8
            text = text.first(qMin(text.size(), m_lines.m_utf8 ? 4 * most : most));
        // Decided only after m_at has moved on, so a blanked line still uses up its bytes.
        if (blank)
            line->clear();
        else
            *line = m_lines.m_utf8 ? QString::fromUtf8(text) : rt::fromWindows1252(text);
    } else {
        *line = blank ? QString() : m_lines.m_given.at(m_number - 1);
    }
    // Needed after the byte cut too, because 4 bytes for each character is only an upper bound: 40
    // ASCII bytes would give 40 characters where 10 were asked for.
    if (most >= 0 && line->size() > most)
        line->truncate(most);
    return true;
}

QStringList importLines(const QByteArray &bytes)
{
    const ImportLines lines = ImportLines::fromBytes(bytes);
    QStringList result;
    result.reserve(lines.size());
    ImportLines::Reader reader(lines);
    QString line;
    while (reader.next(&line))
        result << line;
    return result;
}

// Keeps the first NamedLines refusals with their reasons and merely counts the rest, so the total
// refused is size() plus `unnamed`.
void RejectedLines::add(int lineNumber, const QString &reason)
{
    if (size() < NamedLines)
        append({lineNumber, reason});
    else
        ++unnamed;
}

namespace {

QString notAFile(const QString &path)
{
    return inLanguage("%1 is not a file that can be imported (it is a device, a pipe or a folder): choose a file.",
                      "%1 is nie 'n lêer wat ingevoer kan word nie (dit is 'n toestel, 'n pyp of 'n vouer): kies 'n lêer.")
        .arg(path);
}

QString changedWhileRead(const QString &path)
{
    return inLanguage("The file %1 changed while it was read (is it still being written?): import it again when it is complete.",
                      "Die lêer %1 het verander terwyl dit gelees is (word dit nog geskryf?): voer dit weer in wanneer dit klaar is.")
        .arg(path);
}

// The file's time as readWholeFile gives it.
qint64 modifiedOf(const struct stat &st)
{
    // Whole nanoseconds, so that times can be compared exactly: 2 s and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Opens `path` for reading without waiting for a writer (a pipe named as the file would wait).
int openWithoutWaiting(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only the opening must not wait; the flag is taken off again so that later reads behave as
    // usual. The caller closes the descriptor.
    if (fd >= 0)
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

// Tells whether the file on disk is still the one these lines came from. Lines without a source
// path have nothing to compare and count as unchanged.
bool ImportLines::unchanged(QString *error) const
{
    if (m_source.path.isEmpty())
        return true;
    *error = changedWhileRead(m_source.path);
    const int fd = openWithoutWaiting(m_source.path);
    if (fd < 0)
        return false;
    struct stat st{};
    // Asked of the open descriptor, so the file checked is the one read below. Device and inode
    // reveal another file put under the same name, and any difference here spares reading the
    // contents.
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_dev) == m_source.device
                && quint64(st.st_ino) == m_source.inode && qint64(st.st_size) == m_bytes.size()
                && modifiedOf(st) == m_source.modified;
    // The bytes themselves, a part at a time, and nothing after them.
    QByteArray part(qsizetype(1) << 20, Qt::Uninitialized);
    for (qsizetype at = 0; same;) {
        const ssize_t n = ::read(fd, part.data(), size_t(part.size()));
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the file is a match only when every remembered byte was met; a shorter file
        // or a read error is not.
        if (n <= 0) {
            same = n == 0 && at == m_bytes.size();
            break;
        }
        // The length is tested first so that memcmp never runs past m_bytes when the file has
        // grown.
        same = at + n <= m_bytes.size() && std::memcmp(m_bytes.constData() + at, part.constData(), size_t(n)) == 0;
        at += n;
    }
    ::close(fd);
    if (same)
        error->clear();
    return same;
}

ImportText readImportFile(const QString &path, bool checksum)
{
    ImportText result;
    const rt::WholeFileRead read = rt::readWholeFile(path, MaxImportFileBytes);
    switch (read.refusal) {
    case rt::ReadRefusal::None:
        break;
    case rt::ReadRefusal::NotAFile:
        result.error = notAFile(path);
        return result;
    case rt::ReadRefusal::Changed:
        result.error = changedWhileRead(path);
        return result;
    default:
        result.error = rt::readRefusalText(read, path, MaxImportFileBytes);
        return result;
    }
    result.lines = ImportLines::fromBytes(read.bytes);
    // The absolute path and the identity found while reading are what unchanged() compares with
    // later.
    result.lines.setSource({QFileInfo(path).absoluteFilePath(), read.modified, read.device, read.inode});
    // Taken over the raw bytes, before any decoding, so files differing only in their line ends
    // get different checksums.
    if (checksum)
        result.checksum = QCryptographicHash::hash(read.bytes, QCryptographicHash::Sha256).toHex();
    result.ok = true;
    return result;
}

// "in/sales.txt" becomes "in/sales.his", "a.b.txt" becomes "a.b.his" and ".sales" becomes
// ".sales.his". Only the last extension is replaced.
QString historyName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString folder = path.left(path.size() - name.size());
    return folder + stem + QStringLiteral(".his");
}

bool moveToHistory(const QString &path, QString *error)
{
    const QString target = historyName(path);
    // rename() replaces an older file of the target name in one step, and nothing else.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (error)
        *error = inLanguage("The file %1 could not be moved to %2: %3", "Die lêer %1 kon nie na %2 geskuif word nie: %3")
                     .arg(path, target, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Returns the reason for the first such character, or an empty string when there is none. Columns
// are counted by commas, quoted ones too: in "12,ab" followed by code 1 it names column 2. Tabs
// are allowed.
QString controlCharacterReason(QStringView line)
{
    int column = 1;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c == u',')
            ++column;
        else if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F))
            return inLanguage("column %1 holds a control character (code %2)", "kolom %1 bevat 'n beheerkarakter (kode %2)")
                .arg(column)
                .arg(int(c));
    }
    return QString();
}

QString noteNumberReason(int column, const QString &number)
{
    if (number.size() <= NoteNumberWidth)
        return QString();
    return inLanguage("column %1 holds the delivery-note number %2, which is longer than %3 characters",
                      "kolom %1 bevat die afleweringsbriefnommer %2, wat langer as %3 karakters is")
        .arg(column)
        .arg(number)
        .arg(NoteNumberWidth);
}

// `shown` limits how many reasons are written out and `numbers` how many runs of lines are named
// for each; whatever is left over is counted.
QString rejectedLinesText(const RejectedLines &rejected, int shown, int numbers)
{
    // Lines refused for one reason, as runs of consecutive line numbers.
    struct Group
    {
        QString reason;
        QList<std::pair<int, int>> runs;
        int lines = 0;
    };
    QList<Group> groups;
    for (const RejectedLine &r : rejected) {
        auto g = std::find_if(groups.begin(), groups.end(), [&r](const Group &x) { return x.reason == r.reason; });
        if (g == groups.end()) {
            groups.append({r.reason, {}, 0});
            g = groups.end() - 1;
        }
        ++g->lines;
        // Runs grow only while numbers arrive in ascending order: 3, 4, 5 and 9 become 3-5 and 9.
        if (!g->runs.isEmpty() && g->runs.last().second + 1 == r.lineNumber)
            g->runs.last().second = r.lineNumber;
        else
            g->runs.append({r.lineNumber, r.lineNumber});
    }
    QStringList lines;
    int unnamed = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const Group &g = groups.at(i);
        if (i >= shown) {
            unnamed += g.lines;
            continue;
        }
        QStringList named;
        int left = g.lines;
        for (qsizetype k = 0; k < g.runs.size() && k < numbers; ++k) {
            const auto [from, to] = g.runs.at(k);
            named << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
            left -= to - from + 1;
        }
        const QString list = named.join(QStringLiteral(", "));
        if (left > 0)
            lines << inLanguage("Lines %1 and %2 more: %3", "Reëls %1 en nog %2: %3").arg(list).arg(left).arg(g.reason);
        else if (g.lines == 1)
            lines << inLanguage("Line %1: %2", "Reël %1: %2").arg(list, g.reason);
        else
            lines << inLanguage("Lines %1: %2", "Reëls %1: %2").arg(list, g.reason);
    }
    if (unnamed > 0)
        lines << inLanguage("... and %1 more.", "... en nog %1.").arg(unnamed);
    // These lines were counted by add() without a reason, so they belong to no group and are told
    // apart from the groups left out above.
    if (rejected.unnamed > 0)
        lines << inLanguage("... and %1 more lines.", "... en nog %1 reëls.")
                     .arg(rejected.unnamed);
    return lines.join(QLatin1Char('|'));
}

} // namespace zrv06::imports
