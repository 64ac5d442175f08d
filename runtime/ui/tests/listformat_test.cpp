// List formats: every format the windows declare parses into the columns it spells out, a row
// survives the trip through the pictures, and faulty formats are refused with the place named.
#include "runtime/ui/listformat.h"

#include "runtime/core/decimal.h"

#include <thread>

#include <gtest/gtest.h>

using rt::ListAlign;
using rt::ListFormat;

namespace {

struct FormatCase
{
    const char *format;
    QStringList headers;   // one per column, in order
    QStringList pictures;
};

// The formats of the program's lists, with the headers and pictures read off each one.
const FormatCase formats[] = {
    {"100L(2)|M~Operator~@s25@", {"Operator"}, {"@s25"}},
    {"106L(2)|M~Item~@s25@46R(2)|M~On Hand~@n-13@40R(2)|M~Min Level~C(0)@n7@40R(2)|M~Max Level~C(0)@n7@48R(2)|M~Ave Price~R(0)@n-12.3@",
     {"Item", "On Hand", "Min Level", "Max Level", "Ave Price"}, {"@s25", "@n-13", "@n7", "@n7", "@n-12.3"}},
    {"106L(2)|~Description~@s25@16L(2)|~Code~@s4@", {"Description", "Code"}, {"@s25", "@s4"}},
    {"10L(10)I@n13@46L(2)|~DelNote#~@s10@22L(2)|~Crop~@s4@22L(2)|~Grad~@s4@22L(2)|~Pack~@s4@40R(2)|~Loaded~@n-13.3b@40R(2)|~Destroyed~@n13.3b@40R(2)|~Transport~@n-15.2b@40R(2)|~VAT~@n-13.2b@",
     {"", "DelNote#", "Crop", "Grad", "Pack", "Loaded", "Destroyed", "Transport", "VAT"},
     {"@n13", "@s10", "@s4", "@s4", "@s4", "@n-13.3b", "@n13.3b", "@n-15.2b", "@n-13.2b"}},
    {"10L(10)I@n3@58L(2)|*~Pallet Number~@s13@22L(2)|*~Crop~@s4@22L(2)|*~Vart~@s4@22L(2)|*~Grde~@s4@10L(10)I~x~L(2)@n3@22L(2)|*~Pack~@s4@22L(2)|*~Cnt~@s4@30R(2)|*~Cartons~@n6@50R(2)|*~Date~@d17@",
     {"", "Pallet Number", "Crop", "Vart", "Grde", "x", "Pack", "Cnt", "Cartons", "Date"},
     {"@n3", "@s13", "@s4", "@s4", "@s4", "@n3", "@s4", "@s4", "@n6", "@d17"}},
    {"12L(2)J@p p@120L(2)@s40@20L(2)|M@s64@", {"", "", ""}, {"@p p", "@s40", "@s64"}},
    {"22L(4)|~Act~L(2)@s4@160L(4)|~Description~L(2)@s40@", {"Act", "Description"}, {"@s4", "@s40"}},
    {"26L(2)|M~Agent~@s4@26L(2)|M~Crop~@s4@26L(2)|M~Grade~@s4@50R(2)|M~Loaded~@n13.3b@50R(2)|M~Sold~@n13.3b@60D(14)|M~Sales Income~R(2)@n15.2b@52D(14)|M~Ave Income~R(2)@n13.2b@50R(2)|M~Destroyed~@n13.3b@50R(2)|M~Short~@n13.3b@",
     {"Agent", "Crop", "Grade", "Loaded", "Sold", "Sales Income", "Ave Income", "Destroyed", "Short"},
     {"@s4", "@s4", "@s4", "@n13.3b", "@n13.3b", "@n15.2b", "@n13.2b", "@n13.3b", "@n13.3b"}},
    {"30L(4)|~Store~L(2)@s4@100L(4)|~Description~L(2)@s25@", {"Store", "Description"}, {"@s4", "@s25"}},
    {"40R(2)|~Rec#~@n_14@26L(2)~Code~@s4@100L(2)|~Name~@s25@50R(2)|~Date~@d17b@52R(2)|~Due~@n-13.2b@40L(2)|~Ref~@s10@52R(2)|~Paid~@n-13.2b@",
     {"Rec#", "Code", "Name", "Date", "Due", "Ref", "Paid"},
     {"@n_14", "@s4", "@s25", "@d17b", "@n-13.2b", "@s10", "@n-13.2b"}},
    {"48L(16)|M~Market Code~L(2)@s4@106L(2)|M~Description~@s25@", {"Market Code", "Description"}, {"@s4", "@s25"}},
    {"72R(36)|M~Type Of Deduction~C(0)@n4@106L(2)|M~Description~@s40@", {"Type Of Deduction", "Description"}, {"@n4", "@s40"}},
    {"80L(2)|M~Taal~@s25@", {"Taal"}, {"@s25"}},
    {"94L(2)|M~Account~@s30@94L(2)|M~Crop~@s30@100L(2)|M~Account Type~@s40@52R(2)|M~Amt/Com%~@n13.3b@18R(2)|M~Tpe~@n3b@16R(2)|M~Seq#~@n4b@",
     {"Account", "Crop", "Account Type", "Amt/Com%", "Tpe", "Seq#"}, {"@s30", "@s30", "@s40", "@n13.3b", "@n3b", "@n4b"}},
};

} // namespace

