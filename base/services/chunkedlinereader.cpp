// Chunked reading of text files for the queue utility's imports.
#include "base/services/chunkedlinereader.h"

#include <QFile>
#include <QFileInfo>

#include "runtime/core/filenames.h"

namespace zrv01 {

ChunkedLineReader::ChunkedLineReader(QByteArray lineEnd, qint64 chunkSize, qsizetype maxLineBytes)
    : m_lineEnd(std::move(lineEnd))
    , m_chunkSize(chunkSize)
    , m_maxLineBytes(maxLineBytes)
{
    // An empty line end would match everywhere with length 0, and the inner loop of read() would
    // never move on. A chunk size of 0 would make the first read look like the end of the file.
    Q_ASSERT(!m_lineEnd.isEmpty());
    Q_ASSERT(m_chunkSize > 0);
}

ChunkedLineReader ChunkedLineReader::anyLineEnd(qint64 chunkSize, qsizetype maxLineBytes)
{
    // In this mode the CR LF is never searched for, but its length of 2 still makes read() step
    // back one byte, which is exactly where a CR left undecided by the previous chunk lies.
    ChunkedLineReader reader(QByteArray("\r\n"), chunkSize, maxLineBytes);
    reader.m_anyLineEnd = true;
    return reader;
}

qsizetype ChunkedLineReader::findLineEnd(const QByteArray &bytes, qsizetype from, qsizetype *length) const
{
    if (!m_anyLineEnd) {
        *length = m_lineEnd.size();
        return bytes.indexOf(m_lineEnd, from);
    }
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            *length = 1;
            return i;
        }
        if (bytes[i] == '\r') {
            if (i + 1 == bytes.size())
                return -1;   // decided by the next chunk, or at the end of the file
            *length = bytes[i + 1] == '\n' ? 2 : 1;
            return i;
        }
    }
    return -1;
}

ChunkedLineReader::Status ChunkedLineReader::read(const QString &fileName,
                                                   const std::function<bool(const QByteArray &)> &onLine)
{
    m_errorText.clear();
    m_lineNumber = 0;
    QString name = fileName;
    // A name padded with spaces still finds its file.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    QFile file(rt::findFileNoCase(name));
    // A directory fails this test too and is reported as Missing.
    if (!QFileInfo(file.fileName()).isFile()) {
        m_errorText = QStringLiteral("File Not Found");
        return Status::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = file.errorString();
        return Status::OpenError;
    }

    // A small file gets a buffer of its own size instead of a full chunk. The minimum of 1 still
    // lets a file that reports size 0 be read.
    const qint64 chunk = std::min(std::max<qint64>(file.size(), 1), m_chunkSize);
    QByteArray pending;   // the carried part followed by the chunk being scanned
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), chunk);
        if (n < 0) {
            m_errorText = file.errorString();
            return Status::ReadError;
        }
        if (n == 0)
            break;
        // The scan restarts just before the carried part's end, so that a line end split
        // between two chunks is found whole.
        qsizetype scan = std::max<qsizetype>(0, pending.size() - m_lineEnd.size() + 1);
        // With CR LF and a carried "abc" plus CR, the scan starts at 3; the LF appended here
        // completes the match there, and "abc" is not searched again.
        pending.append(buffer.constData(), n);
        qsizetype start = 0;
        for (;;) {
            qsizetype endLength = 0;
            const qsizetype at = findLineEnd(pending, scan, &endLength);
            if (at < 0)
                break;
            ++m_lineNumber;
            // Tested before the hand-over, so the handler does not get the long line, while the
            // line number already points at it. A line of exactly the limit passes.
            if (m_maxLineBytes > 0 && at - start > m_maxLineBytes)
                return Status::TooLong;
            if (!onLine(pending.mid(start, at - start)))
                return Status::Stopped;
            start = at + endLength;
            scan = start;
        }
        pending.remove(0, start);
        // The unfinished line is tested as well, so a file without line ends cannot make the
        // carried part grow past the limit plus one chunk.
        if (m_maxLineBytes > 0 && pending.size() > m_maxLineBytes) {
            m_lineNumber += 1;
            return Status::TooLong;
        }
    }
    // Nothing is left when the file ends in a line end, so no extra empty line appears: with LF as
    // line end, "a, LF, b" and "a, LF, b, LF" both give two lines.
    if (!pending.isEmpty()) {
        if (m_anyLineEnd && pending.endsWith('\r'))
            pending.chop(1);   // the file's last line end, a CR alone
        ++m_lineNumber;
        if (!onLine(pending))
            return Status::Stopped;
    }
    return Status::Done;
}

} // namespace zrv01
