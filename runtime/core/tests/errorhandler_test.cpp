/*
 * Checks how an error id and its arguments become a title and text, and how a report then travels
 * to a sink and into the thread's error status. The wording depends on state outside the handler:
 * the picture language, the file descriptions and the default sink. These settings outlive a test,
 * so tests that change the language, a file's description or the default sink put them back
 * through a local object's destructor. Texts are compared whole, so a changed space or letter case
 * in a message fails here.
 */
#include "runtime/core/errorhandler.h"

#include <gtest/gtest.h>

#include "runtime/core/filedescription.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/printers.h"

namespace {

using rt::ErrorId;

// Clears the process-wide sink again after a test that installs one.
struct DefaultSinkGuard
{
    // Were the sink left installed, later tests in the same process would still report to it, and
    // the test that expects No when there is no sink could not rely on having none. A destructor
    // also runs when an ASSERT leaves the test early.
    ~DefaultSinkGuard() { rt::ErrorHandler::setDefaultSink(nullptr); }
};

TEST(ErrorHandler, StandardMessagesAreFilledInExactly)
{
    // One set of arguments serves the whole table; each message takes only the values it names. No
    // description is set for MrLand, so messages about records show its label too.
    rt::ErrorArgs args;
    args.file = QStringLiteral("MrLand");
    args.errorText = QStringLiteral("Disk full");
    args.message = QStringLiteral("Land:LandNumberKey");
    args.key = QStringLiteral("Land:LandNumberKey");
    struct Case { ErrorId id; const char *title; const char *text; };
    // The "|" in a text marks a line break and is still there in the message's text; only
    // displayText turns it into a newline, as checked further down.
    const Case cases[] = {
        {ErrorId::FileAccess, "File Access Error", "File MrLand could not be opened.  Error: Disk full."},
        {ErrorId::FileCreation, "File Creation Error", "Error: (Disk full) creating MrLand."},
        {ErrorId::AccessDenied, "Access Denied", "Could not get write access to MrLand so trying read-only."},
        {ErrorId::InvalidKey, "Invalid Key", "MrLand key file is invalid. Key must be rebuilt."},
        {ErrorId::RecordInsert, "Record Insert Error",
         "An error was experienced during the creation of a record.|File: MrLand|Error: Disk full."},
        {ErrorId::DuplicateKey, "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key: Land:LandNumberKey"},
        {ErrorId::AutoIncrement, "Auto Increment Error",
         "Attempts to automatically number this record have failed.|File: MrLand|Key: Land:LandNumberKey|Error: Disk full.|Try Again?"},
        {ErrorId::ChangedByAnotherStation, "Record Was Not Updated", "This record was changed by another station."},
        {ErrorId::RecordNotUpdated, "Record was not updated",
         "An error (Disk full) was experienced when making changes to the MrLand file."},
        {ErrorId::RecordNotDeleted, "Record was not deleted",
         "An error (Disk full) was experienced when deleting a record from the MrLand file."},
        {ErrorId::RestrictUpdate, "Referential Integrity Update Error",
         "This record is referenced from the file MrLand. Linking field(s) have been restricted from change and have been reset to original values."},
        {ErrorId::RestrictDelete, "Referential Integrity Delete Error",
         "This record is referenced from the file MrLand. This record cannot be deleted while these references exist."},
        {ErrorId::TransactionCancelled, "Transaction cancelled",
         "Error: (Disk full) attempting to frame the transaction on MrLand."},
        {ErrorId::InvalidRequestInsert, "Invalid Request", "This form cannot be used to insert a record"},
        {ErrorId::InvalidRequestDelete, "Invalid Request", "This form cannot be used to delete a record"},
        {ErrorId::SavingElsewhere, "Not saved", "Another window or user is saving. Try again."},
        {ErrorId::DeletedElsewhere, "Record was not deleted", "This record was changed or deleted by another station."},
    };
    rt::ErrorHandler handler;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const rt::ErrorMessage m = handler.message(c.id, args);
        EXPECT_EQ(m.title, QString::fromLatin1(c.title));
        EXPECT_EQ(m.text, QString::fromLatin1(c.text));
        // The file travels with the message even when the text does not mention it, as with the
        // invalid requests.
        EXPECT_EQ(m.file, QStringLiteral("MrLand"));
    }
    rt::ErrorArgs procedure;
    // The same message argument that carries a key for DuplicateKey carries the procedure's name
    // here, so its meaning depends on the error id.
    procedure.message = QStringLiteral("SendEmail");
    EXPECT_EQ(handler.message(ErrorId::ProcedureNotDefined, procedure).text,
              QStringLiteral("The Procedure SendEmail has not been defined."));
    EXPECT_EQ(handler.message(ErrorId::RecordInsert, args).displayText(),
              QStringLiteral("An error was experienced during the creation of a record.\nFile: MrLand\nError: Disk full."));

