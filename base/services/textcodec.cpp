// Windows-1252 conversion for the services.
#include "base/services/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zrv01 {

QByteArray toWindows1252(const QString &text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromWindows1252(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString fromImportBytes(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // A lone byte E9 before a comma, for example, is invalid UTF-8 and is read here as é.
    return fromWindows1252(bytes);
}

} // namespace zrv01
