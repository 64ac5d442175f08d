// The progress window. Closing it (Escape, the title bar's close button) counts as Cancel,
// so a user always has a way to stop a long report.
#include "runtime/report/progresswindow.h"

#include "runtime/core/picture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rt {

struct ProgressWindow::Private
{
    QProgressBar *thermometer = nullptr;
    QLabel *userText = nullptr;
    QLabel *percentText = nullptr;
    QPushButton *cancel = nullptr;
    QString percentFormat;        // the percentage sentence with its %1
    int percent = 0;
    bool cancelRequested = false;
};

ProgressWindow::ProgressWindow(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    // In the language of the date pictures, which follows the program's language.
    const bool afrikaans = pictureLanguage() == 2;
    setWindowTitle(afrikaans ? QStringLiteral("Vordering...") : QStringLiteral("Progress..."));
    d->percentFormat = afrikaans ? QStringLiteral("%1% voltooi") : QStringLiteral("%1% completed");
    d->thermometer = new QProgressBar(this);
    d->thermometer->setRange(0, 100);
    d->thermometer->setTextVisible(false);
    d->userText = new QLabel(this);
    d->userText->setAlignment(Qt::AlignCenter);
    d->percentText = new QLabel(this);
    d->percentText->setAlignment(Qt::AlignCenter);
    d->cancel = new QPushButton(afrikaans ? QStringLiteral("Kanselleer") : QStringLiteral("Cancel"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(d->thermometer);
    layout->addWidget(d->userText);
    layout->addWidget(d->percentText);
    layout->addWidget(d->cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(300);

    connect(d->cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    setPercent(0);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setUserText(const QString &text)
{
    d->userText->setText(text);
}

void ProgressWindow::setPercent(int percent)
{
    d->percent = qBound(0, percent, 100);
    d->thermometer->setValue(d->percent);
    d->percentText->setText(d->percentFormat.arg(d->percent));
}

int ProgressWindow::percent() const
{
    return d->percent;
}

bool ProgressWindow::setControlText(int number, const QString &text)
{
    switch (number) {
    case 0:
        setWindowTitle(text);
        return true;
    case UserText:
        setUserText(text);
        return true;
    case PercentText:
        d->percentFormat = text;
        setPercent(d->percent);
        return true;
    case CancelButton:
        d->cancel->setText(text);
        return true;
    default:
        return false;
    }
}

bool ProgressWindow::isCancelRequested() const
{
    return d->cancelRequested;
}

void ProgressWindow::reject()
{
    // The window stays open until its process has stopped and cleaned up; it only asks.
    if (!d->cancelRequested) {
        d->cancelRequested = true;
        d->cancel->setEnabled(false);
        emit cancelRequested();
    }
}

} // namespace rt
