// EXPORTTRIM: the window of the export to the accounting package (accountingexport.h). OK keeps
// the directory in the program settings and runs the export on a worker thread with its progress
// and Cancel; Unmark asks first and then takes every export mark off the same way. Both close
// the window when they have done their work; a refusal or failure is told and the window stays.
#include "production/export/exportprocedures.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "masterdata/procedurename.h"
#include "masterdata/settingsrecord.h"
#include "production/export/accountingexport.h"
#include "production/export/exportwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/report/progresswindow.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using accounting::ExportProgress;
using accounting::ExportResult;
using accounting::UnmarkResult;

// The numbers are the places of the controls in declare(): add() is given no number, so the first
// control added is 1 (DataDirPrompt) and the ninth is 9 (UnmarkAll). A control added, removed or
// moved there needs the same change here, or the handlers in run() and the values read in
// exportNow() go to the wrong control. Zero belongs to no control, which refuse() uses for "select
// nothing".
enum Control : int { DataDirPrompt = 1, DataDir, ExportSales, ExportPayments, ExportTransport, Percent, Ok, Cancel,
                     UnmarkAll };

using rt::inLanguage;

// Builds the controls only; the starting values, the handlers and the access guard are added by
// run(), so a window straight from here does nothing when its buttons are pressed.
std::unique_ptr<rt::Window> declare()
{
    // Wide enough to show a long directory.
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Prepare data for Export"),
                                               QSize(300, 90));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("ExportTrim"));
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("SimFini &Data Directory .:")});
    w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:DATADIR"), .picture = QStringLiteral("@s128")});
    w.add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:EXPORTSALES"),
           .text = QStringLiteral("Export &Sales"), .tip = QStringLiteral("Export the Sales")});
    w.add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:EXPORTPAYMENTS"),
           .text = QStringLiteral("Export &Payments"), .tip = QStringLiteral("Export the payments")});
    w.add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:EXPORTTRANSPORT"),
           .text = QStringLiteral("Export Transport Costs")});
    // Hidden until runWithProgress() shows it; exportNow() and unmarkNow() hide it again when the
    // work has ended.
    w.add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?LOC:PERCENT"), .hidden = true});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("OK"),
           .defaultButton = true});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?UNMARKALL"), .text = QStringLiteral("&Unmark")});
    return window;
}

// The settings record's directory (blank when there is no record).
QString storedDirectory()
{
    rt::FileManager &spec = ACCESS_MrSpec();
    // A settings file that cannot be used gives the same blank answer as a missing record, and
    // run() then offers the current folder instead.
    if (!spec.useFile())
        return QString();
    spec.file().set(-1);
    if (!spec.next())
        return QString();
    return rt::fromStringField(RSPEC().SimFiniDataDirectory, int(sizeof RSPEC().SimFiniDataDirectory)).trimmed();
}

// Keeps `directory` in the settings record and answers whether sales are exported per delivery
// line; false in `ok` when the record could not be written (reported by the managers).
bool keepDirectory(const QString &directory, bool *invoiceDetail)
{
    // Stays false unless the record was read and either holds the directory already or took the
    // new one, so a failed open, read or update all end in the same answer.
    bool ok = false;
    if (RELATE_MrSpec().open()) {
        if (zrv04::readSettingsRecord()) {
            *invoiceDetail = RSPEC().InvoiceDetail != 0;
            // `directory` comes in trimmed, so the stored text is trimmed too before they are
            // compared; otherwise the field's padding would make equal directories look different
            // and cause a needless write.
            const QString stored =
                rt::fromStringField(RSPEC().SimFiniDataDirectory, int(sizeof RSPEC().SimFiniDataDirectory)).trimmed();
            if (stored == directory) {
                ok = true;
            } else {
                rt::toStringField(directory, RSPEC().SimFiniDataDirectory, int(sizeof RSPEC().SimFiniDataDirectory));
                ok = RELATE_MrSpec().update();
            }
        }
        // Pairs with the open() above on each path through the block, also when the record could
        // not be read or updated.
        RELATE_MrSpec().close();
    }
    return ok;
}

