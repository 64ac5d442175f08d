// EDITIMPORT: the form of one staged sales row - its service texts beside the own market, agent,
// crop, variety, grade and pack they map to. A new combination starts with the own codes learned
// for each text alone; OK writes the row and learns its whole combination in one transaction, so
// the next row with the same texts maps without the form. A variety, grade or pack must belong to
// the row's crop; choosing a pack in its list takes the count that is current there.
// UPDATEIMPORTS maps every staged row: learned combinations at once, a batch of rows to a
// transaction, the others through the form; it says how many rows still lack their codes when
// the user stopped it.
#include "production/imports/importprocedures.h"

#include <cstring>
#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterprocedures.h"
#include "production/imports/importwindows.h"
#include "production/imports/openedfiles.h"
#include "production/imports/recordcaption.h"
#include "production/imports/rowprogress.h"
#include "production/imports/salesmapping.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/workerthread.h"
#include "runtime/core/yield.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/report/progresswindow.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// Control numbers follow the order of the add calls in declare(), so the two must change together.
// FirstKind is 3 and each of the six kinds takes five numbers (3 to 32), which puts CountPrompt at
// 33, Count at 34, Date at 36 and Help at 45.
enum Control : int {
    LinePrompt = 1, Line,
    FirstKind,   // per kind: prompt, imported text, own code, lookup button, description
    CountPrompt = FirstKind + 6 * 5, Count, DatePrompt, Date, QtyPrompt, Qty, NotePrompt, Note, SalesPrompt, Sales,
    Ok, Cancel, Help,
};

// The six kinds of own codes a row maps to, in the form's order.
struct Kind
{
    // `text` names the staged row's field holding the imported text; the tips belong to that
    // entry, the own code and the description.
    const char *prompt, *text, *textTip, *codeTip, *descriptionTip;
    // A function rather than a reference, so the table can be set up without calling for a file
    // manager; runForm calls it when it binds the kind.
    rt::FileManager &(*file)();
    // Keys of the kind's own file: one finds a record by its code, the other by the number that
    // the staged row stores.
    int codeKey, numberKey;
    // The first three are fields of the kind's own file, looked up in that file's declaration.
    // `recordField` is a field of the staged row and is looked up in QzA91's declaration.
    const char *codeField, *numberField, *descriptionField, *recordField;
};

// The position in this table is the `k` used elsewhere: ofTheCrop addresses variety, grade and
// pack as 3, 4 and 5, and the switch in runForm picks each list by the same number. Moving an
// entry means changing both.
const Kind kinds[] = {
    {"&Market .:", "A91:MarketCode", "The market code", "The Orva market code", "The market description", &ACCESS_MrMark,
     MARK_MARKETCODEKEY, MARK_MARKETNUMBERKEY, "Mark:MarketCode", "Mark:MarketNumber", "Mark:Description", "A91:MarketNumber"},
    {"&Agent .:", "A91:Agent", "The agent from Txt file", "The Orva agent code", "The agents name", &ACCESS_MrAgent,
     AGENT_AGENTCODEKEY, AGENT_AGENTNUMBERKEY, "Agent:AgentCode", "Agent:AgentNumber", "Agent:Name", "A91:AgentNumber"},
    {"&Crop .:", "A91:Product", "The product", "The Orva crop code", "The description of the crop", &ACCESS_MrCrop,
     CROP_CROPCODEKEY, CROP_CROPNUMBERKEY, "Crop:CropCode", "Crop:CropNumber", "Crop:Description", "A91:CropNumber"},
    {"&Variety .:", "A91:Variety", "The variety", "The Orva Variety Code", "The variety description", &ACCESS_MrCropV,
     CROPV_VARIETYCODEKEY, CROPV_VARIETYNUMBERKEY, "CropV:VarietyCode", "CropV:VarietyNumber", "CropV:Description",
     "A91:VarietyNumber"},
    {"&Grade .:", "A91:Grade", "The grade", "The Orva grade code", "The description", &ACCESS_MrGrade, GRADE_GRADECODEKEY,
     GRADE_GRADENUMBERKEY, "Grade:GradeCode", "Grade:GradeNumber", "Grade:Description", "A91:GradeNumber"},
    {"&Packaging .:", "A91:Packaging", "The Contained from Txt file", "The Orva packaging code", "The description",
     &ACCESS_MrPack, PACK_PACKCODEKEY, PACK_PACKNUMBERKEY, "Pack:PackCode", "Pack:PackNumber", "Pack:Description",
     "A91:PackNumber"},
};

