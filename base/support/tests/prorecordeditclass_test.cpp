// The record editor's field list: rows per element of arrays, groups and fields over others,
// names and subscripts from SETFIELD, hiding and disabling, and the refusals.
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "base/dictionary/tests/messageboxes.h"
#include "base/support/prorecordeditclass.h"
#include "base/support/recordgroup.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/procedurethreads.h"

namespace {

using rt::FieldType;

// Code STRING(4), Amount REAL[12], a group Pair of two LONGs, Total LONG over the group's first,
// Matrix SHORT[2,3].
std::vector<RecordLayoutField> layout()
{
    // Each entry gives name, type, byte offset and size; the sixth value is the element count and
    // a final true marks a group. Amount's 12 elements of 8 bytes fill 4 to 100, Pair spans 100 to
    // 108, and Matrix's six shorts end at 120, the buffer size the tests allocate. Total sits at
    // 104, the same bytes as Second.
    return {
        {"T:CODE", FieldType::String, 0, 4},
        {"T:AMOUNT", FieldType::Real, 4, 8, 0, 12},
        {"T:PAIR", FieldType::String, 100, 8, 0, 1, true},
        {"T:FIRST", FieldType::Long, 100, 4},
        {"T:SECOND", FieldType::Long, 104, 4},
        {"T:TOTAL", FieldType::Long, 104, 4},
        {"T:MATRIX", FieldType::Short, 108, 2, 0, 6},
    };
}

} // namespace

TEST(RecordEditorFields, OneRowPerElementWithGroupsAndSharedStorage)
{
    std::vector<unsigned char> buffer(120, 0);
    RecordGroup record(buffer.data(), int(buffer.size()), layout());
    PRORECORDEDITCLASS editor;
    RecordFieldQ fields;
    FieldRefQ index;
    ASSERT_TRUE(editor.BUILDRECORDFIELDQ(record, fields, &index));
    // One row for Code, 12 for Amount, three for Pair with First and Second, one for Total and six
    // for Matrix: 23 rows.
    ASSERT_EQ(fields.size(), 1u + 12 + 3 + 1 + 6);
    EXPECT_EQ(fields[0].FIELDNAME, QStringLiteral("Code"));
    // Without a SETFIELD the element number is appended with two digits; the bracketed subscripts
    // appear once dimensions have been given.
    EXPECT_EQ(fields[1].FIELDNAME, QStringLiteral("Amount_01"));
    EXPECT_EQ(fields[12].FIELDNAME, QStringLiteral("Amount_12"));
    EXPECT_EQ(fields[12].DIMNO, 12);
    EXPECT_EQ(fields[12].FIELDNO, 2);
    EXPECT_EQ(fields[12].NOOFDIMS, 12);
    // ISOVER and SAMEAS hold field numbers counted from 1 in layout order, not row positions: Pair
    // is 3, First 4, Second 5 and Total 6, although their rows here are 13 to 16. ISOVER points
    // forward to a later field on the same bytes, SAMEAS back to the earlier one, and 0 means
    // none.
    const RECORDFIELDQTYPE &pair = fields[13], &first = fields[14], &second = fields[15], &total = fields[16];
    EXPECT_TRUE(pair.ISGROUP);
    EXPECT_EQ(pair.ISOVER, 4);         // the group begins with its first member
    EXPECT_EQ(first.SAMEAS, 3);
    EXPECT_EQ(second.ISOVER, 6);       // Total is declared over Second
    EXPECT_EQ(total.SAMEAS, 5);
    EXPECT_EQ(total.ISOVER, 0);
    ASSERT_EQ(index.size(), fields.size());
    // The index is ordered by lower-case label, so t:amount comes ahead of t:code although Code is
    // declared first.
    EXPECT_EQ(index.front().FIELDLABEL, QStringLiteral("t:amount"));
    EXPECT_EQ(index.front().SEQNO, 2);
}