// Runs `work` on a worker thread under a progress window with Cancel, the window's own bar
// following it.
void runWithProgress(rt::Window &w, ExportProgress &progress, const QString &text, const std::function<void()> &work)
{
    // The callers read their result straight after this call, and `work` holds references to their
    // local variables, so this must not return before `work` has ended. Cancelling only sets a
    // flag in `progress`; what became of the work is told by the result's outcome, not by that
    // flag.
    w.setValue(Percent, 0);
    w.setHidden(Percent, false);
    // The bar is a child of the window and can be destroyed with it while the work runs. The
    // QPointer then turns null, which the progress step below checks before touching the bar.
    QPointer<rt::ProgressWindow> bar = new rt::ProgressWindow(w.widget());
    // Without this, closing the bar could delete it in the middle of the work; it is deleted once,
    // at the end of this function.
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->setUserText(text);
    bar->show();
    {
        // The inner block ends the busy cursor as soon as the work is done, before the callers
        // show their messages.
        const rt::BusyCursor busy;
        rt::runOnWorkerThread(work,
                              [&w, &progress, bar] {
                                  const int percent = progress.percent();
                                  if (bar) {
                                      bar->setPercent(percent);
                                      if (bar->isCancelRequested())
                                          progress.cancel = true;
                                  } else {
                                      // A bar that is gone counts as a request to cancel, since
                                      // the user has no other sight of the work or button on it to
                                      // stop it.
                                      progress.cancel = true;
                                  }
                                  w.setValue(Percent, percent);
                              },
                              [&progress] { progress.cancel = true; });
    }
    // Harmless when the bar was destroyed earlier: the QPointer gives null then, and deleting null
    // does nothing.
    delete bar.data();
}

// Tells why the work was not done and leaves the window open. With a control number the cursor
// goes to the entry that needs correcting; with 0 the selection stays where it was.
void refuse(rt::Window &w, const QString &text, int control = 0)
{
    (void)rt::message(text, w.caption(), rt::MessageIcon::Exclamation);
    if (control)
        w.select(control);
}

// Names of an export that did not finish that could not be removed, with the reason.
void tellNotRemoved(QStringList &said, const QStringList &notRemoved)
{
    // Adds one sentence for each file to what the caller has gathered, and nothing for an empty
    // list, so callers can test `said` afterwards to decide whether to show a message.
    for (const QString &file : notRemoved)
        said << inLanguage("An export that did not finish left a file that could not be removed (%1). The next "
                           "export tries again; until then, do not let SimFini read it.",
                           "'n Uitvoer wat nie klaargemaak het nie, het 'n lêer gelaat wat nie verwyder kon word "
                           "nie (%1). Die volgende uitvoer probeer weer; moenie SimFini dit intussen laat lees nie.")
                    .arg(QDir::toNativeSeparators(file));
}

