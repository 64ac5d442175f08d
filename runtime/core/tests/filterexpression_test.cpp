// Filter expressions: the texts that list filters use, evaluated over buffer values and turned
// into SQL whose values are all bound, so quotes, ";" and "--" in a value are only data.
#include "runtime/core/filterexpression.h"

#include "runtime/core/daynumber.h"

#include <map>

#include <sqlite3.h>

#include <gtest/gtest.h>

using rt::FilterExpression;

namespace {

// Fields of a grade row (columns of the filtered table) and of two other buffers.
class Fields : public rt::FilterResolver
{
public:
    struct F { QString name; QVariant value; bool text; QByteArray column; };
    std::vector<F> fields = {
        {"Grade:CropNumber", qint64(7), false, "CropNumber"},
        {"Grade:Name", QString("Extra Class  "), true, "Name"},
        {"Crop:CropNumber", qint64(7), false, {}},
        {"DelnH:DeliveryType", QString(""), true, {}},
        {"DelnH:Count", qint64(0), false, {}},
    };
    int field(const QString &name) override
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    QVariant value(int f) const override { return fields[size_t(f)].value; }
    bool isText(int f) const override { return fields[size_t(f)].text; }
    QByteArray sqlExpression(int f) const override { return fields[size_t(f)].column; }
    void set(const QString &name, const QVariant &v) { fields[size_t(field(name))].value = v; }
};

bool eval(Fields &f, const QString &text)
{
    QString error;
    auto e = FilterExpression::compile(text, f, &error);
    EXPECT_TRUE(e) << qPrintable(text) << ": " << qPrintable(error);
    return e && e->evaluate();
}

} // namespace

