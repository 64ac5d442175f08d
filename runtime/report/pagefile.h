// Page files: one laid-out page per file, in our own versioned binary format, so that the
// previewer, the printer and the document writers can take the pages a report produced.
// Format (all integers big-endian, as QDataStream writes them):
//   8 bytes  magic "ORVAPAGE"
//   quint16  format version (1)
//   quint32  length of the payload in bytes
//   quint32  CRC-32 of the payload
//   payload  the page: number, width, height, item count, then each item (see pagefile.cpp)
// A file that is short, has another magic or version, or whose checksum does not match is
// refused as damaged; reading never trusts a length or count from the file.
#pragma once

#include <optional>

#include <QString>

#include "runtime/report/page.h"
#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT PageFile
{
public:
    static constexpr quint16 Version = 1;

    // Writes `page` to `fileName`, replacing the file. On failure returns false, sets the
    // thread's error status and leaves no partial file behind.
    [[nodiscard]] static bool write(const QString &fileName, const Page &page);

    // Reads the page in `fileName`. A missing, unreadable or damaged file gives std::nullopt
    // and sets the thread's error status (errorText says what is wrong, errorFile names the file).
    [[nodiscard]] static std::optional<Page> read(const QString &fileName);

    // The same from bytes in memory (what write() puts in a file).
    [[nodiscard]] static QByteArray encode(const Page &page);
    [[nodiscard]] static std::optional<Page> decode(const QByteArray &bytes, QString *error = nullptr);
};

} // namespace rt
