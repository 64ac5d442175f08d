// Standard messages and their delivery; see errorhandler.h.
#include "runtime/core/errorhandler.h"
#include "runtime/core/filedescription.h"

#include <iterator>
#include <map>
#include <mutex>

#include <QDebug>

#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"

namespace rt {

namespace {

// One row of a message table. The literals are UTF-8, read with fromUtf8() by the code that uses
// them; in `text`, %-words mark the places for values and '|' marks a line break.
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
    {ErrorId::SavingElsewhere, ErrorKind::Error, "Not saved",
     "Another window or user is saving. Try again."},
    {ErrorId::DeletedElsewhere, ErrorKind::Error, "Record was not deleted",
     "This record was changed or deleted by another station."},
    {ErrorId::ReferenceGone, ErrorKind::Error, "Record was not saved", "%Message"},
    {ErrorId::ChildrenChanged, ErrorKind::Error, "Record was not deleted",
     "The records of the %File file that go with this record were changed at another window or station since "
     "they were read. Nothing was deleted: look at the record again and try again."},
};

// The same messages in Afrikaans, line for line.
const Standard AfrikaansMessages[] = {
    {ErrorId::FileAccess, ErrorKind::Error, "Lêertoegangsfout",
     "Die lêer %File kon nie oopgemaak word nie.  Fout: %ErrorText."},
    {ErrorId::FileCreation, ErrorKind::Error, "Fout met die skep van 'n lêer",
     "Fout: (%ErrorText) met die skep van %File."},
    {ErrorId::AccessDenied, ErrorKind::Notice, "Toegang geweier",
     "Kon nie skryftoegang tot %File kry nie; dit word dus slegs vir lees oopgemaak."},
    {ErrorId::InvalidKey, ErrorKind::Error, "Ongeldige sleutel",
     "Die sleutellêer van %File is ongeldig. Die sleutel moet herbou word."},
    {ErrorId::RecordInsert, ErrorKind::Error, "Fout met die byvoeg van 'n rekord",
     "'n Fout het voorgekom met die skep van 'n rekord.|Lêer: %File|Fout: %ErrorText."},
    {ErrorId::DuplicateKey, ErrorKind::Error, "Duplikaatsleutelfout",
     "Hierdie rekord sal 'n duplikaatinskrywing skep vir die sleutel: %Message"},
    {ErrorId::AutoIncrement, ErrorKind::Question, "Fout met outomatiese nommering",
     "Pogings om hierdie rekord outomaties te nommer het misluk.|Lêer: %File|Sleutel: %Key|Fout: %ErrorText.|Probeer weer?"},
    {ErrorId::ChangedByAnotherStation, ErrorKind::Error, "Rekord is nie bygewerk nie",
     "Hierdie rekord is deur 'n ander werkstasie verander."},
    {ErrorId::RecordNotUpdated, ErrorKind::Error, "Rekord is nie bygewerk nie",
     "'n Fout (%ErrorText) het voorgekom met die verandering van die lêer %File."},
    {ErrorId::RecordNotDeleted, ErrorKind::Error, "Rekord is nie geskrap nie",
     "'n Fout (%ErrorText) het voorgekom met die skrap van 'n rekord uit die lêer %File."},
    {ErrorId::RestrictUpdate, ErrorKind::Error, "Verwysingsintegriteitsfout met bywerk",
     "Daar word na hierdie rekord verwys vanuit die lêer %File. Die skakelveld(e) mag nie verander word nie en het hul oorspronklike waardes teruggekry."},
    {ErrorId::RestrictDelete, ErrorKind::Error, "Verwysingsintegriteitsfout met skrap",
     "Daar word na hierdie rekord verwys vanuit die lêer %File. Hierdie rekord kan nie geskrap word solank daardie verwysings bestaan nie."},
    {ErrorId::TransactionCancelled, ErrorKind::Error, "Transaksie gekanselleer",
     "Fout: (%ErrorText) met die begin van die transaksie op %File."},
    {ErrorId::ProcedureNotDefined, ErrorKind::Error, "Prosedure nie gedefinieer nie",
     "Die prosedure %Message is nie gedefinieer nie."},
    {ErrorId::InvalidRequestInsert, ErrorKind::Error, "Ongeldige versoek",
     "Hierdie vorm kan nie gebruik word om 'n rekord by te voeg nie"},
    {ErrorId::InvalidRequestDelete, ErrorKind::Error, "Ongeldige versoek",
     "Hierdie vorm kan nie gebruik word om 'n rekord te skrap nie"},
    {ErrorId::SavingElsewhere, ErrorKind::Error, "Nie gestoor nie",
     "'n Ander venster of gebruiker is besig om te stoor. Probeer weer."},
    {ErrorId::DeletedElsewhere, ErrorKind::Error, "Rekord is nie geskrap nie",
     "Hierdie rekord is deur 'n ander werkstasie verander of geskrap."},
    {ErrorId::ReferenceGone, ErrorKind::Error, "Rekord is nie gestoor nie", "%Message"},
    {ErrorId::ChildrenChanged, ErrorKind::Error, "Rekord is nie geskrap nie",
     "Die rekords van die lêer %File wat saam met hierdie rekord gaan, is by 'n ander venster of werkstasie "
     "verander nadat hulle gelees is. Niks is geskrap nie: kyk weer na die rekord en probeer weer."},
};
// This checks the number of rows, not their order. standard() finds a row by its id in Messages
// and takes the Afrikaans one at the same index, so a message added or moved in one table has to
// be added or moved at the same place in the other.
static_assert(std::size(AfrikaansMessages) == std::size(Messages));

// The messages about records of another file in the words that name the records themselves
// (ErrorArgs::records, "lines of delivery note 3"), %File standing for that name: the user is
// sent to the records that hold the one refused, not to a file.
struct RecordsNamed
{
    // An id without a row here keeps its ordinary template, even when the caller passes records.
    ErrorId id;
    const char *english;
    const char *afrikaans;
};

const RecordsNamed NamedRecordsMessages[] = {
    {ErrorId::RestrictUpdate,
     "This record is referenced from %File. Linking field(s) have been restricted from change and have been reset to original values.",
     "Daar word na hierdie rekord verwys vanuit %File. Die skakelveld(e) mag nie verander word nie en het hul oorspronklike waardes teruggekry."},
    {ErrorId::RestrictDelete,
     "This record is referenced from %File. This record cannot be deleted while these references exist.",
     "Daar word na hierdie rekord verwys vanuit %File. Hierdie rekord kan nie geskrap word solank daardie verwysings bestaan nie."},
    {ErrorId::ChildrenChanged,
     "The records that go with this record (%File) were changed at another window or station since they were read. "
     "Nothing was deleted: look at the record again and try again.",
     "Die rekords wat saam met hierdie rekord gaan (%File), is by 'n ander venster of werkstasie verander nadat hulle "
     "gelees is. Niks is geskrap nie: kyk weer na die rekord en probeer weer."},
};

// The text of `id` naming records, in the program's language; nullptr for a message that names none.
const char *namingRecords(ErrorId id)
{
    // The pointer returned is to a string literal, so the caller has nothing to free and may keep
    // it.
    for (const RecordsNamed &m : NamedRecordsMessages)
        if (m.id == id)
            return pictureLanguage() == 2 ? m.afrikaans : m.english;
    return nullptr;
}

// The message in the program's language.
const Standard &standard(ErrorId id)
{
    // The language is read at this call, so a change of language shows in the next message built.
    // The kind comes from the chosen row too, which is why both tables have to give an id the same
    // kind.
    const bool afrikaans = pictureLanguage() == 2;
    for (std::size_t i = 0; i < std::size(Messages); ++i) {
        if (Messages[i].id == id)
            return afrikaans ? AfrikaansMessages[i] : Messages[i];
    }
    // Where assertions are compiled out, an unknown id falls through to the first row, the file
    // access message, so that the reference returned is still valid.
    Q_ASSERT_X(false, "errorhandler", "unknown message id");
    return Messages[0];
}

// The sink shared by handlers that have none of their own. Being a local static, it is built on
// first use, so a handler used during the start-up of another source file finds it ready.
ErrorSink &defaultSink()
{
    static ErrorSink sink;
    return sink;
}

// Replaces each %-word in one pass, so that a value holding "%File" is not filled in again.
QString fill(const QString &text, const ErrorArgs &args)
{
    // Pairs each placeholder with the ErrorArgs member that replaces it. No word is the beginning
    // of another, so the order of the rows does not matter; a new word that began with an existing
    // one would have to stand before it.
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
        // Matching looks at the template alone and moves on past the word, so inserted text is not
        // scanned. A '%' that starts none of the words is copied like any other character.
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

// The names users see for files, shared by all handlers in the process. The two maps are chained:
// a label leads to the English description, and that text is itself the key to the Afrikaans one.
// `lock` guards both.
struct Descriptions
{
    std::mutex lock;
    std::map<QString, QString> byLabel;
    std::map<QString, QString> afrikaans;   // by the English description
};

Descriptions &descriptions()
{
    static Descriptions d;
    return d;
}

// Messages about records name their file as users know it; those about the file itself keep
// the name that finds it on disk.
// A file's description is mostly a whole noun phrase of its own ("The packaging file", "Die
// verpakkingslêer"): put after "the file" it would read "the file The packaging file". Such a
// description takes the place of the template's own "the file %File" (or "the %File file", "die
// lêer %File"), its article in lower case; a bare name ("MrLand", "Land file") keeps the template's words.
QString withFileNamedWhole(const QString &text, QString *file)
{
    // The blank after the article is part of the match, so a name such as "Theatre" does not count
    // as starting with an article. The comparison is case-sensitive.
    static const QLatin1StringView Articles[] = {QLatin1StringView("The "), QLatin1StringView("Die ")};
    static const char *const Phrases[] = {"the file %File", "the %File file", "die lêer %File"};
    bool phrase = false;
    for (const QLatin1StringView article : Articles)
        phrase = phrase || file->startsWith(article);
    if (!phrase)
        return text;
    QString out = text;
    // The phrases of both languages are tried, as the text does not say which one it is in.
    // "referenced from the file %File." becomes "referenced from %File.", which "The packaging
    // file" then completes as "referenced from the packaging file."
    for (const char *p : Phrases)
        out.replace(QString::fromUtf8(p), QStringLiteral("%File"));
    // The article goes to lower case only if a phrase was replaced, since the name then stands
    // inside a sentence. In "File: %File" nothing is replaced and the capital stays. Index 0
    // exists because the name starts with an article.
    if (out != text)
        (*file)[0] = file->at(0).toLower();
    return out;
}

bool namesFileByDescription(ErrorId id)
{
    // The ids listed here keep the label the caller passed. A newly added id falls under default
    // and is shown with its description, so a message about opening or creating a file has to be
    // listed.
    switch (id) {
    case ErrorId::FileAccess:
    case ErrorId::FileCreation:
    case ErrorId::AccessDenied:
    case ErrorId::InvalidKey:
    case ErrorId::TransactionCancelled:
        return false;
    default:
        return true;
    }
}

} // namespace

void setFileDescription(const QString &label, const QString &description)
{
    Descriptions &d = descriptions();
    const std::lock_guard<std::mutex> hold(d.lock);
    // An empty description removes the entry, after which fileDescription() gives the label itself
    // again.
    if (description.isEmpty())
        d.byLabel.erase(label);
    else
        d.byLabel[label] = description;
}

QString fileDescription(const QString &label)
{
    Descriptions &d = descriptions();
    const std::lock_guard<std::mutex> hold(d.lock);
    const auto found = d.byLabel.find(label);
    // The result is a copy made while the lock is still held, so a later setFileDescription() on
    // another thread cannot change it.
    return found != d.byLabel.end() ? found->second : label;
}

// The key has to be the exact text given to setFileDescription(), because message() looks up the
// translation by the description it has just found. A second call for the same English text
// replaces the first translation.
void setAfrikaansDescription(const QString &english, const QString &afrikaans)
{
    Descriptions &d = descriptions();
    const std::lock_guard<std::mutex> hold(d.lock);
    d.afrikaans[english] = afrikaans;
}

QString descriptionForUser(const QString &english)
{
    // For any language but Afrikaans the text goes back as it came, without taking the lock.
    if (pictureLanguage() != 2)
        return english;
    Descriptions &d = descriptions();
    const std::lock_guard<std::mutex> hold(d.lock);
    const auto found = d.afrikaans.find(english);
    return found != d.afrikaans.end() ? found->second : english;
}

QString ErrorMessage::displayText() const
{
    // Filled by ErrorHandler::message(), with the template's bars already turned into line breaks.
    return m_lines;
}

QString errorTitle(ErrorId id)
{
    return QString::fromUtf8(standard(id).title);
}

// The raw template: its %-words and bars are still in place, and file descriptions play no part.
QString errorTemplate(ErrorId id)
{
    return QString::fromUtf8(standard(id).text);
}

ErrorKind errorKind(ErrorId id)
{
    return standard(id).kind;
}

// An empty `sink` means that show() turns to the default sink.
struct ErrorHandler::Private
{
    ErrorSink sink;
    QString procedure;
};

ErrorHandler::ErrorHandler() : d(std::make_unique<Private>()) {}

// Defined here, where Private is complete, because the unique_ptr needs the full type to delete
// it.
ErrorHandler::~ErrorHandler() = default;

void ErrorHandler::setDefaultSink(ErrorSink sink)
{
    // Handlers that already exist follow the change as well, since show() looks up the default at
    // each message.
    defaultSink() = std::move(sink);
}

void ErrorHandler::setSink(ErrorSink sink)
{
    d->sink = std::move(sink);
}

// The name is copied into a message when that is built, so messages made earlier keep the name
// they had.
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
    m.title = QString::fromUtf8(s.title);
    // A copy, so that the file name can be changed for display while args.file keeps the caller's
    // label for m.file.
    ErrorArgs named = args;
    QString text = QString::fromUtf8(s.text);
    // Records come before descriptions, but only for an id that has a naming text. RestrictDelete
    // with "lines of delivery note 3" reads "This record is referenced from lines of delivery note
    // 3."; without records it falls to the branch below.
    if (const char *naming = namingRecords(id); naming && !args.records.isEmpty()) {
        named.file = args.records;
        text = QString::fromUtf8(naming);
    } else if (namesFileByDescription(id)) {
        // Label to English description to Afrikaans. Each call takes the same non-recursive mutex,
        // and the inner one has released it before the outer one starts.
        named.file = descriptionForUser(fileDescription(args.file));
        text = withFileNamedWhole(text, &named.file);
    }
    // This has to come before the next line, whose replace() changes `text` itself; m.text keeps
    // the bars.
    m.text = fill(text, named);
    // Bars are replaced before the values go in, so a '|' inside a file name or error text stays a
    // bar instead of breaking the line.
    m.m_lines = fill(text.replace(u'|', u'\n'), named);
    m.procedure = d->procedure;
    m.file = args.file;
    return m;
}