TEST(FilterExpression, EvaluatesTheFilterTextsOfLists)
{
    Fields f;
    const struct { const char *text; bool expected; } cases[] = {
        {"(Grade:CropNumber = Crop:CropNumber)", true},
        {"(~DelnH:DeliveryType)", true},
        {"~DelnH:Count AND Grade:CropNumber >= 7", true},
        {"Grade:CropNumber <> 7 OR NOT (Grade:Name = 'Extra Class')", false},
        {"Grade:Name = 'Extra Class'", true},             // trailing blanks do not count
        {"Grade:Name = 'extra class'", false},            // letter case does
        {"UPPER(Grade:Name) = 'EXTRA CLASS'", true},
        {"MATCH(Grade:Name, 'Ex*Cl?ss')", true},
        {"MATCH(Grade:Name, 'ex*', 10)", true},
        {"MATCH(Grade:Name, 'ex*')", false},
        {"MATCH(Grade:Name, '^Ext', 1)", true},
        {"INRANGE(Grade:CropNumber, 1, 7)", true},
        {"INRANGE(Grade:CropNumber, 8, 9)", false},
        {"INLIST(Grade:CropNumber, 3, 5, 7)", true},
        {"INLIST(Grade:Name, 'A', 'B')", false},
        {"Grade:CropNumber = '7'", true},                 // a text that reads as a number
        {"Grade:CropNumber > 6.5 and grade:cropnumber < 7.5", true},
        {"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eval(f, QString::fromUtf8(c.text)), c.expected);
    }
    // Values are read when the filter is evaluated, not when it is compiled.
    auto parent = FilterExpression::compile("Grade:CropNumber = Crop:CropNumber", f);
    ASSERT_TRUE(parent);
    f.set("Crop:CropNumber", qint64(8));
    EXPECT_FALSE(parent->evaluate());
}

TEST(FilterExpression, FaultsAreReportedByName)
{
    Fields f;
    QString error;
    EXPECT_FALSE(FilterExpression::compile("(Grade:Colour = 'Red')", f, &error));
    EXPECT_TRUE(error.contains("Grade:Colour")) << qPrintable(error);
    const char *broken[] = {"(Grade:CropNumber = 7", "Grade:Name = 'open", "FOO(Grade:Name)",
                            "Grade:CropNumber = = 7", "INRANGE(Grade:CropNumber, 1)",
                            // a mode past what a whole number holds, or a fraction, is a bad argument
                            "MATCH('a', 'a', 99999999999)", "MATCH(Grade:Name, 'E*', -99999999999)",
                            "MATCH(Grade:Name, 'E*', 1.5)"};
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        error.clear();
        EXPECT_FALSE(FilterExpression::compile(QString::fromUtf8(text), f, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FilterExpression, SqlSelectsByLiteralValuesAndNeverRunsThem)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Grade(CropNumber INTEGER, Name TEXT);"
                               "INSERT INTO Grade VALUES(7, 'Extra Class'), (7, 'O''Brien'),"
                               "(8, 'a; DROP TABLE Grade; --'), (7, 'x'' OR ''1''=''1'), (9, 'Fresh*');",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    Fields f;
    auto count = [&](const QString &text) {
        auto e = FilterExpression::compile(text, f);
        EXPECT_TRUE(e) << qPrintable(text);
        QByteArray where;
        std::vector<QVariant> params;
        EXPECT_TRUE(e->toSql(&where, &params)) << qPrintable(text);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = "SELECT COUNT(*) FROM Grade WHERE " + where;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sql.constData();
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::QString) {
                const QByteArray b = params[i].toString().toUtf8();
                sqlite3_bind_text(stmt, int(i) + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else if (params[i].typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, int(i) + 1, params[i].toDouble());
            } else {
                sqlite3_bind_int64(stmt, int(i) + 1, params[i].toLongLong());
            }
        }
        int n = -1;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    const struct { const char *text; int rows; } cases[] = {
        {"Grade:Name = 'a; DROP TABLE Grade; --'", 1},
        {"Grade:Name = 'O''Brien'", 1},
        {"Grade:Name = 'x'' OR ''1''=''1'", 1},
        {"Grade:Name = 'nothing'' OR 1=1 --'", 0},
        {"(Grade:CropNumber = Crop:CropNumber)", 3},
        {"(Grade:CropNumber = Crop:CropNumber) AND ~DelnH:DeliveryType", 3},
        {"MATCH(Grade:Name, 'Fresh*')", 1},
        {"MATCH(Grade:Name, 'EXTRA*', 10)", 1},
        {"INLIST(Grade:CropNumber, 8, 9)", 2},
        {"NOT INRANGE(Grade:CropNumber, 7, 8)", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count(QString::fromUtf8(c.text)), c.rows);
    }
    // A value from another buffer is bound too.
    f.set("Crop:CropNumber", QString("7 OR 1=1"));
    EXPECT_EQ(count("Grade:Name = Crop:CropNumber"), 0);
    EXPECT_EQ(count("Grade:CropNumber >= 0"), 5);   // the table is still there
    // A regular expression has no SQL form: the caller evaluates each row instead.
    auto re = FilterExpression::compile("MATCH(Grade:Name, '^E', 1)", f);
    QByteArray where;
    std::vector<QVariant> params;
    EXPECT_FALSE(re->toSql(&where, &params));
    sqlite3_close(db);
}

// Nesting is refused past a fixed depth with the place it went too deep, long before the stack
// of a procedure thread runs out; long runs of AND/OR are not nesting and stay whole.
TEST(FilterExpression, DeepNestingIsRefusedWithItsPositionNeverACrash)
{
    Fields f;
    const int most = FilterExpression::MaxNesting;
    const auto nested = [](int depth, const QString &open, const QString &close) {
        return open.repeated(depth) + QStringLiteral("Grade:CropNumber = 7") + close.repeated(depth);
    };
    const struct { QString text; bool accepted; qsizetype position; } cases[] = {
        {nested(most, "(", ")"), true, 0},
        {nested(most + 1, "(", ")"), false, most + 1},
        {nested(20000, "(", ")"), false, most + 1},
        {QStringLiteral("~").repeated(30000) + QStringLiteral("DelnH:Count"), false, most + 1},
        {nested(most, "~", ""), true, 0},
        {nested(2000, "UPPER(", ")"), false, most * 6 + 1},   // the 65th UPPER
        {nested(10000, "NOT (", ")"), false, 32 * 5 + 1},     // the 33rd NOT is level 65
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        QString error;
        auto e = FilterExpression::compile(c.text, f, &error);
        EXPECT_EQ(bool(e), c.accepted) << qPrintable(error);
        if (!c.accepted) {
            EXPECT_TRUE(error.contains(QStringLiteral("at character %1:").arg(c.position))) << qPrintable(error.right(80));
        }
    }

    QStringList terms;
    for (int i = 0; i < 100000; ++i)
        terms << QStringLiteral("Grade:CropNumber = %1").arg(i);   // only the 8th holds
    for (const char *word : {" OR ", " AND "}) {
        auto e = FilterExpression::compile(terms.join(QLatin1String(word)), f);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->evaluate(), QLatin1String(word) == QLatin1String(" OR "));
        QByteArray sql;
        std::vector<QVariant> params;
        EXPECT_TRUE(e->toSql(&sql, &params));
        EXPECT_EQ(params.size(), 100000u);
    }
}

// Dates and times are compared through their pictures: DEFORMAT reads a typed date into its day
// number, FORMAT writes a stored value as the picture shows it, LEFT drops the leading blanks a
// picture pads with, NULL asks whether a field holds a value at all.
TEST(FilterExpression, PicturesTurnTypedDatesAndTimesIntoStoredValues)
{
    Fields f;
    f.fields.push_back({"Deln:Date", qint64(rt::dayNumber(2024, 3, 15)), false, "Date"});
    f.fields.push_back({"Deln:Time", qint64((9 * 3600 + 5 * 60) * 100 + 1), false, "Time"});
    f.fields.push_back({"Deln:Nothing", QVariant(), false, {}});
    const struct { const char *text; bool expected; } cases[] = {
        {"Deln:Date = deformat('15/03/2024', @d6)", true},
        {"Deln:Date > deformat('14/03/2024', @d6)", true},
        {"Deln:Date < DEFORMAT('2024/03/15', @d10)", false},
        {"inrange(Deln:Date, deformat('01/03/2024', @d6), deformat('31/03/2024', @d6))", true},
        {"format(Deln:Date, @d10) = '2024/03/15'", true},
        {"format(Deln:Time, @t04) = '09:05:00'", true},
        {"format(Deln:Time, @t1) = ' 9:05'", true},
        {"left(format(Deln:Time, @t1)) = '9:05'", true},
        {"INLIST(left(format(Deln:Time, @t1)), '9:05', '10:00') <> 0", true},
        {"left('  ab', 3) = 'ab '", true},
        {"NULL(Deln:Nothing) = 1", true},
        {"NULL(Deln:Date) = 0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eval(f, QString::fromUtf8(c.text)), c.expected);
    }
    // A literal that its picture cannot read, or a picture that is none, is refused when compiled.
    for (const char *bad : {"Deln:Date = deformat('31/02/2024', @d6)", "format(Deln:Date, @x9) = ''",
                            "format(Deln:Date, Deln:Time) = ''"}) {
        QString error;
        EXPECT_FALSE(FilterExpression::compile(QString::fromUtf8(bad), f, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    // A typed date becomes a bound number in SQL; a formatted column has no SQL form.
    QByteArray where;
    std::vector<QVariant> params;
    auto e = FilterExpression::compile("Deln:Date = deformat('15/03/2024', @d6)", f);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->toSql(&where, &params));
    EXPECT_EQ(where, QByteArray("(Date = ?1)"));
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].toLongLong(), rt::dayNumber(2024, 3, 15));
    params.clear();
    auto t = FilterExpression::compile("format(Deln:Time, @t04) = '09:05:00'", f);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->toSql(&where, &params));
}
