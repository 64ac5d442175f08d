// Reading one file through a reader's settings, without a window: the file read and checked,
// staged whole or not at all, moved to its history name, and the closing message; see filereader.h.
#include "production/imports/filereader.h"

#include <algorithm>
#include <optional>

#include <QFileInfo>

#include "base/dictionary/globals.h"
#include "base/services/unstorablelines.h"
#include "production/imports/stagedfiles.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

// Gives the file whose lines were staged its history name when it still is what was read; else
// it keeps its name and `error` says why: what it holds beyond the lines read was not imported.
bool moveAsRead(const QString &path, const ImportLines &read, QString *error)
{
    if (!read.unchanged(error)) {
        *error = inLanguage("%1 changed after its lines were read and imported, and keeps its name: what was written to it since "
                            "was not imported. Import that from a file of its own.",
                            "%1 het verander nadat sy reëls gelees en ingevoer is, en behou sy naam: wat sedertdien daarin "
                            "geskryf is, is nie ingevoer nie. Voer dit in uit 'n eie lêer.")
                     .arg(path);
        return false;
    }
    return moveToHistory(path, error);
}

// The closing message of a file whose lines were all read.
QStringList importedReport(const QString &path, const ImportLines &read, const QString &unstorable, ReaderRun &run)
{
    const StageOutcome &outcome = run.outcome;
    QStringList report;
    report << (outcome.staged == 1 ? inLanguage("1 line of %1 was imported.", "1 reël van %1 is ingevoer.").arg(path)
                                   : inLanguage("%1 lines of %2 were imported.", "%1 reëls van %2 is ingevoer.")
                                         .arg(outcome.staged)
                                         .arg(path));
    if (outcome.known == 1)
        report << inLanguage("1 line had been imported before and was left as it is.",
                             "1 reël is al voorheen ingevoer en is gelaat soos dit is.");
    else if (outcome.known > 0)
        report << inLanguage("%1 lines had been imported before and were left as they are.",
                             "%1 reëls is al voorheen ingevoer en is gelaat soos hulle is.")
                      .arg(outcome.known);
    // A file whose lines are all in the data set is done with, as much as one just imported.
    if (outcome.staged > 0 || outcome.known > 0) {
        QString error;
        run.moved = moveAsRead(path, read, &error);
        if (!run.moved) {
            report << error;
            run.warning = true;
        }
    }
    if (!unstorable.isEmpty()) {
        report << QString() << unstorable;
        run.warning = true;
    }
    if (!outcome.report.isEmpty())
        report << QString() << outcome.report;
    run.warning = run.warning || outcome.warnings;
    return report;
}

bool plainAscii(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
}


// What the data set knows of a file before anything of it is staged.
struct FileLook
{
    ImportText text;
    std::optional<QString> stagedFrom;   // the name a file of the same content was staged from
    bool rememberedElsewhere = false;    // known as read by the reader's own record of files
    KnownLines before;                   // its lines imported before
    QString searchError;                 // why the staged files could not be searched
    bool cancelled = false;
};

FileLook lookAtFile(const ReaderSettings &s, const QString &path, const WorkRunner &inWork)
{
    FileLook look;
    inWork([&](ReaderWork &work) {
        look.text = readImportFile(path);
        if (!look.text.ok)
            return;
        if (s.stagedKind) {
            StagedFiles known;
            if (!known.open() || !known.find(*s.stagedKind, look.text.checksum, &look.stagedFrom)) {
                look.searchError = rt::ThreadContext::current().errorText();
                return;
            }
        }
        look.rememberedElsewhere = s.rememberedElsewhere && s.rememberedElsewhere(look.text);
        if (!look.stagedFrom && !look.rememberedElsewhere && s.importedBefore)
            look.before = s.importedBefore(look.text, work);
        look.cancelled = work.cancel;
    });
    return look;
}

// Ends `run` with nothing imported, failed for `why` or cancelled.
ReaderRun &endFailed(ReaderRun &run, const QString &why)
{
    run.end = ReaderEnd::Failed;
    run.message = inLanguage("Nothing was imported.|%1", "Niks is ingevoer nie.|%1").arg(why);
    run.warning = true;
    return run;
}

