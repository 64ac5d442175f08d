// Windows-1252 text as the services store it: packed language definitions and checksums count
// one byte per character. Internal to the services.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zrv01 {

// `text` as Windows-1252 bytes; a character outside the code page becomes "?".
QByteArray toWindows1252(const QString &text);
// Windows-1252 bytes as text.
QString fromWindows1252(QByteArrayView bytes);
// `bytes` as UTF-8 when they are valid UTF-8, else as Windows-1252 (how import files are read).
QString fromImportBytes(QByteArrayView bytes);

} // namespace zrv01
