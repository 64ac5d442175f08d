// The window of a market-data file reader; see filereader.h.
#include "production/imports/filereader.h"

#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSize>
#include <QTreeView>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/report/progresswindow.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/fixedcolumns.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {
namespace {

enum Control : int { FilePrompt = 1, LookupFile, FileName, List, Update, Cancel };

// The most characters of a line that the list shows.
constexpr int MaxShownLine = 255;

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

// One line of the file shown in the list.
struct ShownLine
{
    char Line[MaxShownLine];
};

// The lines of the file shown in the list, in a file private to the thread (a table of its own
// connection), so that the list reads them a page at a time like any other list.
const rt::FileDecl &shownLinesDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzImpL"), QStringLiteral("ImpL"),
                                                         QStringLiteral("The lines of the file to import"))
                                         .diskName(QStringLiteral("QZIMPL"))
                                         .threadPrivate()
                                         .string(QStringLiteral("ImpL:Line"), MaxShownLine, QStringLiteral("@s255"))
                                         .build(sizeof(ShownLine));
    return decl;
}

class Reader
{
public:
    Reader(rt::Window &w, const ReaderSettings &s) : w(w), s(s) {}

    // The list starts empty: the file of shown lines is the thread's, and may still hold the lines
    // a reader window showed before on this thread.
    bool openLines() { return (m_linesFile.isOpen() || m_linesFile.open()) && m_linesFile.empty(); }
    rt::FileManager &linesFile() { return m_lines; }

    // The list of the file's lines, in the order of the file.
    void declareList(rt::Browse &browse)
    {
        m_browse = &browse;
        browse.addSortOrder(-1, -1, rt::LocatorKind::None);
        browse.addColumn(0);
    }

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
                               inLanguage("Import files (%1)", "Invoerlêers (%1)").arg(patterns));
        w.setValue(FileName, chosen.value_or(QString()));
        if (chosen && !chosen->isEmpty()) {
            showLines(Reread::Always);
            w.select(List);
        }
    }

    // The chosen file's lines into the list, read as the import reads them (the file whole, split
    // and decoded by the same rules), each line cut to what the list shows: the first page at
    // once, the rest a part at a time on the window's timer, so that the window answers every key
    // and button meanwhile (Update and Cancel are answered at once; a move to the end is kept).
    // A file chosen or entered is read again, as it may have changed since it was shown (or
    // refused); the list coming into focus reads only a name not shown yet.
    enum class Reread : quint8 { Always, WhenNew };
    void showLines(Reread reread)
    {
        const QString path = w.value(FileName).toString().trimmed();
        if (reread == Reread::WhenNew && path == m_shown)
            return;
        m_shown = path;
        stopListing();
        rt::RecordFile &lines = m_lines.file();
        if (!lines.empty()) {
            (void)rt::message(lines.errorText(), w.caption(), rt::MessageIcon::Exclamation);
            return;
        }
        m_browse->refresh(true);
        if (path.isEmpty())
            return;
        ImportText text;
        {
            const rt::BusyCursor busy;
            text = readImportFile(path, false);
        }
        if (!text.ok) {
            (void)rt::message(text.error, w.caption(), rt::MessageIcon::Exclamation);
            return;
        }
        m_listing = std::make_unique<Listing>(std::move(text.lines));
        m_firstPart = true;
        m_lastMove.reset();
        if (listPart())
            w.setTimer(1);
    }

    // The next part of the file's lines into the list; false once they are all in (or the
    // listing failed).
    bool listPart()
    {
        if (!m_listing)
            return false;
        rt::RecordFile &lines = m_lines.file();
        std::vector<ShownLine> part;
        part.reserve(LinesPerPart);
        QString line;
        bool more = true;
        while (part.size() < LinesPerPart && (more = m_listing->reader.next(&line, MaxShownLine)))
            rt::toStringField(line, part.emplace_back().Line, MaxShownLine);
        if (!part.empty() && !lines.addRecords(reinterpret_cast<const unsigned char *>(part.data()), part.size())) {
            stopListing();
            (void)rt::message(lines.errorText(), w.caption(), rt::MessageIcon::Exclamation);
            return false;
        }
        if (m_firstPart) {
            m_firstPart = false;
            m_browse->refresh(true);
        }
        if (more)
            return true;
        // All in: the list is read again where the user left it, at the end when asked there.
        stopListing();
        m_browse->refresh(false);
        if (m_lastMove == rt::Event::ScrollBottom)
            m_browse->scroll(int(rt::Event::ScrollBottom));
        return false;
    }

    void stopListing()
    {
        w.setTimer(0);
        m_listing.reset();
    }

    // A key or button that moved the list while it was being listed.
    void moved(rt::Event move)
    {
        if (m_listing)
            m_lastMove = move;
    }

    void update()
    {
        // The import reads the file itself: the listing waits for it, and goes on when the window
        // stays open.
        w.setTimer(0);
        const QString path = w.value(FileName).toString().trimmed();
        if (path.isEmpty()) {
            (void)rt::message(inLanguage("Choose the file to import first.", "Kies eers die lêer om in te voer."), w.caption(),
                              rt::MessageIcon::Exclamation);
            return;
        }
        ReaderRun run = importReaderFile(
            s, path, [this](const std::function<void(ReaderWork &)> &work) { this->work(work); },
            [this](const QString &question) {
                return rt::message(question, w.caption(), rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2) == 1;
            });
        if (run.end == ReaderEnd::Imported && s.afterwards) {
            if (const QString after = s.afterwards(); !after.isEmpty()) {
                run.message += QStringLiteral("||") + after;
                run.warning = true;
            }
        }
        const rt::MessageIcon icon = run.end == ReaderEnd::Failed ? rt::MessageIcon::Hand
                                     : run.warning                ? rt::MessageIcon::Exclamation
                                                                  : rt::MessageIcon::Information;
        (void)rt::message(run.message, w.caption(), icon);
        if (run.end == ReaderEnd::Imported) {
            stopListing();
            w.close(ResponseCompleted);
        } else if (m_listing) {
            w.setTimer(1);
        }
    }

