/*
 * Takes over the service message handler and stores each message; catchers must be destroyed in
 * reverse order, as each puts back the handler it replaced.
 */
#include "messagecatcher.h"

MessageCatcher::MessageCatcher()
{
    m_previous = zrv01::ServiceMessages::setHandler([this](const QString &title, const QString &text) {
        m_messages.append({title, text});
    });
}

MessageCatcher::~MessageCatcher()
{
    zrv01::ServiceMessages::setHandler(std::move(m_previous));
}

bool MessageCatcher::shownWithTitle(const QString &title) const
{
    for (const CaughtMessage &m : m_messages) {
        if (m.title.startsWith(title))
            return true;
    }
    return false;
}
