// Speed of the office writers on a long report: 100 pages of 50 detail lines with four items
// each, written as Excel and Word, with and without an opening password.
#include <benchmark/benchmark.h>

#include "runtime/office/excelwriter.h"
#include "runtime/office/textitem.h"
#include "runtime/office/wordwriter.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using namespace rt::office;

// Builds 100 × 50 × 4 = 20000 items page by page and top to bottom within a page. The benchmarks
// call it before their loop, so the building is not part of the measured time.
OfficeDocument longReport()
{
    OfficeDocument doc;
    for (int page = 1; page <= 100; ++page) {
        for (int line = 0; line < 50; ++line) {
            // Lines are 190 apart and items 180 high, so neighbouring lines never overlap; the
            // last line, 49, starts at 1000 + 49 * 190 = 10310.
            const int y = 1000 + line * 190;
            auto add = [&](int x, int width, const QString &text, TextAlignment align, bool number, double value) {
                TextItem t;
                t.page = page;
                t.x = x;
                t.y = y;
                t.width = width;
                t.height = 180;
                t.text = text;
                t.fontName = QStringLiteral("Arial");
                t.alignment = align;
                t.isNumber = number;
                t.value = value;
                t.decimals = 2;
                doc.items.push_back(t);
            };
            const double amount = page * 1000 + line * 3.25;
            add(500, 800, QStringLiteral("A%1").arg(line), TextAlignment::Left, false, 0);
            add(1500, 2500, QStringLiteral("Grower %1 on page %2").arg(line).arg(page), TextAlignment::Left, false, 0);
            add(4800, 1200, QString::number(amount, 'f', 2), TextAlignment::Right, true, amount);
            add(6200, 1200, QString::number(amount / 3, 'f', 2), TextAlignment::Right, true, amount / 3);
        }
    }
    return doc;
}

void excel(benchmark::State &state)
{
    const OfficeDocument doc = longReport();
    rt::test::TempDir dir;
    // The argument given at registration picks the run: 0 leaves the password a null string, 1
    // sets one.
    const QString password = state.range(0) ? QStringLiteral("pw") : QString();
    for (auto _ : state) {
        // Each pass writes to the same name, so from the second pass on the writer meets its own
        // earlier file.
        if (!writeExcelWorkbook(doc, dir.file(QStringLiteral("b.xlsx")), password))
            state.SkipWithError("write failed");
    }
}

void word(benchmark::State &state)
{
    const OfficeDocument doc = longReport();
    rt::test::TempDir dir;
    const QString password = state.range(0) ? QStringLiteral("pw") : QString();
    for (auto _ : state) {
        if (!writeWordDocument(doc, dir.file(QStringLiteral("b.docx")), password))
            state.SkipWithError("write failed");
    }
}

// The arguments 0 and 1 make two runs of each writer, so the cost of the password is the
// difference between them.
BENCHMARK(excel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(word)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
