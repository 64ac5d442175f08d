// A full disk for the databases of one directory, without a small file system: SQLite's default
// file layer is wrapped once, and while a FullDisk object lives every write and every growth of a
// database file (the database, its write-ahead log and journals) under its directory fails as a
// full disk does (SQLITE_FULL, "database or disk is full"). Reads, locks and the shared-memory
// index go on as before, so what was committed stays readable.
//
// The wrapper takes only connections opened after install() (or the first FullDisk); a test
// installs it before it opens the database it will fill.
#pragma once

#include <QString>

namespace rt::test {

class FullDisk
{
public:
    // Puts the wrapper in as SQLite's default file layer (once per process; harmless again).
    static void install();

    // From now on, writes under `directory` fail as on a full disk.
    explicit FullDisk(const QString &directory);
    // The disk has room again.
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // How many writes the full disk refused so far.
    int refused() const;
};

} // namespace rt::test
