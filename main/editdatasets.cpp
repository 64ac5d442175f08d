// The data-set form; see editdatasets.h.
#include "main/editdatasets.h"

#include <memory>

#include <QDir>
#include <QFileInfo>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "main/datasetchoice.h"
#include "main/editbankdetail.h"
#include "main/frametext.h"
#include "main/programstate.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace orva {

namespace {

// Runs the form that adds, changes or shows one data set, and decides whether its entries may be
// stored. runEditDataSets() checks the rights and hands the caller's request to the form, whose
// setup() installs the handlers that do the work. The main one filters OK: it offers back a
// removed set, asks dataSetEntryProblem() for a reason to refuse, confirms a change of directory,
// creates a missing one and only then lets the record be stored. The handlers find the first
// entries by fixed control numbers, so the order in which the constructor adds them matters.
constexpr int NameWidth = int(sizeof(QzS90Record::DataSetName));
constexpr int DirectoryWidth = int(sizeof(QzS90Record::DataSetDirectory));

QString setName(const QzS90Record &set)
{
    return rt::clipString(rt::fromStringField(set.DataSetName, NameWidth));
}

} // namespace

// Runs the checks in order and returns the first problem found, so later checks can rely on
// earlier ones: the directory is known to be a full path before it is cleaned and compared.
// Nothing is changed here; the sets are read once and used for both the name and the directory
// comparison.
QString dataSetEntryProblem(int number, const QString &name, const QString &directory, bool inserting)
{
    const QString clippedName = rt::clipString(name);
    // The name is checked only for a new set, because the form makes it read-only otherwise.
    if (inserting && clippedName.size() > NameWidth)
        return inLanguage("The data set name \"%1\" is longer than %2 characters.",
                         "Die datastel se naam \"%1\" is langer as %2 karakters.")
            .arg(clippedName)
            .arg(NameWidth);
    const std::vector<QzS90Record> sets = allDataSets();
    // Names are compared without regard to case, so "Farm" and "FARM" clash. Removed sets are
    // skipped: their names may be used again, and the OK filter calls freeRemovedSetName() for
    // that before the record is stored.
    if (inserting)
        for (const QzS90Record &s : sets)
            if (!s.Removed && rt::equalsNoCase(setName(s), clippedName))
                return inLanguage("There is already a data set named \"%1\".", "Daar is reeds 'n datastel met die naam \"%1\".")
                    .arg(clippedName);
    const QString typed = rt::clipString(directory);
    if (const QString unusable = unusableDirectoryName(typed); !unusable.isEmpty())
        return unusable;
    if (!QDir::isAbsolutePath(typed))
        return inLanguage("The data set directory must be a full path that starts with \"/\".",
                         "Die datastel se gids moet 'n volle pad wees wat met \"/\" begin.");
    // Cleaning gives one spelling per path: "/data//set1/" becomes "/data/set1". The length and
    // the comparisons below use this form, which is also the one the OK filter writes back into
    // the entry.
    const QString dir = QDir::cleanPath(typed);
    if (dir.size() > DirectoryWidth)
        return inLanguage("The data set directory %1 is longer than %2 characters.",
                         "Die datastel se gids %1 is langer as %2 karakters.")
            .arg(rt::messageLiteral(dir))
            .arg(DirectoryWidth);
    // The program directory is refused only on an exact match, so with "/srv/prog" as program
    // directory this first test lets "/srv/prog/set1" pass.
    if (dir == QDir::cleanPath(GLO_PROGRAMDIR().trimmed()) || isInsideDirectory(dir, programOwnDirectory()))
        return inLanguage("The directory %1 holds the program's own files; choose another directory for the data set.",
                         "Die gids %1 hou die program se eie lêers; kies 'n ander gids vir die datastel.")
            .arg(rt::messageLiteral(dir));
    // Removed sets are deliberately not skipped here, unlike in the name check. The set's own
    // number is, or a change that keeps the directory would be refused.
    for (const QzS90Record &s : sets) {
        const QString other = QDir::cleanPath(rt::clipString(rt::fromStringField(s.DataSetDirectory, DirectoryWidth)));
        if (s.DataSetNumber != number && other == dir)
            return inLanguage("The directory %1 is already used by data set %2.", "Die gids %1 word reeds deur datastel %2 gebruik.")
                .arg(rt::messageLiteral(dir))
                .arg(s.DataSetNumber);
    }
    return QString();
}

void runEditDataSets()
{
    // Read before the rights check and put back after it, so that the form gets the caller's
    // request whatever initialise() leaves in the global.
    const int request = GLOBALREQUEST();
    rt::AccessGuard guard(QStringLiteral("EditDataSets"), QStringLiteral("Access"));
    if (!guard.initialise())
        return;
    GLOBALREQUEST() = request;
    EditDataSets(guard).run();
}

