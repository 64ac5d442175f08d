// What went wrong with the rows of a Transfer, gathered while it runs and told once at its end:
// one message however many rows gave a warning (a Transfer after a stopped linking may meet
// hundreds of thousands of rows without their codes). The message counts the warnings of each
// title and shows the first few in full; what it holds is bounded whatever the count.
#pragma once

#include <QList>
#include <QString>

#include "production/imports/salestransfer.h"
#include "zrv06_export.h"

namespace zrv06::imports {

class ORVA_ZRV06_EXPORT GatheredWarnings
{
public:
    void add(const TransferWarning &warning);
    void add(const QList<TransferWarning> &warnings);
    qint64 count() const { return m_count; }

    // The message ("|" starts a line), in the user's language; empty when there is nothing to
    // tell. `shown` warnings are written in full, each once with how often it came.
    QString text(int shown = 3) const;
    // Shows text() in one warning box titled `caption`, when there is anything to tell.
    void show(const QString &caption) const;

private:
    static constexpr int Kept = 20;   // warnings kept in full
    struct Title
    {
        QString title;
        qint64 count = 0;
    };
    struct KeptWarning
    {
        TransferWarning warning;
        qint64 count = 0;
    };
    QList<Title> m_titles;
    QList<KeptWarning> m_kept;
    qint64 m_count = 0;
};

} // namespace zrv06::imports
