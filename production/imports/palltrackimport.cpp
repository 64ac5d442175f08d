// PALLTRACKIMPORT: the pallet file's reader window (see filereader.h). Update reads the file into
// the pallet files and then places every pallet waiting for its delivery note (palletimport.h,
// palletnotes.h), both on a worker thread with progress and Cancel; the closing message tells
// what was read, what was placed and which pallets were left waiting and why.
#include "production/imports/palletprocedures.h"

#include "base/dictionary/globals.h"
#include "production/imports/filereader.h"
#include "production/imports/importwindows.h"
#include "production/imports/palletimport.h"
#include "production/imports/palletline.h"
#include "production/imports/palletnotes.h"
#include "runtime/core/language.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// At most this many refused pallets are named in the closing message.
constexpr int RefusedShown = 20;

QStringList notesReport(const imports::PalletNotesRun &run)
{
    QStringList report;
    if (run.cancelled) {
        report << inLanguage("Placing the pallets on delivery notes was cancelled: they wait for the next import.",
                             "Die plasing van die pallette op afleweringsbriewe is gekanselleer: hulle wag vir die volgende invoer.");
        return report;
    }
    if (!run.ok) {
        report << run.error
               << inLanguage("No pallet was placed on a delivery note: they wait for the next import.",
                             "Geen palet is op 'n afleweringsbrief geplaas nie: hulle wag vir die volgende invoer.");
        return report;
    }
    // The counts in brackets follow a colon, so they read the same for one as for many.
    if (run.placed == 1)
        report << inLanguage("1 pallet was placed on a delivery note (new delivery notes: %1, new lines: %2).",
                             "1 palet is op 'n afleweringsbrief geplaas (nuwe afleweringsbriewe: %1, nuwe reëls: %2).")
                      .arg(run.notesAdded)
                      .arg(run.linesAdded);
    else
        report << inLanguage("%1 pallets were placed on delivery notes (new delivery notes: %2, new lines: %3).",
                             "%1 pallette is op afleweringsbriewe geplaas (nuwe afleweringsbriewe: %2, nuwe reëls: %3).")
                      .arg(run.placed)
                      .arg(run.notesAdded)
                      .arg(run.linesAdded);
    if (!run.refused.isEmpty()) {
        report << QString()
               << inLanguage("Warning! Not including these pallets; they wait for the next import:",
                             "Waarskuwing! Hierdie pallette word nie bygetel nie; hulle wag vir die volgende invoer:")
               << run.refused.mid(0, RefusedShown);
        if (run.refused.size() > RefusedShown)
            report << inLanguage("... and %1 more.", "... en nog %1.").arg(run.refused.size() - RefusedShown);
    }
    return report;
}

imports::StageOutcome importPallets(const imports::ImportText &text, imports::ReaderWork &work, const imports::StagedFile *)
{
    // The reading moves the progress over its first half, the placing over the second (percent).
    work.done = 0;
    work.total = 100;
    const std::atomic<bool> *cancel = &work.cancel;
    const auto part = [&work](qint64 from, qint64 span) {
        return [&work, from, span](qint64 handled, qint64 total) { work.done = from + span * handled / qMax<qint64>(1, total); };
    };
    imports::StageOutcome outcome;
    const imports::PalletFileRead read = imports::readPalletLines(text.lines, cancel, part(0, 50));
    outcome.cancelled = read.cancelled;
    outcome.rejected = read.rejected;
    if (!read.ok) {
        outcome.error = read.error;
        return outcome;
    }
    outcome.ok = true;
    // A file with a line that cannot be read changed nothing, and nothing is placed after it.
    if (!read.rejected.isEmpty())
        return outcome;
    outcome.staged = read.linesRead;
    outcome.known = read.linesKnown;
    if (outcome.staged == 0 && outcome.known == 0) {
        // Nothing is placed after a file that held no pallet.
        if (text.lines.size() > 0)
            outcome.nothing = text.lines.size() == 1
                              ? inLanguage("Its first line names the columns, and no pallet line follows it.",
                                           "Sy eerste reël noem die kolomme, en geen paletreël volg nie.")
                              : inLanguage("The lines after its first (which names the columns) are empty.",
                                           "Die reëls ná sy eerste (wat die kolomme noem) is leeg.");
        return outcome;
    }
    outcome.report << (read.palletsAdded == 1 ? inLanguage("1 new pallet.", "1 nuwe palet.")
                                              : inLanguage("%1 new pallets.", "%1 nuwe pallette.").arg(read.palletsAdded));

    const imports::PalletNotesRun notes = imports::placeImportedPallets(cancel, part(50, 50));
    outcome.report << notesReport(notes);
    outcome.warnings = !notes.ok || !notes.refused.isEmpty();
    return outcome;
}

const imports::ReaderSettings &reader()
{
    static const imports::ReaderSettings s = [] {
        imports::ReaderSettings r;
        r.procedure = "PallTrackImport";
        r.caption = "Import PallTrack Electronic Data";
        r.pattern = "*.csv";
        r.startInSubscriberFolder = true;
        r.guarded = true;
        r.stage = importPallets;
        r.lineLimit = imports::MaxPalletLineLength;
        return r;
    }();
    return s;
}

} // namespace

const imports::ReaderSettings &imports::palletReader()
{
    return reader();
}

std::unique_ptr<rt::Window> pallTrackImportWindow()
{
    return imports::declareReaderWindow(reader());
}

} // namespace zrv06

void PALLTRACKIMPORT()
{
    zrv06::imports::runReader(zrv06::reader());
}
