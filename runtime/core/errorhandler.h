// The error handler through which the record managers and the runtime report: numbered standard
// messages with a title and a text whose %-words (%File, %ErrorText, %Message, %Key) are filled
// in, shown through a sink that the window layer installs (message boxes) or that a test records.
// Reporting also sets the current procedure thread's error status. The standard messages are in
// the program's language (English or Afrikaans), and name files and keys by their descriptions in
// that language (filedescription.h).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

// The standard messages. The numbers are stable: code and logs may keep them.
enum class ErrorId : int {
    FileAccess = 1,             // "File Access Error"
    FileCreation = 2,           // "File Creation Error"
    AccessDenied = 3,           // "Access Denied" (the file is opened read-only instead)
    InvalidKey = 4,             // "Invalid Key"
    RecordInsert = 5,           // "Record Insert Error"
    DuplicateKey = 6,           // "Duplicate Key Error"
    AutoIncrement = 7,          // "Auto Increment Error" (a question: try again?)
    ChangedByAnotherStation = 8,// "Record Was Not Updated"
    RecordNotUpdated = 9,       // "Record was not updated"
    RecordNotDeleted = 10,      // "Record was not deleted"
    RestrictUpdate = 11,        // "Referential Integrity Update Error"
    RestrictDelete = 12,        // "Referential Integrity Delete Error"
    TransactionCancelled = 13,  // "Transaction cancelled"
    ProcedureNotDefined = 14,   // "Procedure not defined"
    InvalidRequestInsert = 15,  // "Invalid Request": the form cannot insert
    InvalidRequestDelete = 16,  // "Invalid Request": the form cannot delete
    SavingElsewhere = 17,       // a write waited past its lock time for another writer
    DeletedElsewhere = 18,      // "Record was not deleted": changed or deleted by another station
    ReferenceGone = 19,         // "Record was not saved": %Message names the record it refers to,
                                // which is gone ("The grade G1 was deleted by another station.")
    ChildrenChanged = 20,       // "Record was not deleted": what it would take with it changed since
                                // the user was asked (%File: the file they are in)
};

enum class ErrorKind { Error, Notice, Question };
enum class ErrorAnswer { Ok, Yes, No };

// The values that fill a message's %-words.
struct ErrorArgs
{
    QString file;        // %File: the file's label ("MrLand")
    QString errorText;   // %ErrorText: the record driver's error text
    QString message;     // %Message: a key's description, a procedure name
    QString key;         // %Key: a key's name
    int errorCode = 0;   // the driver's error number, when there is one
    // How the user knows the records of %File the message is about ("lines of delivery note 3"),
    // for the messages that name records rather than a file (RestrictUpdate, RestrictDelete,
    // ChildrenChanged); empty: the file's description names them.
    QString records;
};

// One message as shown.
struct ORVA_RUNTIME_EXPORT ErrorMessage
{
    ErrorId id = ErrorId::FileAccess;
    ErrorKind kind = ErrorKind::Error;
    QString title;
    QString text;        // as in the table, "|" marking a line break
    QString procedure;   // the procedure named to the handler when it was reported
    QString file;        // the file label it concerns, or empty
    // The text with the table's "|" line breaks as newlines, for a message box; a "|" of a value
    // put in (a folder's name) stays as it is.
    QString displayText() const;

private:
    friend class ErrorHandler;
    QString m_lines;     // the text as displayText gives it
};

// The standard title, text (with its %-words) and kind of a message.
ORVA_RUNTIME_EXPORT QString errorTitle(ErrorId id);
ORVA_RUNTIME_EXPORT QString errorTemplate(ErrorId id);
ORVA_RUNTIME_EXPORT ErrorKind errorKind(ErrorId id);

// Shows a message and returns the user's answer (Yes or No for a question, Ok otherwise).
using ErrorSink = std::function<ErrorAnswer(const ErrorMessage &)>;

class ORVA_RUNTIME_EXPORT ErrorHandler
{
public:
    ErrorHandler();
    ~ErrorHandler();
    ErrorHandler(const ErrorHandler &) = delete;
    ErrorHandler &operator=(const ErrorHandler &) = delete;

    // The sink every handler without one of its own uses: the window layer installs its message
    // boxes here at start-up. Without any sink a message is written to the log, and a question
    // is answered No.
    static void setDefaultSink(ErrorSink sink);
    // A sink for this handler alone (an empty one: the default again).
    void setSink(ErrorSink sink);

    // The running procedure's name (set when a window opens, cleared when it closes); it goes
    // with every message.
    void setProcedureName(const QString &name);
    QString procedureName() const;

    // Fills in and shows a standard message, and sets the current thread's error status to the
    // driver's error code (the message's number when there is none), the filled-in text and the
    // file. Returns the answer: Yes or No for a question, Ok otherwise.
    ErrorAnswer report(ErrorId id, const ErrorArgs &args = ErrorArgs());
    // As report(), but shown as a question whatever the message's own kind, Yes meaning "try
    // again": a write that met another writer's lock asks so in the words of SavingElsewhere.
    ErrorAnswer ask(ErrorId id, const ErrorArgs &args = ErrorArgs());
    // The standard message filled in, without showing it.
    ErrorMessage message(ErrorId id, const ErrorArgs &args = ErrorArgs()) const;

private:
    ErrorAnswer show(const ErrorMessage &m, const ErrorArgs &args);

    struct Private;
    std::unique_ptr<Private> d;
};

// Names the running procedure to an error handler for as long as the procedure runs, so that its
// messages say which window they came from, and gives the caller's name back afterwards (a form
// or lookup nested in a browse returns the browse its own name).
class ScopedProcedureName
{
public:
    ScopedProcedureName(ErrorHandler &errors, const QString &name)
        : m_errors(errors)
        , m_callers(errors.procedureName())
    {
        errors.setProcedureName(name);
    }
    ~ScopedProcedureName() { m_errors.setProcedureName(m_callers); }
    ScopedProcedureName(const ScopedProcedureName &) = delete;
    ScopedProcedureName &operator=(const ScopedProcedureName &) = delete;

private:
    ErrorHandler &m_errors;
    QString m_callers;
};

// A sink for tests: keeps every message and gives a fixed answer to questions.
class ORVA_RUNTIME_EXPORT RecordingErrorSink
{
public:
    explicit RecordingErrorSink(ErrorAnswer questionAnswer = ErrorAnswer::No);
    // A sink that records into this object; the object must outlive the sink's use.
    ErrorSink sink();
    const std::vector<ErrorMessage> &messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    std::vector<ErrorMessage> m_messages;
    ErrorAnswer m_questionAnswer;
};

} // namespace rt
