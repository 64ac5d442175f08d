// Reading a market-data text file from outside, and moving it aside once it has been staged.
// Everything in such a file is untrusted: its size and line lengths are bounded, its text is
// read as UTF-8 when valid and as Windows-1252 otherwise, and no path is ever built from it.
#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "zrv06_export.h"

namespace zrv06::imports {

// The most a market-data file may hold; a larger file is refused whole. An import holds the
// file's bytes and not its lines, so what it needs follows the file's size, whatever its lines.
constexpr qint64 MaxImportFileBytes = 256LL * 1024 * 1024;
// The most characters a line of a sales or payment file may hold.
constexpr int MaxLineLength = 255;

// The lines of an import file, CR LF or LF ends removed (text after the last line end is a last
// line), read one after another from the file's bytes: the whole file is UTF-8 when all of it
// is, else Windows-1252, and a UTF-8 byte-order mark is no part of the first line. No line is
// held as a string but the one being read, so a file of many short or empty lines needs no more
// than its bytes. Lines given as strings (a file already split) are read the same way.
class ORVA_ZRV06_EXPORT ImportLines
{
public:
    ImportLines() = default;
    ImportLines(const QStringList &lines);   // NOLINT: lines already split stand for a file
    ImportLines(std::initializer_list<QString> lines) : ImportLines(QStringList(lines)) {}
    static ImportLines fromBytes(const QByteArray &bytes);

    // Where the lines were read from, to tell later whether the file still holds them.
    struct Source
    {
        QString path;
        qint64 modified = 0;   // nanoseconds since the epoch
        quint64 device = 0, inode = 0;
    };
    void setSource(const Source &source) { m_source = source; }
    // True when the lines were not read from a file, or the file still is the one read and holds
    // exactly the bytes read (its size, time and bytes); otherwise false, with the reason in the
    // user's language in `error`: a file changed since it was read (one still being written) must
    // be neither staged nor given its history name.
    bool unchanged(QString *error) const;

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Lines `numbers` (1-based) read as empty lines from now on.
    void blank(const QList<int> &numbers);

    // Reads the lines in order, from the first.
    class ORVA_ZRV06_EXPORT Reader
    {
    public:
        explicit Reader(const ImportLines &lines);
        // The next line into `line`, no more than its first `most` characters when `most` is not
        // negative (the rest of it is never decoded); false after the last.
        bool next(QString *line, qsizetype most = -1);
        qsizetype number() const { return m_number; }   // 1-based, of the line read last

    private:
        const ImportLines &m_lines;
        qsizetype m_number = 0;
        qsizetype m_at = 0;
        qsizetype m_blank = 0;
    };

private:
    QByteArray m_bytes;
    QStringList m_given;
    bool m_utf8 = true;
    qsizetype m_count = 0;
    QList<int> m_blank;   // ascending
    Source m_source;
};

struct ImportText
{
    bool ok = false;
    QString error;          // why the file could not be read (in the user's language)
    ImportLines lines;      // the file's lines
    QByteArray checksum;    // SHA-256 of the file's bytes, as hex
};

// Reads the file at `path` into its lines as the program reads every file it is named (see
// rt::readWholeFile), no more than MaxImportFileBytes and one byte whatever the file claims. A
// missing or unreadable file, one that is not a regular file on a disk (a device, a pipe, a
// folder, a /proc or /sys file), one beyond MaxImportFileBytes or one that changed while it was
// read gives ok = false and the reason for its case. The
// checksum is worked out when `checksum` is set.
ORVA_ZRV06_EXPORT ImportText readImportFile(const QString &path, bool checksum = true);
// The lines of bytes already read, as strings (for a small text: each line is held).
ORVA_ZRV06_EXPORT QStringList importLines(const QByteArray &bytes);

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
// The lines a read refused: the first NamedLines with their reasons, the rest only counted, so
// that a file whose every line is refused needs no reason per line.
struct ORVA_ZRV06_EXPORT RejectedLines : QList<RejectedLine>
{
    static constexpr qsizetype NamedLines = 1000;
    RejectedLines() = default;
    RejectedLines(const QList<RejectedLine> &named) : QList<RejectedLine>(named) {}   // NOLINT
    int unnamed = 0;   // refused lines beyond the named ones
    void add(int lineNumber, const QString &reason);
    qsizetype total() const { return size() + unnamed; }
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
// counted, as are the lines refused beyond the named ones.
ORVA_ZRV06_EXPORT QString rejectedLinesText(const RejectedLines &rejected, int shown = 20, int numbers = 30);

} // namespace zrv06::imports
