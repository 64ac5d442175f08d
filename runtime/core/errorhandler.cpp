// Standard messages and their delivery; see errorhandler.h.
#include "runtime/core/errorhandler.h"

#include <QDebug>

#include "runtime/core/threadcontext.h"

namespace rt {

namespace {

struct Standard
{
    ErrorId id;
    ErrorKind kind;
    const char *title;
    const char *text;
};

// The class library's standard messages, texts exactly as users have always seen them.
const Standard Messages[] = {
    {ErrorId::FileAccess, ErrorKind::Error, "File Access Error",
     "File %File could not be opened.  Error: %ErrorText."},
    {ErrorId::FileCreation, ErrorKind::Error, "File Creation Error", "Error: (%ErrorText) creating %File."},
    {ErrorId::AccessDenied, ErrorKind::Notice, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {ErrorId::InvalidKey, ErrorKind::Error, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
    {ErrorId::RecordInsert, ErrorKind::Error, "Record Insert Error",
     "An error was experienced during the creation of a record.|File: %File|Error: %ErrorText."},
    {ErrorId::DuplicateKey, ErrorKind::Error, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message"},
    {ErrorId::AutoIncrement, ErrorKind::Question, "Auto Increment Error",
     "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: %ErrorText.|Try Again?"},
    {ErrorId::ChangedByAnotherStation, ErrorKind::Error, "Record Was Not Updated",
     "This record was changed by another station."},
    {ErrorId::RecordNotUpdated, ErrorKind::Error, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {ErrorId::RecordNotDeleted, ErrorKind::Error, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {ErrorId::RestrictUpdate, ErrorKind::Error, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."},
    {ErrorId::RestrictDelete, ErrorKind::Error, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {ErrorId::TransactionCancelled, ErrorKind::Error, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {ErrorId::ProcedureNotDefined, ErrorKind::Error, "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {ErrorId::InvalidRequestInsert, ErrorKind::Error, "Invalid Request", "This form cannot be used to insert a record"},
    {ErrorId::InvalidRequestDelete, ErrorKind::Error, "Invalid Request", "This form cannot be used to delete a record"},
};

const Standard &standard(ErrorId id)
{
    for (const Standard &s : Messages) {
        if (s.id == id)
            return s;
    }
    Q_ASSERT_X(false, "errorhandler", "unknown message id");
    return Messages[0];
}

ErrorSink &defaultSink()
{
    static ErrorSink sink;
    return sink;
}

// Replaces each %-word in one pass, so that a value holding "%File" is not filled in again.
QString fill(const QString &text, const ErrorArgs &args)
{
    static const struct { QLatin1StringView word; QString ErrorArgs::*value; } Words[] = {
        {QLatin1StringView("%ErrorText"), &ErrorArgs::errorText},
        {QLatin1StringView("%Message"), &ErrorArgs::message},
        {QLatin1StringView("%File"), &ErrorArgs::file},
        {QLatin1StringView("%Key"), &ErrorArgs::key},
    };
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text.at(i) == u'%') {
            for (const auto &w : Words) {
                if (QStringView(text).sliced(i).startsWith(w.word)) {
                    out += args.*(w.value);
                    i += w.word.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text.at(i++);
    }
    return out;
}

} // namespace

QString ErrorMessage::displayText() const
{
    QString t = text;
    t.replace(u'|', u'\n');
    return t;
}

QString errorTitle(ErrorId id)
{
    return QString::fromLatin1(standard(id).title);
}

QString errorTemplate(ErrorId id)
{
    return QString::fromLatin1(standard(id).text);
}

ErrorKind errorKind(ErrorId id)
{
    return standard(id).kind;
}

struct ErrorHandler::Private
{
    ErrorSink sink;
    QString procedure;
};

ErrorHandler::ErrorHandler() : d(std::make_unique<Private>()) {}

ErrorHandler::~ErrorHandler() = default;

void ErrorHandler::setDefaultSink(ErrorSink sink)
{
    defaultSink() = std::move(sink);
}

void ErrorHandler::setSink(ErrorSink sink)
{
    d->sink = std::move(sink);
}

void ErrorHandler::setProcedureName(const QString &name)
{
    d->procedure = name;
}

QString ErrorHandler::procedureName() const
{
    return d->procedure;
}

ErrorMessage ErrorHandler::message(ErrorId id, const ErrorArgs &args) const
{
    const Standard &s = standard(id);
    ErrorMessage m;
    m.id = id;
    m.kind = s.kind;
    m.title = QString::fromLatin1(s.title);
    m.text = fill(QString::fromLatin1(s.text), args);
    m.procedure = d->procedure;
    m.file = args.file;
    return m;
}

ErrorAnswer ErrorHandler::report(ErrorId id, const ErrorArgs &args)
{
    const ErrorMessage m = message(id, args);
    ThreadContext::current().setError(args.errorCode != 0 ? args.errorCode : int(id), m.text, args.file);
    const ErrorSink &sink = d->sink ? d->sink : defaultSink();
    if (sink)
        return sink(m);
    qWarning().noquote() << m.title << "-" << m.displayText() << "(procedure" << m.procedure << ")";
    return m.kind == ErrorKind::Question ? ErrorAnswer::No : ErrorAnswer::Ok;
}

RecordingErrorSink::RecordingErrorSink(ErrorAnswer questionAnswer) : m_questionAnswer(questionAnswer) {}

ErrorSink RecordingErrorSink::sink()
{
    return [this](const ErrorMessage &m) {
        m_messages.push_back(m);
        return m.kind == ErrorKind::Question ? m_questionAnswer : ErrorAnswer::Ok;
    };
}

} // namespace rt
