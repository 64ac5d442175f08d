// Gathering a Transfer's warnings into one message; see transferwarnings.h.
#include "production/imports/transferwarnings.h"

#include <algorithm>

#include "runtime/core/language.h"
#include "runtime/ui/message.h"

namespace zrv06::imports {

using rt::inLanguage;

// A warning is counted in the total and under its title whether or not its text is kept, so the
// counts in the message stay exact after the kept list is full.
void GatheredWarnings::add(const TransferWarning &warning)
{
    ++m_count;
    auto title = std::find_if(m_titles.begin(), m_titles.end(), [&](const Title &t) { return t.title == warning.title; });
    if (title == m_titles.end())
        m_titles.append({warning.title, 1});
    else
        ++title->count;
    auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptWarning &k) {
        return k.warning.title == warning.title && k.warning.text == warning.text;
    });
    // Title and text together make a warning the same. Once 20 different ones are held, a repeat
    // of one of them still raises its count, while a new one is left to the totals above.
    if (kept != m_kept.end())
        ++kept->count;
    else if (m_kept.size() < Kept)
        m_kept.append({warning, 1});
}

void GatheredWarnings::add(const QList<TransferWarning> &warnings)
{
    for (const TransferWarning &w : warnings)
        add(w);
}

QString GatheredWarnings::text(int shown) const
{
    if (m_count == 0)
        return QString();
    QStringList lines;
    lines << (m_count == 1 ? inLanguage("The Transfer gave 1 warning:", "Die oordrag het 1 waarskuwing gegee:")
                           : inLanguage("The Transfer gave %1 warnings:", "Die oordrag het %1 waarskuwings gegee:")
                                 .arg(QString::number(m_count)));
    for (const Title &t : m_titles)
        lines << QStringLiteral("%1: %2").arg(t.title.isEmpty() ? QStringLiteral("-") : t.title, QString::number(t.count));
    // Counts occurrences, not texts: three shown warnings that came 5, 1 and 1 times make 7, so of
    // 10 in all the last line says 3 more. That remainder covers both the kept warnings beyond
    // `shown` and those whose text was not kept.
    qint64 told = 0;
    for (qsizetype i = 0; i < m_kept.size() && i < shown; ++i) {
        const KeptWarning &k = m_kept.at(i);
        lines << QString();
        if (!k.warning.title.isEmpty())
            lines << (k.count == 1 ? k.warning.title : QStringLiteral("%1 (%2)").arg(k.warning.title, QString::number(k.count)));
        lines << k.warning.text;
        told += k.count;
    }
    if (told < m_count)
        lines << QString() << inLanguage("... and %1 more.", "... en nog %1.").arg(QString::number(m_count - told));
    return lines.join(QLatin1Char('|'));
}

void GatheredWarnings::show(const QString &caption) const
{
    if (m_count > 0)
        (void)rt::message(text(), caption, rt::MessageIcon::Exclamation);
}

} // namespace zrv06::imports
