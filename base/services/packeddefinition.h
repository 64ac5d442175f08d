// The packed definition of a window's or report's texts as the language file stores it: one
// entry per control number with its type code, text, status-bar message and tool tip, in a
// blank-filled buffer of 16384 Windows-1252 bytes. Byte layout (offsets from 0, integers
// little-endian):
//    0  2  entry count n (0 to 4093)
//    2  4  bytes in use: the 1-based position after the last entry, minus 1
//    6  4  CRC-32 of the buffer up to its last non-blank byte, taken while these four bytes
//          are blanks
//   10  4n index: per entry its 1-based position (2 bytes) and its length (2 bytes)
//   10+4n  the entries back to back, entry 1 at 1-based position 11 + 4n; each entry is
//          control number (2), type code (2), text, message and tip lengths (1 each), then the
//          three texts without trailing blanks. Entries go no further than byte 16384.
// A single text (structure type 2) is packed apart: a length byte, the text, blanks to 256.
#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "zrv01_export.h"

namespace zrv01 {

// One control of a window or report as the translation engine captures it.
struct FieldEntry
{
    qint32 NO = 0;     // control number; negative for structures numbered downward
    qint32 TIPE = 0;   // control-type code; 0: no control with that number
    QString TEKS;      // text (at most 1024); for lists followed by "~header~...~"
    QString BDS;       // status-bar message (at most 128)
    QString TIP;       // tool tip (at most 1024)

    bool operator==(const FieldEntry &) const = default;
};

class ORVA_ZRV01_EXPORT PackedDefinition
{
public:
    static constexpr int Size = 16384;           // bytes of a packed definition
    static constexpr int IndexSlots = 4093;      // most entries a definition can index
    static constexpr int MaxTextBytes = 255;     // text, message or tip of one entry
    static constexpr int MaxEntryTextBytes = 384;
    static constexpr int SingleTextSize = 256;   // a single text's definition

    // Packs `entries` in order into a Size-byte definition. A text, message or tip over 255
    // bytes is cut to 255, and an entry whose three texts exceed 384 bytes is kept; both are
    // reported ("Veld te lank: " and the entry number). When the entries outgrow the buffer the
    // message titled "Buffer >16384" is shown and nothing is returned: such a definition must
    // never be stored.
    [[nodiscard]] static std::optional<QByteArray> pack(const QList<FieldEntry> &entries);

    // The entries of a packed definition. Returns nothing, and shows nothing, when the
    // definition is damaged: shorter than its header, longer than Size, a count or length out
    // of range, a checksum that does not match, or an index slot that points outside the used
    // bytes or disagrees with its entry's lengths. A definition shorter than Size (as an older
    // layout stored it) reads as if padded with blanks.
    [[nodiscard]] static std::optional<QList<FieldEntry>> unpack(QByteArrayView definition);

    // The 256-byte definition of a single text: its length, the text (cut to 255 bytes), blanks.
    static QByteArray packText(const QString &text);
    // The text of a single text's definition: bytes 2 to 256, trailing blanks dropped; the
    // length byte is not used.
    static QString unpackText(QByteArrayView definition);
};

} // namespace zrv01
