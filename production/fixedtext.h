// Blank-padded STRING fields of the record buffers as text: what the pallet and land-action
// windows copy between their entries and the buffers.
#pragma once

#include <cstddef>

#include <QByteArray>
#include <QString>

namespace zrv06 {

// The field's text without trailing blanks.
template<std::size_t N>
QString fieldText(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

// Puts `text` into the field, cut to its width and padded with blanks.
template<std::size_t N>
void putField(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    std::size_t i = 0;
    for (; i < N && i < std::size_t(bytes.size()); ++i)
        field[i] = bytes[qsizetype(i)];
    for (; i < N; ++i)
        field[i] = ' ';
}

} // namespace zrv06
