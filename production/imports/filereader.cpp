// The window of a market-data file reader; see filereader.h.
#include "production/imports/filereader.h"

#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/report/progresswindow.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {
namespace {

enum Control : int { FilePrompt = 1, LookupFile, FileName, List, Update, Cancel };

using rt::inLanguage;

QString dataDirectory()
{
    const QString dir = GLO_DATADIR().trimmed();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// The folder the file dialog starts in: the settings' market-data folder when it names one that
// exists, else the data set's.
QString startDirectory(const ReaderSettings &s)
{
    if (!s.startInSubscriberFolder)
        return dataDirectory();
    rt::FileManager &spec = ACCESS_MrSpec();
    if (spec.useFile()) {
        spec.file().set(-1);
        if (spec.next()) {
            const QString folder =
                rt::fromStringField(RSPEC().VuvuVadDataDirectory, int(sizeof RSPEC().VuvuVadDataDirectory)).trimmed();
            if (!folder.isEmpty() && QFileInfo(QDir(dataDirectory()), folder).isDir())
                return QFileInfo(QDir(dataDirectory()), folder).absoluteFilePath();
        }
    }
    return dataDirectory();
}

class Reader
{
public:
    Reader(rt::Window &w, const ReaderSettings &s) : w(w), s(s) {}

    void choose()
    {
        // Names are matched whatever their case ("_Sales" ends in "sales"), as the services write them.
        const QString pattern = QString::fromLatin1(s.pattern);
        QStringList variants{pattern.toLower(), pattern.left(1) + pattern.at(1).toUpper() + pattern.mid(2).toLower(),
                             pattern.toUpper()};
        variants.removeDuplicates();
        const QString patterns = variants.join(QLatin1Char(' '));
        const std::optional<QString> chosen =
            rt::openFileDialog(inLanguage("Select the Import file", "Kies die invoerlêer"), startDirectory(s),
                               inLanguage("All Files (%1)", "Alle lêers (%1)").arg(patterns));
        w.setValue(FileName, chosen.value_or(QString()));
        if (chosen && !chosen->isEmpty()) {
            showLines();
            w.select(List);
        }
    }

    void showLines()
    {
        const QString path = w.value(FileName).toString().trimmed();
        if (path == m_shown)
            return;
        m_shown = path;
        std::vector<QVariantList> rows;
        if (!path.isEmpty()) {
            const ImportText text = readImportFile(path);
            if (!text.ok) {
                (void)rt::message(text.error, w.caption(), rt::MessageIcon::Exclamation);
            } else {
                for (const QString &line : text.lines)
                    rows.push_back({line});
            }
        }
        w.setRows(List, rows);
    }

    void update()
    {
        const QString path = w.value(FileName).toString().trimmed();
        if (path.isEmpty()) {
            (void)rt::message(inLanguage("Choose the file to import first.", "Kies eers die lêer om in te voer."), w.caption(),
                              rt::MessageIcon::Exclamation);
            return;
        }
        const ReaderRun run = importReaderFile(s, path, [this](const ImportText &text) { return stage(text); },
                                               [this](const QString &question) {
                                                   return rt::message(question, w.caption(), rt::MessageIcon::Question,
                                                                      inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                                                          == 1;
                                               });
        if (run.end == ReaderEnd::Imported && s.afterwards)
            s.afterwards();
        const rt::MessageIcon icon = run.end == ReaderEnd::Failed ? rt::MessageIcon::Hand
                                     : run.warning                ? rt::MessageIcon::Exclamation
                                                                  : rt::MessageIcon::Information;
        (void)rt::message(run.message, w.caption(), icon);
        if (run.end == ReaderEnd::Imported)
            w.close(ResponseCompleted);
    }

private:
    StageOutcome stage(const ImportText &text)
    {
        std::atomic<bool> cancel{false};
        std::atomic<int> done{0};
        StageOutcome outcome;
        QPointer<rt::ProgressWindow> progress = new rt::ProgressWindow(w.widget());
        progress->setAttribute(Qt::WA_DeleteOnClose, false);
        progress->setUserText(inLanguage("Importing %1 ...", "%1 word ingevoer ...").arg(w.value(FileName).toString().trimmed()));
        progress->show();
        const int total = s.stageCountsPercent ? 100 : qMax<int>(1, int(text.lines.size()));
        {
            const rt::BusyCursor busy;
            const ReaderSettings &settings = s;
            rt::runOnWorkerThread([&] { outcome = settings.stage(text, &cancel, &done); },
                                  [&] {
                                      if (progress) {
                                          progress->setPercent(qMin(100, done.load() * 100 / total));
                                          if (progress->isCancelRequested())
                                              cancel = true;
                                      } else {
                                          cancel = true;
                                      }
                                  },
                                  [&cancel] { cancel = true; });
        }
        delete progress.data();
        return outcome;
    }

    rt::Window &w;
    const ReaderSettings &s;
    QString m_shown;
};

} // namespace

std::unique_ptr<rt::Window> declareReaderWindow(const ReaderSettings &s)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption), QSize(360, 200));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    w.add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Select which File .:")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?LOOKUPFILE"), .text = QStringLiteral("..."),
           .tip = QStringLiteral("Select a file")});
    w.add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?LOC:FILENAME"), .picture = QStringLiteral("@s128")});
    w.add({.type = rt::ControlType::List, .useName = QStringLiteral("?LIST"), .format = QStringLiteral("1020L(2)|M~Import Data~@s255@")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?UPDATETRAN"), .text = QStringLiteral("&Update"),
           .tip = QStringLiteral("Start importing and updating thetransactions")});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel"),
           .tip = QStringLiteral("Cancel the import")});
    Q_ASSERT(w.lastControl() == Cancel);
    return window;
}

void runReader(const ReaderSettings &s)
{
    std::optional<rt::AccessGuard> guard;
    if (s.guarded) {
        guard.emplace(QString::fromLatin1(s.procedure), QStringLiteral("Access"));
        if (!guard->initialise())
            return;
    }
    GLOBALREQUEST() = 0;
    const std::unique_ptr<rt::Window> window = declareReaderWindow(s);
    rt::Window &w = *window;
    if (guard)
        rt::attachAccessGuard(w, *guard);
    Reader reader(w, s);
    // The file dialog comes up as soon as the window has opened.
    w.on(rt::Event::OpenWindow, 0, [&w] { w.post(rt::Event::Accepted, LookupFile); });
    w.on(rt::Event::Accepted, LookupFile, [&reader] { reader.choose(); });
    w.on(rt::Event::Accepted, FileName, [&reader] { reader.showLines(); });
    w.on(rt::Event::Selected, List, [&reader] { reader.showLines(); });
    w.on(rt::Event::Accepted, Update, [&reader] { reader.update(); });
    w.on(rt::Event::Accepted, Cancel, [&w] { w.close(ResponseCancelled); });
    GLOBALRESPONSE() = w.ask();
}

} // namespace zrv06::imports
