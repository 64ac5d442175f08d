// Reads that fail as a busy or damaged database fails them, one statement at a time: while a
// FailingReads lives, every statement whose SQL its `fails` picks is interrupted before it
// gives a row (SQLITE_INTERRUPT, "interrupted"); every other statement, writes included, runs as
// before. `fails` is asked once per run of a statement, with its SQL, and may count (fail only
// the second read of a kind, say).
//
// It takes only connections opened after install() (or the first FailingReads): a test installs
// it before it opens the database (in its SetUp, before the data set is filled).
#pragma once

#include <functional>

#include <QByteArray>

namespace rt::test {

class FailingReads
{
public:
    using Pick = std::function<bool(const QByteArray &sql)>;

    // Has every connection opened from now on report its statements here (once per process).
    static void install();

    explicit FailingReads(Pick fails);
    ~FailingReads();
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;

    // How many statements were made to fail so far.
    int failed() const;
};

} // namespace rt::test
