// A backup of a large data set (one delivery note with 100,000 or 1,000,000 lines, a sales advice
// each, and its settings files): the snapshot of the record database, the archive deflated at
// level 6 and read back whole to test it. The floor does the same three steps with plain tools in
// the same run: SQLite's online copy, then zip -6 and unzip -t on the copy. Run both together,
// e.g. --benchmark_filter=/1000000 --benchmark_repetitions=3, and compare the medians.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "base/dictionary/tests/largenote.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/backupfiles.h"
#include "companions/backup/tests/setshapes.h"
#include "runtime/records/recordfile.h"

namespace {

// A data set in `dir` holding note "BK1" with `lines` lines, each with one sales advice.
void dataSet(const QString &dir, qint64 lines)
{
    QDir::setCurrent(dir);
    QFile ini(QDir(dir).filePath(QStringLiteral("Bramb.Ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[SPECS]\r\nVersion=6.0c\r\n") < 0)
        qFatal("cannot write the settings");
    ini.close();
    dicttest::writeLargeNote("BK1", lines, [] {}, okabacktest::seasonFigures);
}

// One data set per size for the whole run: making it takes longer than backing it up.
const QString &dataSetOf(qint64 lines)
{
    static QTemporaryDir root;
    static QMap<qint64, QString> made;
    if (!made.contains(lines)) {
        const QString dir = root.filePath(QString::number(lines));
        QDir().mkpath(dir);
        dataSet(dir, lines);
        QDir::setCurrent(root.path());
        made.insert(lines, dir);
    }
    return made[lines];
}

void setDatabaseSize(benchmark::State &state, const QString &dataSetDir)
{
    state.counters["db_MiB"] = double(QFileInfo(QDir(dataSetDir).filePath(rt::dataSetDatabaseName())).size()) / (1 << 20);
}

void Backup_PackDataSet(benchmark::State &state)
{
    const QString &dir = dataSetOf(state.range(0));
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("P01.Zip"));
    for (auto _ : state) {
        QString error;
        if (!okaback::packDataSet(dir, archive, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        state.counters["zip_MiB"] = double(QFileInfo(archive).size()) / (1 << 20);
        QFile::remove(archive);
        state.ResumeTiming();
    }
    setDatabaseSize(state, dir);
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// SQLite's online copy of the database and the settings file, zip -6, unzip -t.
void Backup_CopyZipTestFloor(benchmark::State &state)
{
    const QString &dir = dataSetOf(state.range(0));
    QTemporaryDir out;
    const QString copy = out.filePath(rt::dataSetDatabaseName());
    const QString archive = out.filePath(QStringLiteral("P01.Zip"));
    for (auto _ : state) {
        sqlite3 *from = nullptr;
        sqlite3 *to = nullptr;
        bool ok = sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(rt::dataSetDatabaseName())).constData(), &from,
                                  SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                  && sqlite3_open(QFile::encodeName(copy).constData(), &to) == SQLITE_OK;
        if (ok) {
            sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
            ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            sqlite3_backup_finish(backup);
        }
        sqlite3_close(to);
        sqlite3_close(from);
        ok = ok && run(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive, copy,
                                                QDir(dir).filePath(QStringLiteral("Bramb.Ini"))})
             && run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
        if (!ok) {
            state.SkipWithError("the copy, zip or unzip failed");
            return;
        }
        state.PauseTiming();
        state.counters["zip_MiB"] = double(QFileInfo(archive).size()) / (1 << 20);
        QFile::remove(archive);
        QFile::remove(copy);
        state.ResumeTiming();
    }
    setDatabaseSize(state, dir);
}

BENCHMARK(Backup_PackDataSet)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Backup_CopyZipTestFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
