// Catches the messages the services show while a test runs, so that a test can check that a
// failure was reported, and under which title.
#pragma once

#include <QList>
#include <QString>

#include "base/services/servicemessages.h"

struct CaughtMessage
{
    QString title;
    QString text;
};

class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    const QList<CaughtMessage> &messages() const { return m_messages; }
    bool empty() const { return m_messages.isEmpty(); }
    // True when a message was shown whose title starts with `title`.
    bool shownWithTitle(const QString &title) const;

private:
    QList<CaughtMessage> m_messages;
    zrv01::ServiceMessages::Handler m_previous;
};
