// Small services shared by the translation engine and the rest of the system: the CRC-32 of
// texts, byte blocks and files (the CRC of zip archives, IEEE 802.3), splitting a text at a
// separator, and completing a directory path. Paths follow POSIX rules: "/" separates, and an
// existing file is found whatever the case of its name.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "zrv01_export.h"

namespace rt {
class RecordFile;
}

// Every operation is usable on any object and on none; the class holds no state.
class ORVA_ZRV01_EXPORT PROUTILCLASS
{
public:
    void INIT() {}
    void KILL() {}

    // One table step on a raw register (neither started nor inverted).
    static quint32 CALCCRC(quint8 byte, quint32 reg);
    // CRC of every byte of `bytes`, trailing blanks included.
    static quint32 CRC32BYTE(QByteArrayView bytes);
    // CRC of `text` up to its last non-blank byte; 0 for a blank text.
    static quint32 CRC32STR(QByteArrayView text);
    // The same over the text's Windows-1252 bytes, one byte per character.
    static quint32 CRC32STR(const QString &text);
    // CRC of a 64-byte text holding the name's letters A to Z, upper-cased and in reverse order,
    // padded with blanks: names that differ only in case, digits, blanks or punctuation agree.
    static quint32 NAMECRC(const QString &name);

    // Feeds every byte of the file into the raw register. When the file cannot be opened it
    // shows "Open" with the name and the reason under the title "CalcFileCrc32", sets the
    // thread's error status, leaves `reg` unchanged and returns false.
    [[nodiscard]] static bool CALCFILECRC32(const QString &fileName, quint32 &reg);
    // CRC of every byte of the file; 0 when it cannot be opened (the message above is shown).
    static quint32 CRC32FILE(const QString &fileName);
    // CRC of every byte of every ordinary file that the patterns match, one register across all
    // files: the patterns are separated by ",", else ";", else "|", else a blank; each pattern is
    // a directory part (through its last "/") and a name with "*" and "?" matched without case;
    // one pattern's matches are taken in name order, the patterns in the order given.
    static quint32 CRC32WILDFILES(const QString &patterns);
    // CRC of every record of the open file, in record order, each as the full bytes of its
    // record buffer; the buffer holds the last record afterwards. A closed file gives the CRC of
    // nothing, 0, and the driver's NotOpen error.
    static quint32 CRC32FILERECORDS(rt::RecordFile &file);

    // Splits `text` (trailing blanks dropped) at every `separator` (a blank when empty) into
    // `queue`, which is emptied first. Two separators in a row give an empty entry, and so does
    // a separator that ends the text: "a,b,,c," gives a, b, "", c, "". A blank text gives none.
    static void EXTRACTFIELDSTOQ(const QString &text, const QString &separator, QStringList &queue);
    // Appends "/" to a path that is not blank and does not already end in "/" (or "\", as the
    // system's settings may write it); trailing blanks are dropped first.
    static void ADDSLASHTOPATH(QString &path);
};