// A word on what exports stopped short (a kill, a power cut) had left, and how it was settled.
void tellRecovery(rt::Window &w, const accounting::Recovery &recovery)
{
    // The sentences of all the groups are gathered first and shown as one message, joined with
    // '|', so the user answers one box however many files were settled.
    QStringList said;
    auto each = [&said](const QStringList &files, const QString &text) {
        for (const QString &file : files)
            said << text.arg(QDir::toNativeSeparators(file));
    };
    each(recovery.completed,
         inLanguage("An export that was cut short has been completed: the file %1 is in place and its records are "
                    "marked as exported.",
                    "'n Uitvoer wat onderbreek is, is voltooi: die lêer %1 is op sy plek en sy rekords is as "
                    "uitgevoer gemerk."));
    each(recovery.undone,
         inLanguage("An export that was cut short has been undone: its file %1 was removed, and its records will be "
                    "exported again.",
                    "'n Uitvoer wat onderbreek is, is ongedaan gemaak: sy lêer %1 is verwyder, en sy rekords sal weer "
                    "uitgevoer word."));
    each(recovery.missing,
         inLanguage("The export file %1 is no longer in its folder, but its records are marked as exported. If "
                    "its lines did not reach SimFini, Unmark takes every export mark off, so that the next export "
                    "writes them again.",
                    "Die uitvoerlêer %1 is nie meer in sy gids nie, maar sy rekords is as uitgevoer gemerk. As sy "
                    "reëls nie SimFini bereik het nie, haal Ontmerk elke uitvoermerk af, sodat die volgende uitvoer "
                    "hulle weer skryf."));
    // Said once, whatever the number of temporary files, and only when no export was undone. With
    // two temporaries and nothing undone there is one sentence; with one temporary and one undone
    // export only the "undone" sentence appears, because "none of its records was marked" beside
    // it could be taken to speak of the same export.
    if (recovery.undone.isEmpty() && recovery.temporaries > 0)
        said << inLanguage("An unfinished file of an export that was cut short was removed; none of its records "
                           "was marked.",
                           "'n Onvoltooide lêer van 'n uitvoer wat onderbreek is, is verwyder; geen van sy rekords "
                           "is gemerk nie.");
    tellNotRemoved(said, recovery.notRemoved);
    // Silent when there was nothing to settle, which lets run() call this at each opening of the
    // window.
    if (!said.isEmpty())
        (void)rt::message(said.join(QLatin1Char('|')), w.caption(), rt::MessageIcon::Information);
}

// The payments the export left because they are being entered elsewhere, a sentence each.
QStringList leftBeingEntered(const ExportResult &result)
{
    // A payment without a reference is named by its number: for number 57 the inner text becomes
    // "Payment 57", which then fills the %1 of the sentence. A payment with a reference is named
    // by that alone.
    QStringList said;
    for (const ExportResult::Left &left : result.beingEntered)
        said << inLanguage("%1 is being entered at another window or station; it goes with the next export.",
                           "%1 word by 'n ander venster of werkstasie ingevoer; dit gaan saam met die volgende "
                           "uitvoer.")
                    .arg(left.reference.isEmpty() ? inLanguage("Payment %1", "Betaling %1").arg(left.number)
                                                  : left.reference);
    return said;
}