ErrorAnswer ErrorHandler::report(ErrorId id, const ErrorArgs &args)
{
    return show(message(id, args), args);
}

ErrorAnswer ErrorHandler::ask(ErrorId id, const ErrorArgs &args)
{
    ErrorMessage m = message(id, args);
    // Turns any message into a question whatever its row says, so the kind that sinks and the
    // fallback in show() go by calls for a real answer.
    m.kind = ErrorKind::Question;
    return show(m, args);
}

ErrorAnswer ErrorHandler::show(const ErrorMessage &m, const ErrorArgs &args)
{
    // The error is recorded before any sink runs, so it is set even when there is none. Without an
    // error code from the caller, the message's own id serves as the code; the file recorded is
    // the label, not the description.
    ThreadContext::current().setError(args.errorCode != 0 ? args.errorCode : int(m.id), m.text, args.file);
    // Both sides are stored sinks, so the reference binds to the one in place rather than to a
    // copy. The handler's own sink wins over the default.
    const ErrorSink &sink = d->sink ? d->sink : defaultSink();
    if (sink)
        return sink(m);
    // With no sink at all, the message goes to the log and nobody can answer, so a question counts
    // as No: the "Try Again?" of AutoIncrement is then declined.
    qWarning().noquote() << m.title << "-" << m.displayText() << "(procedure" << m.procedure << ")";
    return m.kind == ErrorKind::Question ? ErrorAnswer::No : ErrorAnswer::Ok;
}

// The given answer is returned for every question; other kinds get Ok.
RecordingErrorSink::RecordingErrorSink(ErrorAnswer questionAnswer) : m_questionAnswer(questionAnswer) {}

ErrorSink RecordingErrorSink::sink()
{
    // The function captures `this`, so the RecordingErrorSink has to outlive each handler, or the
    // default, that holds it. Messages are kept in the order they arrive, as copies.
    return [this](const ErrorMessage &m) {
        m_messages.push_back(m);
        return m.kind == ErrorKind::Question ? m_questionAnswer : ErrorAnswer::Ok;
    };
}

} // namespace rt
