// Line-at-a-time text files over QFile (see linefile.h).
#include "runtime/records/linefile.h"

#include <unistd.h>

#include <QFile>
#include <QStringDecoder>

#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"

namespace rt {

// Wraps one QFile for line-wise text. open() turns the mode into QFile flags, readText() goes
// through readRaw() and writeText() through writeRaw(), so line ends are taken off and put on in
// one place each. Reading, rewind() and countLines() share the file's single position.
struct LineFile::Private
{
    QFile file;
    QString path;
    Mode mode = Mode::Read;
};

LineFile::LineFile()
    : d(std::make_unique<Private>())
{
}

LineFile::~LineFile() = default;

bool LineFile::open(const QString &path, Mode mode)
{
    // Closing first lets the same object be opened again on another path or in another mode.
    close();
    d->path = findFileNoCase(path);
    d->mode = mode;
    d->file.setFileName(d->path);
    QIODevice::OpenMode flags;
    switch (mode) {
    case Mode::Read: flags = QIODevice::ReadOnly; break;
    case Mode::Append: flags = QIODevice::ReadWrite | QIODevice::Append; break;
    case Mode::Truncate: flags = QIODevice::ReadWrite | QIODevice::Truncate; break;
    }
    if (!d->file.open(flags))
        return false;
    return true;
}

void LineFile::close()
{
    if (d->file.isOpen())
        d->file.close();
}

bool LineFile::isOpen() const
{
    return d->file.isOpen();
}

const QString &LineFile::path() const
{
    return d->path;
}

QString LineFile::errorText() const
{
    return d->file.errorString();
}

bool LineFile::readRaw(QByteArray *line, int maxBytes)
{
    if (!d->file.isOpen() || d->file.atEnd())
        return false;
    QByteArray bytes = d->file.readLine();
    // A blank line still holds its line end here, so it is returned as an empty line and true, not
    // taken for the end.
    if (bytes.isEmpty())
        return false;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // The LF must go first: "abc\r\n" becomes "abc\r", then "abc".
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // readLine() has already consumed the whole line, so the next call starts at the following
    // one.
    if (maxBytes > 0 && bytes.size() > maxBytes)
        bytes.truncate(maxBytes);
    *line = bytes;
    return true;
}

bool LineFile::readText(QString *line)
{
    QByteArray bytes;
    if (!readRaw(&bytes))
        return false;
    *line = fromUtf8OrWindows1252(bytes);
    return true;
}

void LineFile::rewind()
{
    if (d->file.isOpen())
        d->file.seek(0);
}

bool LineFile::writeRaw(const QByteArray &bytes)
{
    if (!d->file.isOpen())
        return false;
    QByteArray line = bytes;
    line.append("\r\n");
    // A write that takes fewer bytes than the line counts as failed.
    return d->file.write(line) == line.size();
}

bool LineFile::writeText(const QString &text)
{
    return writeRaw(toWindows1252(text));
}

bool LineFile::flush()
{
    // Qt's flush only hands the bytes to the system; durable means on the disk.
    return d->file.isOpen() && d->file.flush() && ::fdatasync(d->file.handle()) == 0;
}

bool LineFile::truncate()
{
    if (!d->file.isOpen())
        return false;
    return d->file.resize(0) && d->file.seek(0);
}

qint64 LineFile::countLines()
{
    if (!d->file.isOpen())
        return -1;
    // The count moves the position, so it is noted here and put back at the end.
    const qint64 at = d->file.pos();
    d->file.flush();
    d->file.seek(0);
    qint64 lines = 0;
    // Starting with a line end makes an empty file count 0; "a\nb" counts one LF plus the open
    // last line, 2.
    char last = '\n';
    char chunk[65536];
    for (;;) {
        const qint64 n = d->file.read(chunk, sizeof chunk);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i) {
            if (chunk[i] == '\n')
                ++lines;
        }
        last = chunk[n - 1];
    }
    if (last != '\n')
        ++lines; // a last line without a line end
    d->file.seek(at);
    return lines;
}

bool LineFile::isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of `bytes` an error instead of holding it for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() works only when its result is turned into a QString, so hasError() has to be asked
    // after this line.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace rt