ReaderRun &endCancelled(ReaderRun &run)
{
    run.end = ReaderEnd::Cancelled;
    run.message = inLanguage("The import was cancelled. Nothing was imported.", "Die invoer is gekanselleer. Niks is ingevoer nie.");
    return run;
}

// A file whose content was staged before. From this very name, the run that staged it stopped
// before the file took its history name, which it takes now; from another name (a copy), it is
// refused.
ReaderRun stagedBefore(const ReaderSettings &s, const QString &path, const FileLook &look)
{
    ReaderRun run;
    if (!look.stagedFrom || !samePath(*look.stagedFrom, path)) {
        run.message = inLanguage(s.stagedBefore, s.stagedBeforeAf);
        run.warning = true;
        return run;
    }
    QString error;
    if (!look.text.lines.unchanged(&error)) {
        run.message = error;
        run.warning = true;
        return run;
    }
    run.end = ReaderEnd::Imported;
    run.moved = moveToHistory(path, &error);
    run.message = inLanguage("%1 was imported before, and its lines are in the data set: it is not imported again.",
                             "%1 is al voorheen ingevoer, en sy reëls is in die datastel: dit word nie weer ingevoer nie.")
                      .arg(path);
    if (run.moved) {
        run.message += QLatin1Char('|') + inLanguage("It now has its history name %1.", "Dit het nou sy geskiedenisnaam %1.")
                                              .arg(historyName(path));
    } else {
        run.message += QLatin1Char('|') + error;
        run.warning = true;
    }
    return run;
}

// Leaves the lines imported before out of `toStage` (blank lines stage nothing) unless the user
// wants them again, counting them in `known`. A run that ends here (every line imported before)
// is returned.
std::optional<ReaderRun> leaveOutKnownLines(const KnownLines &before, const QString &path, const AskUser &ask,
                                            ImportText &toStage, int &known)
{
    if (before.lines.isEmpty() && before.repeated.isEmpty())
        return std::nullopt;
    RejectedLines named;
    const QString why = inLanguage("imported before (the same note, date and amount)",
                                   "al voorheen ingevoer (dieselfde nota, datum en bedrag)");
    const QString again = inLanguage("the same note, date and amount as an earlier line of this file",
                                     "dieselfde nota, datum en bedrag as 'n vroeër reël van hierdie lêer");
    QList<int> all = before.lines;
    for (const int line : before.lines)
        named.add(line, why);
    for (const int line : before.repeated) {
        named.add(line, again);
        all.append(line);
    }
    if (all.size() >= before.readable) {
        ReaderRun run;
        run.message = inLanguage("Every line of %1 was imported before; it is not imported again.",
                                 "Elke reël van %1 is al voorheen ingevoer; dit word nie weer ingevoer nie.")
                          .arg(path)
                      + QLatin1Char('|') + rejectedLinesText(named);
        run.warning = true;
        return run;
    }
    const QString question =
        inLanguage("These lines of %1 were imported before:", "Hierdie reëls van %1 is al voorheen ingevoer:").arg(path)
        + QLatin1Char('|') + rejectedLinesText(named) + QLatin1Char('|')
        + inLanguage("Import them again? (The other lines are imported either way.)",
                     "Voer hulle weer in? (Die ander reëls word in elk geval ingevoer.)");
    if (!ask || !ask(question)) {
        toStage.lines.blank(all);
        known = int(all.size());
    }
    return std::nullopt;
}