    // A value that itself holds a %-word is put in as it stands.
    rt::ErrorArgs tricky;
    // Values must not be scanned again once they are put in. Filling the file first and then
    // replacing %ErrorText throughout the result would give "creating x." instead of "creating
    // %ErrorText.".
    tricky.file = QStringLiteral("%ErrorText");
    tricky.errorText = QStringLiteral("x");
    EXPECT_EQ(handler.message(ErrorId::FileCreation, tricky).text, QStringLiteral("Error: (x) creating %ErrorText."));
}

// A file is named to the user by its description in messages about records (its label stays the
// message's file and names it in messages about the file itself), and in an Afrikaans program
// the messages are Afrikaans.
TEST(ErrorHandler, MessagesNameTheFileByItsDescriptionInTheProgramsLanguage)
{
    // Language 1 is the English the other tests expect, and an empty description takes back the
    // one set below. Without this, later tests could receive Afrikaans texts.
    struct Restore
    {
        ~Restore()
        {
            rt::setPictureLanguage(1);
            rt::setFileDescription(QStringLiteral("MrDescribed"), QString());
        }
    } restore;
    rt::setFileDescription(QStringLiteral("MrDescribed"), QStringLiteral("Land file"));
    rt::ErrorHandler handler;
    rt::ErrorArgs args;
    args.file = QStringLiteral("MrDescribed");
    args.message = QStringLiteral("The land code");
    args.errorText = QStringLiteral("Disk full");
    const rt::ErrorMessage english = handler.message(ErrorId::RestrictDelete, args);
    // The description has no article of its own, so it follows the words "the file" unchanged,
    // giving "the file Land file". The next test covers descriptions that do have one.
    EXPECT_EQ(english.text, QStringLiteral("This record is referenced from the file Land file. This record cannot be "
                                           "deleted while these references exist."));
    EXPECT_EQ(english.file, QStringLiteral("MrDescribed"));
    EXPECT_EQ(handler.message(ErrorId::FileAccess, args).text,
              QStringLiteral("File MrDescribed could not be opened.  Error: Disk full."));

    // The handler made while the language was English is used again, which shows that the language
    // is looked up for each message and not kept from construction.
    rt::setPictureLanguage(2);
    // Only the standard wording changes language. Argument values such as "The land code" and
    // "Disk full" go in as given, and "Land file" stays English because no Afrikaans description
    // was set for it.
    const struct { ErrorId id; const char *title; const char *text; } cases[] = {
        {ErrorId::RestrictDelete, "Verwysingsintegriteitsfout met skrap",
         "Daar word na hierdie rekord verwys vanuit die lêer Land file. Hierdie rekord kan nie geskrap word "
         "solank daardie verwysings bestaan nie."},
        {ErrorId::DuplicateKey, "Duplikaatsleutelfout",
         "Hierdie rekord sal 'n duplikaatinskrywing skep vir die sleutel: The land code"},
        {ErrorId::ChangedByAnotherStation, "Rekord is nie bygewerk nie",
         "Hierdie rekord is deur 'n ander werkstasie verander."},
        {ErrorId::DeletedElsewhere, "Rekord is nie geskrap nie",
         "Hierdie rekord is deur 'n ander werkstasie verander of geskrap."},
        {ErrorId::FileAccess, "Lêertoegangsfout", "Die lêer MrDescribed kon nie oopgemaak word nie.  Fout: Disk full."},
    };
    for (const auto &c : cases) {
        const rt::ErrorMessage m = handler.message(c.id, args);
        // These literals hold letters such as ê, which take two bytes in UTF-8; fromLatin1, enough
        // for the plain English table above, would turn each into two wrong characters.
        EXPECT_EQ(m.title, QString::fromUtf8(c.title));
        EXPECT_EQ(m.text, QString::fromUtf8(c.text));
        EXPECT_EQ(m.file, QStringLiteral("MrDescribed"));
    }
}

