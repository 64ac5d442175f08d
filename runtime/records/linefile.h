// Plain text files read and written one line at a time: import files (read as UTF-8 when a line
// is valid UTF-8, else as Windows-1252), export files for peers (written in Windows-1252 with
// CR LF line ends, one byte per character so fixed columns stay fixed). The text-line record
// driver (a RecordFile of FileKind::TextLine) is built on this class.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT LineFile
{
public:
    enum class Mode : quint8 {
        Read,     // from the first line
        Append,   // lines are added at the end; the file is created when missing
        Truncate, // the file is created or emptied
    };

    LineFile();
    ~LineFile();
    LineFile(const LineFile &) = delete;
    LineFile &operator=(const LineFile &) = delete;

    // Opens `path` (found whatever the case of its name). False when it cannot be opened; the
    // reason is in errorText().
    [[nodiscard]] bool open(const QString &path, Mode mode);
    void close();
    bool isOpen() const;
    const QString &path() const;
    QString errorText() const;

    // The next line without its line end (LF or CR LF), as bytes. False at the end of the file.
    // A line longer than `maxBytes` (> 0) is cut there; the rest of it is skipped.
    [[nodiscard]] bool readRaw(QByteArray *line, int maxBytes = 0);
    // The next line as text: UTF-8 when the line is valid UTF-8, else Windows-1252.
    [[nodiscard]] bool readText(QString *line);
    // Starts reading again from the first line.
    void rewind();

    // Writes `bytes` (Windows-1252) and CR LF. False when the write fails (disk full).
    [[nodiscard]] bool writeRaw(const QByteArray &bytes);
    // Writes `text` in Windows-1252 and CR LF; characters it cannot hold become "?".
    [[nodiscard]] bool writeText(const QString &text);
    // Makes everything written so far durable. False when it fails.
    [[nodiscard]] bool flush();
    // Cuts the file to nothing.
    [[nodiscard]] bool truncate();

    // Lines in the file (read from the start; the read position is kept); -1 when unreadable.
    qint64 countLines();

    // Whether `bytes` is well-formed UTF-8.
    static bool isValidUtf8(const QByteArray &bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
