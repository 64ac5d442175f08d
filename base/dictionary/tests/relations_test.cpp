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
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/testsupport/printers.h"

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
    const char *messageFile; // the file of the records a refusal names, or nullptr
    const char *holders;     // how the refusal names them, as the user knows them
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

// Farm F1 (number 1), on line 1 of delivery note D1.
void farmOnDeliveryLine()
{
    prime(ACCESS_MrFarm());
    setText(FARM().FarmCode, "F1");
    add(ACCESS_MrFarm());
    prime(ACCESS_MrDelNH());
    setText(DELNH().DNNumber, "D1");
    add(ACCESS_MrDelNH());
    prime(ACCESS_MrDelND());
    DELND().HAutoNumber = 1;
    setText(DELND().DNNumber, "D1");
    DELND().FarmNumber = 1;
    add(ACCESS_MrDelND());
}

bool deleteFarm()
{
    FARM().FarmNumber = 1;
    return deleteByKey(RELATE_MrFarm(), FARM_FARMNUMBERKEY);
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
     false, "MrLand", "land L1",
     [] {
         EXPECT_EQ(rows(ACCESS_MrFarm(), [] { return text(FARM().FarmCode); }), QStringList{"F1"});
         EXPECT_EQ(rows(ACCESS_MrLand(), [] { return QString::number(LAND().FarmNumber); }),
                   QStringList{"1"});
     }},

    {"FarmOnDeliveryLinesIsKept",
     farmOnDeliveryLine,
     deleteFarm,
     false, "MrDelND", "lines of delivery note D1",
     [] {
         EXPECT_EQ(rows(ACCESS_MrFarm(), [] { return text(FARM().FarmCode); }), QStringList{"F1"});
         EXPECT_EQ(rows(ACCESS_MrDelND(), [] { return QString::number(DELND().FarmNumber); }), QStringList{"1"});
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
     true, nullptr, nullptr,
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
     true, nullptr, nullptr,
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
     true, nullptr, nullptr,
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
         setText(SADV().DNNumber, "D1");
         add(ACCESS_MrSAdv());
     },
     [] {
         setText(DELNH().DNNumber, "D1");
         return deleteByKey(RELATE_MrDelNH(), DELNH_DNNUMBERKEY);
     },
     false, "MrSAdv", "sales advices of delivery note D1",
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
     true, nullptr, nullptr,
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
     true, nullptr, nullptr,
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
     false, "MrCount", "count C1",
     [] {
         EXPECT_EQ(rows(ACCESS_MrPack(), [] { return text(PACK().PackCode); }),
                   (QStringList{"P1", "P2", "P3"}));
     }},

    {"PackCropChangeTakesOnlyItsCounts",
     packsWithCounts,
     [] { return changePack(1, [] { setText(PACK().CropCode, "PE"); }); },
     true, nullptr, nullptr,
     [] { EXPECT_EQ(rows(ACCESS_MrCount(), countCodes), (QStringList{"PE/P1/C1", "AP/P3/C1"})); }},

    {"PackCodeChangeTakesItsCounts",
     packsWithCounts,
     [] { return changePack(3, [] { setText(PACK().PackCode, "P4"); }); },
     true, nullptr, nullptr,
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
     true, nullptr, nullptr,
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
     true, nullptr, nullptr,
     [] {
         EXPECT_EQ(rows(ACCESS_MrActDt(), [] { return text(ACTD().ActionCode); }), QStringList{"B"});
         EXPECT_EQ(rows(ACCESS_MrLndAct(), [] { return text(LAC().ActionCode); }), QStringList{"B"});
     }},
};

class RelationFixture : public ::testing::Test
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

