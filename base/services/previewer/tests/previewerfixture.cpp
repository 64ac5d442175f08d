/*
 * Builds a small sample report on disk and runs outside programs for the tests. The helpers text()
 * and amount() make page items, which writeThreePageReport() places on pages, writes to the given
 * folder one file per page and returns as a queue of file names in page order. runTool() starts a
 * program, waits for it to end and hands back its exit code and standard output.
 */
#include "previewerfixture.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "runtime/report/page.h"
#include "runtime/report/pagefile.h"
#include "runtime/testsupport/hang.h"

namespace zrv01::test {

namespace {

rt::PageItem text(rt::BandKind band, int x, int y, const QString &s, rt::TextAlign align = rt::TextAlign::Left)
{
    rt::PageItem item;
    item.kind = rt::PageItemKind::Text;
    item.band = band;
    item.x = x;
    item.y = y;
    item.width = 1500;
    item.height = 200;
    item.text = s;
    item.fontFamily = QStringLiteral("Arial");
    item.pointSize = 10;
    item.align = align;
    return item;
}

rt::PageItem amount(int y, double value, const QString &shown)
{
    // The item carries the raw number beside its shown text, so a writer can take either: for
    // 1234.5 shown as "1,234.50" the workbook is expected to hold the number, the text document
    // the shown form.
    rt::PageItem item = text(rt::BandKind::Detail, 5000, y, shown, rt::TextAlign::Right);
    item.isNumber = true;
    item.number = value;
    item.decimals = 2;
    item.grouped = true;
    return item;
}

} // namespace

PRINTPREVIEWFILEQUEUE writeThreePageReport(const QString &folder)
{
    struct Line { const char *code; const char *crop; double value; const char *shown; };
    const std::vector<std::vector<Line>> pages = {
        {{"D001", "Apples Golden", 1234.5, "1,234.50"}, {"D002", "Apples Royal", 99.25, "99.25"}},
        {{"D003", "Pears Packham", 2500, "2,500.00"}, {"D004", "Pears Forelle", -12.75, "-12.75"}},
        {{"D005", "Plums Laetitia", 310.1, "310.10"}},
    };
    PRINTPREVIEWFILEQUEUE queue;
    for (size_t p = 0; p < pages.size(); ++p) {
        rt::Page page;
        page.number = int(p) + 1;
        page.items.push_back(text(rt::BandKind::PageHeader, 500, 500, QStringLiteral("Crop deliveries")));
        page.items.push_back(text(rt::BandKind::PageHeader, 500, 800, QStringLiteral("Code")));
        page.items.push_back(text(rt::BandKind::PageHeader, 2000, 800, QStringLiteral("Crop")));
        page.items.push_back(text(rt::BandKind::PageHeader, 5000, 800, QStringLiteral("Amount"), rt::TextAlign::Right));
        // Detail lines start below the headings at 800 and step by 250, more than the item height
        // of 200, so they never overlap: 1200, then 1450.
        int y = 1200;
        for (const Line &line : pages[p]) {
            page.items.push_back(text(rt::BandKind::Detail, 500, y, QString::fromLatin1(line.code)));
            page.items.push_back(text(rt::BandKind::Detail, 2000, y, QString::fromLatin1(line.crop)));
            page.items.push_back(amount(y, line.value, QString::fromLatin1(line.shown)));
            y += 250;
        }
        page.items.push_back(text(rt::BandKind::PageFooter, 500, 11000,
                                  QStringLiteral("Page %1 of 3").arg(p + 1)));
        const QString name = folder + QStringLiteral("/page%1.orvapage").arg(p + 1);
        // A failed write marks the test as failed but does not stop it, and the name is queued all
        // the same.
        EXPECT_TRUE(rt::PageFile::write(name, page));
        queue.append(name);
    }
    return queue;
}

int runTool(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    // A program still running after the time limit also gives -1, and `output` is then left as it
    // was.
    if (!process.waitForStarted() || !process.waitForFinished(rt::test::HangMs))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    // A crash has no usable exit code, so it is reported as -1 too.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace zrv01::test