constexpr int RowHeight = 14;

// `part` is 0 for the prompt, 1 for the imported text, 2 for the own code, 3 for the lookup button
// and 4 for the description. The variety's own code, kindControl(3, 2), is 3 + 15 + 2 = 20.
int kindControl(int kind, int part)
{
    return FirstKind + kind * 5 + part;
}

// The form laid out in rows (dialog units): each kind's imported text, own code, its lookup button
// and the own record's description on one line, so the whole row fits a small screen.
std::unique_ptr<rt::Window> declare()
{
    // Rows 0 to 11 stand above the buttons: 6 + 12 * 14 = 174. The last entry starts at 6 + 11 *
    // 14 = 160 and is 12 high, so it ends at 172, just clear of them.
    const int bottom = 6 + 12 * RowHeight;
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Electronic Sales Data"),
                                               QSize(376, bottom + 22));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditImport"));
    // Prompts sit two units lower than the entries of their row and are two units less high, so
    // both end on the same line.
    auto prompt = [&w](int row, const char *text) {
        w.add({.type = rt::ControlType::Prompt, .text = QString::fromUtf8(text), .at = QRect(6, 8 + row * RowHeight, 84, 10)});
    };
    auto entry = [&w](int row, int x, int width, const char *picture, const char *tip, bool readOnly = false) {
        w.add({.type = rt::ControlType::Entry, .picture = QString::fromLatin1(picture), .tip = QString::fromLatin1(tip),
               .at = QRect(x, 6 + row * RowHeight, width, 12), .readOnly = readOnly});
    };
    prompt(0, "LineNumber .:");
    entry(0, 92, 40, "@n6", "The line number");
    // Row 0 holds the line number, so kind `k` goes on row k + 1. Each pass must add exactly five
    // controls in the order of kindControl's parts, or the numbers of all later controls shift.
    for (int k = 0; k < 6; ++k) {
        const Kind &kind = kinds[k];
        const int row = k + 1;
        prompt(row, kind.prompt);
        entry(row, 92, 110, "@s42", kind.textTip);
        entry(row, 206, 30, "@s4", kind.codeTip);
        w.add({.type = rt::ControlType::Button, .text = QStringLiteral("..."), .icon = QStringLiteral("Find.ico"),
               .at = QRect(238, 6 + row * RowHeight, 14, 12)});
        entry(row, 256, 114, "@s25", kind.descriptionTip, true);
    }
    prompt(7, "Count .:");
    entry(7, 92, 40, "@n10.0", "The count");
    prompt(8, "Date &Sold .:");
    entry(8, 92, 60, "@d17", "The date sold form Txt file");
    prompt(9, "&Qty Sold .:");
    entry(9, 92, 70, "@n-13.3", "The quantity sold from Txt file");
    prompt(10, "&Del Note # .:");
    entry(10, 92, 60, "@s10", "The farmers delivery number");
    prompt(11, "Sales &Total .:");
    entry(11, 92, 70, "@n-13.2", "The rand value of sales");
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"),
           .at = QRect(210, bottom, 50, 14), .defaultButton = true});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel"),
           .at = QRect(264, bottom, 50, 14)});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Help"), .text = QStringLiteral("&Help"),
           .at = QRect(318, bottom, 50, 14)});
    // Catches a control added or dropped without a change to the enum. Two controls that swapped
    // places would still pass, since only the last number is compared.
    Q_ASSERT(w.lastControl() == Help);
    return window;
}

