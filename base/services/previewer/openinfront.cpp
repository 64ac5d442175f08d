// Opening a small window in front of a maximized one; see openinfront.h.
#include "base/services/previewer/openinfront.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>

#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

// The frame's window area, when the program has a frame.
QMdiArea *frameArea()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto *area = top->findChild<QMdiArea *>())
                return area;
    return nullptr;
}

} // namespace

bool openInFront(rt::Window &window)
{
    // Only while it opens: a window the user maximizes later is maximized as any other.
    const QPointer<QMdiArea> area = frameArea();
    const bool kept = area && area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    if (area)
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    const bool opened = window.init();
    if (area)
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, kept);
    return opened;
}

} // namespace zrv01
