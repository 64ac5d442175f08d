// A small data set for the analysis tests, built in code in a temporary data-set directory: agents,
// crops with varieties, grades and packs, lands, delivery notes with lines, and payments with
// their cost lines; the thread's files stay open for the test.
#pragma once

#include <cstring>
#include <map>

#include <QDir>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/testsupport/tempdir.h"

namespace antest {

// A field of a packed record, copied: a test compares the copy, never a reference to the field.
template<typename T>
T copied(T value)
{
    // EXPECT_EQ takes its operands by const reference, and a packed member may be misaligned for
    // that. Passing by value reads the member into an ordinary T first.
    return value;
}

// Taking the field as an array reference lets the compiler deduce N, so the conversion gets the
// field's real width. A plain char pointer does not match this template.
template<size_t N>
void put(char (&field)[N], const char *text)
{
    rt::toStringField(QString::fromUtf8(text), field, int(N));
}

// Tests fill it with designated initialisers, which must follow the order of declaration, so
// moving a member can break them. What a test leaves out stays 0, and line() stores that 0.
struct Line
{
    quint32 crop = 0;
    quint16 variety = 0;
    quint32 grade = 0;
    quint32 pack = 0;
    qint32 count = 0;
    quint32 land = 0;
    double loaded = 0;
    double sold = 0;
    double destroyed = 0;
    double income = 0;
    double aveIncome = 0;
    // Of lines of internal deliveries and stores.
    quint32 store = 0;
    qint16 harvester = 0;
    double ownQty = 0;
    float moisture = 0;
    double convMass = 0;
    double pieceAmount = 0;
    double shortQty = 0;
    // The line's own date, apart from that of its note: line() does not copy the note's date, so
    // this is 0 unless a test sets it.
    qint32 lineDate = 0;
};

// The methods work through record buffers that belong to the files, not to this object: an insert
// leaves its record there, and the number returned is read back from it. The current directory and
// the default error sink are also changed while the object lives, so two of them must not overlap.
class DataSet
{
public:
    // The old directory is noted before it is left. The new directory and the sink are both in
    // place before the first open, so the files are opened in the temporary directory with
    // m_errors already listening. A file that does not open fails the test, but the rest are still
    // tried.
    DataSet()
    {
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        rt::ErrorHandler::setDefaultSink(m_errors.sink());
        for (rt::FileManager *f : files())
            EXPECT_TRUE(f->open()) << f->label().toStdString();
    }
    // Undoes the constructor. The files are closed while the temporary directory is still current,
    // and the sink taken from m_errors is removed while m_errors still exists, because the members
    // are destroyed after this body.
    ~DataSet()
    {
        for (rt::FileManager *f : files())
            f->close();
        rt::ErrorHandler::setDefaultSink({});
        QDir::setCurrent(m_previousDir);
    }
    // A copy would close the same files and restore the directory a second time when destroyed.
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // The constructor and the destructor both walk this list, so what is opened is also closed. A
    // file that a new test needs has to be added here. The pointers refer to the files' own
    // managers and are not owned.
    static std::vector<rt::FileManager *> files()
    {
        return {&ACCESS_MrAgent(), &ACCESS_MrCrop(),  &ACCESS_MrCropV(), &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrFarm(),
                &ACCESS_MrCount(), &ACCESS_MrLand(),  &ACCESS_MrMark(),  &ACCESS_MrDelNH(), &ACCESS_MrDelND(),
                &ACCESS_MrPayH(),  &ACCESS_MrPayD(),  &ACCESS_MrPayC(),  &ACCESS_MrW50(),
                &ACCESS_MrPStore(), &ACCESS_MrPick(), &ACCESS_MrLndAct(), &ACCESS_MrActDt()};
    }

