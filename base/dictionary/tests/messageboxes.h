// Answers the message boxes that the code under test shows while a test waits for it: each box is
// recorded (caption, text, the button that has the default) and answered, by Enter or by clicking
// a named button, as soon as it appears. Each box is recorded and answered once, however often it
// is found still showing: a busy machine may not have taken the answer before the next look, and
// a second Enter would be a key the user typed on, for the window behind.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace dicttest {

struct ShownBox
{
    QString caption;
    QString text;            // with "|" turned into line breaks, as shown
    QString defaultButton;   // the text of the button that Enter presses
};

class MessageBoxes
{
public:
    // `click`: the text of the button to press (with its "&"); empty: press Enter.
    explicit MessageBoxes(const QString &click = QString());
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes &) = delete;
    MessageBoxes &operator=(const MessageBoxes &) = delete;

    const std::vector<ShownBox> &shown() const { return m_shown; }

private:
    void answerOpenBoxes();

    QString m_click;
    QTimer m_timer;
    std::vector<ShownBox> m_shown;
    QList<QPointer<QWidget>> m_answered;
};

} // namespace dicttest
