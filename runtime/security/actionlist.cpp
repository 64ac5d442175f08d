// ActionList padding and flag lookup, shared by the access guard and the rights editor.
#include "runtime/security/actionlist.h"

namespace rt {

QStringList ActionList::entries(const QString &list)
{
    QStringList parts = list.split(QLatin1Char('|'));
    while (parts.size() > EntryCount)
        parts.removeLast();
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString ActionList::padded(const QString &list)
{
    QStringList parts = entries(list);
    while (parts.size() < EntryCount)
        parts.append(QString());
    return parts.join(QLatin1Char('|'));
}

bool ActionList::allows(const QString &flags, int position)
{
    return position >= 1 && position <= flags.size() && flags.at(position - 1) == QLatin1Char('1');
}

} // namespace rt
