/*
 * A timer polls the application's top-level windows, which also works while a box blocks the test
 * in its own event loop.
 */
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace dicttest {

MessageBoxes::MessageBoxes(const QString &click)
    : m_click(click)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answerOpenBoxes(); });
    m_timer.start(5);
}

MessageBoxes::~MessageBoxes() = default;

void MessageBoxes::answerOpenBoxes()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible() || m_answered.contains(box))
            continue;
        // Marked before the answer, which may close the box or run events. The QPointer turns null
        // with its box, so a later box at the same address still counts as new.
        m_answered << box;
        ShownBox shown{box->windowTitle(), box->text(), QString()};
        if (QPushButton *d = box->defaultButton())
            shown.defaultButton = d->text();
        m_shown.push_back(shown);
        QAbstractButton *target = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (!m_click.isEmpty() && b->text() == m_click)
                target = b;
        // Without a matching button, Enter answers.
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    }
}

} // namespace dicttest