// Checks the directory, stores it, runs the export on the worker thread and then tells the
// outcome. The window closes only after Written and NothingToExport; each other outcome leaves it
// open with its entries, so the user can correct something and press OK again.
void exportNow(rt::Window &w)
{
    const QString directory = w.value(DataDir).toString().trimmed();
    if (directory.isEmpty())
        return refuse(w, inLanguage("Type the SimFini data directory first.", "Tik eers die SimFini-datagids in."),
                      DataDir);
    // Tested before keepDirectory(), so that a mistyped folder never replaces the directory in the
    // settings.
    if (!QFileInfo(directory).isDir())
        return refuse(w,
                      inLanguage("The SimFini data directory \"%1\" is not an existing folder.",
                                 "Die SimFini-datagids \"%1\" is nie 'n bestaande gids nie.")
                          .arg(directory),
                      DataDir);
    accounting::ExportOptions options;
    // No message here, because the file managers have reported the failure already. Once this
    // succeeds the directory stays stored, even if the export is then cancelled or fails.
    if (!keepDirectory(directory, &options.invoiceDetail))
        return;
    options.directory = directory;
    options.sales = w.value(ExportSales).toBool();
    options.payments = w.value(ExportPayments).toBool();
    options.transport = w.value(ExportTransport).toBool();
    // The language and the date are settled here, before the worker starts, so the options keep
    // one date even when the export runs past midnight.
    options.afrikaans = zrv01::inAfrikaans();
    options.today = rt::today();

    // The window still handles events while the worker runs, so both buttons that start work are
    // switched off; a second press would otherwise start an export or Unmark beside the running
    // one.
    for (const int c : {Ok, UnmarkAll})
        w.setEnabled(c, false);
    ExportProgress progress;
    ExportResult result;
    runWithProgress(w, progress, inLanguage("Exporting ...", "Besig om uit te voer ..."),
                    [&options, &progress, &result] { result = accounting::exportToAccounting(options, progress); });
    for (const int c : {Ok, UnmarkAll})
        w.setEnabled(c, true);
    w.setHidden(Percent, true);

    // Told before the outcome and whatever the outcome is, since files of earlier exports may have
    // been settled even when this export was refused or cancelled.
    tellRecovery(w, result.recovered);
    QStringList notRemoved;
    // These are the files named in this export's own result; those met while settling earlier
    // exports are in `recovered` and have just been told by tellRecovery().
    tellNotRemoved(notRemoved, result.notRemoved);
    if (!notRemoved.isEmpty())
        (void)rt::message(notRemoved.join(QLatin1Char('|')), w.caption(), rt::MessageIcon::Exclamation);
    // Shared by the outcomes below that leave no file and no marks, so that the user reads the
    // same assurance in each.
    const QString nothing = inLanguage("Nothing was exported or marked.", "Niks is uitgevoer of gemerk nie.");
    switch (result.outcome) {
    case ExportResult::Outcome::Written: {
        const QFileInfo file(result.fileName);
        // The arg() with two texts fills %1 and %2 in one pass; the next takes the lowest place
        // left, %3, for the number of lines. The payments left out follow as further sentences of
        // the same message.
        const QStringList said =
            QStringList{inLanguage("The export is done.|The file %1 in the folder %2 holds %3 lines.",
                                   "Die uitvoer is klaar.|Die lêer %1 in die gids %2 bevat %3 reëls.")
                            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()))
                            .arg(result.lines)}
            + leftBeingEntered(result);
        (void)rt::message(said.join(QLatin1Char('|')), w.caption(), rt::MessageIcon::Information);
        w.close(ResponseCompleted);
        return;
    }
    // Counts as completed work, so the window closes as it does after a written file. Payments
    // being entered elsewhere are named here too, as they may be the reason there was nothing to
    // write.
    case ExportResult::Outcome::NothingToExport: {
        const QStringList said =
            QStringList{inLanguage("There was nothing new to export.", "Daar was niks nuuts om uit te voer nie.")}
            + leftBeingEntered(result);
        (void)rt::message(said.join(QLatin1Char('|')), w.caption(), rt::MessageIcon::Information);
        w.close(ResponseCompleted);
        return;
    }
    // The folder passed the check above but can disappear before the worker reaches it, so the
    // same refusal is given again.
    case ExportResult::Outcome::NoDirectory:
        return refuse(w,
                      inLanguage("The SimFini data directory \"%1\" is not an existing folder.",
                                 "Die SimFini-datagids \"%1\" is nie 'n bestaande gids nie.")
                          .arg(directory),
                      DataDir);
    case ExportResult::Outcome::FileExists:
        return refuse(w, inLanguage("The export file %1 is already there. It was not overwritten.|%2",
                                    "Die uitvoerlêer %1 is reeds daar. Dit is nie oorskryf nie.|%2")
                             .arg(result.fileName, nothing));
    // The places are filled in three steps: value, document and account take %1 to %3 together,
    // the width takes %4 and the closing sentence %5. A change in the order of the calls would put
    // the texts in the wrong places.
    case ExportResult::Outcome::TooWide:
        return refuse(w, inLanguage("The amount %1 of %2 (account %3) is too wide for its %4 positions in the "
                                    "export file.|%5",
                                    "Die bedrag %1 van %2 (rekening %3) is te wyd vir sy %4 posisies in die "
                                    "uitvoerlêer.|%5")
                             .arg(QString::fromLatin1(result.tooWide.value), result.tooWide.document,
                                  result.tooWide.account)
                             .arg(result.tooWide.width)
                             .arg(nothing));
    case ExportResult::Outcome::Cancelled:
        (void)rt::message(inLanguage("The export was cancelled.|%1", "Die uitvoer is gekanselleer.|%1").arg(nothing),
                          w.caption(), rt::MessageIcon::Information);
        return;
    case ExportResult::Outcome::Failed:
        (void)rt::message(inLanguage("The export failed.|%1|%2", "Die uitvoer het misluk.|%1|%2").arg(nothing, result.error),
                          w.caption(), rt::MessageIcon::Hand);
        return;
    }
}

