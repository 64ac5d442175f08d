// One delivery note with many lines, a sales advice each, written in one transaction into the
// current directory's data set: the large data sets the benchmarks time their reports and
// backups on.
#pragma once

#include <functional>

#include <QByteArray>

namespace dicttest {

// Writes note `number` (auto-number 1, date 80000) with `lines` lines numbered from 1, each with
// one sales advice of its line. `note` sets more of the note's figures in DELNH(); `line(l)`
// sets line l's figures in DELND() and its advice's in SADV(). Stops the program on a failure.
void writeLargeNote(const QByteArray &number, qint64 lines, const std::function<void()> &note,
                    const std::function<void(qint64)> &line);

} // namespace dicttest