private:
    // A step of the import on a worker thread, with its progress window and Cancel.
    void work(const std::function<void(ReaderWork &)> &job)
    {
        ReaderWork shared;
        QPointer<rt::ProgressWindow> progress = new rt::ProgressWindow(w.widget());
        progress->setAttribute(Qt::WA_DeleteOnClose, false);
        progress->setUserText(inLanguage("Importing %1 ...", "%1 word ingevoer ...").arg(w.value(FileName).toString().trimmed()));
        progress->show();
        {
            const rt::BusyCursor busy;
            rt::runOnWorkerThread([&] { job(shared); },
                                  [&] {
                                      if (progress) {
                                          const qint64 total = shared.total.load();
                                          progress->setPercent(total > 0 ? int(qMin<qint64>(100, shared.done.load() * 100 / total)) : 0);
                                          if (progress->isCancelRequested())
                                              shared.cancel = true;
                                      } else {
                                          shared.cancel = true;
                                      }
                                  },
                                  [&shared] { shared.cancel = true; });
        }
        delete progress.data();
    }

    static constexpr size_t LinesPerPart = 5000;

    // The lines of the file being listed, and how far the listing came.
    struct Listing
    {
        explicit Listing(ImportLines &&lines) : text(std::move(lines)) {}
        ImportLines text;
        ImportLines::Reader reader{text};
    };

    rt::Window &w;
    const ReaderSettings &s;
    std::unique_ptr<Listing> m_listing;
    bool m_firstPart = false;
    std::optional<rt::Event> m_lastMove;
    ShownLine m_buffer{};
    rt::RecordFile m_linesFile{shownLinesDecl(), &m_buffer};
    rt::FileManager m_lines{m_linesFile};
    rt::Browse *m_browse = nullptr;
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
    if (!reader.openLines())
        return;
    // The list's moves, seen before the list takes them.
    w.addEventFilter([&reader](rt::Window &, const rt::WindowEvent &e) {
        if (e.control == List && e.event >= rt::Event::ScrollUp && e.event <= rt::Event::ScrollBottom)
            reader.moved(e.event);
        return true;
    });
    rt::RelationManager lines(reader.linesFile());
    rt::BrowseView view(reader.linesFile().file());
    rt::Browse list(w, List, view, lines);
    reader.declareList(list);
    // The file dialog comes up as soon as the window has opened.
    w.on(rt::Event::OpenWindow, 0, [&w] {
        // The lines are wider than the window: the list scrolls sideways within it.
        rt::setScrollsSideways(qobject_cast<QTreeView *>(w.controlWidget(List)));
        w.post(rt::Event::Accepted, LookupFile);
    });
    w.on(rt::Event::Accepted, LookupFile, [&reader] { reader.choose(); });
    w.on(rt::Event::Accepted, FileName, [&reader] { reader.showLines(Reader::Reread::Always); });
    w.on(rt::Event::Selected, List, [&reader] { reader.showLines(Reader::Reread::WhenNew); });
    w.on(rt::Event::Accepted, Update, [&reader] { reader.update(); });
    w.on(rt::Event::Accepted, Cancel, [&w, &reader] {
        reader.stopListing();
        w.close(ResponseCancelled);
    });
    w.on(rt::Event::Timer, 0, [&reader] { (void)reader.listPart(); });
    GLOBALRESPONSE() = w.ask();
}

} // namespace zrv06::imports
