// Reading one file through a reader's settings, without a window: the file read and checked,
// staged whole or not at all, moved to its history name, and the closing message; see filereader.h.
#include "production/imports/filereader.h"

#include <algorithm>

#include <QFileInfo>

#include "base/dictionary/globals.h"
#include "base/services/unstorablelines.h"
#include "production/imports/stagedfiles.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"

namespace zrv06::imports {
namespace {

using rt::inLanguage;

// The closing message of a file whose lines were all read.
QStringList importedReport(const QString &path, const QString &unstorable, ReaderRun &run)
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
        run.moved = moveToHistory(path, &error);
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

} // namespace

StageOutcome stageOutcome(const StagedLines &staged)
{
    StageOutcome o;
    o.ok = staged.ok;
    o.cancelled = staged.cancelled;
    o.staged = staged.staged;
    o.rejected = staged.rejected;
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
    ReaderRun run;
    // The file read, and what the data set knows of it already.
    ImportText text;
    std::optional<QString> stagedFrom;
    bool rememberedElsewhere = false;
    KnownLines before;
    QString searchError;
    bool cancelled = false;
    inWork([&](ReaderWork &work) {
        text = readImportFile(path);
        if (!text.ok)
            return;
        if (s.stagedKind) {
            StagedFiles known;
            if (!known.open() || !known.find(*s.stagedKind, text.checksum, &stagedFrom)) {
                searchError = rt::ThreadContext::current().errorText();
                return;
            }
        }
        rememberedElsewhere = s.rememberedElsewhere && s.rememberedElsewhere(text);
        if (!stagedFrom && !rememberedElsewhere && s.importedBefore)
            before = s.importedBefore(text, work);
        cancelled = work.cancel;
    });
    if (!text.ok) {
        run.message = text.error;
        run.warning = true;
        return run;
    }
    if (!searchError.isEmpty()) {
        run.end = ReaderEnd::Failed;
        run.message = inLanguage("Nothing was imported.|%1", "Niks is ingevoer nie.|%1").arg(searchError);
        run.warning = true;
        return run;
    }
    if (cancelled) {
        run.end = ReaderEnd::Cancelled;
        run.message = inLanguage("The import was cancelled. Nothing was imported.", "Die invoer is gekanselleer. Niks is ingevoer nie.");
        return run;
    }
    // Staged before from this very name: the run that staged it stopped before the file took its
    // history name, which it takes now. From another name (a copy): refused.
    if (stagedFrom && samePath(*stagedFrom, path)) {
        run.end = ReaderEnd::Imported;
        QString error;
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
    if (stagedFrom || rememberedElsewhere) {
        run.message = inLanguage(s.stagedBefore, s.stagedBeforeAf);
        run.warning = true;
        return run;
    }
    // Lines imported before are left out (blank lines stage nothing), unless the user wants them again.
    ImportText toStage = text;
    int known = 0;
    if (s.importedBefore) {
        if (!before.error.isEmpty()) {
            run.end = ReaderEnd::Failed;
            run.message = inLanguage("Nothing was imported.|%1", "Niks is ingevoer nie.|%1").arg(before.error);
            run.warning = true;
            return run;
        }
        if (!before.lines.isEmpty() || !before.repeated.isEmpty()) {
            QList<RejectedLine> named;
            const QString why = inLanguage("imported before (the same note, date and amount)",
                                           "al voorheen ingevoer (dieselfde nota, datum en bedrag)");
            const QString again = inLanguage("the same note, date and amount as an earlier line of this file",
                                             "dieselfde nota, datum en bedrag as 'n vroeër reël van hierdie lêer");
            QList<int> all = before.lines;
            for (const int line : before.lines)
                named.append({line, why});
            for (const int line : before.repeated) {
                named.append({line, again});
                all.append(line);
            }
            if (all.size() >= before.readable) {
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
                for (const int line : all)
                    toStage.lines[line - 1].clear();
                known = int(all.size());
            }
        }
    }
    std::optional<StagedFile> remember;
    if (s.stagedKind)
        remember = StagedFile{*s.stagedKind, text.checksum, QFileInfo(path).absoluteFilePath()};
    // The lines whose characters a record cannot hold, told once they are stored.
    QString unstorable;
    inWork([&](ReaderWork &work) {
        run.outcome = s.stage(toStage, work, remember ? &*remember : nullptr);
        if (!run.outcome.ok || run.outcome.cancelled || !run.outcome.rejected.isEmpty())
            return;
        zrv01::UnstorableLines lines;
        for (qsizetype i = 0; i < text.lines.size(); ++i)
            if (!plainAscii(text.lines.at(i)))   // every record stores plain ASCII
                lines.check(i + 1, text.lines.at(i));
        unstorable = lines.text(path);
    });
    run.outcome.known += known;
    const StageOutcome &outcome = run.outcome;
    if (outcome.cancelled) {
        run.end = ReaderEnd::Cancelled;
        run.message = inLanguage("The import was cancelled. Nothing was imported.", "Die invoer is gekanselleer. Niks is ingevoer nie.");
        return run;
    }
    if (!outcome.ok) {
        run.end = ReaderEnd::Failed;
        run.message = inLanguage("Nothing was imported.|%1", "Niks is ingevoer nie.|%1").arg(outcome.error);
        run.warning = true;
        return run;
    }
    if (!outcome.rejected.isEmpty()) {
        run.end = ReaderEnd::LinesRefused;
        run.message = inLanguage("Nothing of %1 was imported: these lines cannot be read. Correct them and import the file again.",
                                 "Niks van %1 is ingevoer nie: hierdie reëls kan nie gelees word nie. Verbeter hulle en voer die lêer weer in.")
                          .arg(path)
                      + QLatin1Char('|') + rejectedLinesText(outcome.rejected);
        run.warning = true;
        return run;
    }
    run.end = ReaderEnd::Imported;
    run.message = importedReport(path, unstorable, run).join(QLatin1Char('|'));
    return run;
}

} // namespace zrv06::imports
