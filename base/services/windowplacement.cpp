// Window positions in the settings file, and the hook that gives every window its translation,
// font and position as it opens.
#include "base/services/windowplacement.h"

#include <memory>

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "base/services/anyfont.h"
#include "base/services/fieldqueue.h"
#include "base/services/queueviewer.h"
#include "base/services/structureregistry.h"
#include "base/services/structuretranslation.h"
#include "runtime/core/inifile.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

QWidget *outerWidget(const rt::Window &window)
{
    QWidget *w = window.widget();
    if (!w)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

// The outer frame's position (frame included, as move() takes it) and the window's size.
QRect placeOf(const QWidget *w)
{
    return QRect(w->pos(), w->size());
}

bool write(const QString &section, const QRect &r)
{
    rt::IniFile ini(WindowPlacement::settingsFile());
    return ini.setValue(section, u"XPos", qint64(r.x())) && ini.setValue(section, u"YPos", qint64(r.y()))
           && ini.setValue(section, u"Width", qint64(r.width())) && ini.setValue(section, u"Height", qint64(r.height()));
}

// Lives as a child of the window's outer widget: follows its place and size, and stores the last
// one when the window goes (however it closes). It also owns the window's font manager.
class Keeper final : public QObject
{
public:
    Keeper(QWidget *outer, QString section, std::unique_ptr<ANYFONT> font)
        : QObject(outer), m_outer(outer), m_section(std::move(section)), m_font(std::move(font)), m_last(placeOf(outer))
    {
        outer->installEventFilter(this);
    }
    ~Keeper() override
    {
        // A settings file that cannot be written loses only the positions.
        (void)write(m_section, m_last);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_outer && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && !(m_outer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            m_last = placeOf(m_outer);
        return false;
    }

private:
    QPointer<QWidget> m_outer;
    QString m_section;
    std::unique_ptr<ANYFONT> m_font;
    QRect m_last;
};

} // namespace

namespace {
QString &settingsFileName()
{
    static QString name = QStringLiteral("orva.INI");
    return name;
}
} // namespace

QString WindowPlacement::settingsFile()
{
    return settingsFileName();
}

void WindowPlacement::setSettingsFile(const QString &name)
{
    settingsFileName() = name;
}

namespace {
void restoreWidget(QWidget *w, const QString &section)
{
    if (!w)
        return;
    const rt::IniFile ini(WindowPlacement::settingsFile());
    const qint64 width = ini.intValue(section, u"Width", 0);
    const qint64 height = ini.intValue(section, u"Height", 0);
    if (width <= 0 || height <= 0)
        return;
    const QPoint at(int(ini.intValue(section, u"XPos", w->x())), int(ini.intValue(section, u"YPos", w->y())));
    // A screen that has gone since would put the window where nobody can reach it.
    if (!w->parentWidget() && !QGuiApplication::screenAt(at + QPoint(10, 10)))
        return;
    w->move(at);
    // A size kept before the window's design grew would cut it: the design is the smallest
    // (in the frame, the window's frame must hold its whole designed size).
    QSize smallest = w->minimumSize();
    if (qobject_cast<QMdiSubWindow *>(w))
        smallest = smallest.expandedTo(w->minimumSizeHint());
    w->resize(QSize(int(width), int(height)).expandedTo(smallest));
}
} // namespace

void WindowPlacement::restore(rt::Window &window, const QString &section)
{
    restoreWidget(outerWidget(window), section);
}

bool WindowPlacement::store(const rt::Window &window, const QString &section)
{
    const QWidget *w = outerWidget(window);
    return w && write(section, placeOf(w));
}

void WindowPlacement::keep(rt::Window &window, const QString &section)
{
    restore(window, section);
    if (QWidget *w = outerWidget(window))
        new Keeper(w, section, nullptr);
}

void WindowPlacement::keep(QWidget &widget, const QString &section)
{
    restoreWidget(&widget, section);
    new Keeper(&widget, section, nullptr);
}

void installWindowServices()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    installWindowTranslation();
    // An out-of-date definition shows the captured and the stored texts in the queue viewer.
    structuretext::setQueueShower([](const QList<FieldEntry> &entries, const QString &title) {
        // The viewer waits for the user, which only a procedure thread can do.
        if (!rt::ProcedureThreads::onProcedureThread())
            return;
        FieldQueue q({{QStringLiteral("NO"), QueueFieldKind::Number, 0, 0},
                      {QStringLiteral("TIPE"), QueueFieldKind::Number, 0, 0},
                      {QStringLiteral("TEKS"), QueueFieldKind::Text, 1024, 0},
                      {QStringLiteral("BDS"), QueueFieldKind::Text, 128, 0},
                      {QStringLiteral("TIP"), QueueFieldKind::Text, 1024, 0}});
        for (const FieldEntry &e : entries) {
            q.setValue(0, QString::number(e.NO));
            q.setValue(1, QString::number(e.TIPE));
            q.setValue(2, e.TEKS);
            q.setValue(3, e.BDS);
            q.setValue(4, e.TIP);
            q.add();
        }
        QueueViewer::VIEW(q, title);
    });
    rt::Window::addGlobalAfterOpenHook([](rt::Window &window) {
        QWidget *outer = outerWidget(window);
        if (window.procedureName().isEmpty() || !outer)
            return;
        auto font = std::make_unique<ANYFONT>();
        if (!AnyFont_Disable())
            font->SETWINDOW(window, AnyFont_Fontname(), AnyFont_FontSize(), AnyFont_FontColor(), AnyFont_FontStyle(),
                            AnyFont_FontCharset());
        // A stored place and size win over the scaled ones.
        WindowPlacement::restore(window, window.procedureName());
        new Keeper(outer, window.procedureName(), std::move(font));
    });
}

} // namespace zrv01