TEST(RecordEditorFields, NamesSubscriptsHidingAndDisabling)
{
    std::vector<unsigned char> buffer(120, 0);
    RecordGroup record(buffer.data(), int(buffer.size()), layout());
    PRORECORDEDITCLASS editor;
    editor.INIT(nullptr, 0, record, QStringLiteral("Test"));
    editor.SETFIELD(QStringLiteral("T:Amount"), QStringLiteral("REAL"), QStringLiteral("@n10.2"), QString(), 12);
    // The trailing numbers are the dimensions, 2 by 3, which turn the flat six elements of the
    // layout into two subscripts.
    editor.SETFIELD(QStringLiteral("T:Matrix"), QStringLiteral("SHORT"), QStringLiteral("@n6"), QString(), 2, 3);
    // The layout has no T:Whatever. The fourth argument carries the external name, whose part
    // before the bar matches T:CODE without regard to case, so row 0 takes the new name.
    editor.SETFIELD(QStringLiteral("T:Whatever"), QStringLiteral("STRING"), QStringLiteral("@s4"), QStringLiteral("t:code|x"));
    const RecordFieldQ &f = *editor.RECORDFIELDQ;
    EXPECT_EQ(f[1].FIELDNAME, QStringLiteral("Amount[1]"));
    EXPECT_EQ(f[12].FIELDNAME, QStringLiteral("Amount[12]"));
    EXPECT_EQ(f[12].FIELDPICTURE, QStringLiteral("@n10.2"));
    // Matrix starts at row 17, after Code, 12 Amounts, three Pair rows and Total. The last
    // subscript runs fastest, so element 4 is (2-1)*3+1, which gives [2,1].
    EXPECT_EQ(f[17 + 3].FIELDNAME, QStringLiteral("Matrix[2,1]"));   // element 4 of 2 by 3
    EXPECT_EQ(f[17 + 5].FIELDNAME, QStringLiteral("Matrix[2,3]"));
    EXPECT_EQ(f[0].FIELDNAME, QStringLiteral("Whatever"));           // found by its external name
    EXPECT_TRUE(f[0].ISSTRINGFIELD);
    EXPECT_FALSE(f[1].ISSTRINGFIELD);

    qint32 s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    // Element 24 is the last of 2 by 3 by 4: (2-1)*12 + (3-1)*4 + 4. The unused fourth dimension
    // is 0 and leaves its subscript at 0.
    EXPECT_EQ(editor.DIMSFROMDIMNO(24, 2, 3, 4, 0, &s1, &s2, &s3, &s4), QStringLiteral("[2,3,4]"));
    EXPECT_EQ(s1 * 100 + s2 * 10 + s3, 234);
    EXPECT_EQ(s4, 0);
    // 7 is 0*12 + 1*4 + 3, hence [1,2,3]; the subscript pointers may be left out.
    EXPECT_EQ(editor.DIMSFROMDIMNO(7, 2, 3, 4, 0), QStringLiteral("[1,2,3]"));

    editor.HIDEFIELD(QStringLiteral("T:AMOUNT"), true);
    // Hiding by label reaches all 12 elements of Amount, while disabling by label marks just the
    // first element of Matrix.
    editor.DISABLEFIELD(QStringLiteral("t:matrix"), true);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(f[size_t(i)].HIDDEN);
    EXPECT_FALSE(f[0].HIDDEN);
    EXPECT_TRUE(f[17].DISABLED);
    EXPECT_FALSE(f[18].DISABLED);
    editor.HIDEALL(false);
    EXPECT_FALSE(f[5].HIDDEN);
}

TEST(RecordEditorFields, ADimensionedGroupEndsTheList)
{
    std::vector<RecordLayoutField> fields = {
        {"T:CODE", FieldType::String, 0, 4},
        {"T:LINES", FieldType::String, 4, 8, 0, 3, true},
        {"T:AFTER", FieldType::Long, 28, 4},
    };
    std::vector<unsigned char> buffer(32, 0);
    RecordGroup record(buffer.data(), int(buffer.size()), fields);
    PRORECORDEDITCLASS editor;
    RecordFieldQ list;
    dicttest::MessageBoxes boxes;
    // The list keeps what came before the group. T:AFTER is a plain field but is dropped too,
    // because building stops at the group.
    EXPECT_FALSE(editor.BUILDRECORDFIELDQ(record, list));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Ignore rest of columns"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Dimensioned groups not implemented: T:LINES"));
}

TEST(RecordEditorFields, AnUnknownLabelShowsTheIndexAndChangesNothing)
{
    std::vector<unsigned char> buffer(120, 0);
    RecordGroup record(buffer.data(), int(buffer.size()), layout());
    PRORECORDEDITCLASS editor;
    editor.INIT(nullptr, 0, record);
    // A copy, not a reference, so that the rows can be compared after the call.
    const RecordFieldQ before = *editor.RECORDFIELDQ;
    bool ended = false;
    // SETFIELD shows a window and returns when that is closed, so it runs on a procedure thread
    // while the test thread looks for the window.
    ASSERT_TRUE(rt::ProcedureThreads::start([&] {
        editor.SETFIELD(QStringLiteral("T:Nothing"), QStringLiteral("LONG"), QStringLiteral("@n6"));
        ended = true;
    }));
    const QString title = QStringLiteral("SetField - Label not in buffer - FieldLabel: T:Nothing");
    ASSERT_TRUE(rt::test::pumpUntil([&] { return rt::test::topLevel(title) != nullptr; }));
    rt::test::topLevel(title)->close();
    // The lambda refers to locals of this test, so it must have finished before they go out of
    // scope.
    ASSERT_TRUE(rt::test::pumpUntil([&] { return ended; }));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(editor.RECORDFIELDQ->at(i).FIELDNAME, before[i].FIELDNAME);
        EXPECT_EQ(editor.RECORDFIELDQ->at(i).FIELDTYPE, before[i].FIELDTYPE);
    }
    rt::test::endProcedureThreads();
}
