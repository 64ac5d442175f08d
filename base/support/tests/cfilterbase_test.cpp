// The filter-expression builder: rows to one filter text with its connectors, conditions per
// operator and column type, value sets, and values that can never change what the filter does.
#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/support/cfilterbase.h"
#include "base/support/currentrecordfields.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/filterexpression.h"
#include "runtime/core/fixedstring.h"

namespace {

// Holds one builder with four columns and the operator tables it points to. A test passes rows to
// generate() and compares the text; the syntax is the runtime's own unless the test calls
// use(true).
class FilterBuilder : public ::testing::Test
{
protected:
    void SetUp() override { use(false); }

    // Switches the syntax flag and both operator tables together. Changing only one would build
    // the filter from templates of the other syntax.
    void use(bool sql)
    {
        filter.USESQL = sql;
        general = CFILTERBASE::generalOperators(sql);
        typed = CFILTERBASE::typedOperators(sql);
        // The builder is given the addresses of the fixture's own vectors, so these must stay
        // alive while it generates.
        filter.COLOPEQREF = &general;
        filter.COLOPEEXQREF = &typed;
        // Each entry gives the name a row uses, the field written into the filter, the type, the
        // picture and a case-sensitive flag. With that flag Code compares 'Ab' as typed, while
        // Description is compared in upper case.
        filter.COLFILTERQ->assign({
            {"Description", "Land:Description", CFILTERBASE::TextType, "@s25", 0},
            {"Number", "Land:LandNumber", 3, "@n13", 0},
            {"Code", "Land:LandCode", CFILTERBASE::TextType, "@s4", 1},
            {"Date", "DelnH:DNDate", CFILTERBASE::DateType, "@d17", 0},
        });
    }

    // Replaces all earlier rows, so calls within a test do not build on each other. The flag
    // passed back is GENERATEFILTER's result, which tells a finished filter from one that was
    // refused.
    QString generate(std::vector<FilterRow> rows, bool *complete = nullptr)
    {
        *filter.FILTERQ = std::move(rows);
        const bool done = filter.GENERATEFILTER();
        if (complete)
            *complete = done;
        return filter.SQLFILTERSTR;
    }

    CFILTERBASE filter;
    std::vector<FilterOperator> general;
    std::vector<FilterTypedOperator> typed;
};

} // namespace

TEST_F(FilterBuilder, RowsBecomeOneFilterWithTheirConnectors)
{
    bool complete = false;
    // The pattern's value is upper-cased along with the column, so "ab" becomes 'AB*'. The number
    // is written without quotes, and DONE adds the closing bracket.
    EXPECT_EQ(generate({{"Description", "Begins With", "ab", "AND"}, {"Number", "Greater Than", "100", "DONE"}}, &complete),
              QStringLiteral("( MATCH(upper(Land:Description) , 'AB*') AND Land:LandNumber > 100)"));
    EXPECT_TRUE(complete);

    EXPECT_EQ(generate({}, &complete), QString());
    EXPECT_FALSE(complete);
    // A last row that ends in AND still expects another one, so no text is given at all rather
    // than half a filter.
    EXPECT_EQ(generate({{"Number", "Equal", "1", "AND"}}, &complete), QString());
    EXPECT_FALSE(complete);

    // The bracket belongs to the connector after a row: "AND (..." opens a group before row 2 and
    // "...) DONE" closes both the group and the filter.
    EXPECT_EQ(generate({{"Number", "Equal", "1", "AND (..."},
                        {"Number", "Equal", "2", "OR"},
                        {"Number", "Equal", "3", "...) DONE"}}),
              QStringLiteral("( Land:LandNumber = 1 AND ( Land:LandNumber = 2 OR Land:LandNumber = 3 ))"));
    EXPECT_EQ(generate({{"Number", "Equal", "1", "OR (..."},
                        {"Number", "Equal", "2", "...) AND"},
                        {"Number", "Equal", "3", "DONE"}}),
              QStringLiteral("( Land:LandNumber = 1 OR ( Land:LandNumber = 2 ) AND Land:LandNumber = 3)"));
    // An unknown column or operator adds no condition; the connector is still written.
    EXPECT_EQ(generate({{"Nothing", "Equal", "1", "AND"}, {"Number", "Equal", "2", "DONE"}}),
              QStringLiteral("( AND Land:LandNumber = 2)"));
}

