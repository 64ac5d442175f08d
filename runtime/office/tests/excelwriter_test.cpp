/*
 * Writes small report documents as workbooks into a temporary folder and reads them back to check
 * cells, styles, encryption and failure. The sheet is parsed from the zip's XML by sheetCells, and
 * expectCells compares it in both directions, so missing and surplus cells both fail. An encrypted
 * workbook first goes through decryptOfficeFile and then the same path. Failures are read from the
 * current thread's error state, which has to be cleared before each attempt.
 */
#include "runtime/office/excelwriter.h"

#include <tuple>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "agiledecryptor.h"
#include "reportfixture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/officeerror.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/zipentries.h"

namespace {

using namespace rt::office;
using namespace rt::office::test;
using rt::test::fileBytes;
using rt::test::zipEntries;

// A cell as the sheet stores it: a number keeps its written digits, so the tests compare text and
// not rounded doubles.
struct Cell
{
    bool numeric = false;
    QString text;   // the string, or the number as written
};

// The first worksheet as cell reference -> cell, shared strings resolved.
std::map<QString, Cell> sheetCells(const std::map<QString, QByteArray> &zip)
{
    // Stays empty when the workbook has no shared strings part, which is valid for a sheet of
    // numbers.
    QStringList shared;
    const auto sst = zip.find(QStringLiteral("xl/sharedStrings.xml"));
    if (sst != zip.end()) {
        QXmlStreamReader xml(sst->second);
        while (!xml.atEnd()) {
            xml.readNext();
            // Cells refer to strings by position, so each si takes a place even without text.
            // Several t elements in one si are joined, as in text split into formatted runs.
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << QString();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                shared.last() += xml.readElementText();
        }
    }
    std::map<QString, Cell> cells;
    QXmlStreamReader xml(zip.at(QStringLiteral("xl/worksheets/sheet1.xml")));
    // Kept across iterations: the c element carries reference and type, and the v element that
    // follows carries the value. A cell without v, such as one with a style alone, does not enter
    // the map.
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // Type "s" makes the value an index into the shared strings; any other type is taken
            // as a number. An index out of range reads as an empty string and fails the
            // comparison.
            cells[ref] = type == QLatin1String("s") ? Cell{false, shared.value(v.toInt())} : Cell{true, v};
        }
    }
    return cells;
}

struct Expect
{
    const char *ref;
    bool numeric;
    const char *text;
};

// The sheet holds exactly the expected cells, of their types and values.
void expectCells(const std::map<QString, Cell> &cells, std::initializer_list<Expect> expected)
{
    // A missing cell ends this helper at once, before the count below, but not the test that
    // called it.
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.ref);
        const auto it = cells.find(QString::fromLatin1(e.ref));
        ASSERT_NE(it, cells.end());
        EXPECT_EQ(it->second.numeric, e.numeric);
        EXPECT_EQ(it->second.text, QString::fromUtf8(e.text));
    }
    // The loop looks up expected cells only; the count catches any that should not be there.
    EXPECT_EQ(cells.size(), expected.size());
}

// Covers how print positions become rows and columns, with numbers stored plain: "1234.5" in the
// cell, its grouping in the styles.
TEST(ExcelWriter, DetailLinesBecomeRowsWithNumericCells)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("PrintAgentOutstanding.xlsx"));
    ASSERT_TRUE(writeExcelWorkbook(twoPageReport(), path, QString()));

    const auto zip = zipEntries(fileBytes(path));
    ASSERT_TRUE(zip);
    const auto cells = sheetCells(*zip);

    // Columns: A codes, B names, C the centred title, D amounts (heading over its numbers).
    expectCells(cells, {
        {"C1", false, "Agent outstanding"},
        {"A2", false, "Code"}, {"B2", false, "Name"}, {"D2", false, "Amount"},
        {"A3", false, "A01"}, {"B3", false, "Blou Berg Boerdery & Seuns"}, {"D3", true, "1234.5"},
        {"A4", false, "B02"}, {"B4", false, "Kaap <Vrugte>"}, {"D4", true, "-75"},
        {"B5", false, "Total"}, {"D5", true, "1159.5"},
        // The page header is written again for the second page; page footers never.
        {"C6", false, "Agent outstanding"},
        {"A7", false, "Code"}, {"B7", false, "Name"}, {"D7", false, "Amount"},
        {"A8", false, "C03"}, {"B8", false, "Son & Maan"}, {"D8", true, "10"},
    });

    // Both number formats must be present: one with thousands grouping and one without, since the
    // cells themselves hold no formatting.
    const QByteArray styles = zip->at(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<name val=\"Arial\"/>"));
    EXPECT_TRUE(styles.contains("<name val=\"Times New Roman\"/>"));
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\""));
}

