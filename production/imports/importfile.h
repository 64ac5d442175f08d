// Reading a market-data text file from outside, and moving it aside once it has been staged.
// Everything in such a file is untrusted: its size and line lengths are bounded, its text is
// read as UTF-8 when valid and as Windows-1252 otherwise, and no path is ever built from it.
#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include "zrv06_export.h"

namespace zrv06::imports {

// The most a market-data file may hold; a larger file is refused whole.
constexpr qint64 MaxImportFileBytes = 64LL * 1024 * 1024;

struct ImportText
{
    bool ok = false;
    QString error;          // why the file could not be read (in the user's language)
    QStringList lines;      // the file's lines, CR LF or LF ends removed
    QByteArray checksum;    // SHA-256 of the file's bytes, as hex
};

// Opens the file at `path` for reading: false, with the reason in the user's language in `error`,
// when it is missing, cannot be read or is beyond MaxImportFileBytes.
ORVA_ZRV06_EXPORT bool openImportFile(QFile &file, const QString &path, QString *error);
// Reads the file at `path` into its lines. A missing or unreadable file, or one beyond
// MaxImportFileBytes, gives ok = false and the reason.
ORVA_ZRV06_EXPORT ImportText readImportFile(const QString &path);
// The same from bytes already read.
ORVA_ZRV06_EXPORT QStringList importLines(const QByteArray &bytes);
// Calls `line` with the bytes of each line of a file's bytes as the import splits them: without
// its line end (LF, or CR LF), text after the last line end a last line; stops when `line`
// returns false. The file's text is UTF-8 when isValidUtf8() holds for all of it (a byte-order
// mark then being no part of the first line), else Windows-1252.
ORVA_ZRV06_EXPORT void forEachImportLine(QByteArrayView bytes, const std::function<bool(QByteArrayView line)> &line);

// The name the file takes once read: its own extension replaced by ".his" (added when it has
// none), in its own folder; a dot in a folder name does not count.
ORVA_ZRV06_EXPORT QString historyName(const QString &path);
// Moves the file to its history name, replacing an older history file of that name and nothing
// else. False with the reason in `error` when the move failed (the file then keeps its name).
ORVA_ZRV06_EXPORT bool moveToHistory(const QString &path, QString *error);

// Why a line of a market-data or pallet file cannot be read because it holds a control
// character (anything below a blank but the tab, DEL and the C1 controls: a NUL or an escape
// would otherwise reach the records and cut or garble what they show); empty when it holds none.
ORVA_ZRV06_EXPORT QString controlCharacterReason(QStringView line);

// The width of a delivery-note number in every file it is stored in.
constexpr int NoteNumberWidth = 10;
// Why column `column` cannot give the delivery-note number `number` (its trailing blanks
// removed): it is longer than a note number, and cutting it could name another note. Empty
// when it fits.
ORVA_ZRV06_EXPORT QString noteNumberReason(int column, const QString &number);

// One line that a reader refused, for the list shown at the end of a read.
struct RejectedLine
{
    int lineNumber = 0;   // 1-based line of the file
    QString reason;       // in the user's language
};
// The lines of a file found in the data set already (imported before), before it is staged.
struct KnownLines
{
    QList<int> lines;   // 1-based lines imported before
    QList<int> repeated;   // 1-based lines that repeat an earlier line of the same file
    int readable = 0;   // lines that would be staged (blank lines and refused ones not counted)
    QString error;      // the data set could not be searched (in the user's language)
};

// The refused lines as the lines of a message ("|" between them): one line per reason, in the
// order the reasons first occur, naming its lines by number and runs ("Lines 3, 7-9: ..."). At
// most `shown` reasons, and `numbers` numbers or runs per reason, are written; the rest are
// counted.
ORVA_ZRV06_EXPORT QString rejectedLinesText(const QList<RejectedLine> &rejected, int shown = 20, int numbers = 30);

} // namespace zrv06::imports