// A variety, grade or pack of another crop than the row's is refused on OK.
bool ofTheCrop(rt::Window &w)
{
    // Works on the numbers in the staged row's buffer and fetches each record into its own file's
    // buffer. A number of 0 passes, and so does one whose record is not found: only a record that
    // exists and belongs elsewhere is refused here.
    const QzA91Record &row = A91();
    QString wrong;
    int entry = 0;
    CROP().CropNumber = row.CropNumber;
    // Without a crop on file, `crop` is false and the checks below refuse any variety, grade or
    // pack they find, because there is nothing it could belong to.
    const bool crop = row.CropNumber != 0 && ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
    CROPV().VarietyNumber = row.VarietyNumber;
    if (row.VarietyNumber != 0 && ACCESS_MrCropV().tryFetch(CROPV_VARIETYNUMBERKEY)
        && (!crop || CROPV().CropNumber != CROP().CropNumber)) {
        wrong = inLanguage("The variety is not one of the crop's varieties.", "Die variëteit is nie een van die gewas se variëteite nie.");
        entry = kindControl(3, 2);
    }
    GRADE().GradeNumber = row.GradeNumber;
    // The test of `wrong` comes first so that the earliest mismatch is the one reported and
    // selected; after one is found, the later records are not fetched.
    if (wrong.isEmpty() && row.GradeNumber != 0 && ACCESS_MrGrade().tryFetch(GRADE_GRADENUMBERKEY)
        && (!crop || GRADE().CropNumber != CROP().CropNumber)) {
        wrong = inLanguage("The grade is not one of the crop's grades.", "Die graad is nie een van die gewas se grade nie.");
        entry = kindControl(4, 2);
    }
    PACK().PackNumber = row.PackNumber;
    // A pack is tied to its crop by the crop code, not by the crop number as varieties and grades
    // are. The codes are compared over the full width of the field, trailing padding included.
    if (wrong.isEmpty() && row.PackNumber != 0 && ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY)
        && (!crop || std::memcmp(PACK().CropCode, CROP().CropCode, sizeof PACK().CropCode) != 0)) {
        wrong = inLanguage("The packaging is not one of the crop's packs.", "Die verpakking is nie een van die gewas se verpakkings nie.");
        entry = kindControl(5, 2);
    }
    if (wrong.isEmpty())
        return true;
    (void)rt::message(wrong, w.caption(), rt::MessageIcon::Exclamation);
    // Puts the user on the own code entry of the kind that was refused.
    w.select(entry);
    return false;
}

// The crop the row names now, in MrCrop's buffer: the lists of varieties, grades and packs show
// that crop's. (A typed code of another crop is refused on OK.)
void rowCropIntoBuffer(rt::UpdateForm &form)
{
    (void)form.takeRecord();
    // Cleared first, so that no details of a crop fetched earlier stay beside the new number when
    // the row has no crop or its crop is not found.
    ACCESS_MrCrop().file().clearBuffer();
    CROP().CropNumber = A91().CropNumber;
    (void)ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
}