    // The fill sets no number. AgentNumber is read from the buffer after the insert, so a test
    // should use the value returned here and not assume one. The other methods that return a
    // number work the same way.
    quint32 agent(const char *code, const char *name)
    {
        insert(ACCESS_MrAgent(), [&] { put(AGENT().AgentCode, code); put(AGENT().Name, name); });
        return AGENT().AgentNumber;
    }
    // `area`: the area planted, as a decimal text.
    quint32 crop(const char *code, const char *description, const char *area = "0")
    {
        // The area is parsed from text and stored as a packed decimal, so it never passes through
        // a double. A failed conversion fails the test.
        insert(ACCESS_MrCrop(), [&] {
            put(CROP().CropCode, code);
            put(CROP().Description, description);
            EXPECT_TRUE(rt::Decimal::fromString(QString::fromLatin1(area))->toPackedBcd(CROP().Units, 5, 3));
        });
        return CROP().CropNumber;
    }
    // The area given here is the variety's own, independent of the crop's: the variety level
    // divides by it, the grade level by the crop's.
    quint16 variety(quint32 crop, const char *code, const char *description, const char *area = "0")
    {
        insert(ACCESS_MrCropV(), [&] {
            CROPV().CropNumber = crop;
            put(CROPV().VarietyCode, code);
            put(CROPV().Description, description);
            EXPECT_TRUE(rt::Decimal::fromString(QString::fromLatin1(area))->toPackedBcd(CROPV().Units, 5, 3));
        });
        return CROPV().VarietyNumber;
    }
    quint32 grade(quint32 crop, const char *code)
    {
        insert(ACCESS_MrGrade(), [&] { GRADE().CropNumber = crop; put(GRADE().GradeCode, code); });
        return GRADE().GradeNumber;
    }
    // `units` is what mass mode multiplies a quantity by: 10 loaded in a pack of 2.5 counts as 25.
    quint32 pack(const char *code, double units)
    {
        insert(ACCESS_MrPack(), [&] { put(PACK().PackCode, code); PACK().Units = units; });
        return PACK().PackNumber;
    }
    qint32 count(const char *code)
    {
        insert(ACCESS_MrCount(), [&] { put(CNT().CountCode, code); });
        return CNT().CountNumber;
    }
    quint32 land(const char *code, quint32 farm = 0, double area = 0, const char *description = "")
    {
        insert(ACCESS_MrLand(), [&] {
            put(LAND().LandCode, code);
            LAND().FarmNumber = farm;
            LAND().Units = area;
            put(LAND().Description, description);
        });
        return LAND().LandNumber;
    }
    quint32 farm(const char *code)
    {
        insert(ACCESS_MrFarm(), [&] { put(FARM().FarmCode, code); });
        return FARM().FarmNumber;
    }
    qint32 market(const char *code, const char *description = "")
    {
        insert(ACCESS_MrMark(), [&] { put(MARK().MarketCode, code); put(MARK().Description, description); });
        return MARK().MarketNumber;
    }
    // A note; returns its header number.
    quint32 note(quint32 agent, const char *number, qint32 date, double totalSales = 0, const char *outstanding = "0",
                 qint32 cratesOut = 0, qint32 cratesIn = 0, qint32 market = 0)
    {
        // TotalSales is stored as passed, not added up from the lines. Where a test shares out a
        // note's costs by income, it has to pass the sum itself, such as 300 for lines of 200 and
        // 100.
        insert(ACCESS_MrDelNH(), [&] {
            DELNH().AgentNumber = agent;
            put(DELNH().DNNumber, number);
            DELNH().DNDate = date;
            DELNH().TotalSales = totalSales;
            DELNH().CratesOut = cratesOut;
            DELNH().CratesIn = cratesIn;
            DELNH().MarketNumber = market;
            EXPECT_TRUE(rt::Decimal::fromString(QString::fromLatin1(outstanding))->toPackedBcd(DELNH().TotalOutstanding, 7, 2));
        });
        return DELNH().HAutoNumber;
    }
    // Neither the note nor the numbers in `l` need to exist: tests pass 999 to get a line whose
    // note or pack is gone.
    void line(quint32 note, const Line &l)
    {
        insert(ACCESS_MrDelND(), [&] {
            DELND().HAutoNumber = note;
            DELND().CropNumber = l.crop;
            DELND().VarietyNumber = l.variety;
            DELND().GradeNumber = l.grade;
            DELND().PackNumber = l.pack;
            DELND().CountNumber = l.count;
            DELND().LandNumber = l.land;
            DELND().QtyLoaded = l.loaded;
            DELND().QtySold = l.sold;
            DELND().Destroyed = l.destroyed;
            DELND().SalesIncome = l.income;
            DELND().AveIncome = l.aveIncome;
            DELND().StoreNumber = l.store;
            DELND().PickByCode = l.harvester;
            DELND().OwnQty = l.ownQty;
            DELND().OwnMoisture = l.moisture;
            DELND().ConvMass = l.convMass;
            DELND().PieceAmount = l.pieceAmount;
            DELND().QtyShort = l.shortQty;
            DELND().DNDate = l.lineDate;
        });
    }
    // An internal delivery into pack store `store`; returns its header number.
    quint32 internalNote(quint32 store, const char *number, qint32 date)
    {
        insert(ACCESS_MrDelNH(), [&] {
            put(DELNH().DNNumber, number);
            DELNH().DNDate = date;
            // This and the store set it apart from a record made by note(), which fills neither
            // field; here no agent is given.
            DELNH().DeliveryType = 1;
            DELNH().StoreNumber = store;
        });
        return DELNH().HAutoNumber;
    }
    quint32 store(const char *code, const char *description = "")
    {
        insert(ACCESS_MrPStore(), [&] { put(PSTORE().StoreCode, code); put(PSTORE().Description, description); });
        return PSTORE().StoreNumber;
    }
    qint16 harvester(const char *code, const char *name = "")
    {
        insert(ACCESS_MrPick(), [&] { put(RPICK().PickCode, code); put(RPICK().Name, name); });
        return RPICK().PickByCode;
    }
    void actionDetail(const char *type, const char *action, const char *description)
    {
        insert(ACCESS_MrActDt(), [&] {
            put(ACTD().ActionTypeCode, type);
            put(ACTD().ActionCode, action);
            put(ACTD().Description, description);
        });
    }
    void landAction(const char *land, const char *type, const char *action, qint32 date, const char *remarks)
    {
        insert(ACCESS_MrLndAct(), [&] {
            put(LAC().LandCode, land);
            put(LAC().ActionTypeCode, type);
            put(LAC().ActionCode, action);
            put(LAC().Remarks, remarks);
            rt::RecordFile &f = ACCESS_MrLndAct().file();
            // The date is written through the file's field declaration, found by its label, and
            // not through a struct member, so the lookup depends on the exact text of that label.
            EXPECT_TRUE(rt::setFieldValue(f.decl().fields[size_t(f.decl().fieldIndex(QStringLiteral("Lac:ActionDate")))],
                                          f.buffer(), QVariant(qint64(date))));
        });
    }
    // A payment line of payment `pay` for note `number`, and a cost line of `amount`.
    void paymentLine(qint32 pay, const char *number)
    {
        // Writes the payment line alone; a test that needs a cost calls cost() as well, with the
        // same payment and note number.
        insert(ACCESS_MrPayD(), [&] {
            PAYD().PayAutoNumber = pay;
            put(PAYD().DnNumber, number);
            // A payment not seen before starts at 0 in the map, so its first line gets 1 and its
            // second 2, whatever other payments hold.
            PAYD().DetailCostNumber = ++m_links[pay];   // a line of the payment form
        });
    }
    // A line of payment `pay` for note `number` transferred from an agent's payment file (linked 0).
    void fileLine(qint32 pay, const char *number, double amount, double nett)
    {
        // Leaves DetailCostNumber as primed and does not advance m_links, so these lines take no
        // number from those of paymentLine().
        insert(ACCESS_MrPayD(), [&] {
            PAYD().PayAutoNumber = pay;
            put(PAYD().DnNumber, number);
            PAYD().AmountPaid = amount;
            PAYD().NettAmount = nett;
        });
    }
    void cost(qint32 pay, const char *number, double amount, double vat = 0)
    {
        // The cost is tied to its note by the note's text number, not by the header number that
        // note() returns.
        insert(ACCESS_MrPayC(), [&] {
            PAYC().PayAutoNumber = pay;
            put(PAYC().DnNumber, number);
            PAYC().CostAmount = amount;
            PAYC().VatPart = vat;
        });
    }

    const rt::test::TempDir &dir() const { return m_dir; }
    rt::RecordingErrorSink &errors() { return m_errors; }

private:
    // Stored as given: a report reads what a data set holds, older data too (a line of a pack no
    // longer kept, a payment's lines without their header).
    template<typename Fill>
    void insert(rt::FileManager &file, Fill fill)
    {
        // It has to be a named object: a temporary would end with its own statement, before the
        // insert that needs it.
        const rt::ReferencesNotChecked asStored;
        // Priming comes before the fill, so the values that the fill writes are the last ones put
        // into the buffer before the insert.
        file.primeRecord();
        fill();
        EXPECT_TRUE(file.insert()) << file.label().toStdString();
    }

    // Declared first and so destroyed last, after the destructor has closed the files and left the
    // directory.
    rt::test::TempDir m_dir;
    QString m_previousDir;
    rt::RecordingErrorSink m_errors;
    std::map<qint32, qint32> m_links;   // the last line number given in each payment
};

} // namespace antest
