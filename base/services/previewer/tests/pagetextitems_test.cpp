/*
 * Checks the step that turns laid-out report pages into the flat list of text items of an office
 * document. One test builds pages in memory through textAt and follows place, number and band into
 * the result. The other converts page files from disk, then removes one and looks for the failure
 * in the thread's error state. Converting pages in memory gives the document itself, converting
 * files a result that can be empty.
 */
#include "runtime/office/pagetextitems.h"

#include <QFile>

#include <gtest/gtest.h>

#include "previewerfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/report/page.h"
#include "runtime/testsupport/printers.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using rt::office::BandKind;
using rt::office::TextAlignment;

// Width 0 makes the text anchored: x is then its right edge or its centre, depending on align, and
// the conversion has to find a width itself. Band and number fields keep their defaults until the
// caller sets them.
rt::PageItem textAt(int x, rt::TextAlign align, int width, const QString &text)
{
    rt::PageItem item;
    item.x = x;
    item.y = 1000;
    item.width = width;
    item.height = 200;
    item.align = align;
    item.text = text;
    item.pointSize = 10;
    return item;
}

TEST(PageTextItems, TextItemsKeepTheirPlaceBandAndNumber)
{
    rt::Page first;
    first.width = 11693;   // landscape
    first.height = 8268;
    rt::PageItem amount = textAt(5000, rt::TextAlign::Right, 0, QStringLiteral("1,234.50"));
    amount.isNumber = true;
    amount.number = 1234.5;
    amount.decimals = 2;
    amount.grouped = true;
    amount.fontStyle = rt::fontstyle::Bold;
    first.items.push_back(amount);
    rt::PageItem title = textAt(4000, rt::TextAlign::Center, 0, QStringLiteral("Title"));
    title.band = rt::BandKind::Form;
    first.items.push_back(title);
    rt::PageItem line;
    line.kind = rt::PageItemKind::Line;
    first.items.push_back(line);
    // This item has a real width, so it is the blank text that gets it dropped.
    first.items.push_back(textAt(100, rt::TextAlign::Left, 900, QStringLiteral("   ")));
    rt::Page second;
    rt::PageItem footer = textAt(100, rt::TextAlign::Left, 900, QStringLiteral("Page 2"));
    footer.band = rt::BandKind::PageFooter;
    second.items.push_back(footer);

    const rt::office::OfficeDocument doc = rt::office::pageTextItems(std::vector<rt::Page>{first, second});
    // The document carries a single page size, here the one set on the first page.
    EXPECT_EQ(doc.pageWidth, 11693);
    EXPECT_EQ(doc.pageHeight, 8268);
    ASSERT_EQ(doc.items.size(), 3u);   // the line and the blank text are left out

    const auto &a = doc.items[0];
    EXPECT_EQ(a.page, 1);
    EXPECT_EQ(a.x + a.width, 5000) << "an anchored right-aligned text ends at its x";
    EXPECT_GT(a.width, 0);
    EXPECT_TRUE(a.isNumber);
    EXPECT_DOUBLE_EQ(a.value, 1234.5);
    EXPECT_EQ(a.decimals, 2);
    EXPECT_TRUE(a.grouped);
    EXPECT_TRUE(a.bold);
    EXPECT_EQ(a.alignment, TextAlignment::Right);
    EXPECT_EQ(a.band, BandKind::Detail);

    const auto &t = doc.items[1];
    // Halving an odd width can put the centre half a unit off, hence the tolerance.
    EXPECT_NEAR(t.x + t.width / 2.0, 4000, 1) << "an anchored centred text is centred on its x";
    EXPECT_EQ(t.band, BandKind::PageHeader) << "the form prints on every page like a page header";

    EXPECT_EQ(doc.items[2].page, 2);
    EXPECT_EQ(doc.items[2].band, BandKind::PageFooter);
}

TEST(PageTextItems, AMissingPageFileFailsAndNamesIt)
{
    rt::test::TempDir dir;
    PRINTPREVIEWFILEQUEUE pages = zrv01::test::writeThreePageReport(dir.path());
    const auto doc = rt::office::pageTextItems(pages);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->items.back().page, 3);
    // The queue counts from 0, so this is the file of page 3.
    QFile::remove(pages.at(2));
    // Clears what earlier calls left on this thread, so the code and file checked below come from
    // the failed conversion.
    rt::ThreadContext::current().clearError();
    EXPECT_FALSE(rt::office::pageTextItems(pages));
    EXPECT_NE(rt::ThreadContext::current().errorCode(), 0);
    EXPECT_EQ(rt::ThreadContext::current().errorFile(), pages.at(2));
}

} // namespace