int runForm()
{
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    // Taken once, before any list can run and change the global. The caption and the choice
    // between insert and update rest on this copy.
    const int request = GLOBALREQUEST();
    std::vector<rt::FileManager *> opened;
    // Only the managers whose open succeeded are remembered, so the loop at the end closes just
    // what was opened here.
    for (rt::FileManager *f : {&ACCESS_MrMark(), &ACCESS_MrAgent(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                               &ACCESS_MrPack(), &ACCESS_MrCount(), &ACCESS_QzA92()})
        if (f->open())
            opened.push_back(f);
    const bool relationOpen = RELATE_QzA91().open();
    // Stands as the answer when the relation cannot be opened: the form is then not run, and the
    // caller sees a cancelled request.
    int answer = ResponseCancelled;
    if (relationOpen) {
        rt::UpdateForm form(w, RELATE_QzA91());
        const rt::FileDecl &decl = ACCESS_QzA91().file().decl();
        auto field = [&decl](const char *name) { return decl.fieldIndex(QString::fromLatin1(name)); };
        std::vector<int> history{Line};
        form.bind(Line, field("A91:LineNUmber"));
        for (int k = 0; k < 6; ++k) {
            const Kind &kind = kinds[k];
            form.bind(kindControl(k, 1), field(kind.text));
            history.push_back(kindControl(k, 1));
            rt::FileManager &other = kind.file();
            const rt::FileDecl &od = other.file().decl();
            rt::UpdateForm::CodeLookup l;
            l.entry = kindControl(k, 2);
            l.button = kindControl(k, 3);
            l.display = kindControl(k, 4);
            l.other = &other;
            l.codeKey = kind.codeKey;
            l.codeField = od.fieldIndex(QString::fromLatin1(kind.codeField));
            l.numberKey = kind.numberKey;
            l.numberField = od.fieldIndex(QString::fromLatin1(kind.numberField));
            l.descriptionField = od.fieldIndex(QString::fromLatin1(kind.descriptionField));
            l.recordField = field(kind.recordField);
            // The own codes follow each other from kind to kind, passing over the imported texts.
            // The last one leads to Date and skips Count, which the pack list fills.
            l.next = k < 5 ? kindControl(k + 1, 2) : Date;
            // Variety, grade and pack need the row's crop in MrCrop's buffer before their list
            // opens; the first three lists do not. The references to `form` and `w` stay good
            // because both outlive form.run().
            switch (k) {
            case 0: l.lookup = [] { ::MARKETS(); }; break;
            case 1: l.lookup = [] { ::AGENTS(); }; break;
            case 2: l.lookup = [] { ::CROPS(); }; break;
            case 3: l.lookup = [&form] { rowCropIntoBuffer(form); ::CROPVARIETIES(); }; break;
            case 4: l.lookup = [&form] { rowCropIntoBuffer(form); ::GRADES(); }; break;
            default:
                // The pack list of the row's crop; the count current in it gives the row its count.
                l.lookup = [&form, &w] {
                    rowCropIntoBuffer(form);
                    ::PACKCODES();
                    // Leaving the list without a choice keeps the count the row had.
                    if (GLOBALRESPONSE() != ResponseCompleted)
                        return;
                    // The count code is text. One that is no number, or that fails the check for
                    // the row's field, sets the count to 0 instead of keeping a count that went
                    // with the former pack.
                    const std::optional<rt::Decimal> count =
                        rt::Decimal::fromString(rt::fromStringField(CNT().CountCode, int(sizeof CNT().CountCode)).trimmed());
                    w.setValue(Count, QVariant::fromValue(count && rt::Decimal::fitsField(*count, 4, 0) ? *count
                                                                                                      : rt::Decimal::fromInt(0)));
                };
                break;
            }
            form.addCodeLookup(l);
        }
        const struct { int control; const char *name; } others[] = {
            {Count, "A91:Count"}, {Date, "A91:StdDateSold"}, {Qty, "A91:QtySold"}, {Note, "A91:DelNoteNumber"}, {Sales, "A91:RandValue"},
        };
        // With these the history holds the line number, the six imported texts and the last five
        // entries. The own codes are bound through their lookups and are left out of it.
        for (const auto &o : others) {
            form.bind(o.control, field(o.name));
            history.push_back(o.control);
        }
        form.setOkControl(Ok);
        form.setCancelControl(Cancel);
        form.setHistoryFields(history);
        w.addAfterOpenHook([request](rt::Window &opened) {
            if (const QString caption = imports::recordCaption(request, ACCESS_QzA91()); !caption.isEmpty())
                opened.setCaption(caption);
        });
        // The row and what it teaches are written together or not at all.
        form.setWrite([request, &w] {
            // Checked before the transaction begins, so that no transaction is held open while the
            // user reads the refusal.
            if (!ofTheCrop(w))
                return false;
            rt::Transaction transaction;
            // Both files are named because the write touches both: the row goes to QzA91 and its
            // learned combination to QzA92.
            if (!transaction.begin(1, {&ACCESS_QzA91().file(), &ACCESS_QzA92().file()})) {
                zrv01::reportTransactionError(rt::ThreadContext::current().errorText());
                return false;
            }
            // The market, agent, crop, variety, grade and pack shown must still be the ones on file.
            if (!RELATE_QzA91().chosenStillStored()) {
                // Rolled back before the message, so that the files are not held until the user
                // answers it.
                transaction.rollback();
                rt::message(RELATE_QzA91().choiceRefused(), w.caption(), rt::MessageIcon::Exclamation);
                return false;
            }
            // The row is copied and put back around learnMapping, so that the record written is
            // the one the user accepted, whatever the learning leaves in the buffer.
            const QzA91Record row = A91();
            const bool learned = imports::learnMapping();
            A91() = row;
            // When learning fails the row is not written at all, and the branch below rolls back.
            const bool written = learned && (request == RequestInsert ? ACCESS_QzA91().tryInsert() : ACCESS_QzA91().tryUpdate());
            if (!written || !transaction.commit()) {
                // The reason is read before the rollback, which could replace the thread's error
                // text with its own.
                const QString reason = rt::ThreadContext::current().errorText();
                transaction.rollback();
                zrv01::reportTransactionError(reason);
                return false;
            }
            return true;
        });
        answer = form.run();
        RELATE_QzA91().close();
    }
    for (rt::FileManager *f : opened)
        f->close();
    // This is how callers learn the outcome: mapStagedRows reads it after EDITIMPORT to see
    // whether a row was left unmapped.
    GLOBALRESPONSE() = answer;
    return answer;
}

} // namespace

