// How fast a browse pages over a file of 1,000,000 records: the first page, the last page
// (End), a locator jump, a child list limited by a range, a filtered page, and the first page of
// a header sort on a column no key covers. Each page is 30 rows read and formatted as the list
// shows them. The Window* cases do the same through the whole browse window (offscreen): opening
// it on a procedure thread until its first page shows, End, and typing into the locator. The file
// is generated once into $TMPDIR/orva-browse-benchmark and reused. FirstPage_RawSql reads the
// same first page by one plain SQLite query, to show what the browse adds to it. FollowLook is the
// look a list on screen makes once a second for commits to its files (see below).
#include <random>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "rawsql.h"
#include "recordsfixture.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/records/browseview.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

using namespace rt;
using namespace rt::test;

namespace {

constexpr qint64 Records = 1000000;
constexpr int PageRows = 30;

struct BigFile
{
    QString dir = QDir::tempPath() + QStringLiteral("/orva-browse-benchmark");
    std::unique_ptr<FixtureFiles> files;

    BigFile()
    {
        QDir().mkpath(dir);
        files = std::make_unique<FixtureFiles>(dir);
        FixtureFiles &f = *files;
        if (!f.accessFarm.open() || !f.accessLand.open())
            qFatal("benchmark: cannot open %s", qPrintable(dir));
        fillBigLandFile(f, Records);
    }
};

BigFile &bigFile()
{
    static BigFile big;
    return big;
}

// The rows as the list shows them.
void format(const BrowseView &view, const std::vector<BrowseRow> &rows)
{
    static const auto list = *ListFormat::parse(QStringLiteral("20L(2)|~Land~@s4@30R(2)|~Farm~@n6@40R(2)|~Size~@n10.1@"));
    // A list knows its columns' fields from its declaration: found once, not per page.
    static const int code = landDecl().fieldIndex("Land:LandCode"), farm = landDecl().fieldIndex("Land:FarmNumber"),
                     size = landDecl().fieldIndex("Land:Size");
    for (const auto &r : rows) {
        const QVariantList values{view.value(r, -1, code), view.value(r, -1, farm), view.value(r, -1, size)};
        benchmark::DoNotOptimize(list.formatRow(values));
    }
}

std::unique_ptr<BrowseView> landView(int key)
{
    auto view = std::make_unique<BrowseView>(bigFile().files->landFile);
    view->setOrder(BrowseView::keyOrder(landDecl(), key));
    return view;
}

void FirstPage(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    std::vector<BrowseRow> rows;
    for (auto _ : state) {
        if (!view->read(nullptr, true, PageRows, &rows) || rows.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(FirstPage)->Unit(benchmark::kMillisecond);

void FirstPage_RawSql(benchmark::State &state)
{
    RawDatabase raw(bigFile().dir);
    sqlite3_stmt *q = raw.prepare(
        "SELECT rowid, \"LandNumber\", \"FarmNumber\", \"LandCode\", \"Size\" FROM main.\"LAND\""
        " ORDER BY \"LandCode\" COLLATE ORVA_NOCASE ASC, rowid ASC LIMIT 30");
    double sum = 0;
    for (auto _ : state) {
        int read = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            ++read;
            sum += double(sqlite3_column_int64(q, 0)) + sqlite3_column_int(q, 1) + sqlite3_column_int(q, 2)
                   + sqlite3_column_bytes(q, 3) + *sqlite3_column_text(q, 3) + sqlite3_column_double(q, 4);
        }
        sqlite3_reset(q);
        if (read != PageRows)
            state.SkipWithError("no page");
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FirstPage_RawSql)->Unit(benchmark::kMillisecond);

void JumpToEnd(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    std::vector<BrowseRow> rows;
    for (auto _ : state) {
        if (!view->read(nullptr, false, PageRows, &rows) || rows.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(JumpToEnd)->Unit(benchmark::kMillisecond);

void LocatorJump(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    std::vector<BrowseRow> rows;
    std::mt19937 random(7);
    for (auto _ : state) {
        if (!view->readFrom(randomCode(random).left(2), PageRows, &rows))
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(LocatorJump)->Unit(benchmark::kMillisecond);

void NextPage(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    std::vector<BrowseRow> rows;
    if (!view->readFrom(QStringLiteral("M"), PageRows, &rows))
        state.SkipWithError("no page");
    for (auto _ : state) {
        std::vector<BrowseRow> next;
        if (!view->read(&rows.back(), true, PageRows, &next) || next.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, next);
        rows = std::move(next);
    }
}
BENCHMARK(NextPage)->Unit(benchmark::kMillisecond);

void ChildRangePage(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    auto view = landView(landkey::FarmLand);
    view->addRangeField(landDecl().fieldIndex("Land:FarmNumber"), f.farmFile, farmDecl().fieldIndex("Farm:FarmNumber"));
    std::vector<BrowseRow> rows;
    std::mt19937 random(9);
    for (auto _ : state) {
        f.farm.FarmNumber = 1 + random() % 1000;
        if (!view->read(nullptr, true, PageRows, &rows) || rows.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(ChildRangePage)->Unit(benchmark::kMillisecond);

void FilteredPage(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    if (!view->setFilter(QStringLiteral("Land:Size > 50 AND Land:FarmNumber < 500")))
        state.SkipWithError("filter");
    std::vector<BrowseRow> rows;
    for (auto _ : state) {
        if (!view->read(nullptr, true, PageRows, &rows) || rows.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(FilteredPage)->Unit(benchmark::kMillisecond);

// A header sort on Size then FarmNumber: no index follows it, so each page is a top-N sort of
// the whole file (never loaded into memory).
void HeaderSortFirstPage(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    view->setOrder({{landDecl().fieldIndex("Land:Size"), true, true}, {landDecl().fieldIndex("Land:FarmNumber"), false, true}},
                   false);
    std::vector<BrowseRow> rows;
    for (auto _ : state) {
        if (!view->read(nullptr, true, PageRows, &rows) || rows.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, rows);
    }
}
BENCHMARK(HeaderSortFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void HeaderSortNextPage(benchmark::State &state)
{
    auto view = landView(landkey::Code);
    view->setOrder({{landDecl().fieldIndex("Land:Size"), true, true}, {landDecl().fieldIndex("Land:FarmNumber"), false, true}},
                   false);
    std::vector<BrowseRow> rows;
    if (!view->read(nullptr, true, PageRows, &rows))
        state.SkipWithError("no page");
    for (auto _ : state) {
        std::vector<BrowseRow> next;
        if (!view->read(&rows.back(), true, PageRows, &next) || next.size() != PageRows)
            state.SkipWithError("no page");
        format(*view, next);
        rows = std::move(next);
    }
}
BENCHMARK(HeaderSortNextPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the whole window ----

class LandBrowse : public BrowseProcedure
{
public:
    LandBrowse(FixtureFiles &f, Browse **browse, Window **window)
        : BrowseProcedure("Lands", "Lands", *f.relateLand), m_browse(browse), m_window(window)
    {
        setFormat("20L(2)|~Land~@s4@30R(2)|~Farm~@n6@40R(2)|~Size~@n10.1@");
        addColumn("Land:LandCode");
        addColumn("Land:FarmNumber");
        addColumn("Land:Size");
        addHidden("Land:LandNumber");
        addTab("Code", "Land:LandCodeKey");
        setPageRows(PageRows);
    }

protected:
    void setup(Window &w, Browse &b) override
    {
        *m_window = &w;
        *m_browse = &b;
    }

private:
    Browse **m_browse;
    Window **m_window;
};

struct OpenBrowse
{
    Browse *browse = nullptr;
    Window *window = nullptr;
    bool ended = false;

    void start()
    {
        browse = nullptr;
        window = nullptr;
        ended = false;
        (void)bigFile();
        (void)ProcedureThreads::start([this] {
            FixtureFiles files(bigFile().dir);
            LandBrowse(files, &browse, &window).run();
            window = nullptr;
            browse = nullptr;
            ended = true;
        });
        while (!(window && window->isOpen() && browse && !browse->page().empty()))
            QCoreApplication::processEvents();
    }
    void stop()
    {
        window->post(Event::CloseWindow);
        while (!ended)
            QCoreApplication::processEvents();
    }
    void until(const std::function<bool()> &done)
    {
        while (!done())
            QCoreApplication::processEvents();
    }
    qint64 highlightedPosition() const
    {
        return browse->highlighted() >= 0 ? browse->page()[size_t(browse->highlighted())].position : 0;
    }
};

void WindowOpensAtItsFirstPage(benchmark::State &state)
{
    OpenBrowse b;
    for (auto _ : state) {
        b.start();
        state.PauseTiming();
        b.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(WindowOpensAtItsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void WindowEndKey(benchmark::State &state)
{
    OpenBrowse b;
    b.start();
    for (auto _ : state) {
        b.window->post(Event::ScrollBottom, 1);
        b.until([&] { return b.browse->highlighted() == PageRows - 1 && b.browse->locatorText().isEmpty()
                             && b.highlightedPosition() != 0 && b.browse->thumb() == 1000; });
        state.PauseTiming();
        b.window->post(Event::ScrollTop, 1);
        b.until([&] { return b.browse->highlighted() == 0 && b.browse->thumb() == 0; });
        state.ResumeTiming();
    }
    b.stop();
}
BENCHMARK(WindowEndKey)->Unit(benchmark::kMillisecond)->Iterations(50);

void WindowLocatorKey(benchmark::State &state)
{
    OpenBrowse b;
    b.start();
    auto *tree = qobject_cast<QTreeWidget *>(b.window->controlWidget(1));
    std::mt19937 random(3);
    for (auto _ : state) {
        const QString key = QString(QChar(u'A' + int(random() % 26)));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, key);
        QCoreApplication::sendEvent(tree, &press);
        b.until([&] { return b.browse->locatorText() == key; });
        state.PauseTiming();
        b.window->post(Event::ScrollTop, 1);   // empties the search text
        b.until([&] { return b.browse->locatorText().isEmpty() && b.browse->highlighted() == 0; });
        state.ResumeTiming();
    }
    b.stop();
}
BENCHMARK(WindowLocatorKey)->Unit(benchmark::kMillisecond)->Iterations(50);

// The look a list on screen makes once a second to know whether someone committed to its files
// since it read its page: the marks of its file and of its joined file (this process's write
// counts and the database's commit counter), as Browse compares them. FollowLook_RawSql asks the
// database for its commit counter twice by plain SQLite, the least such a look can do.
void FollowLook(benchmark::State &state)
{
    FixtureFiles &f = *bigFile().files;
    if (!f.farmBFile.isOpen() && !f.accessFarmB.open())
        state.SkipWithError("no farms");
    BrowseView view(f.landFile);
    view.addJoin(f.farmBFile, 0, {landDecl().fieldIndex("Land:FarmNumber")});
    const std::vector<QByteArray> read{view.primary().dataMark(), view.joinFile(0).dataMark()};
    for (auto _ : state) {
        const std::vector<QByteArray> now{view.primary().dataMark(), view.joinFile(0).dataMark()};
        if (now != read)
            state.SkipWithError("the marks moved");
    }
}
BENCHMARK(FollowLook)->Unit(benchmark::kMicrosecond);

void FollowLook_RawSql(benchmark::State &state)
{
    RawDatabase raw(bigFile().dir);
    sqlite3_stmt *q = raw.prepare("PRAGMA data_version");
    qint64 sum = 0;
    for (auto _ : state) {
        for (int file = 0; file < 2; ++file) {
            if (sqlite3_step(q) == SQLITE_ROW)
                sum += sqlite3_column_int64(q, 0);
            sqlite3_reset(q);
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FollowLook_RawSql)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ProcedureThreads::shutdown(0);
    return 0;
}
