#include "base/services/proqclass.h"

#include <cstring>

#include <gtest/gtest.h>

#include "base/services/fieldqueue.h"
#include "messagecatcher.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

using zrv01::FieldQueue;

namespace {

#pragma pack(push, 1)
struct CropRow
{
    qint32 number;
    char name[10];
    unsigned char price[7];     // DECIMAL(13,2)
    unsigned char planted[4];   // DATE: day, month, 16-bit year
    double area;
};
#pragma pack(pop)

class RecordCopies : public ::testing::Test
{
protected:
    RecordCopies()
        : decl(rt::FileDeclBuilder(QStringLiteral("MrCropTest"), QStringLiteral("CT"), QStringLiteral("Crops"))
                   .diskName(dir.file(QStringLiteral("CROPTEST")))
                   .field(QStringLiteral("CT:Number"), rt::FieldType::Long)
                   .string(QStringLiteral("CT:Name"), 10)
                   .decimal(QStringLiteral("CT:Price"), 7, 2)
                   .field(QStringLiteral("CT:Planted"), rt::FieldType::Date)
                   .field(QStringLiteral("CT:Area"), rt::FieldType::Real)
                   .key(QStringLiteral("CT:NumberKey"), {"CT:Number"}, rt::KeyPrimary | rt::KeyUnique)
                   .build(sizeof(CropRow)))
    {
    }

    FieldQueue queueOf(const QList<QStringList> &rows) const
    {
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        for (const QStringList &row : rows) {
            q.clearRecord();
            for (int f = 0; f < row.size(); ++f)
                q.setValue(f, row[f]);
            q.add();
        }
        return q;
    }

    QList<QStringList> rowsOf(FieldQueue q) const
    {
        QList<QStringList> rows;
        for (qsizetype i = 0; i < q.records(); ++i) {
            q.get(i);
            QStringList row;
            for (int f = 0; f < q.fieldCount(); ++f)
                row.append(q.value(f));
            rows.append(row);
        }
        return rows;
    }

    QList<QStringList> fileRows()
    {
        rt::RecordFile file(decl);
        FieldQueue q = FieldQueue::fromRecordLayout(decl);
        PROQCLASS util;
        EXPECT_TRUE(util.COPYFROMFILE(file, q, false));
        return rowsOf(q);
    }

    rt::test::TempDir dir;
    rt::FileDecl decl;
    const QString march1 = QString::number(rt::dayNumber(2024, 3, 1));
};

TEST_F(RecordCopies, EveryFieldRoundTripsThroughTheFile)
{
    const QList<QStringList> rows = {{"1", "Apples", "12.50", march1, "2.5"},
                                     {"2", QStringLiteral("P\u00eare"), "-0.75", "0", "0"}};
    FieldQueue q = queueOf(rows);
    rt::RecordFile file(decl);
    PROQCLASS util;
    ASSERT_TRUE(util.COPYTOFILE(file, q, true));
    EXPECT_FALSE(file.isOpen());

    // The stored record holds the fields in their packed forms.
    rt::RecordFile check(decl);
    ASSERT_TRUE(check.open());
    check.set(0);
    ASSERT_TRUE(check.next());
    const auto *row = reinterpret_cast<const CropRow *>(check.buffer());
    EXPECT_EQ(QByteArray(row->name, 10), QByteArray("Apples    "));
    EXPECT_EQ(rt::Decimal::fromPackedBcd(row->price, 7, 2), rt::Decimal::fromScaled(1250, 2));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(row->planted), 4), QByteArray("\x01\x03\xe8\x07", 4));
    EXPECT_EQ(row->area, 2.5);
    check.close();

    EXPECT_EQ(fileRows(), rows);
}

TEST_F(RecordCopies, EmptyingFirstReplacesOtherwiseAdds)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue first = queueOf({{"1", "Apples"}});
    FieldQueue second = queueOf({{"2", "Pears"}});
    ASSERT_TRUE(util.COPYTOFILE(file, first, false));
    ASSERT_TRUE(util.COPYTOFILE(file, second, false));
    EXPECT_EQ(fileRows().size(), 2);
    ASSERT_TRUE(util.COPYTOFILE(file, second, true));
    const QList<QStringList> rows = fileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], QStringLiteral("Pears"));
}

TEST_F(RecordCopies, RefusedEntryLeavesTheFileAsItWas)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    FieldQueue before = queueOf({{"7", "Plums"}});
    ASSERT_TRUE(util.COPYTOFILE(file, before, false));

    MessageCatcher messages;
    FieldQueue clash = queueOf({{"1", "Apples"}, {"1", "Again"}});
    EXPECT_FALSE(util.COPYTOFILE(file, clash, true));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("#2 Add File MrCropTest - ")));
    const QList<QStringList> rows = fileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], QStringLiteral("Plums"));
}

TEST_F(RecordCopies, FailuresAreReported)
{
    rt::RecordFile file(decl);
    PROQCLASS util;
    MessageCatcher messages;
    FieldQueue tooShort({{QStringLiteral("Q:Number"), zrv01::QueueFieldKind::Number, 0, 0}});
    EXPECT_FALSE(util.COPYTOFILE(file, tooShort, false));
    EXPECT_FALSE(util.COPYFROMFILE(file, tooShort, false));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("FileQ Size less than %1").arg(sizeof(CropRow)));

    // A file that does not exist yet copies nothing and empties the queue.
    FieldQueue q = queueOf({{"3", "Kept?"}});
    EXPECT_TRUE(util.COPYFROMFILE(file, q, false));
    EXPECT_EQ(q.records(), 0);

    ASSERT_TRUE(util.COPYTOFILE(file, q, false));
    EXPECT_FALSE(util.COPYFROMFILE(file, q, false, QStringLiteral("CT:Number > 1")));
    EXPECT_TRUE(messages.shownWithTitle(QStringLiteral("Evaluate Error")));
}

} // namespace