TEST_F(FilterBuilder, ConditionsPerOperatorAndColumn)
{
    // IN splits its value at commas and spaces, so "x,y z" gives three items. Between accepts
    // "and" or a comma; the single value "19" gives no condition, yet the filter counts as
    // complete with the text "()".
    const struct
    {
        const char *column, *op, *value, *condition;
    } cases[] = {
        {"Description", "Equal", "o'neil", "( upper(Land:Description)  = 'O''NEIL')"},
        {"Code", "Equal", "Ab", "( Land:LandCode = 'Ab')"},
        {"Description", "IN", "x,y z", "( INLIST(upper(Land:Description) , 'X','Y','Z') <> 0)"},
        {"Number", "IN", "1, 2,3", "( INLIST(Land:LandNumber, 1,2,3) <> 0)"},
        {"Number", "Between", "1 and 9", "( INRANGE(Land:LandNumber, 1, 9))"},
        {"Number", "Between", "19", "()"},
        {"Description", "Between", "a,c", "( upper(Land:Description)  >= 'A' AND upper(Land:Description)  <= 'C')"},
        {"Date", "Not Less or Equal", "2024/03/05", "( DelnH:DNDate > deformat('2024/03/05', @d17))"},
        {"Description", "Is Null", "", "( NULL(upper(Land:Description) ) = 1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.value);
        bool complete = false;
        EXPECT_EQ(generate({{c.column, c.op, c.value, "DONE"}}, &complete), QString::fromUtf8(c.condition));
        EXPECT_TRUE(complete);
    }
}

TEST_F(FilterBuilder, ValuesNeverChangeWhatTheFilterDoes)
{
    // An apostrophe cannot end a pattern's literal: it is doubled there too.
    EXPECT_EQ(generate({{"Description", "Contains", "x') OR MATCH(Land:Description, '", "DONE"}}),
              QStringLiteral("( MATCH(upper(Land:Description) , '*X'') OR MATCH(LAND:DESCRIPTION, ''*'))"));
    // A number column takes numbers only.
    const char *bad[] = {"100 OR 1=1", "1; x", "abc"};
    for (const char *value : bad) {
        SCOPED_TRACE(value);
        // Starts as true so that the check for false proves the call has set it.
        bool complete = true;
        EXPECT_EQ(generate({{"Number", "Greater Than", value, "DONE"}}, &complete), QString());
        EXPECT_FALSE(complete);
        EXPECT_TRUE(filter.lastError().contains(QLatin1String("not a number"))) << filter.lastError().toStdString();
    }
    // One bad item is enough to refuse the whole list; the good ones are not kept.
    bool complete = true;
    EXPECT_EQ(generate({{"Number", "IN", "1,2 OR 1", "DONE"}}, &complete), QString());
    EXPECT_FALSE(complete);
    EXPECT_EQ(generate({{"Date", "Equal", "2024/03/05') OR (1", "DONE"}}, &complete), QString());
    EXPECT_FALSE(complete);
}

TEST_F(FilterBuilder, SqlBindsEveryValueAndEscapesWildcards)
{
    use(true);
    bool complete = false;
    // Values leave the text and become question marks, filled from SQLPARAMETERS in row order: one
    // for the pattern, two for BETWEEN and two for IN, five in all.
    EXPECT_EQ(generate({{"Description", "Begins With", "50%_off", "AND"},
                        {"Number", "Between", "1,9", "OR"},
                        {"Code", "IN", "a,b", "DONE"}},
                       &complete),
              QStringLiteral("( Land:Description LIKE ? ESCAPE '\\' AND Land:LandNumber BETWEEN ? AND ? OR "
                             "Land:LandCode IN (?, ?))"));
    EXPECT_TRUE(complete);
    ASSERT_EQ(filter.SQLPARAMETERS.size(), 5u);
    // The typed % and _ are escaped so that they match themselves; only the % added at the end is
    // a wildcard. The value is upper-cased here although the column is not wrapped in upper().
    EXPECT_EQ(filter.SQLPARAMETERS[0].toString(), QStringLiteral("50\\%\\_OFF%"));
    EXPECT_EQ(filter.SQLPARAMETERS[1].toDouble(), 1.0);
    EXPECT_EQ(filter.SQLPARAMETERS[2].toDouble(), 9.0);
    EXPECT_EQ(filter.SQLPARAMETERS[3].toString(), QStringLiteral("a"));
    EXPECT_EQ(filter.SQLPARAMETERS[4].toString(), QStringLiteral("b"));

    EXPECT_EQ(generate({{"Description", "Equal", "o'neil", "DONE"}}), QStringLiteral("( Land:Description = ?)"));
    // One parameter, not six: each generation starts the list afresh, so it matches the question
    // marks of the latest text.
    ASSERT_EQ(filter.SQLPARAMETERS.size(), 1u);
    EXPECT_EQ(filter.SQLPARAMETERS[0].toString(), QStringLiteral("O'NEIL"));
    // Number columns are checked in this syntax too, although the value would only be bound.
    EXPECT_EQ(generate({{"Number", "Equal", "1 OR 1=1", "DONE"}}, &complete), QString());
    EXPECT_FALSE(complete);
}

TEST_F(FilterBuilder, ResetAndCaseSensitivity)
{
    // Overrides the column's own flag: Description loses its upper() and "ab" keeps its case.
    filter.SETCASESENSITIVE(true);
    EXPECT_EQ(generate({{"Description", "Equal", "ab", "DONE"}}), QStringLiteral("( Land:Description = 'ab')"));
    // Both are set to the opposite of what RESET gives, so the checks below can see it change
    // them.
    filter.SAVED = 1;
    filter.ISNEW = 0;
    filter.RESET();
    EXPECT_TRUE(filter.FILTERQ->empty());
    EXPECT_EQ(filter.SAVED, 0);
    EXPECT_EQ(filter.ISNEW, 1);
}

TEST_F(FilterBuilder, TheRuntimeEvaluatesTheFilterOverTheRecord)
{
    const QString text =
        generate({{"Description", "Begins With", "to", "AND"}, {"Number", "Greater Than", "100", "DONE"}});
    zrv01::DictionaryInit();
    // A reference to the record that the compiled filter reads its fields from. The loop below
    // only has to change it; the expression is compiled once and evaluated for every case.
    MrLandRecord &land = zrv01::record<MrLandRecord>(zrv01::FileId::MrLand);
    zrv01::CurrentRecordFields fields;
    QString error;
    auto expression = rt::FilterExpression::compile(text, fields, &error);
    ASSERT_TRUE(expression) << error.toStdString();
    // Each failing case breaks one condition: 100 is not greater than 100, and "Stop" contains
    // "to" but does not begin with it. "top" passes because both sides are compared in upper case.
    const struct
    {
        const char16_t *description;
        quint32 number;
        bool passes;
    } records[] = {{u"Top Block", 101, true}, {u"top", 500, true}, {u"Top Block", 100, false}, {u"Stop", 101, false}};
    for (const auto &r : records) {
        rt::toStringField(r.description, land.Description, sizeof land.Description);
        land.LandNumber = r.number;
        EXPECT_EQ(expression->evaluate(), r.passes);
    }
}

TEST(FilterOperators, TablesOfBothSyntaxes)
{
    EXPECT_EQ(CFILTERBASE::generalOperators(false).size(), 22u);
    EXPECT_EQ(CFILTERBASE::generalOperators(true).size(), 22u);
    EXPECT_EQ(CFILTERBASE::typedOperators(false).size(), 30u);
    const auto sql = CFILTERBASE::typedOperators(true);
    // Stops the test if the table is shorter, since the lines below read entries up to index 27.
    ASSERT_EQ(sql.size(), 28u);
    // Style 111 turns the date into yyyy/mm/dd text, whose alphabetical order is also date order,
    // so BETWEEN works on the strings.
    EXPECT_EQ(sql[2].OPERATOR, QStringLiteral("CONVERT(char(15), [COL], 111) BETWEEN '[PIC, @d10][V1]' AND '[PIC, @d10][V2]'"));
    EXPECT_EQ(sql[14].OPERATOR, QStringLiteral("CONVERT(char(15), [COL], 108) = '[PIC, @t04][VAL]'"));
    EXPECT_EQ(sql[27].OPERATOR, QStringLiteral("CONVERT(char(15), [COL], 108) NOT IN ([MV])"));
    EXPECT_EQ(CFILTERBASE::connectors().size(), 8);
}

namespace {

// A date and a time of a delivery, as the record layer hands them to a filter.
class DeliveryFields : public rt::FilterResolver
{
public:
    // Gives the number by which value() is later asked for the field, or -1 for an unknown name.
    // Names match in any case.
    int field(const QString &name) override
    {
        return name.compare(QLatin1String("DelnH:DNDate"), Qt::CaseInsensitive) == 0 ? 0
            : name.compare(QLatin1String("DelnH:Time"), Qt::CaseInsensitive) == 0   ? 1
                                                                                     : -1;
    }
    QVariant value(int f) const override { return f == 0 ? QVariant(date) : QVariant(time); }
    // Both fields are plain numbers to the filter, a day number and a time count.
    bool isText(int) const override { return false; }
    qint64 date = rt::dayNumber(2024, 3, 15);
    // Hundredths of a second since midnight, counted from 1: 9:05 is 32,700 seconds, so the value
    // is 3,270,001.
    qint64 time = (9 * 3600 + 5 * 60) * 100 + 1;   // 09:05
};

} // namespace

// The typed templates of dates and times run in the runtime: a typed date is read with the
// column's picture, a time is compared as the picture shows it.
TEST_F(FilterBuilder, DateAndTimeRowsSelectThroughTheColumnsPictures)
{
    // Replaces the fixture's columns. The picture decides how a typed value is read: with @d6 it
    // is day/month/year, unlike the year-first dates of the earlier tests.
    filter.COLFILTERQ->assign({
        {"Date", "DelnH:DNDate", CFILTERBASE::DateType, "@d6", 0},
        {"Time", "DelnH:Time", CFILTERBASE::TimeType, "@t1", 0},
    });
    // "9:05" and "09:05" must select the same time, and the two limits of Between may be joined by
    // a comma or by AND.
    const struct { const char *column, *op, *value; bool passes; } cases[] = {
        {"Date", "Equal", "15/03/2024", true},
        {"Date", "Not Equal", "15/03/2024", false},
        {"Date", "Greater Than", "14/03/2024", true},
        {"Date", "Not Less or Equal", "15/03/2024", false},   // the typed "Not less or Equal"
        {"Date", "Between", "01/03/2024, 31/03/2024", true},
        {"Date", "Not Between", "01/03/2024 AND 31/03/2024", false},
        {"Date", "IN", "14/03/2024,15/03/2024", true},
        {"Date", "Not IN", "14/03/2024", true},
        {"Time", "Equal", "9:05", true},
        {"Time", "Equal", "09:05", true},
        {"Time", "Less Than", "10:00", true},
        {"Time", "IN", "9:05 10:00", true},
    };
    DeliveryFields fields;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.op + " " + c.value);
        const QString text = generate({{c.column, c.op, c.value, "DONE"}});
        QString error;
        auto expression = rt::FilterExpression::compile(text, fields, &error);
        // Compiling is checked first because a null expression could not be evaluated; the message
        // shows the generated text with the error.
        ASSERT_TRUE(expression) << text.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(expression->evaluate(), c.passes) << text.toStdString();
    }
    // A date its picture cannot read makes no filter at all.
    bool complete = true;
    // The value has the right shape, but February 2024 has only 29 days. It is refused when the
    // filter is built, before anything is compiled.
    EXPECT_TRUE(generate({{"Date", "Equal", "31/02/2024", "DONE"}}, &complete).isEmpty());
    EXPECT_FALSE(complete);
    EXPECT_FALSE(filter.lastError().isEmpty());
}
