// The start-up benchmark's probe: the first dialog painted ends the program; see dialogshownprobe.h.
#include "main/tests/dialogshownprobe.h"

#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace orva::test {

namespace {

class ShownProbe final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_seen)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        m_seen = true;
        // Queued: the dialog's children paint and the window is flushed before the line goes.
        const QByteArray line = "shown " + QByteArray(dialog->metaObject()->className()) + ' '
                                + dialog->windowTitle().toUtf8() + '\n';
        QMetaObject::invokeMethod(this, [line] {
            (void)!::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
            ::_exit(0);
        }, Qt::QueuedConnection);
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

void reportFirstDialogShown()
{
    qApp->installEventFilter(new ShownProbe(qApp));
}

} // namespace orva::test
