// The queue utility: reads and writes any queue (see FieldQueue) as text lines, comma-separated
// values and a simple one-element-per-line XML layout. Text files are read in chunks of
// MAXBUFSIZE bytes; lines are read as UTF-8 when valid, else as Windows-1252; text and CSV files
// are written in UTF-8 with CR LF line ends, XML in ISO-8859-1 (other characters as character
// references). Every operation reports its own failures as messages (ServiceMessages) and
// returns false; the queue keeps whatever was added before the failure.
#pragma once

#include <QString>
#include <QStringList>

#include "zrv01_export.h"

namespace rt {
class RecordFile;
}
namespace zrv01 {
class FieldQueue;
}

class ORVA_ZRV01_EXPORT PROQCLASS
{
public:
    static constexpr int MaxCommas = 255;        // commas noted in one CSV line
    static constexpr int MaxQuotes = 256;        // double quotes noted in one CSV line
    static constexpr int MaxValueLength = 512;   // characters of one CSV value read
    static constexpr int MaxLineLength = 1024;   // characters of one CSV or XML line written
    static constexpr int MaxFields = 1024;       // fields of a CSV header line

    qint32 MAXBUFSIZE = 32768;    // bytes read from a text file at a time (> 0)
    qint32 MAXLINESIZE = 1024;    // characters of the longest CSV line read

    // Adds every entry of the queue to the record file, field by field in the file's order (the
    // queue's record begins with the file's layout, see FieldQueue::fromRecordLayout), emptying
    // the file first when asked, all in one transaction: either every entry is added or none.
    // Opens the file (creating it when missing) unless it is open, and closes it again if so.
    // Fails with "FileQ Size less than" when the queue has fewer fields than the file, and with
    // "Open File:", "Empty File:", "Logout:" or "#n Add File ..." and the error text.
    [[nodiscard]] bool COPYTOFILE(rt::RecordFile &file, zrv01::FieldQueue &queue, bool emptyFirst);
    // Adds one entry per record of the file, in record order, after emptying the queue unless
    // `append`. A missing file adds nothing and succeeds. A non-blank `filter` ("CT:Number > 1",
    // the file's fields by name) is evaluated against each record read and only the records it
    // lets through are added; one that does not compile shows "Evaluate Error" with the reason and
    // the filter, adds nothing and fails. A filter that compares no floating-point field and not
    // the memo is part of the query, so records it refuses are never read.
    [[nodiscard]] bool COPYFROMFILE(rt::RecordFile &file, zrv01::FieldQueue &queue, bool append,
                                    const QString &filter = QString());

    // Reads the lines of a text file into the queue's first field, one entry per line, after
    // emptying the queue (a missing file leaves it as it was). Line ends by code: 2 LF CR, 3 CR,
    // 4 LF, 5 TAB, 6 "\|", any other CR LF. Fails on a missing file (the thread's error status
    // says so), one that cannot be opened or read ("Error Open", "Error Reading"), and on a line
    // longer than the first field's width: that is reported and reading stops there.
    [[nodiscard]] bool IMPORTFROMASC(const QString &fileName, zrv01::FieldQueue &queue, int lineEndCode);
    // Reads lines of comma-separated values (ending in CR LF, LF or CR) into the queue's fields
    // in order (groups skipped, extra values dropped); unless `append` the queue is emptied
    // first. The file's first `linesToDrop` lines are skipped. Fails on a missing or unreadable
    // file, and on a line over MAXLINESIZE characters, over the limits of EXTRACTCOLUMNS or with
    // an odd number of double quotes (cut off or broken), where reading stops with a message
    // naming the line; the entries of the lines before it stay.
    [[nodiscard]] bool IMPORTFROMCSV(const QString &fileName, zrv01::FieldQueue &queue, qint32 linesToDrop,
                                     bool append);
    // Reads an XML file written by EXPORTTOXML with record tag "Entry"; lines are taken as read.
    // A line out of place fails with a message naming it and its number; a file that ends before
    // the root element is closed (cut off) fails with "Incomplete file". The entries read before
    // either stay.
    [[nodiscard]] bool IMPORTFROMXML(const QString &fileName, zrv01::FieldQueue &queue, const QString &rootTag,
                                     bool append);
    // The same with a record tag of the caller's; leading blanks of each line are dropped.
    [[nodiscard]] bool IMPORTFROMXML(const QString &fileName, zrv01::FieldQueue &queue, const QString &rootTag,
                                     const QString &recordTag, bool append);

    // Writes the first field of every entry as one line (clipped, or padded to its width),
    // replacing the file. "Error Open" or "Error WriteFile" on failure; an old file is then kept.
    [[nodiscard]] bool EXPORTTOASC(const zrv01::FieldQueue &lines, const QString &fileName, bool clip);
    // Writes the title line and a header line of the field names (when `withHeader`), then one
    // line per entry; a column whose value is a number in every entry is written as it is, any
    // other value clipped in double quotes with its inner quotes doubled. A line over
    // MaxLineLength characters is reported and nothing is written.
    [[nodiscard]] bool EXPORTTOCSV(const zrv01::FieldQueue &queue, const QString &titleLine, const QString &fileName,
                                   bool withHeader);
    // Writes the declaration, the root element and one record element per entry holding one
    // element per non-blank field (groups included). A line over MaxLineLength characters is
    // reported and nothing is written. TAB, LF, CR and characters beyond ISO-8859-1 are written
    // as character references; characters XML 1.0 cannot carry (the other C0 controls, lone
    // surrogates, U+FFFE, U+FFFF) and U+E000 itself as "&#57344;" followed by the character's
    // code in four hex digits, which IMPORTFROMXML turns back into the character.
    [[nodiscard]] bool EXPORTTOXML(const zrv01::FieldQueue &queue, const QString &rootTag, const QString &fileName,
                                   const QString &recordTag = QStringLiteral("Entry"));

    // Splits one CSV line into `values`: commas inside double quotes do not split, a value in
    // quotes loses them and has its doubled quotes undone, a line that ends in a comma has no
    // value after it. An odd number of quotes is reported and the line split all the same.
    // Returns false, after a message, when the line has more than MaxCommas commas or MaxQuotes
    // quotes (the rest is one last value) or a value longer than MaxValueLength (it is cut).
    static bool EXTRACTCOLUMNS(const QString &line, QStringList &values);
    // Removes the double quotes that begin and end the clipped text (two or more characters).
    static void REMOVEQUOTES(QString &text);
    // Replaces every | > < " ? * : / and \ in the name by "_".
    static void LEGALIZEFILENAME(QString &name);
};