// Columns as a listing lays them out: a right-aligned number column ends one gap (60) before the
// left-aligned text column after it begins, headings too; texts are padded to their column.
TEST(ExcelWriter, NumbersBesideTextsAreCellsOfTheirOwnAndTextsLoseTheirPadding)
{
    OfficeDocument doc;
    auto &v = doc.items;
    // The number column runs from 1454 to 2208 and the text begins at 2268, 60 further on;
    // likewise 4420 + 754 is 5174, 60 before 5234. Such a narrow gap must still separate two
    // columns.
    v.push_back(item(1, 1454, 900, 754, "Nett Amt", BandKind::PageHeader, TextAlignment::Right));
    v.push_back(item(1, 2268, 900, 580, "Ref / DelN#", BandKind::PageHeader));
    v.push_back(item(1, 4420, 900, 754, "Amount Paid", BandKind::PageHeader, TextAlignment::Right));
    v.push_back(item(1, 5234, 900, 232, "Acc", BandKind::PageHeader));
    // One row pads its texts at the end and the other at the start, so trimming is tried on both
    // sides; the accented letter checks the encoding.
    for (const auto &[y, nett, nettShown, ref, paid, paidShown, acc] :
         {std::tuple{1200, 24207.43, "24,207.43", "EFT01     ", 1500.0, "1,500.00", "K\u00d4  "},
          std::tuple{1400, 310.1, "310.10", "  DN 7", 0.5, "0.50", "BANK"}}) {
        TextItem n = item(1, 1454, y, 754, nettShown, BandKind::Detail, TextAlignment::Right);
        n.isNumber = true;
        // The cell has to come from this value and not from the shown text: "24,207.43" is
        // expected as 24207.43.
        n.value = nett;
        n.decimals = 2;
        n.grouped = true;
        v.push_back(n);
        v.push_back(item(1, 2268, y, 580, ref, BandKind::Detail));
        // Copied to keep the number flags, alignment and width; position, shown text and value
        // must then all be replaced, or the second amount would repeat the first.
        TextItem p = n;
        p.x = 4420;
        p.text = QString::fromLatin1(paidShown);
        p.value = paid;
        v.push_back(p);
        v.push_back(item(1, 5234, y, 232, acc, BandKind::Detail));
        v.push_back(item(1, 5600, y, 300, "   ", BandKind::Detail));   // a blank field writes no cell
    }
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("PrintAgentPayments.xlsx"));
    ASSERT_TRUE(writeExcelWorkbook(doc, path, QString()));
    const auto zip = zipEntries(fileBytes(path));
    ASSERT_TRUE(zip);
    const auto cells = sheetCells(*zip);

    // Twelve cells in all: one written for the blank field at 5600 would be a thirteenth and fail
    // the count.
    expectCells(cells, {
        {"A1", false, "Nett Amt"}, {"B1", false, "Ref / DelN#"}, {"C1", false, "Amount Paid"}, {"D1", false, "Acc"},
        {"A2", true, "24207.43"},  {"B2", false, "EFT01"},       {"C2", true, "1500"},         {"D2", false, "K\u00d4"},
        {"A3", true, "310.1"},     {"B3", false, "DN 7"},        {"C3", true, "0.5"},          {"D3", false, "BANK"},
    });
}

// Checks the file from outside, without and with the password, and then that the decrypted package
// is the workbook itself.
TEST(ExcelWriter, PasswordEncryptsTheWorkbook)
{
    rt::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("locked.xlsx"));
    ASSERT_TRUE(writeExcelWorkbook(twoPageReport(), path, QStringLiteral("Wagwoord-7")));
    const QByteArray file = fileBytes(path);
    EXPECT_FALSE(zipEntries(file));  // no readable zip without the password

    QByteArray package;
    QString why;
    ASSERT_EQ(decryptOfficeFile(file, QStringLiteral("Wagwoord-7"), package, &why), Decrypted::Ok)
        << why.toStdString();
    const auto zip = zipEntries(package);
    ASSERT_TRUE(zip);
    // If D3 were missing, the lookup would give an empty cell, and the comparison would still
    // fail.
    EXPECT_EQ(sheetCells(*zip)[QStringLiteral("D3")].text, QStringLiteral("1234.5"));

    // Case counts in passwords, and an empty password is answered as a wrong one, not as a corrupt
    // file.
    EXPECT_EQ(decryptOfficeFile(file, QStringLiteral("wagwoord-7"), package), Decrypted::WrongPassword);
    EXPECT_EQ(decryptOfficeFile(file, QString(), package), Decrypted::WrongPassword);
}

TEST(ExcelWriter, FailureWritesNothing)
{
    rt::test::TempDir dir;
    // Both ways of writing are tried, plain and encrypted, since each must report the failure
    // alike.
    for (const QString &password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        // The error state belongs to the thread and outlives a call; without this the second round
        // could pass on the error of the first.
        rt::ThreadContext::current().clearError();
        // The parent folder does not exist, and the writer must not create it.
        const QString path = dir.file(QStringLiteral("missing/folder/x.xlsx"));
        EXPECT_FALSE(writeExcelWorkbook(twoPageReport(), path, password));
        EXPECT_EQ(rt::ThreadContext::current().errorCode(), static_cast<int>(OfficeError::WriteFailed));
        EXPECT_TRUE(rt::ThreadContext::current().errorText().contains(path));
        EXPECT_FALSE(QFile::exists(path));
    }
    // The whole folder is listed, so a leftover temporary file or a newly made "missing" folder
    // would fail as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

} // namespace
