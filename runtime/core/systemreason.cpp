// The system's reasons in the user's language; see systemreason.h.
#include "runtime/core/systemreason.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "runtime/core/language.h"

namespace rt {

namespace {

// Gives the reason for an error number in the user's language. The translations sit in one
// process-wide table that setSystemReasonsInAfrikaans fills and systemReason reads, both under its
// lock; the fixed list of reasons links an error number to its name in that table. Wherever a
// translation is missing, the C library's English is returned.
struct AfrikaansReasons
{
    std::mutex lock;   // set by the thread that opens the language file, read by any thread
    QHash<QString, QString> byName;
};

AfrikaansReasons &afrikaansReasons()
{
    static AfrikaansReasons reasons;
    return reasons;
}

QString afrikaansOf(const char *name)
{
    AfrikaansReasons &r = afrikaansReasons();
    const std::lock_guard<std::mutex> hold(r.lock);
    // Returns a copy made while the lock is held, so a later replacement of the table cannot
    // disturb it; an unknown name gives an empty string.
    return r.byName.value(QString::fromLatin1(name));
}

} // namespace

const std::vector<SystemReasonText> &systemReasonTexts()
{
    // The entry of error 0 must stay last, because systemReason takes it with back().
    static const std::vector<SystemReasonText> texts = {
        {ENOENT, "ENOENT", "No such file or directory"},
        {EACCES, "EACCES", "Permission denied"},
        {EPERM, "EPERM", "Operation not permitted"},
        {ENOSPC, "ENOSPC", "No space left on device"},
        {EDQUOT, "EDQUOT", "Disk quota exceeded"},
        {EROFS, "EROFS", "Read-only file system"},
        {EFBIG, "EFBIG", "File too large"},
        {EIO, "EIO", "Input/output error"},
        {ENOTDIR, "ENOTDIR", "Not a directory"},
        {EISDIR, "EISDIR", "Is a directory"},
        {EEXIST, "EEXIST", "File exists"},
        {ENOTEMPTY, "ENOTEMPTY", "Directory not empty"},
        {ENAMETOOLONG, "ENAMETOOLONG", "File name too long"},
        {EXDEV, "EXDEV", "Invalid cross-device link"},
        {EBUSY, "EBUSY", "Device or resource busy"},
        {EMFILE, "EMFILE", "Too many open files"},
        {ENFILE, "ENFILE", "Too many open files in system"},
        {ENODEV, "ENODEV", "No such device"},
        {ENXIO, "ENXIO", "No such device or address"},
        {ELOOP, "ELOOP", "Too many levels of symbolic links"},
        {EINVAL, "EINVAL", "Invalid argument"},
        {0, "OtherError", "system error %1 (%2)"},
    };
    return texts;
}

void setSystemReasonsInAfrikaans(const QHash<QString, QString> &texts)
{
    AfrikaansReasons &r = afrikaansReasons();
    const std::lock_guard<std::mutex> hold(r.lock);
    // Replaces the whole set: a name absent from the new one falls back to English.
    r.byName = texts;
}

QString systemReason(int error)
{
    const QString english = QString::fromLocal8Bit(std::strerror(error));
    if (!inAfrikaans())
        return english;
    const std::vector<SystemReasonText> &texts = systemReasonTexts();
    for (const SystemReasonText &t : texts) {
        // Without the test for 0, error 0 would match the last entry and return its text with "%1"
        // and "%2" unfilled.
        if (t.error != 0 && t.error == error) {
            const QString afrikaans = afrikaansOf(t.name);
            return afrikaans.isEmpty() ? english : afrikaans;
        }
    }
    const QString other = afrikaansOf(texts.back().name);
    // The number fills "%1" first, then the English fills "%2": an unlisted 32 (EPIPE on Linux)
    // follows the pattern "system error 32 (Broken pipe)".
    return other.isEmpty() ? english : other.arg(error).arg(english);
}

} // namespace rt