// The end of a run whose stage is done: cancelled, failed, lines refused, nothing to import or
// imported.
void endStaged(const QString &path, const ImportLines &read, const QString &unstorable, ReaderRun &run)
{
    const StageOutcome &outcome = run.outcome;
    if (outcome.cancelled) {
        endCancelled(run);
        return;
    }
    if (!outcome.ok) {
        endFailed(run, outcome.error);
        return;
    }
    if (!outcome.rejected.isEmpty()) {
        run.end = ReaderEnd::LinesRefused;
        run.message = inLanguage("Nothing of %1 was imported: these lines cannot be read. Correct them and import the file again.",
                                 "Niks van %1 is ingevoer nie: hierdie reëls kan nie gelees word nie. Verbeter hulle en voer die lêer weer in.")
                          .arg(path)
                      + QLatin1Char('|') + rejectedLinesText(outcome.rejected);
        run.warning = true;
        return;
    }
    if (outcome.staged == 0 && outcome.known == 0) {
        // Not an import of 0 lines: the user is told why, and the file keeps its name.
        run.end = ReaderEnd::NotRead;
        run.message = inLanguage("Nothing was imported: %1 holds nothing to import.", "Niks is ingevoer nie: %1 bevat niks om in te voer nie.")
                          .arg(path)
                      + QLatin1Char('|')
                      + (!outcome.nothing.isEmpty() ? outcome.nothing
                         : read.size() == 0
                             ? inLanguage("The file is empty.", "Die lêer is leeg.")
                             : inLanguage("Its lines are empty.", "Sy reëls is leeg."));
        run.warning = true;
        return;
    }
    run.end = ReaderEnd::Imported;
    run.message = importedReport(path, read, unstorable, run).join(QLatin1Char('|'));
}

} // namespace

StageOutcome stageOutcome(const StagedLines &staged)
{
    StageOutcome o;
    o.ok = staged.ok;
    o.cancelled = staged.cancelled;
    o.staged = staged.staged;
    o.rejected = staged.rejected;
    o.stagedElsewhere = staged.stagedElsewhere;
    o.error = staged.error;
    return o;
}

std::function<StageOutcome(const ImportText &, ReaderWork &, const StagedFile *)> lineStage(MarketService service,
                                                                                           LineStager stager)
{
    return [service, stager](const ImportText &text, ReaderWork &work, const StagedFile *remember) {
        work.done = 0;
        work.total = text.lines.size();
        return stageOutcome(stager(service, text.lines, &work.cancel, &work.done, remember));
    };
}

ReaderRun importReaderFile(const ReaderSettings &s, const QString &path, const WorkRunner &runner, const AskUser &ask)
{
    const WorkRunner inWork = runner ? runner : [](const std::function<void(ReaderWork &)> &work) {
        ReaderWork here;
        work(here);
    };
    const FileLook look = lookAtFile(s, path, inWork);
    ReaderRun run;
    if (!look.text.ok) {
        run.message = look.text.error;
        run.warning = true;
        return run;
    }
    if (!look.searchError.isEmpty())
        return endFailed(run, look.searchError);
    if (look.cancelled)
        return endCancelled(run);
    if (look.stagedFrom || look.rememberedElsewhere)
        return stagedBefore(s, path, look);
    ImportText toStage = look.text;
    int known = 0;
    if (s.importedBefore) {
        if (!look.before.error.isEmpty())
            return endFailed(run, look.before.error);
        if (std::optional<ReaderRun> ended = leaveOutKnownLines(look.before, path, ask, toStage, known))
            return *ended;
    }
    std::optional<StagedFile> remember;
    if (s.stagedKind)
        remember = StagedFile{*s.stagedKind, look.text.checksum, QFileInfo(path).absoluteFilePath()};
    // The lines whose characters a record cannot hold, told once they are stored.
    QString unstorable;
    inWork([&](ReaderWork &work) {
        run.outcome = s.stage(toStage, work, remember ? &*remember : nullptr);
        if (!run.outcome.ok || run.outcome.cancelled || !run.outcome.rejected.isEmpty())
            return;
        zrv01::UnstorableLines lines;
        ImportLines::Reader reader(look.text.lines);
        QString line;
        while (reader.next(&line, s.lineLimit))
            if (!plainAscii(line))   // every record stores plain ASCII
                lines.check(reader.number(), line);
        unstorable = lines.text(path);
    });
    run.outcome.known += known;
    if (run.outcome.stagedElsewhere) {
        // Staged at another station while this one read it: refused as a file read before.
        run.message = inLanguage(s.stagedBefore, s.stagedBeforeAf);
        run.warning = true;
        return run;
    }
    endStaged(path, look.text.lines, unstorable, run);
    return run;
}

} // namespace zrv06::imports