qint64 imports::stagedRowsLackingCodes()
{
    // -1 means that no count could be made: the file did not open, or reading broke off. It is
    // distinct from 0, which means that no row lacks a code.
    qint64 lacking = -1;
    const rt::BusyCursor busy;
    rt::runOnWorkerThread(
        [&lacking] {
            const imports::OpenedFiles files{&ACCESS_QzA91()};
            if (!files.ok())
                return;
            qint64 counted = 0;
            rt::RecordFile &rows = ACCESS_QzA91().file();
            rows.set(-1);
            // A row counts once if its crop, grade or pack number is 0, however many of them are
            // missing. Missing market, agent or variety numbers are not counted.
            while (rows.next())
                if (A91().CropNumber == 0 || A91().GradeNumber == 0 || A91().PackNumber == 0)
                    ++counted;
            // The loop also ends on a read error. Only NoRecord shows that the end was reached, so
            // a partial count is dropped and -1 stands.
            if (rows.errorCode() == rt::fileerror::NoRecord)
                lacking = counted;
        },
        {});
    return lacking;
}

imports::MappingRun imports::mapStagedRows()
{
    MappingRun run;
    const int request = GLOBALREQUEST();
    // The caller's request is set aside while the rows are walked, and put back on each way out of
    // this function.
    GLOBALREQUEST() = 0;
    if (!RELATE_QzA91().open()) {
        run.failed = true;
        GLOBALREQUEST() = request;
        return run;
    }
    if (RELATE_QzA92().open()) {
        LearnedMappings learned;
        bool leftUnmapped = false;
        BatchPass pass;
        pass.rows = MappingBatchRows;
        // The batches write only the staged rows. Learned combinations are written by the form, in
        // a transaction of its own.
        pass.files = {&ACCESS_QzA91().file()};
        pass.row = [&learned] {
            // Copied so that the effect of apply() can be seen: an unchanged buffer needs no
            // update.
            const QzA91Record before = A91();
            if (!learned.apply())
                return BatchRow::Outside;
            // A row mapped as learned already is left as it is.
            if (std::memcmp(&before, &A91(), sizeof before) == 0)
                return BatchRow::Done;
            return ACCESS_QzA91().tryUpdate() ? BatchRow::Done : BatchRow::Failed;
        };
        // The form learns the combination; cancelling it leaves the row unmapped.
        pass.outside = [&leftUnmapped] {
            // EDITIMPORT takes its request from this global. With RequestChange it also fills in
            // the single-text defaults before the form shows; afterwards the global goes back to 0
            // for the rest of the walk.
            GLOBALREQUEST() = RequestChange;
            ::EDITIMPORT();
            GLOBALREQUEST() = 0;
            // Once set, the flag stays set for the whole run, so one cancelled form is enough to
            // have the rows counted at the end.
            leftUnmapped = leftUnmapped || GLOBALRESPONSE() != ResponseCompleted;
            return true;
        };
        // What was learned may change once the batch's transaction has ended.
        pass.ended = [&learned](bool) { learned.forget(); };
        const PassEnd end = walkBatches(QStringLiteral("UpdateImports"), QStringLiteral("Link Imports to Own Data"),
                                        ACCESS_QzA91().file(), pass);
        run.cancelled = end.cancelled;
        run.failed = end.failed;
        run.error = end.error;
        // Counting reads the whole staged file, so it is done only when rows may have been left
        // without codes. A run that went through with each form completed skips it.
        if (run.cancelled || run.failed || leftUnmapped)
            run.lacking = stagedRowsLackingCodes();
        RELATE_QzA92().close();
    }
    RELATE_QzA91().close();
    GLOBALREQUEST() = request;
    return run;
}