TEST(ListFormat, ParsesEveryDeclaredFormat)
{
    for (const auto &c : formats) {
        SCOPED_TRACE(c.format);
        QString error;
        const auto f = ListFormat::parse(QString::fromUtf8(c.format), &error);
        ASSERT_TRUE(f.has_value()) << error.toStdString();
        EXPECT_EQ(f->headers(), c.headers);
        QStringList pictures;
        for (const auto &col : f->columns())
            pictures << col.picture;
        EXPECT_EQ(pictures, c.pictures);
    }
}

TEST(ListFormat, ReadsWidthAlignmentIndentAndModifiers)
{
    // Store column: 30 units, left with indent 4, divider, header left with indent 2.
    const auto store = ListFormat::parse(QStringLiteral("30L(4)|~Store~L(2)@s4@100L(4)|~Description~L(2)@s25@"));
    ASSERT_TRUE(store);
    const auto &s = store->columns().at(0);
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.align, ListAlign::Left);
    EXPECT_EQ(s.indent, 4);
    EXPECT_TRUE(s.divider);
    EXPECT_FALSE(s.resizable);
    EXPECT_EQ(s.headerAlign, ListAlign::Left);
    EXPECT_EQ(s.headerIndent, 2);
    EXPECT_EQ(store->columns().at(1).width, 100);

    // Decimal alignment with a right-aligned header; resizable; no header alignment given
    // means the header follows the data.
    const auto income = ListFormat::parse(QStringLiteral("60D(14)|M~Sales Income~R(2)@n15.2b@50R(2)|M~Sold~@n13.3b@"));
    ASSERT_TRUE(income);
    const auto &i = income->columns().at(0);
    EXPECT_EQ(i.align, ListAlign::Decimal);
    EXPECT_EQ(i.indent, 14);
    EXPECT_TRUE(i.resizable);
    EXPECT_EQ(i.headerAlign, ListAlign::Right);
    EXPECT_EQ(i.headerIndent, 2);
    const auto &sold = income->columns().at(1);
    EXPECT_EQ(sold.headerAlign, ListAlign::Right);

    // Icons, transparent icons and colours.
    const auto marks = ListFormat::parse(QStringLiteral("10L(10)I@n3@12L(2)J@p p@58L(2)|*~Pallet Number~@s13@"));
    ASSERT_TRUE(marks);
    EXPECT_TRUE(marks->columns().at(0).icon);
    EXPECT_FALSE(marks->columns().at(0).transparentIcon);
    EXPECT_TRUE(marks->columns().at(1).transparentIcon);
    EXPECT_TRUE(marks->columns().at(2).colour);
    EXPECT_FALSE(marks->columns().at(2).icon);
}

TEST(ListFormat, RowRoundTripsThroughPictures)
{
    const auto f = ListFormat::parse(
        QStringLiteral("24L(2)|M~Code~@s4@106L(2)|M~Description~@s25@56R(2)|M~Open Bal~@n13@40R(2)|M~Open Date~@d17@"));
    ASSERT_TRUE(f);
    // Day 4 is 1 January 1801 in the runtime's calendar.
    const QVariantList row{QStringLiteral("AB"), QStringLiteral("Apples"), QVariant::fromValue(rt::Decimal::fromInt(-1234567)),
                           qint64(4)};
    const QStringList shown = f->formatRow(row);
    EXPECT_EQ(shown, (QStringList{"AB", "Apples", "-1,234,567", "1801/01/01"}));
    const auto back = f->parseRow(shown);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).toString(), "AB");
    EXPECT_EQ(back->at(1).toString(), "Apples");
    EXPECT_EQ(back->at(2).value<rt::Decimal>(), rt::Decimal::fromInt(-1234567));
    EXPECT_EQ(back->at(3).toLongLong(), 4);
    // A shown value that its picture cannot read back is refused, not taken as 0.
    EXPECT_FALSE(f->parseRow({"AB", "Apples", "12x", "1801/01/01"}));
    EXPECT_FALSE(f->parseRow({"AB", "Apples", "1", "1801/02/30"}));
}