class RelationRulesTest : public RelationFixture, public ::testing::WithParamInterface<RelationCase>
{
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
        // The refusal names the records that hold the one refused as the user knows them, never
        // their file; the label stays the message's file.
        EXPECT_EQ(m_sink.messages()[0].file, QString::fromLatin1(c.messageFile));
        EXPECT_EQ(m_sink.messages()[0].text,
                  QStringLiteral("This record is referenced from %1. This record cannot be deleted while these "
                                 "references exist.")
                      .arg(QString::fromLatin1(c.holders)));
    } else {
        EXPECT_TRUE(m_sink.messages().empty());
    }
    c.check();
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RelationRulesTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// In each language a refused delete names what holds the record in the user's words: the lines
// of a delivery note that a farm is on, and the lines a reconciliation was to let go when another
// station linked one more to it after they were read.
TEST_F(RelationFixture, ARefusedDeleteNamesWhatHoldsTheRecordInTheUsersLanguage)
{
    struct Restore
    {
        qint16 language = rt::languageNumber();
        int pictures = rt::pictureLanguage();
        ~Restore()
        {
            rt::languageNumber() = language;
            rt::setPictureLanguage(pictures);
        }
    } restore;
    const auto refusal = [this](int language, const std::function<bool()> &act, const char *title, const char *text) {
        SCOPED_TRACE(text);
        rt::languageNumber() = qint16(language);
        rt::setPictureLanguage(language);
        m_sink.clear();
        EXPECT_FALSE(act());
        ASSERT_EQ(m_sink.messages().size(), 1u);
        EXPECT_EQ(m_sink.messages()[0].title, QString::fromUtf8(title));
        EXPECT_EQ(m_sink.messages()[0].text, QString::fromUtf8(text));
        EXPECT_EQ(m_sink.messages()[0].file, QStringLiteral("MrDelND"));
    };

    farmOnDeliveryLine();
    refusal(1, deleteFarm, "Referential Integrity Delete Error",
            "This record is referenced from lines of delivery note D1. This record cannot be deleted while these "
            "references exist.");
    refusal(2, deleteFarm, "Verwysingsintegriteitsfout met skrap",
            "Daar word na hierdie rekord verwys vanuit reëls van afleweringsbrief D1. Hierdie rekord kan nie geskrap "
            "word solank daardie verwysings bestaan nie.");

    // Reconciliation 1 links line 1 (of note D1); line 2, of note D2, is linked to it, and then let
    // go, by another window each time after the user was asked.
    prime(ACCESS_MrRecon());
    add(ACCESS_MrRecon());
    prime(ACCESS_MrDelNH());
    setText(DELNH().DNNumber, "D2");
    add(ACCESS_MrDelNH());
    prime(ACCESS_MrDelND());
    DELND().HAutoNumber = DELNH().HAutoNumber;
    setText(DELND().DNNumber, "D2");
    add(ACCESS_MrDelND());
    DELND().ItemAutoNumber = 1;
    ASSERT_TRUE(ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY));
    DELND().ReconNumber = 1;
    ASSERT_TRUE(ACCESS_MrDelND().update());
    const auto deleteAfterLineTwoMoved = [] {
        RECON().ReconNumber = 1;
        if (!RELATE_MrRecon().open() || !ACCESS_MrRecon().fetch(RECON_KEYRECONNUMBER)
            || !RELATE_MrRecon().readChildren())
            return true;
        const MrReconRecord asked = RECON();
        DELND().ItemAutoNumber = 2;
        if (!ACCESS_MrDelND().fetch(DELND_ITEMAUTONUMBERKEY))
            return true;
        DELND().ReconNumber = DELND().ReconNumber == 0 ? 1 : 0;
        if (!ACCESS_MrDelND().update())
            return true;
        RECON() = asked;
        return !ACCESS_MrRecon().fetch(RECON_KEYRECONNUMBER) || RELATE_MrRecon().deleteRecord();
    };
    refusal(1, deleteAfterLineTwoMoved, "Record was not deleted",
            "The records that go with this record (lines of delivery note D2) were changed at another window or "
            "station since they were read. Nothing was deleted: look at the record again and try again.");
    refusal(2, deleteAfterLineTwoMoved, "Rekord is nie geskrap nie",
            "Die rekords wat saam met hierdie rekord gaan (reëls van afleweringsbrief D2), is by 'n ander venster of "
            "werkstasie verander nadat hulle gelees is. Niks is geskrap nie: kyk weer na die rekord en probeer weer.");
    EXPECT_EQ(rows(ACCESS_MrRecon(), [] { return QString::number(RECON().ReconNumber); }), QStringList{"1"});
}

} // namespace
