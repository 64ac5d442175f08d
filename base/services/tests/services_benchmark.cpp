// How fast the services that run on every window opening and every import are: packing and
// unpacking a window's definition, translating an opening window from the language file, the
// CRC of a file, and reading a CSV file.
#include <benchmark/benchmark.h>

#include <QFile>

#include "base/services/fieldqueue.h"
#include "base/services/languagesetup.h"
#include "base/services/protaalclass.h"
#include "base/services/translationtarget.h"
#include "base/services/packeddefinition.h"
#include "base/services/proqclass.h"
#include "base/services/proutilclass.h"
#include "runtime/testsupport/tempdir.h"

namespace {

// Entries are numbered from 0. The button texts differ by their number, while type, status line
// and tip are the same throughout.
QList<zrv01::FieldEntry> windowOf(int controls)
{
    QList<zrv01::FieldEntry> entries;
    for (int i = 0; i < controls; ++i)
        entries.append({i, 12, QStringLiteral("&Button %1").arg(i), QStringLiteral("Status line"), QStringLiteral("Tip")});
    return entries;
}

void PackWindowOf60Controls(benchmark::State &state)
{
    // Built before the loop, so the time measured is that of packing alone. DoNotOptimize keeps
    // the compiler from dropping a result nobody reads.
    const QList<zrv01::FieldEntry> entries = windowOf(60);
    for (auto _ : state)
        benchmark::DoNotOptimize(zrv01::PackedDefinition::pack(entries));
}
BENCHMARK(PackWindowOf60Controls);

void UnpackWindowOf60Controls(benchmark::State &state)
{
    // Packing happens once, outside the timed loop, which then unpacks the same bytes again and
    // again.
    const QByteArray definition = *zrv01::PackedDefinition::pack(windowOf(60));
    for (auto _ : state)
        benchmark::DoNotOptimize(zrv01::PackedDefinition::unpack(definition));
}
BENCHMARK(UnpackWindowOf60Controls);

// A window of 60 buttons as the engine sees it, without widgets.
class ButtonWindow final : public zrv01::TranslationTarget
{
public:
    QStringList texts = QStringList(60, QStringLiteral("&Button"));
    // The 60 controls run from 0 to 59. Number 0 stands for the window itself and has type 25, the
    // rest have type 9.
    int lastField() const override { return 59; }
    int typeCode(int n) const override { return n == 0 ? 25 : 9; }
    QString text(int n) const override { return texts.value(n); }
    QString message(int) const override { return QStringLiteral("Status line"); }
    QString tip(int) const override { return QStringLiteral("Tip"); }
    // Unlike text(), which gives an empty string for a number out of range, this needs n from 0 to
    // 59.
    void setText(int n, const QString &t) override { texts[n] = t; }
};

// One opening in Afrikaans: two keyed reads, an unpacking, a capture and the texts set.
void TranslateWindowOf60Controls(benchmark::State &state)
{
    rt::test::TempDir dir;
    // The tables have to exist before the engine starts on this directory. Without them there is
    // nothing to measure, so the benchmark ends here.
    if (!zrv01::languagesetup::writeTables(dir.path() + QStringLiteral("/ZRVlan.vrx\\!"))) {
        state.SkipWithError("cannot write the language tables");
        return;
    }
    PROTAALCLASS engine;
    engine.INIT(QStringLiteral("ZRV"), dir.path(), PROTAALCLASS::ModeSaveTexts, 1, 0, 0);
    ButtonWindow window;
    // This untimed call runs in ModeSaveTexts and records the window. The switch to ModeTranslate
    // and language 2 comes after it, so the loop times openings of a structure already known.
    engine.VERTAALSTRUKTUUR(window, QStringLiteral("zrv01"), QStringLiteral("Bench"), QStringLiteral("Window"), 59, 2);
    engine.SETTAALMODE(PROTAALCLASS::ModeTranslate);
    engine.STELTAAL(2);
    for (auto _ : state)
        engine.VERTAALSTRUKTUUR(window, QStringLiteral("zrv01"), QStringLiteral("Bench"), QStringLiteral("Window"), 59, 1);
    // The engine is shut down while its directory still exists; dir is removed when the function
    // returns.
    engine.KILL();
}
BENCHMARK(TranslateWindowOf60Controls)->Unit(benchmark::kMicrosecond);

void Crc32FileOf8MB(benchmark::State &state)
{
    rt::test::TempDir dir;
    const QString name = dir.file(QStringLiteral("data.bin"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        state.SkipWithError("cannot write the file");
    f.write(QByteArray(8 << 20, 'x'));
    f.close();
    // The file is passed by name, so opening and reading it count in the time along with the CRC.
    // 8 << 20 is 8388608 bytes per round.
    for (auto _ : state)
        benchmark::DoNotOptimize(PROUTILCLASS::CRC32FILE(name));
    state.SetBytesProcessed(state.iterations() * (8 << 20));
}
BENCHMARK(Crc32FileOf8MB);

void ImportCsvOf100kLines(benchmark::State &state)
{
    rt::test::TempDir dir;
    const QString name = dir.file(QStringLiteral("sales.csv"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        state.SkipWithError("cannot write the file");
    for (int i = 0; i < 100000; ++i)
        f.write(QStringLiteral("\"Agent %1\",%2,\"Paarl, Wellington\"\r\n").arg(i).arg(i * 3).toUtf8());
    f.close();
    for (auto _ : state) {
        // A new queue for each round keeps records of earlier rounds from piling up. Building it
        // is part of the time measured.
        zrv01::FieldQueue q({{QStringLiteral("Q:Name"), zrv01::QueueFieldKind::Text, 30, 0},
                             {QStringLiteral("Q:Count"), zrv01::QueueFieldKind::Number, 0, 0},
                             {QStringLiteral("Q:Place"), zrv01::QueueFieldKind::Text, 40, 0}});
        PROQCLASS util;
        benchmark::DoNotOptimize(util.IMPORTFROMCSV(name, q, 0, false));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(ImportCsvOf100kLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