EditDataSets::EditDataSets(rt::AccessGuard &guard)
    : FormProcedure(QStringLiteral("EditDataSets"), QStringLiteral("Edit Data Sets"), RELATE_QzS90())
    , m_guard(guard)
{
    addEntry(QStringLiteral("Data Set &Name .:"), QStringLiteral("S90:DataSetName"), QStringLiteral("@s40"));
    addEntry(QStringLiteral("Data Set &Directory .:"), QStringLiteral("S90:DataSetDirectory"), QStringLiteral("@s64"));
    addEntry(QStringLiteral("Address &1 .:"), QStringLiteral("S90:Add1"));
    addEntry(QStringLiteral("Address &2 .:"), QStringLiteral("S90:Add2"));
    addEntry(QStringLiteral("&Town / City .:"), QStringLiteral("S90:Add3"));
    addEntry(QStringLiteral("&Post Code .:"), QStringLiteral("S90:PostCode"));
    addEntry(QStringLiteral("T&elephone .:"), QStringLiteral("S90:Telephone"));
    addEntry(QStringLiteral("Cell .:"), QStringLiteral("S90:Cell"));
    addEntry(QStringLiteral("F&ax .:"), QStringLiteral("S90:Fax"));
    addEntry(QStringLiteral("e &Mail .:"), QStringLiteral("S90:EMail"));
    addEntry(QStringLiteral("&VAT Registration # .:"), QStringLiteral("S90:VATRegistration"));
    const int left = addEntry(QStringLiteral("1st BMP File .:"), QStringLiteral("S90:DocImageLeft"));
    // The bank details stand between the two pictures.
    m_bank = addButton(QStringLiteral("Bank Detail"));
    const int right = addEntry(QStringLiteral("2nd BMP File .:"), QStringLiteral("S90:DocImageRight"));
    static const char *tips[] = {"The data set name", "The data set directory", "The address line 1",
                                 "The Address line 2", "The address line 3", "The post code", "The telephone #",
                                 "Cell phone number", "The fax number", "The email address",
                                 "The VAT Registration number"};
    // The tips stand in the order of the entries: i = 0 gives control 2, the name, and i = 10
    // gives control 22, the VAT registration. The picture entries use the numbers addEntry()
    // returned, because the button between them breaks this pattern.
    for (int i = 0; i < 11; ++i)
        setTip(2 * i + 2, QString::fromUtf8(tips[i]));
    setTip(left, QStringLiteral("The image file name for left side image on documents"));
    setTip(right, QStringLiteral("The image file name for documents right hand side"));
}

std::unique_ptr<rt::Window> declareEditDataSets()
{
    rt::AccessGuard guard(QStringLiteral("EditDataSets"), QStringLiteral("Access"));
    return EditDataSets(guard).declareWindow();
}

