// CRC-32, text splitting and path completion. zlib's crc32 is the very CRC the system uses
// (reflected polynomial EDB88320, register started at FFFFFFFF and inverted at the end); a raw
// register r is carried through it as ~crc32(~r, ...).
#include "base/services/proutilclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include "base/services/servicemessages.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/filenames.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/recordfile.h"

namespace {

// Size of one read in CALCFILECRC32; it affects speed and memory but not the result, because the
// register carries over from block to block.
constexpr qint64 FileBlockSize = 32768;
// NAMECRC fills exactly this many bytes before taking the CRC, so a different width changes the
// CRC of names of any length.
constexpr int NameCrcWidth = 64;

// Carries a raw register over the bytes. zlib inverts the register on entry and on exit, so the
// inversion on both sides here cancels that and leaves the raw value, ready for the next call. An
// empty view skips the loop and returns the register unchanged; zlib would return 0 for a null
// pointer.
quint32 feed(quint32 reg, QByteArrayView bytes)
{
    // zlib takes its length as uInt; feed very large views in slices.
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // uInt is 32 bits wide, so a slice is at most 1 GiB: a view of 2.5 GiB goes in as 1, 1 and
        // 0.5 GiB.
        const uInt n = uInt(std::min<qsizetype>(left, 1 << 30));
        reg = ~quint32(crc32(~reg, reinterpret_cast<const Bytef *>(data), n));
        data += n;
        left -= n;
    }
    return reg;
}

// Drops trailing blanks without copying; the result points into the caller's bytes and is valid no
// longer than they are. Other white space, such as a tab, stays.
QByteArrayView clipped(QByteArrayView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return text.first(n);
}

} // namespace

quint32 PROUTILCLASS::CALCCRC(quint8 byte, quint32 reg)
{
    const char c = char(byte);
    return feed(reg, QByteArrayView(&c, 1));
}

quint32 PROUTILCLASS::CRC32BYTE(QByteArrayView bytes)
{
    return ~feed(0xFFFFFFFFu, bytes);
}

// A blank text clips to nothing, so the register stays FFFFFFFF and its inversion gives 0. "AB"
// and "AB  " give the same CRC.
quint32 PROUTILCLASS::CRC32STR(QByteArrayView text)
{
    return ~feed(0xFFFFFFFFu, clipped(text));
}

quint32 PROUTILCLASS::CRC32STR(const QString &text)
{
    // The converted bytes are a temporary that lives until the full expression ends, which covers
    // the call that views them.
    return CRC32STR(QByteArrayView(rt::toWindows1252(text)));
}

quint32 PROUTILCLASS::NAMECRC(const QString &name)
{
    // The buffer starts as 64 blanks and letters overwrite it from the front, so "Ab1" becomes
    // "BA" and 62 blanks. Walking from the end means that a name with more than 64 letters is
    // represented by its last 64.
    QByteArray letters(NameCrcWidth, ' ');
    int used = 0;
    for (qsizetype i = name.size() - 1; i >= 0 && used < NameCrcWidth; --i) {
        const char16_t c = name[i].unicode();
        if (c >= u'a' && c <= u'z')
            letters[used++] = char(c - u'a' + 'A');
        else if (c >= u'A' && c <= u'Z')
            letters[used++] = char(c);
    }
    // The padding must count, hence CRC32BYTE and not CRC32STR, which would clip it. A name
    // without letters gives the CRC of 64 blanks, not 0.
    return CRC32BYTE(letters);
}

bool PROUTILCLASS::CALCFILECRC32(const QString &fileName, quint32 &reg)
{
    QFile file(rt::findFileNoCase(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = file.errorString();
        zrv01::ServiceMessages::show(QStringLiteral("CalcFileCrc32"),
                                     QStringLiteral("Open %1|%2").arg(fileName, reason));
        // The status is 5 when the file is there but does not open, and 2 when it is not there.
        rt::ThreadContext::current().setError(file.exists() ? 5 : 2, reason, fileName);
        return false;
    }
    // Works on a copy, so that a read error halfway leaves the caller's register as it was before
    // this file.
    quint32 r = reg;
    QByteArray block(FileBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), FileBlockSize);
        if (n < 0) {
            const QString reason = file.errorString();
            zrv01::ServiceMessages::show(QStringLiteral("CalcFileCrc32"),
                                         QStringLiteral("Read %1|%2").arg(fileName, reason));
            rt::ThreadContext::current().setError(5, reason, fileName);
            return false;
        }
        if (n == 0)
            break;
        r = feed(r, QByteArrayView(block.constData(), n));
    }
    reg = r;
    return true;
}

