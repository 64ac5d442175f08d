// The one handler through which the services show their messages.
#include "base/services/servicemessages.h"

#include <QtDebug>

namespace zrv01 {

namespace {
// Keeps the handler in a function-local static, built empty on first use, and has halt pass
// through show with a fixed title, so one replacement redirects both.
ServiceMessages::Handler &currentHandler()
{
    static ServiceMessages::Handler handler;
    return handler;
}
} // namespace

ServiceMessages::Handler ServiceMessages::setHandler(Handler handler)
{
    // Taken out first, since the assignment below overwrites the old handler.
    Handler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return old;
}

void ServiceMessages::show(const QString &title, const QString &text)
{
    const Handler &handler = currentHandler();
    if (handler)
        handler(title, text);
    else
        qWarning().noquote() << title << ':' << text;
}

void ServiceMessages::halt(const QString &text)
{
    show(QStringLiteral("Halt"), text);
}

} // namespace zrv01
