// Lines of an import file with characters a record cannot store; see unstorablelines.h.
#include "base/services/unstorablelines.h"

#include "base/dictionary/globals.h"
#include "base/services/servicemessages.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"

namespace zrv01 {

// Meant to be called line by line during an import: number, count and characters add up over the
// calls, and a line without such characters leaves all three untouched.
void UnstorableLines::check(qsizetype lineNumber, const QString &line)
{
    const QString outside = rt::charactersOutsideWindows1252(line);
    if (outside.isEmpty())
        return;
    // The list stops at MaxListed while the count goes on, which is how text() knows it was cut:
    // 21 such lines give 20 numbers and " ...".
    if (m_lines.size() < MaxListed)
        m_lines << QString::number(lineNumber);
    ++m_count;
    // Each character is kept once, in the order it first turned up, so the message stays short.
    for (qsizetype i = 0; i < outside.size(); ++i)
        if (!m_characters.contains(outside.at(i)))
            m_characters += outside.at(i);
}

QString UnstorableLines::title()
{
    return rt::inLanguage("Characters cannot be stored", "Karakters kan nie gestoor word nie");
}

QString UnstorableLines::text(const QString &fileName) const
{
    if (m_count == 0)
        return QString();
    QString lines = m_lines.join(QStringLiteral(", "));
    if (m_count > MaxListed)
        lines += QStringLiteral(" ...");
    // The three values go in by one arg() call, so a "%1" in a file name is not taken for a
    // placeholder.
    if (zrv01::inAfrikaans())
        return QStringLiteral("Reëls %1 van %2 bevat karakters wat nie gestoor kan word nie (%3).|"
                              "Hulle word as \"?\" gestoor.")
            .arg(lines, fileName, m_characters);
    return QStringLiteral("Lines %1 of %2 hold characters that cannot be stored (%3).|"
                          "They are stored as \"?\".")
        .arg(lines, fileName, m_characters);
}

void UnstorableLines::report(const QString &fileName) const
{
    if (m_count > 0)
        ServiceMessages::show(title(), text(fileName));
}

} // namespace zrv01