quint32 PROUTILCLASS::CRC32FILE(const QString &fileName)
{
    quint32 reg = 0xFFFFFFFFu;
    // Failure gives 0, and so does an empty file; a caller that must tell them apart uses
    // CALCFILECRC32 and its return value.
    if (!CALCFILECRC32(fileName, reg))
        return 0;
    return ~reg;
}

quint32 PROUTILCLASS::CRC32WILDFILES(const QString &patterns)
{
    // The first candidate found anywhere in the text is the separator for the whole of it: "a;b,c"
    // splits at the comma into "a;b" and "c". A blank separates when none of the three occurs, so
    // a name with blanks needs one of them in the text.
    QString separator = QStringLiteral(" ");
    for (const QString &candidate : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|")}) {
        if (patterns.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    QStringList patternQueue;
    EXTRACTFIELDSTOQ(patterns, separator, patternQueue);

    QStringList files;
    for (const QString &raw : std::as_const(patternQueue)) {
        const QString pattern = rt::posixName(raw.trimmed());
        if (pattern.isEmpty())
            continue;
        const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
        const QString dirPart = pattern.left(slash + 1);
        const QString namePart = pattern.mid(slash + 1);
        QDir dir(rt::findFileNoCase(dirPart.isEmpty() ? QStringLiteral(".") : dirPart));
        dir.setNameFilters({namePart});
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        // Names keep the directory as the pattern wrote it, and CALCFILECRC32 resolves its case
        // again on opening. A file matched by two patterns is listed twice and counts twice.
        for (const QString &name : names)
            files.append(dirPart + name);
    }

    // One register runs through all files, so their order affects the result. No match at all
    // gives 0.
    quint32 reg = 0xFFFFFFFFu;
    for (const QString &file : std::as_const(files))
        (void)CALCFILECRC32(file, reg);   // a file that vanished is reported and skipped
    return ~reg;
}

quint32 PROUTILCLASS::CRC32FILERECORDS(rt::RecordFile &file)
{
    quint32 reg = 0xFFFFFFFFu;
    const qsizetype size = file.decl().recordSize;
    // Starts the walk before the first record; the caller's position in the file is lost, so a
    // caller that needs it must save it first.
    file.set(-1);
    while (file.next())
        reg = feed(reg, QByteArrayView(reinterpret_cast<const char *>(file.buffer()), size));
    return ~reg;
}

void PROUTILCLASS::EXTRACTFIELDSTOQ(const QString &text, const QString &separator, QStringList &queue)
{
    queue.clear();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    const QString body = text.left(end);
    const QString sep = separator.isEmpty() ? QStringLiteral(" ") : separator;

    qsizetype pos = 0;
    while (pos < body.size()) {
        const qsizetype found = body.indexOf(sep, pos);
        if (found < 0) {
            queue.append(body.mid(pos));
            return;
        }
        // For "a,b,,c," the separators at 1, 3, 4 and 6 append a, b, an empty entry and c.
        queue.append(body.mid(pos, found - pos));
        pos = found + sep.size();
        // A separator that ends the text leaves nothing for another pass, so its empty entry is
        // added here. With a blank separator this does not arise, as trailing blanks are already
        // gone.
        if (pos >= body.size())
            queue.append(QString());
    }
}

void PROUTILCLASS::ADDSLASHTOPATH(QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char(' '))
        --end;
    // Returning before the truncation leaves a blank path exactly as it was, so it does not turn
    // into the root directory "/".
    if (end == 0)
        return;
    path.truncate(end);
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path.append(QLatin1Char('/'));
}
