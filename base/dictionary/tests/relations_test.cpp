// The relation rules over the real files: each case builds a few records, changes or deletes a
// parent through its relation manager, and checks the outcome, the message and every row that
// must (or must not) have changed.
#include <functional>

#include <QStringList>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/importfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "dictionarytestsupport.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"

using dicttest::setText;
using dicttest::text;

namespace {

// A new record: the buffer cleared (its auto-number shown), then filled by the caller and added.
void prime(rt::FileManager &files)
{
    ASSERT_TRUE(files.useFile());
    files.primeRecord();
}

void add(rt::FileManager &files)
{
    ASSERT_TRUE(files.insert());
}

// Every record of the file in record order, each as `describe` shows the buffer.
QStringList rows(rt::FileManager &files, const std::function<QString()> &describe)
{
    QStringList all;
    EXPECT_TRUE(files.useFile());
    files.file().set(-1);
    while (files.file().next())
        all << describe();
    return all;
}

// Reads the record with the buffer's values in `key` and deletes it under the relation rules.
bool deleteByKey(rt::RelationManager &relate, int key)
{
    return relate.open() && relate.fileManager().fetch(key) && relate.deleteRecord();
}

struct RelationCase
{
    const char *name;
    std::function<void()> arrange;
    std::function<bool()> act;
    bool succeeds;
    const char *messageFile; // the file a refusal names, or nullptr
    std::function<void()> check;
};

void PrintTo(const RelationCase &c, std::ostream *os)
{
    *os << c.name;
}

// Delivery note D1 (lines 1, 2) and D2 (line 3).
void deliveryNotes()
{
    for (const char *number : {"D1", "D2"}) {
        prime(ACCESS_MrDelNH());
        setText(DELNH().DNNumber, number);
        add(ACCESS_MrDelNH());
    }
    for (quint32 header : {1u, 1u, 2u}) {
        prime(ACCESS_MrDelND());
        DELND().HAutoNumber = header;
        add(ACCESS_MrDelND());
    }
}

QString lineOfNote()
{
    return QStringLiteral("%1/%2").arg(DELND().ItemAutoNumber).arg(DELND().HAutoNumber);
}

// Packs P1, P2 and P3 of crop AP (numbers 1-3), with counts C1 for P1 and P3.
void packsWithCounts()
{
    for (const char *code : {"P1", "P2", "P3"}) {
        prime(ACCESS_MrPack());
        setText(PACK().CropCode, "AP");
        setText(PACK().PackCode, code);
        add(ACCESS_MrPack());
    }
    for (const char *pack : {"P1", "P3"}) {
        prime(ACCESS_MrCount());
        setText(CNT().CropCode, "AP");
        setText(CNT().PackCode, pack);
        setText(CNT().CountCode, "C1");
        add(ACCESS_MrCount());
    }
}

QString countCodes()
{
    return text(CNT().CropCode) + '/' + text(CNT().PackCode) + '/' + text(CNT().CountCode);
}

// Reads pack `number` and writes it back with `change` applied, under the relation rules.
bool changePack(quint32 number, const std::function<void()> &change)
{
    PACK().PackNumber = number;
    if (!RELATE_MrPack().open() || !ACCESS_MrPack().fetch(PACK_PACKNUMBERKEY))
        return false;
    change();
    return RELATE_MrPack().update();
}

const RelationCase kCases[] = {
    {"FarmWithLandsIsKept",
     [] {
         prime(ACCESS_MrFarm());
         setText(FARM().FarmCode, "F1");
         add(ACCESS_MrFarm());
         prime(ACCESS_MrLand());
         LAND().FarmNumber = 1;
         setText(LAND().LandCode, "L1");
         add(ACCESS_MrLand());
     },
     [] {
         FARM().FarmNumber = 1;
         return deleteByKey(RELATE_MrFarm(), FARM_FARMNUMBERKEY);
     },
     false, "MrLand",
     [] {
         EXPECT_EQ(rows(ACCESS_MrFarm(), [] { return text(FARM().FarmCode); }), QStringList{"F1"});
         EXPECT_EQ(rows(ACCESS_MrLand(), [] { return QString::number(LAND().FarmNumber); }),
                   QStringList{"1"});
     }},

    {"VarietyTakesItsWorkAndImportRows",
     [] {
         for (const char *code : {"V1", "V2"}) {
             prime(ACCESS_MrCropV());
             CROPV().CropNumber = 1;
             setText(CROPV().VarietyCode, code);
             add(ACCESS_MrCropV());
         }
         for (quint16 variety : {1, 2, 1}) {
             prime(ACCESS_MrW50());
             W50().VarietyNumber = variety;
             add(ACCESS_MrW50());
             prime(ACCESS_QzA91());
             A91().VarietyNumber = variety;
             add(ACCESS_QzA91());
         }
     },
     [] {
         CROPV().VarietyNumber = 1;
         return deleteByKey(RELATE_MrCropV(), CROPV_VARIETYNUMBERKEY);
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrCropV(), [] { return text(CROPV().VarietyCode); }), QStringList{"V2"});
         EXPECT_EQ(rows(ACCESS_MrW50(), [] { return QString::number(W50().VarietyNumber); }),
                   QStringList{"2"});
         EXPECT_EQ(rows(ACCESS_QzA91(), [] { return QString::number(A91().VarietyNumber); }),
                   QStringList{"2"});
     }},

    {"ReconciliationClearsItsLines",
     [] {
         prime(ACCESS_MrRecon());
         add(ACCESS_MrRecon());
         deliveryNotes();
         DELND().ItemAutoNumber = 2;
         ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
         DELND().ReconNumber = 1;
         ASSERT_TRUE(ACCESS_MrDelND().update());
     },
     [] {
         RECON().ReconNumber = 1;
         return deleteByKey(RELATE_MrRecon(), RECON_KEYRECONNUMBER);
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrRecon(), [] { return QString(); }).size(), 0);
         EXPECT_EQ(rows(ACCESS_MrDelND(), [] { return lineOfNote() + ' ' + QString::number(DELND().ReconNumber); }),
                   (QStringList{"1/1 0", "2/1 0", "3/2 0"}));
     }},

    {"DeliveryNoteTakesItsLines",
     deliveryNotes,
     [] {
         setText(DELNH().DNNumber, "D1");
         return deleteByKey(RELATE_MrDelNH(), DELNH_DNNUMBERKEY);
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrDelNH(), [] { return text(DELNH().DNNumber); }), QStringList{"D2"});
         EXPECT_EQ(rows(ACCESS_MrDelND(), lineOfNote), QStringList{"3/2"});
     }},

    // A line with a sales advice stops the whole deletion: header and both lines stay.
    {"DeliveryNoteWithAdvisedLineIsKept",
     [] {
         deliveryNotes();
         prime(ACCESS_MrSAdv());
         SADV().ItemAutoNumber = 2;
         add(ACCESS_MrSAdv());
     },
     [] {
         setText(DELNH().DNNumber, "D1");
         return deleteByKey(RELATE_MrDelNH(), DELNH_DNNUMBERKEY);
     },
     false, "MrSAdv",
     [] {
         EXPECT_EQ(rows(ACCESS_MrDelNH(), [] { return text(DELNH().DNNumber); }),
                   (QStringList{"D1", "D2"}));
         EXPECT_EQ(rows(ACCESS_MrDelND(), lineOfNote), (QStringList{"1/1", "2/1", "3/2"}));
         EXPECT_EQ(rows(ACCESS_MrSAdv(), [] { return QString::number(SADV().ItemAutoNumber); }),
                   QStringList{"2"});
     }},

    // The new code follows into every file that prices with it; the work file keeps the old one.
    {"VatCodeChangeFollows",
     [] {
         prime(ACCESS_MrVat());
         setText(VAT().VatCode, "S");
         add(ACCESS_MrVat());
         prime(ACCESS_MrAccs());
         setText(ACCS().VatCode, "S");
         add(ACCESS_MrAccs());
         prime(ACCESS_MrPurcD());
         setText(PURCD().VatCode, "S");
         add(ACCESS_MrPurcD());
         prime(ACCESS_MrPayC());
         setText(PAYC().VatCode, "S");
         add(ACCESS_MrPayC());
         prime(ACCESS_MrTranCo());
         setText(TRCO().VatCode, "S");
         add(ACCESS_MrTranCo());
         prime(ACCESS_MrMDed());
         setText(MDED().VatCode, "S");
         add(ACCESS_MrMDed());
         prime(ACCESS_MrW50());
         setText(W50().VatCode, "S");
         add(ACCESS_MrW50());
     },
     [] {
         setText(VAT().VatCode, "S");
         if (!RELATE_MrVat().open() || !ACCESS_MrVat().fetch(VAT_VATCODEKEY))
             return false;
         setText(VAT().VatCode, "X");
         return RELATE_MrVat().update();
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrVat(), [] { return text(VAT().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrAccs(), [] { return text(ACCS().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrPurcD(), [] { return text(PURCD().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrPayC(), [] { return text(PAYC().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrTranCo(), [] { return text(TRCO().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrMDed(), [] { return text(MDED().VatCode); }), QStringList{"X"});
         EXPECT_EQ(rows(ACCESS_MrW50(), [] { return text(W50().VatCode); }), QStringList{"S"});
     }},
    // A relation with several linking pairs links on all of them: a pack is linked to the counts
    // of its own crop and pack code only.
    {"PackWithoutCountsIsRemoved",
     packsWithCounts,
     [] {
         PACK().PackNumber = 2;
         return deleteByKey(RELATE_MrPack(), PACK_PACKNUMBERKEY);
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrPack(), [] { return text(PACK().PackCode); }), (QStringList{"P1", "P3"}));
         EXPECT_EQ(rows(ACCESS_MrCount(), countCodes), (QStringList{"AP/P1/C1", "AP/P3/C1"}));
     }},

    {"PackWithCountsIsKept",
     packsWithCounts,
     [] {
         PACK().PackNumber = 3;
         return deleteByKey(RELATE_MrPack(), PACK_PACKNUMBERKEY);
     },
     false, "MrCount",
     [] {
         EXPECT_EQ(rows(ACCESS_MrPack(), [] { return text(PACK().PackCode); }),
                   (QStringList{"P1", "P2", "P3"}));
     }},

    {"PackCropChangeTakesOnlyItsCounts",
     packsWithCounts,
     [] { return changePack(1, [] { setText(PACK().CropCode, "PE"); }); },
     true, nullptr,
     [] { EXPECT_EQ(rows(ACCESS_MrCount(), countCodes), (QStringList{"PE/P1/C1", "AP/P3/C1"})); }},

    {"PackCodeChangeTakesItsCounts",
     packsWithCounts,
     [] { return changePack(3, [] { setText(PACK().PackCode, "P4"); }); },
     true, nullptr,
     [] { EXPECT_EQ(rows(ACCESS_MrCount(), countCodes), (QStringList{"AP/P1/C1", "AP/P4/C1"})); }},

    // Counts link to pallets on crop, pack and count code together.
    {"CountWithoutPalletsIsRemoved",
     [] {
         packsWithCounts();
         prime(ACCESS_MrPallet());
         setText(PALL().CropCode, "AP");
         setText(PALL().PackCode, "P3");
         setText(PALL().CountCode, "C1");
         add(ACCESS_MrPallet());
     },
     [] {
         CNT().CountNumber = 1;
         return deleteByKey(RELATE_MrCount(), CNT_KEYCOUNTNUMBER);
     },
     true, nullptr,
     [] { EXPECT_EQ(rows(ACCESS_MrCount(), countCodes), QStringList{"AP/P3/C1"}); }},

    // Action codes A and B of type T; only B was used on a land.
    {"UnusedActionCodeIsRemoved",
     [] {
         for (const char *code : {"A", "B"}) {
             prime(ACCESS_MrActDt());
             setText(ACTD().ActionTypeCode, "T");
             setText(ACTD().ActionCode, code);
             add(ACCESS_MrActDt());
         }
         prime(ACCESS_MrLndAct());
         setText(LAC().ActionTypeCode, "T");
         setText(LAC().ActionCode, "B");
         add(ACCESS_MrLndAct());
     },
     [] {
         setText(ACTD().ActionTypeCode, "T");
         setText(ACTD().ActionCode, "A");
         return deleteByKey(RELATE_MrActDt(), ACTD_KEYACTIONTYPEACT);
     },
     true, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrActDt(), [] { return text(ACTD().ActionCode); }), QStringList{"B"});
         EXPECT_EQ(rows(ACCESS_MrLndAct(), [] { return text(LAC().ActionCode); }), QStringList{"B"});
     }},
};

class RelationRulesTest : public ::testing::TestWithParam<RelationCase>
{
protected:
    void SetUp() override
    {
        m_handler.setSink(m_sink.sink());
        for (int i = 0; i < zrv01::FileCount; ++i)
            zrv01::access(zrv01::FileId(i)).setErrorHandler(&m_handler);
    }

    // The thread ends (and its managers go) before the handler they report to.
    rt::RecordingErrorSink m_sink;
    rt::ErrorHandler m_handler;
    dicttest::DataSet m_dataSet;
    dicttest::ProcedureThread m_thread{2};
};

TEST_P(RelationRulesTest, AppliesTheRules)
{
    const RelationCase &c = GetParam();
    c.arrange();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_sink.messages().empty());

    EXPECT_EQ(c.act(), c.succeeds);
    if (c.messageFile) {
        ASSERT_EQ(m_sink.messages().size(), 1u);
        EXPECT_EQ(m_sink.messages()[0].title, "Referential Integrity Delete Error");
        // The refusal names the child file as users know it, by its description; the label stays
        // the message's file.
        EXPECT_EQ(m_sink.messages()[0].file, QString::fromLatin1(c.messageFile));
        zrv01::FileId child{};
        ASSERT_TRUE(zrv01::findFile(c.messageFile, &child));
        // A description with its own article stands in the sentence whole ("from the counts for
        // crops."); a bare one after "the file".
        const QString description = zrv01::fileDecl(child).description;
        const QString named = description.startsWith(QLatin1String("The "))
                                  ? QStringLiteral("from the %1.").arg(description.mid(4))
                                  : QStringLiteral("from the file %1.").arg(description);
        EXPECT_TRUE(m_sink.messages()[0].text.contains(named)) << m_sink.messages()[0].text.toStdString();
    } else {
        EXPECT_TRUE(m_sink.messages().empty());
    }
    c.check();
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RelationRulesTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