TEST(ListFormat, ColoursAndIconsTakeTheirPlaceInTheRow)
{
    // Mark (icon), pallet number (colours), crop; then a hidden record number.
    const auto f = ListFormat::parse(QStringLiteral("10L(2)|MI~Mark~@n3@58L(2)|*~Pallet Number~@s13@22L(2)|~Crop~@s4@"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fieldOf(0), 0);
    EXPECT_EQ(f->fieldOf(1), 2);
    EXPECT_EQ(f->fieldOf(2), 7);
    EXPECT_EQ(f->fieldCount(), 8);
    const QVariantList row{7, 2, QStringLiteral("P0001"), 0xFF0000, -1, 0xFFFFFF, 0x000080, QStringLiteral("ORA"), 991};
    EXPECT_EQ(f->formatRow(row), (QStringList{"7", "P0001", "ORA"}));
    EXPECT_EQ(f->iconOf(row, 0), 2);
    EXPECT_EQ(f->iconOf(row, 1), 0);
    EXPECT_EQ(f->colourOf(row, 1, 0), 0xFF0000);
    EXPECT_EQ(f->colourOf(row, 1, 1), -1);
    EXPECT_EQ(f->colourOf(row, 1, 3), 0x000080);
    EXPECT_EQ(f->colourOf(row, 2, 0), -1);
}

// Numbers shown again and again (every scroll step shows the whole page anew) come out the same
// each time, each under its own column's picture, whatever came before, in any thread.
TEST(ListFormat, RepeatedNumbersShowUnderTheirOwnPictures)
{
    const auto f = ListFormat::parse(QStringLiteral("40R(2)~Tenths~@n_9.1@40R(2)~Whole~@n_8@"));
    ASSERT_TRUE(f);
    // n tenths: "@n_9.1" shows it as it is, "@n_8" rounded half away from zero, no grouping.
    const auto expected = [](int n) {
        const int m = n < 0 ? -n : n;
        const QString sign = n < 0 ? QStringLiteral("-") : QString();
        const int whole = (m + 5) / 10;
        return QStringList{sign + QStringLiteral("%1.%2").arg(m / 10).arg(m % 10),
                           (whole ? sign : QString()) + QString::number(whole)};
    };
    // Every n from `from` to `to` (both included) by `step`, three times over.
    const auto showAll = [&](int from, int to, int step, int *wrong) {
        for (int pass = 0; pass < 3; ++pass)
            for (int n = from; step > 0 ? n <= to : n >= to; n += step) {
                const QVariant v = QVariant::fromValue(rt::Decimal::fromScaled(n, 1));
                if (f->formatRow({v, v}) != expected(n))
                    ++*wrong;
            }
    };
    int wrong = 0;
    showAll(-3000, 3000, 1, &wrong);
    int wrongThere = 0;
    std::thread other(showAll, 3000, -3000, -7, &wrongThere);
    showAll(3000, -3000, -1, &wrong);
    other.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongThere, 0);

    // The same value with more places, and a value too large to hold.
    const QVariant twoPlaces = QVariant::fromValue(rt::Decimal::fromScaled(-2550, 3));
    EXPECT_EQ(f->formatRow({twoPlaces, twoPlaces}), (QStringList{"-2.6", "-3"}));
    const QVariant tooLarge = QVariant::fromValue(rt::Decimal::fromScaled(1, rt::Decimal::MaxPlaces + 1));
    EXPECT_EQ(f->formatRow({tooLarge, tooLarge}), (QStringList{"#########", "########"}));
}

TEST(ListFormat, HeadersCanBeReplacedInOrder)
{
    auto f = ListFormat::parse(QStringLiteral("24L(2)|~Code~@s4@100L(2)|~Description~@s25@"));
    ASSERT_TRUE(f);
    f->setHeaders({"Kode", "Beskrywing"});
    EXPECT_EQ(f->headers(), (QStringList{"Kode", "Beskrywing"}));
}

TEST(ListFormat, RefusesMalformedFormatsAndNamesThePlace)
{
    const struct
    {
        const char *format;
        const char *mentions;
    } bad[] = {
        {"", "empty"},
        {"L(2)|~Code~@s4@", "width"},
        {"24X(2)|~Code~@s4@", "L, R, C or D"},
        {"24L(2|~Code~@s4@", "indent"},
        {"24L(2)|~Code@s4@", "closing ~"},
        {"24L(2)|~Code~@s4", "closing @"},
        {"24L(2)|~Code~@q4@", "not a valid picture"},
        {"24L(2)|~Code~@s4@100L(2)Q~Name~@s25@", "column 2"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.format);
        QString error;
        EXPECT_FALSE(ListFormat::parse(QString::fromUtf8(b.format), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.mentions))) << error.toStdString();
    }
}