// Asks first, then runs the unmarking in the same way as exportNow(): buttons off, work on the
// worker thread, buttons on, outcome told. It does not look at the directory or the check boxes,
// because it covers all the marks whatever is chosen in the window.
void unmarkNow(rt::Window &w)
{
    // The answer is the position of the button pressed, so 1 is Yes; with any other answer the
    // function leaves before anything is changed.
    if (rt::message(inLanguage("Take the export mark off every sales advice, payment and delivery line, so that "
                               "the next export writes them all again?",
                               "Haal die uitvoermerk van elke verkoopsadvies, betaling en afleweringslyn af, sodat "
                               "die volgende uitvoer hulle almal weer skryf?"),
                    w.caption(), rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
        != 1)
        return;
    for (const int c : {Ok, UnmarkAll})
        w.setEnabled(c, false);
    ExportProgress progress;
    UnmarkResult result;
    runWithProgress(w, progress, inLanguage("Taking the export marks off ...", "Die uitvoermerke word afgehaal ..."),
                    [&progress, &result] { result = accounting::unmarkExports(progress); });
    for (const int c : {Ok, UnmarkAll})
        w.setEnabled(c, true);
    w.setHidden(Percent, true);
    switch (result.outcome) {
    // Closes without a message, unlike a finished export; cancelling and failing are told and keep
    // the window open for another try.
    case UnmarkResult::Outcome::Completed:
        w.close(ResponseCompleted);
        return;
    case UnmarkResult::Outcome::Cancelled:
        (void)rt::message(inLanguage("Unmark was cancelled. No mark was taken off.",
                                     "Ontmerk is gekanselleer. Geen merk is afgehaal nie."),
                          w.caption(), rt::MessageIcon::Information);
        return;
    case UnmarkResult::Outcome::Failed:
        (void)rt::message(inLanguage("Unmark failed, and no mark was taken off.|%1",
                                     "Ontmerk het misluk, en geen merk is afgehaal nie.|%1")
                              .arg(result.error),
                          w.caption(), rt::MessageIcon::Hand);
        return;
    }
}

// Nothing is shown when the access guard refuses, and GLOBALRESPONSE is then not set here. The
// guard is declared before the window, so it is destroyed after it and outlives the window it is
// attached to.
void run()
{
    rt::AccessGuard guard(QStringLiteral("ExportTrim"), QStringLiteral("Access"));
    if (!guard.initialise())
        return;
    const zrv04::ProcedureName named(ACCESS_MrSpec().errors(), QStringLiteral("ExportTrim"));
    GLOBALREQUEST() = 0;
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    rt::attachAccessGuard(w, guard);
    w.on(rt::Event::OpenWindow, 0, [&w] {
        QString directory = storedDirectory();
        // The current folder is only a proposal: it reaches the settings when the user presses OK
        // and keepDirectory() stores it.
        if (directory.isEmpty())
            directory = QDir::currentPath();
        w.setValue(DataDir, directory);
        w.setValue(ExportSales, true);
        w.setValue(ExportPayments, true);
        w.setValue(ExportTransport, false);
        // Leftovers of earlier exports are settled as the window opens, so the user learns of
        // completed, undone or missing files before choosing between OK and Unmark.
        tellRecovery(w, accounting::recoverCutShortExports());
    });
    w.on(rt::Event::Accepted, Ok, [&w] { exportNow(w); });
    w.on(rt::Event::Accepted, Cancel, [&w] { w.close(ResponseCancelled); });
    w.on(rt::Event::Accepted, UnmarkAll, [&w] { unmarkNow(w); });
    // The handlers hold a reference to the window, which lives until this function ends and so for
    // as long as ask() can call them. The value given to close() by a handler is how the window's
    // answer is set for the caller.
    GLOBALRESPONSE() = w.ask();
}

} // namespace

// Gives the window as declared, without handlers, starting values or access guard; use
// EXPORTTRIM() to run the procedure itself.
std::unique_ptr<rt::Window> exportTrimWindow()
{
    return declare();
}

} // namespace zrv06

void EXPORTTRIM()
{
    zrv06::run();
}
