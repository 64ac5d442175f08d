// Reads a text file as lines in chunks of a given size rather than line by line; a line, or a
// line end, split between two chunks is carried over and found whole. Internal to the queue
// utility.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

namespace zrv01 {

class ChunkedLineReader
{
public:
    enum class Status : quint8 {
        Done,        // every line was handed over
        Missing,     // the file does not exist; nothing was read
        OpenError,   // the file exists but could not be opened
        ReadError,   // reading failed part way
        TooLong,     // a line grew beyond the carry limit; the lines before it were handed over
        Stopped,     // the line handler asked to stop
    };

    // `lineEnd` separates the lines; `chunkSize` (> 0) bytes are read at a time; a line may hold
    // at most `maxLineBytes` bytes (0: no limit).
    ChunkedLineReader(QByteArray lineEnd, qint64 chunkSize, qsizetype maxLineBytes);
    // A reader whose lines end in CR LF, LF or CR alone, mixed as they come.
    static ChunkedLineReader anyLineEnd(qint64 chunkSize, qsizetype maxLineBytes);

    // Hands every line, without its line end, to `onLine` (false: stop). An empty line gives an
    // empty one; text after the last line end is the last line. The file's name is looked up
    // whatever its case.
    Status read(const QString &fileName, const std::function<bool(const QByteArray &)> &onLine);
    // Why the last read failed, in the system's words.
    const QString &errorText() const { return m_errorText; }
    // The 1-based number of the line that the last read stopped at (TooLong, Stopped).
    qsizetype lineNumber() const { return m_lineNumber; }

private:
    // Where the next line end at or after `from` lies and how long it is; -1 when none is
    // known yet (a CR at the very end may still be followed by LF).
    qsizetype findLineEnd(const QByteArray &bytes, qsizetype from, qsizetype *length) const;

    QByteArray m_lineEnd;
    bool m_anyLineEnd = false;
    qint64 m_chunkSize;
    qsizetype m_maxLineBytes;
    QString m_errorText;
    qsizetype m_lineNumber = 0;
};

} // namespace zrv01
