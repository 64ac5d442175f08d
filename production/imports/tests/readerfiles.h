// What the reader tests share: a file of the current directory read through a reader's settings
// as its window reads it, and the checks every reader answers alike - a file read whole is staged
// and takes its history name, a file with a refused line stages nothing, keeps its name and is
// told with the line's number and reason.
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

namespace zrv06::imports {
struct ReaderSettings;
}

namespace importtest {

struct FileCase
{
    const char *name;              // what the case shows
    QList<QByteArray> lines;       // the file's lines, each written with CR LF after it
    int refusedLine = 0;           // 0: the file is read whole; else the one line it refuses
    std::function<void()> check;   // what was staged from a file read whole (may be empty)
    const char *reason = nullptr;  // the refused line's reason, when the case names it
};

// Runs the cases in order, each on a file of its own in the current directory: `staged()` counts
// what the reader has staged, and goes up by `perFile` for a file read whole and not at all for a
// refused one.
void runFileCases(const zrv06::imports::ReaderSettings &settings, const QList<FileCase> &cases,
                  const std::function<qint64()> &staged, qint64 perFile);

// Starts the other station's program (imports_stage_helper, beside the test program; see
// stagehelper.cpp) over the current directory's data set with `arguments` after it; false when it
// did not start.
bool startStation(QProcess &helper, const QStringList &arguments);

} // namespace importtest
