// The structure registry and the hooks that translate windows, reports and the frame as they open.
#include "base/services/structureregistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QWidget>

#include "base/services/protaalclass.h"
#include "base/services/translationtarget.h"
#include "runtime/report/reportstructure.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

// Keeps one list of registered structures and uses it to find an opened window's library key,
// which is passed on to the translation engine. A global after-open hook handles windows as they
// open, and retranslateOpenWindows() repeats the work for those already open after a change of
// language. The translation of reports and frames does not consult the list: their callers supply
// the key. The three wrapper classes pair a structure with the TranslationTarget made from it, and
// release the target before the structure.
QList<StructureEntry> &registry()
{
    static QList<StructureEntry> entries;
    return entries;
}

// m_target is made from *m_window, so m_window is declared first: members are built in that order
// and destroyed in reverse, which lets the target go before its window.
class OpenedWindow final : public OpenedStructure
{
public:
    explicit OpenedWindow(std::unique_ptr<rt::Window> w) : m_window(std::move(w)), m_target(TranslationTarget::of(*m_window)) {}
    // kill() runs while both members still exist, before either is freed; it is called whether or
    // not open() succeeded.
    ~OpenedWindow() override { m_window->kill(); }
    bool open() override { return m_window->init(); }
    TranslationTarget &target() override { return *m_target; }
    const rt::Window *windowStructure() const override { return m_window.get(); }

private:
    std::unique_ptr<rt::Window> m_window;
    std::unique_ptr<TranslationTarget> m_target;
};

class OpenedReport final : public OpenedStructure
{
public:
    explicit OpenedReport(std::unique_ptr<rt::ReportStructure> r) : m_report(std::move(r)), m_target(TranslationTarget::of(*m_report)) {}
    bool open() override { return true; }
    const rt::ReportStructure *reportStructure() const override { return m_report.get(); }
    TranslationTarget &target() override { return *m_target; }

private:
    std::unique_ptr<rt::ReportStructure> m_report;
    std::unique_ptr<TranslationTarget> m_target;
};

class OpenedFrame final : public OpenedStructure
{
public:
    explicit OpenedFrame(std::unique_ptr<rt::AppFrame> f) : m_frame(std::move(f)), m_target(TranslationTarget::of(*m_frame)) {}
    // Closing a frame ends the procedure threads for good; here it only stood for its menus, so
    // windows opened after it may start threads again.
    ~OpenedFrame() override
    {
        // Released by hand because the members would otherwise go only after this body, and the
        // frame's own closing would then come after the reset of the procedure threads.
        m_target.reset();
        m_frame.reset();
        rt::ProcedureThreads::reset();
    }
    bool open() override { return true; }
    TranslationTarget &target() override { return *m_target; }

private:
    std::unique_ptr<rt::AppFrame> m_frame;
    std::unique_ptr<TranslationTarget> m_target;
};

} // namespace

std::unique_ptr<OpenedStructure> OpenedStructure::frame(std::unique_ptr<rt::AppFrame> frame)
{
    return std::make_unique<OpenedFrame>(std::move(frame));
}

std::unique_ptr<OpenedStructure> OpenedStructure::window(std::unique_ptr<rt::Window> window)
{
    return std::make_unique<OpenedWindow>(std::move(window));
}

std::unique_ptr<OpenedStructure> OpenedStructure::report(std::unique_ptr<rt::ReportStructure> report)
{
    return std::make_unique<OpenedReport>(std::move(report));
}

void StructureRegistry::add(StructureEntry entry)
{
    // The library key takes no part in the match and letter case is ignored, so two libraries
    // using the same two names share one entry and the later key wins.
    for (StructureEntry &e : registry()) {
        if (e.procedureName.compare(entry.procedureName, Qt::CaseInsensitive) == 0
            && e.structureName.compare(entry.structureName, Qt::CaseInsensitive) == 0) {
            e = std::move(entry);
            return;
        }
    }
    registry().append(std::move(entry));
}

QList<StructureEntry> StructureRegistry::entries()
{
    // Registers this library's structures on first use, so a lookup of them needs no earlier
    // start-up call; another library's entries are here only once its own function has run.
    ZRV01_registerStructures();
    return registry();
}

