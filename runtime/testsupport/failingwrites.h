// A full disk on demand, for tests of writes that must stay whole when the disk fills up: an
// SQLite file system layer, made the default for every connection opened after install(), that
// hands everything to the real one, except that while a DiskFull guard lives every write to a
// file (and every growth of one) fails as a full disk does.
#pragma once

#include <QString>
#include <QStringList>

namespace rt::test {

// Makes the failing layer the default for connections opened from now on; safe to call again.
// Connections opened before keep the real file system.
void installFailingWrites();

// Writes fail as on a full disk while this lives (installFailingWrites() is called for it).
class DiskFull
{
public:
    DiskFull();
    ~DiskFull();
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;
};

// Whether a DiskFull guard lives now.
bool diskFull();

// What PRAGMA integrity_check finds wrong in each database (*.vrx) of `directory`, one entry per
// problem prefixed by the database's name; empty when all are sound.
QStringList integrityProblems(const QString &directory);

} // namespace rt::test
