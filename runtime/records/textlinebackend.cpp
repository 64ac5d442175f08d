// The text-line driver behind RecordFile: the file's one STRING field takes one line of a plain
// text file per record read (cut to the field's width, padded with blanks), and each record added
// becomes one line (trailing blanks dropped), in Windows-1252 with CR LF.
#include <cstring>

#include <QFileInfo>

#include "runtime/core/filenames.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile_p.h"

namespace rt {

bool RecordFile::Private::openLines()
{
    const QString name = findFileNoCase(posixName(diskNameOverride.isEmpty()
                                                      ? (decl->diskNameSource ? decl->diskNameSource()
                                                                              : decl->diskName)
                                                      : diskNameOverride)
                                            .trimmed());
    if (name.isEmpty() || QFileInfo(name).isDir())
        return fail(fileerror::InvalidFileName);
    const bool exists = QFileInfo::exists(name);
    if (!exists && (!create || readOnly))
        return fail(fileerror::FileNotFound);
    lines = std::make_unique<LineFile>();
    if (!lines->open(name, readOnly ? LineFile::Mode::Read : LineFile::Mode::Append)) {
        const QString text = lines->errorText();
        lines.reset();
        return fail(fileerror::SystemError, text);
    }
    lines->rewind();
    isOpen = true;
    succeed();
    return true;
}

bool RecordFile::Private::nextLine()
{
    const FieldDecl &field = decl->fields.front();
    QString text;
    if (!lines->readText(&text))
        return fail(fileerror::NoRecord);
    records::Value v;
    v.kind = records::Value::Kind::Text;
    v.bytes = text.toUtf8();
    records::decodeField(field, v, buf);
    ++current;
    succeed();
    return true;
}

bool RecordFile::Private::addLine()
{
    const FieldDecl &field = decl->fields.front();
    int n = field.size;
    const unsigned char *p = buf + field.offset;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    if (!lines->writeRaw(QByteArray(reinterpret_cast<const char *>(p), n)))
        return fail(fileerror::SystemError, lines->errorText());
    succeed();
    return true;
}

qint64 RecordFile::Private::countLines()
{
    const qint64 n = lines->countLines();
    if (n < 0)
        fail(fileerror::SystemError, lines->errorText());
    return n;
}

} // namespace rt