// Installs the handlers that run later, while the window is open. They hold the window and the
// form by reference, so both must live as long as the handlers can be called.
void EditDataSets::setup(rt::Window &w, rt::UpdateForm &form)
{
    const int bank = m_bank;
    rt::attachAccessGuard(w, m_guard);
    const int name = 2;
    static constexpr int directory = 4;
    const int ok = w.number(QStringLiteral("?OK"));
    static constexpr int address = 6;
    // Kept as a local copy because the Bank Detail button runs EditBankDetail(), which sets
    // GLOBALREQUEST to RequestChange; the handlers must go on seeing the request this form was
    // opened with.
    const int request = form.request();
    w.setReadOnly(name, request != rt::request::Insert);
    // The directory the set had as the form opened: its data stays there whatever is typed.
    const auto stored = std::make_shared<QString>();
    w.on(rt::Event::OpenWindow, 0, [&w, stored, request] {
        *stored = QDir::cleanPath(rt::clipString(w.value(directory).toString()));
        // The name cannot change: the form starts on the address, not on the directory, where a
        // stray key would point the set at another folder.
        if (request == rt::request::Change)
            w.select(address);
    });
    // EditBankDetail() finds its set through the S90() buffer. The record is taken from the form
    // first and shown again afterwards, so the entries and the buffer agree around the inner form.
    w.on(rt::Event::Accepted, bank, [&w, &form] {
        (void)form.takeRecord();
        EditBankDetail();
        form.showRecord();
        (void)w;
    });
    w.addEventFilter([=, &form](rt::Window &win, const rt::WindowEvent &e) {
        // Returning true lets an event through and false holds it back, which keeps the form open.
        // A form that only shows a record needs none of these checks.
        if (e.event != rt::Event::Accepted || e.control != ok || request == rt::request::View)
            return true;
        const bool inserting = request == rt::request::Insert;
        const QString nameText = win.value(name).toString();
        // A removed set keeps its directory and data: choosing its directory again offers it back.
        if (const int removed = inserting && QDir::isAbsolutePath(rt::clipString(win.value(directory).toString()))
                                    ? removedSetUsing(rt::clipString(win.value(directory).toString()))
                                    : 0) {
            const QString dir = QDir::cleanPath(rt::clipString(win.value(directory).toString()));
            if (!userMayBringBackDataSets()) {
                rt::message(inLanguage("The directory %1 belongs to data set %2, which was removed. Only a supervisor can "
                                      "bring it back.",
                                      "Die gids %1 behoort aan datastel %2, wat verwyder is. Net 'n toesighouer kan dit "
                                      "terugbring.")
                                .arg(rt::messageLiteral(dir))
                                .arg(removed),
                            win.caption(), rt::MessageIcon::Exclamation);
                win.select(directory);
                return false;
            }
            if (rt::message(inLanguage("The directory %1 belongs to data set %2, which was removed. Do you want to bring "
                                      "data set %2 back with all its data?",
                                      "Die gids %1 behoort aan datastel %2, wat verwyder is. Wil u datastel %2 met al "
                                      "sy data terugbring?")
                                .arg(rt::messageLiteral(dir))
                                .arg(removed),
                            inLanguage("Removed Data Set", "Verwyderde Datastel"), rt::MessageIcon::Question,
                            inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                != 1) {
                win.select(directory);
                return false;
            }
            // The removed set already has its record, so OK is held back even on success, or a
            // second record would be inserted for the same directory. If bringing it back fails,
            // the form stays open.
            if (bringBackDataSet(removed))
                win.close(rt::response::Completed);
            return false;
        }
        // Must follow the offer above: dataSetEntryProblem() counts removed sets as users of their
        // directory and would refuse it before the user could bring the set back.
        const QString problem =
            dataSetEntryProblem(S90().DataSetNumber, nameText, win.value(directory).toString(), inserting);
        if (!problem.isEmpty()) {
            rt::message(problem, win.caption(), rt::MessageIcon::Exclamation);
            win.select(problem.contains(rt::clipString(nameText)) && inserting ? name : directory);
            return false;
        }
        const QString dir = QDir::cleanPath(rt::clipString(win.value(directory).toString()));
        // Asked only when a set that had a directory gets a different one and the old one holds a
        // database. Both paths are cleaned, so typing "/data/a/" over "/data/a" is no change. The
        // question stands last in the condition, so it appears only when the other tests hold.
        if (!inserting && !stored->isEmpty() && dir != *stored
            && QFileInfo::exists(*stored + QLatin1Char('/') + rt::dataSetDatabaseName())
            && rt::message(inLanguage("The data of this data set stays in the directory %1: nothing is moved or "
                                      "copied. From now on the data set uses the directory %2 and shows only what "
                                      "that directory holds. Do you want to change the directory?",
                                      "Die data van hierdie datastel bly in die gids %1: niks word geskuif of "
                                      "gekopieer nie. Van nou af gebruik die datastel die gids %2 en wys net wat "
                                      "daardie gids hou. Wil u die gids verander?")
                               .arg(rt::messageLiteral(*stored), rt::messageLiteral(dir)),
                           inLanguage("Change Data Set Directory", "Verander Datastel se Gids"),
                           rt::MessageIcon::Exclamation, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                   != 1) {
            win.select(directory);
            return false;
        }
        // Comes after the refusals and the question above, so that no directory is created for
        // entries that are turned down there. Missing parent directories are created as well.
        if (!QFileInfo(dir).isDir()) {
            if (rt::message(inLanguage("The directory %1 does not exist. Do you want to create it now?",
                                      "Die gids %1 bestaan nie. Wil u dit nou skep?")
                                .arg(rt::messageLiteral(dir)),
                            inLanguage("Create Directory", "Skep Gids"), rt::MessageIcon::Question,
                            inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                != 1) {
                win.select(directory);
                return false;
            }
            if (!QDir().mkpath(dir)) {
                rt::message(rt::messageLiteral(dir), inLanguage("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
                win.select(directory);
                return false;
            }
        }
        // Stores the cleaned path, the one that was checked for length and compared with the other
        // sets, instead of the text as typed.
        win.setValue(directory, dir);
        // Left until every other check has passed, so that a removed set's name is not touched for
        // an entry that is refused. If the name cannot be freed, the new set is not stored.
        if (inserting && !freeRemovedSetName(rt::clipString(nameText)))
            return false;
        (void)form;
        return true;
    });
}

} // namespace orva
