// Lines of an import file whose text holds characters that a record's text field cannot store
// (it keeps Windows-1252): every import goes on with them and tells the user which lines, since
// those characters reach the records as "?".
#pragma once

#include <QString>
#include <QStringList>

#include "zrv01_export.h"

namespace zrv01 {

class ORVA_ZRV01_EXPORT UnstorableLines
{
public:
    // Notes line `lineNumber` (1-based) when `line` holds such characters.
    void check(qsizetype lineNumber, const QString &line);
    bool any() const { return m_count > 0; }
    // The message's title and text ("|" starts a new line) about file `fileName`, in the
    // program's language; the text is empty when no line holds such characters.
    static QString title();
    QString text(const QString &fileName) const;
    // Shows the message through ServiceMessages when a line holds such characters.
    void report(const QString &fileName) const;

private:
    static constexpr qsizetype MaxListed = 20;
    QStringList m_lines;
    qsizetype m_count = 0;
    QString m_characters;
};

} // namespace zrv01
