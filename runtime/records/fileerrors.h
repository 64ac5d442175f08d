// The record driver's error numbers and their texts. Every failing driver call leaves one of these
// in the thread's error status (ThreadContext::errorCode/errorText, the file's label as the error
// file); the file managers put the text into their messages as the error text.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

namespace fileerror {
constexpr int NoError = 0;
constexpr int FileNotFound = 2;       // the file (table or text file) does not exist
constexpr int AccessDenied = 5;       // no write access, or a write on a file opened read-only
constexpr int FileLocked = 32;        // another station holds the file: lock wait timed out
constexpr int NoRecord = 33;          // no record before or after the position, none current
constexpr int NotFound = 35;          // no record with the key values asked for
constexpr int InvalidDataFile = 36;   // the stored table does not match the declaration
constexpr int NotOpen = 37;           // the file is not open
constexpr int DuplicateKey = 40;      // a unique key already holds these values
constexpr int InvalidFileName = 45;   // the disk name cannot name a file
constexpr int AlreadyOpen = 52;       // the file is open already
constexpr int TransactionActive = 56; // a transaction is running on the thread already
constexpr int ChangedByOther = 89;    // the stored record differs from the one read
constexpr int SystemError = 90;       // the database reported an error; its text follows
constexpr int ReferenceGone = 91;     // a record the record written refers to is not on file;
                                      // the text names it (references.h)
} // namespace fileerror

// The driver's text for an error number ("Record Not Found"); empty for 0.
ORVA_RUNTIME_EXPORT QString fileErrorText(int code);

} // namespace rt