// A description that is a whole noun phrase ("The packaging file") stands in the sentence as one:
// "referenced from the packaging file", never "from the file The packaging file", in both languages.
TEST(ErrorHandler, ADescriptionWithItsOwnArticleIsNotNamedAFileTwice)
{
    struct Restore
    {
        ~Restore()
        {
            rt::setPictureLanguage(1);
            rt::setFileDescription(QStringLiteral("MrPhrased"), QString());
        }
    } restore;
    rt::setFileDescription(QStringLiteral("MrPhrased"), QStringLiteral("The packaging file"));
    // The Afrikaans form is registered against the English description, not the file's label, so
    // the two texts must match for the lookup to succeed.
    rt::setAfrikaansDescription(QStringLiteral("The packaging file"), QStringLiteral("Die verpakkingslêer"));
    rt::ErrorHandler handler;
    rt::ErrorArgs args;
    args.file = QStringLiteral("MrPhrased");
    // Inside a sentence the article loses its capital and the words "the file" are dropped: "The
    // packaging file" becomes "from the packaging file", and "Die verpakkingslêer" becomes "vanuit
    // die verpakkingslêer".
    const struct { int language; ErrorId id; const char *text; } cases[] = {
        {1, ErrorId::RestrictDelete,
         "This record is referenced from the packaging file. This record cannot be deleted while these references exist."},
        {1, ErrorId::ChildrenChanged,
         "The records of the packaging file that go with this record were changed at another window or station since "
         "they were read. Nothing was deleted: look at the record again and try again."},
        {2, ErrorId::RestrictDelete,
         "Daar word na hierdie rekord verwys vanuit die verpakkingslêer. Hierdie rekord kan nie geskrap word "
         "solank daardie verwysings bestaan nie."},
        {2, ErrorId::ChildrenChanged,
         "Die rekords van die verpakkingslêer wat saam met hierdie rekord gaan, is by 'n ander venster of werkstasie "
         "verander nadat hulle gelees is. Niks is geskrap nie: kyk weer na die rekord en probeer weer."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rt::setPictureLanguage(c.language);
        EXPECT_EQ(handler.message(c.id, args).text, QString::fromUtf8(c.text));
    }
}

// A refusal that knows the records holding the one refused names them as the user knows them,
// never their file, under its standard title; the file stays the message's.
TEST(ErrorHandler, ARefusalNamesTheRecordsThatHoldTheRecordRatherThanTheirFile)
{
    struct Restore
    {
        ~Restore()
        {
            rt::setPictureLanguage(1);
            rt::setFileDescription(QStringLiteral("MrHolding"), QString());
        }
    } restore;
    // This description must not appear in the refusals below, which name the records instead. It
    // does appear in the last case, whose message has no place for records.
    rt::setFileDescription(QStringLiteral("MrHolding"), QStringLiteral("The delivery notes detail file"));
    rt::ErrorHandler handler;
    // The two restrict messages put the records where the file would stand, while ChildrenChanged
    // gives them in brackets after a general phrase. The records text is supplied in the language
    // of the case, since the handler inserts it untranslated.
    const struct { int language; ErrorId id; const char *records; const char *title; const char *text; } cases[] = {
        {1, ErrorId::RestrictDelete, "lines of delivery note 3", "Referential Integrity Delete Error",
         "This record is referenced from lines of delivery note 3. This record cannot be deleted while these "
         "references exist."},
        {1, ErrorId::RestrictUpdate, "lines of delivery note 3", "Referential Integrity Update Error",
         "This record is referenced from lines of delivery note 3. Linking field(s) have been restricted from change "
         "and have been reset to original values."},
        {1, ErrorId::ChildrenChanged, "lines of delivery note 3", "Record was not deleted",
         "The records that go with this record (lines of delivery note 3) were changed at another window or station "
         "since they were read. Nothing was deleted: look at the record again and try again."},
        {2, ErrorId::RestrictDelete, "reëls van afleweringsbrief 3", "Verwysingsintegriteitsfout met skrap",
         "Daar word na hierdie rekord verwys vanuit reëls van afleweringsbrief 3. Hierdie rekord kan nie geskrap word "
         "solank daardie verwysings bestaan nie."},
        {2, ErrorId::RestrictUpdate, "reëls van afleweringsbrief 3", "Verwysingsintegriteitsfout met bywerk",
         "Daar word na hierdie rekord verwys vanuit reëls van afleweringsbrief 3. Die skakelveld(e) mag nie verander "
         "word nie en het hul oorspronklike waardes teruggekry."},
        {2, ErrorId::ChildrenChanged, "reëls van afleweringsbrief 3", "Rekord is nie geskrap nie",
         "Die rekords wat saam met hierdie rekord gaan (reëls van afleweringsbrief 3), is by 'n ander venster of "
         "werkstasie verander nadat hulle gelees is. Niks is geskrap nie: kyk weer na die rekord en probeer weer."},
        // Records a message does not name leave it as it is.
        {1, ErrorId::RecordNotDeleted, "lines of delivery note 3", "Record was not deleted",
         "An error (disk I/O error) was experienced when deleting a record from the delivery notes detail file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        rt::setPictureLanguage(c.language);
        // Built anew for each case because the records differ. The error text is filled in every
        // time, though only the last case shows it.
        rt::ErrorArgs args;
        args.file = QStringLiteral("MrHolding");
        args.errorText = QStringLiteral("disk I/O error");
        args.records = QString::fromUtf8(c.records);
        const rt::ErrorMessage m = handler.message(c.id, args);
        EXPECT_EQ(m.title, QString::fromUtf8(c.title));
        EXPECT_EQ(m.text, QString::fromUtf8(c.text));
        EXPECT_EQ(m.file, QStringLiteral("MrHolding"));
    }
}

TEST(ErrorHandler, ReportShowsThroughTheSinkAndSetsTheThreadStatus)
{
    DefaultSinkGuard guard;
    // Yes differs from the No that a question gets without a sink, so a Yes coming back proves
    // that the sink's answer was passed on.
    rt::RecordingErrorSink recorded(rt::ErrorAnswer::Yes);
    rt::ErrorHandler::setDefaultSink(recorded.sink());
    rt::ErrorHandler handler;
    handler.setProcedureName(QStringLiteral("Agents"));
    // The error status belongs to the thread and outlives a handler, so it is cleared to keep an
    // earlier test's error from passing for this one's.
    rt::ThreadContext::current().clearError();

    rt::ErrorArgs args;
    args.file = QStringLiteral("MrAgent");
    args.message = QStringLiteral("Agent:AgentCodeKey");
    // The sink answers Yes, yet the result is Ok: a plain notice has nothing to decide, so its
    // answer does not reach the caller.
    EXPECT_EQ(handler.report(ErrorId::DuplicateKey, args), rt::ErrorAnswer::Ok);
    // An ASSERT, because the next line reads message 0 and must not run when there is none.
    ASSERT_EQ(recorded.messages().size(), 1u);
    EXPECT_EQ(recorded.messages().at(0).procedure, QStringLiteral("Agents"));
    // No driver code was given in the arguments, so the number of the error id stands in for it.
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), int(ErrorId::DuplicateKey));
    EXPECT_EQ(rt::ThreadContext::current().errorFile(), QStringLiteral("MrAgent"));
    // The status keeps the complete text shown to the user, not the errorText argument, which was
    // left empty here.
    EXPECT_EQ(rt::ThreadContext::current().errorText(),
              QStringLiteral("Adding this record creates a duplicate entry for the key: Agent:AgentCodeKey"));

    // A question returns the user's answer; the driver's own error code is kept.
    args.errorCode = 5;
    EXPECT_EQ(handler.report(ErrorId::AutoIncrement, args), rt::ErrorAnswer::Yes);
    EXPECT_EQ(rt::ThreadContext::current().errorCode(), 5);

    // A handler's own sink comes before the default one.
    rt::RecordingErrorSink own;
    // The handler's own sink replaces the default one instead of adding to it. The default
    // recorder therefore stays at the two messages from the earlier reports, while the new one
    // gets exactly one.
    handler.setSink(own.sink());
    handler.report(ErrorId::ChangedByAnotherStation);
    EXPECT_EQ(own.messages().size(), 1u);
    EXPECT_EQ(recorded.messages().size(), 2u);
    rt::ThreadContext::current().clearError();
}

TEST(ErrorHandler, WithoutASinkAQuestionIsAnsweredNo)
{
    rt::ErrorHandler handler;
    // With nobody to ask, "Try Again?" is answered No, so a caller that repeats its attempt on Yes
    // does not loop forever. Errors that ask nothing still return Ok.
    EXPECT_EQ(handler.report(ErrorId::AutoIncrement), rt::ErrorAnswer::No);
    EXPECT_EQ(handler.report(ErrorId::FileAccess), rt::ErrorAnswer::Ok);
    // Reporting sets the thread's status even without a sink, so it is cleared for the tests that
    // follow.
    rt::ThreadContext::current().clearError();
}

} // namespace