// A failure takes precedence over a cancellation, and counts of 0 or -1 add nothing. A cancelled
// run with three rows lacking gives "Linking to own data was cancelled.|3 staged lines still lack
// their own codes." An empty text means there is nothing to tell.
QString imports::mappingReport(const MappingRun &run)
{
    QStringList report;
    if (run.failed)
        report << inLanguage("Linking to own data stopped: %1", "Koppeling aan eie data het gestop: %1").arg(run.error);
    else if (run.cancelled)
        report << inLanguage("Linking to own data was cancelled.", "Koppeling aan eie data is gekanselleer.");
    if (run.lacking == 1)
        report << inLanguage("1 staged line still lacks its own codes.", "1 ingevoerde reël het nog nie sy eie kodes nie.");
    else if (run.lacking > 1)
        report << inLanguage("%1 staged lines still lack their own codes.", "%1 ingevoerde reëls het nog nie hul eie kodes nie.")
                      .arg(run.lacking);
    return report.join(QLatin1Char('|'));
}

// Gives the bare declaration: no file is opened and no field is bound, as runForm does for the
// working form.
std::unique_ptr<rt::Window> editImportWindow()
{
    return declare();
}

std::unique_ptr<rt::Window> updateImportsWindow()
{
    return imports::declareRowProgress(QStringLiteral("UpdateImports"), QStringLiteral("Link Imports to Own Data"));
}

} // namespace zrv06

// The defaults go in before runForm, so that the form opens with them already in place. Other
// requests, such as a deletion, leave the row as it stands.
void EDITIMPORT()
{
    // A new combination starts with what each of its texts was learned as.
    if (GLOBALREQUEST() == RequestInsert || GLOBALREQUEST() == RequestChange)
        zrv06::imports::fillSingleFieldDefaults();
    (void)zrv06::runForm();
}

// The run is finished and its files are closed before the report is shown; a run with nothing to
// report ends without a message.
void UPDATEIMPORTS()
{
    const QString report = zrv06::imports::mappingReport(zrv06::imports::mapStagedRows());
    if (!report.isEmpty())
        (void)rt::message(report, rt::inLanguage("Link Imports to Own Data", "Koppel invoere aan eie data"),
                          rt::MessageIcon::Exclamation);
}