QString StructureRegistry::libraryKey(const QString &procedureName, const QString &structureName)
{
    for (const StructureEntry &e : entries()) {
        if (e.procedureName.compare(procedureName, Qt::CaseInsensitive) == 0
            && e.structureName.compare(structureName, Qt::CaseInsensitive) == 0)
            return e.libraryKey;
    }
    return QString();
}

void installWindowTranslation()
{
    // Once, and again after a test cleared the window hooks.
    static int installedAt = -1;
    // -1 means not yet installed. With a count of 0 the first call installs and stores 0, the next
    // returns here, and a clearing that moves the count to 1 lets the hook be added again.
    if (installedAt == rt::Window::globalHooksCleared())
        return;
    installedAt = rt::Window::globalHooksCleared();
    rt::Window::addGlobalAfterOpenHook([](rt::Window &window) {
        const QString key = StructureRegistry::libraryKey(window.procedureName(), window.structureName());
        if (key.isEmpty()) {
            // Tell the developer once: such a window is never translated nor covered by the
            // language build.
            static QSet<QString> told;
            const QString id = window.procedureName() + QLatin1Char(' ') + window.structureName();
            if (!window.procedureName().isEmpty() && !told.contains(id)) {
                told.insert(id);
                qWarning("The window %s is not registered for translation.", qPrintable(id));
            }
            return;
        }
        const std::unique_ptr<TranslationTarget> target = TranslationTarget::of(window);
        PROTAALCLASS().VERTAALSTRUKTUUR(*target, key, window.procedureName(), window.structureName(),
                                        window.lastControl(), 0);
    });
}

void retranslateOpenWindows()
{
    for (rt::Window *window : rt::Window::openWindows()) {
        const QString key = StructureRegistry::libraryKey(window->procedureName(), window->structureName());
        if (key.isEmpty())
            continue;
        const std::unique_ptr<TranslationTarget> target = TranslationTarget::of(*window);
        // Design texts go back first: a translation that skips a control, as
        // structuretext::apply() does for a blank stored text, would otherwise leave the previous
        // language on it.
        for (int control = 1; control <= window->lastControl(); ++control) {
            window->setText(control, window->designedText(control));
            window->setTip(control, window->designedTip(control));
            window->setMessage(control, window->designedMessage(control));
            if (const QStringList headers = window->designedHeaders(control); !headers.isEmpty())
                window->setHeaders(control, headers);
        }
        // Field 0 lies outside the loop, which starts at 1, so its design text is restored
        // separately.
        target->setText(0, window->designedText(0));
        PROTAALCLASS().VERTAALSTRUKTUUR(*target, key, window->procedureName(), window->structureName(),
                                        window->lastControl(), 0);
        if (QWidget *widget = window->widget()) {
            // sendEvent() delivers before it returns, so an event on the stack will do. It follows
            // the translation so that texts the widget makes itself are written last.
            QEvent translated{QEvent::Type(windowRetranslatedEvent())};
            QCoreApplication::sendEvent(widget, &translated);
        }
    }
}

int windowRetranslatedEvent()
{
    // Registered once and kept, since each registerEventType() call hands out a new number and
    // receivers must be able to compare with a fixed one.
    static const int type = QEvent::registerEventType();
    return type;
}

void translateReport(rt::ReportStructure &report, const QString &libraryKey, const QString &procedureName)
{
    const std::unique_ptr<TranslationTarget> target = TranslationTarget::of(report);
    PROTAALCLASS().VERTAALSTRUKTUUR(*target, libraryKey, procedureName, QStringLiteral("report"),
                                    report.lastControlNumber(), 0);
}

void translateFrame(rt::AppFrame &frame, const QString &libraryKey, qint16 language, qint32 lastField)
{
    const std::unique_ptr<TranslationTarget> target = TranslationTarget::of(frame);
    // The frame's menu items are numbered downward; the engine walks 0, -1, ... to the last one.
    PROTAALCLASS().VERTAALSTRUKTUUR(*target, libraryKey, QStringLiteral("Main"), QStringLiteral("AppFrame"),
                                    lastField != 0 ? lastField : frame.lastMenuItem(), language);
}

} // namespace zrv01
