// Transport reconciliations over a small data set built here: the lines offered for ticking, the
// amount due with each delivery note's notes counted once across reconciliations, a line taken
// meanwhile not linked twice, a failed write keeping nothing, unlinking down to zero, a deleted
// reconciliation freeing its lines, and the printed statement.
#include "production/reconciliation.h"

#include <algorithm>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/protaalclass.h"
#include "base/services/reportprocedure.h"
#include "base/trade/reconciliationdue.h"
#include "ownrecords.h"
#include "production/printrecon.h"
#include "runtime/core/picture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/testsupport/integrity.h"
#include "runtime/testsupport/failingreads.h"
#include "runtime/testsupport/restore.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/testsupport/packed.h"

namespace {

using namespace prodtest;

class Reconciliations : public DataSetTest
{
protected:
    void SetUp() override
    {
        rt::test::FailingReads::install();
        DataSetTest::SetUp();
        for (const auto &[number, code, name] : {std::tuple{1u, "T1", "Swift Haulage"}, {2u, "T2", "Other Trucks"}}) {
            auto t = blank<MrTransRecord>(FileId::MrTrans);
            t.TransportNumber = number;
            putText(t.TransportCode, code);
            putText(t.Name, name);
            putText(t.Add1, "12 Long Road");
            putText(t.PostCode, "7646");
            add(FileId::MrTrans, t);
        }
        auto crop = blank<MrCropRecord>(FileId::MrCrop);
        crop.CropNumber = 1;
        putText(crop.CropCode, "AP");
        putText(crop.Description, "Apples of the valley");   // longer than 15 characters
        add(FileId::MrCrop, crop);
        auto grade = blank<MrGradeRecord>(FileId::MrGrade);
        grade.GradeNumber = 1;
        putText(grade.GradeCode, "X1");
        putText(grade.Description, "Extra");
        add(FileId::MrGrade, grade);
        auto pack = blank<MrPackRecord>(FileId::MrPack);
        pack.PackNumber = 1;
        putText(pack.PackCode, "A5");
        putText(pack.Description, "Carton");
        add(FileId::MrPack, pack);
        note(1, "D1", 1);
        note(2, "D2", 1);
        note(3, "D3", 2);
        line(1, 1, "D1", 10, 100.00, 15.00);
        line(2, 1, "D1", 12.5, 50.00, 7.50);
        line(3, 2, "D2", 4, 200.00, 30.00);
        line(4, 3, "D3", 1, 999.00, 0);
        dnNote(1, "FU", "2", "20.00");
        dnNote(1, "DI", "0", "-5.00");
        dnNote(2, "XX", "1.5", "12.50");
        auto standard = blank<MrNotesRecord>(FileId::MrNotes);
        putText(standard.NoteCode, "FU");
        putText(standard.Description, "Fuel levy");
        add(FileId::MrNotes, standard);
        ASSERT_TRUE(ACCESS_MrW50().open());
    }
    void TearDown() override
    {
        ACCESS_MrW50().close();
        DataSetTest::TearDown();
    }

    static void note(quint32 h, const char *dn, quint32 transporter)
    {
        auto n = blank<MrDelNHRecord>(FileId::MrDelNH);
        n.HAutoNumber = h;
        putText(n.DNNumber, dn);
        n.TransportNumber = transporter;
        n.DNDate = 80000;
        add(FileId::MrDelNH, n);
    }
    static void line(qint32 item, quint32 h, const char *dn, double loaded, double transport, double vat)
    {
        auto l = blank<MrDelNDRecord>(FileId::MrDelND);
        l.ItemAutoNumber = item;
        l.HAutoNumber = h;
        putText(l.DNNumber, dn);
        l.CropNumber = 1;
        l.GradeNumber = 1;
        l.PackNumber = 1;
        l.QtyLoaded = loaded;
        l.TransportCosts = transport;
        l.TransportVAT = vat;
        add(FileId::MrDelND, l);
    }
    static void dnNote(quint32 h, const char *code, const char *qty, const char *amount)
    {
        auto n = blank<MrDNNoteRecord>(FileId::MrDNNote);
        n.HAutoNumber = h;
        putText(n.NoteCode, code);
        putMoney(n.Qty, qty, 3);
        putMoney(n.Amount, amount);
        add(FileId::MrDNNote, n);
    }

    // A reconciliation of transporter 1, read by a file of the test's own as the form holds it.
    struct Recon
    {
        explicit Recon(qint32 number)
        {
            EXPECT_TRUE(r.file.open());
            r.rec.ReconNumber = number;
            r.rec.TransportNumber = 1;
            EXPECT_TRUE(r.file.add());
            EXPECT_TRUE(r.file.get(RECON_KEYRECONNUMBER));
        }
        zrv01::OwnRecord<MrReconRecord> r{FileId::MrRecon};
    };

    // The work rows offered for transporter 1, as (item, delivery note) in list order; ticks the
    // rows of `tick`.
    static std::vector<qint32> offer(std::initializer_list<qint32> tick)
    {
        EXPECT_TRUE(ACCESS_MrW50().file().empty());
        QString error;
        EXPECT_TRUE(zrv06::fillTickRows(1, &error)) << error.toStdString();
        std::vector<qint32> offered;
        rt::RecordFile &work = ACCESS_MrW50().file();
        work.set(W50_KEYSORTCODES);
        std::vector<qint64> ticked;
        while (work.next()) {
            offered.push_back(rt::test::packed(W50().ItemAutoNumber));
            if (std::find(tick.begin(), tick.end(), rt::test::packed(W50().ItemAutoNumber)) != tick.end())
                ticked.push_back(work.position());
        }
        for (const qint64 at : ticked) {
            EXPECT_TRUE(work.getPosition(at));
            W50().StoreNumber = 1;
            EXPECT_TRUE(work.put());
        }
        return offered;
    }

    static std::map<qint32, qint32> links()
    {
        std::map<qint32, qint32> out;
        for (const MrDelNDRecord &l : all<MrDelNDRecord>(FileId::MrDelND))
            out[rt::test::packed(l.ItemAutoNumber)] = l.ReconNumber;
        return out;
    }

    static QString storedDue(qint32 number)
    {
        for (const MrReconRecord &r : all<MrReconRecord>(FileId::MrRecon))
            if (r.ReconNumber == number)
                return money(r.AmountDue);
        return QStringLiteral("missing");
    }
};

TEST_F(Reconciliations, TheAmountDueCountsEachDeliveryNotesNotesOnce)
{
    Recon first(1);
    // Every unreconciled line of the transporter's notes, by delivery-note number; not T2's.
    EXPECT_EQ(offer({1, 3}), (std::vector<qint32>{1, 2, 3}));
    QString error;
    ASSERT_EQ(zrv06::linkTickedLines(first.r.file, &error), 2) << error.toStdString();
    ASSERT_TRUE(ACCESS_MrW50().file().empty());
    // 100 + 15 and 200 + 30, with D1's notes (20 - 5) and D2's (12.50).
    EXPECT_EQ(storedDue(1), QStringLiteral("372.50"));
    const zrv01::trade::ReconTotals t = zrv01::trade::reconTotals(1);
    EXPECT_EQ(t.amountDue.toString(), QStringLiteral("372.50"));
    EXPECT_EQ(t.notes.toString(), QStringLiteral("27.50"));
    EXPECT_DOUBLE_EQ(t.transportCosts, 300);
    EXPECT_DOUBLE_EQ(t.transportVat, 45);

    // A second reconciliation takes D1's other line: D1's notes are not charged again.
    Recon second(2);
    EXPECT_EQ(offer({2}), (std::vector<qint32>{2}));
    ASSERT_EQ(zrv06::linkTickedLines(second.r.file, &error), 1);
    ASSERT_TRUE(ACCESS_MrW50().file().empty());
    EXPECT_EQ(storedDue(2), QStringLiteral("57.50"));
    EXPECT_EQ(zrv01::trade::reconTotals(2).notes.toString(), QStringLiteral("0.00"));
    EXPECT_EQ(zrv01::trade::reconTotals(1).amountDue.toString(), QStringLiteral("372.50"));

    // Offered before the second took it, the line is not linked a second time.
    Recon third(3);
    auto w = blank<MrW50Record>(FileId::MrW50);
    w.ItemAutoNumber = 2;
    w.StoreNumber = 1;
    ACCESS_MrW50().file().clearBuffer();
    W50() = w;
    ASSERT_TRUE(ACCESS_MrW50().file().add());
    EXPECT_EQ(zrv06::linkTickedLines(third.r.file, &error), 0);
    ASSERT_TRUE(ACCESS_MrW50().file().empty());
    EXPECT_EQ(links().at(2), 2);
    EXPECT_EQ(storedDue(3), QStringLiteral("0.00"));

    // D1's first line goes: its notes move to the reconciliation that holds its other line.
    ASSERT_TRUE(zrv06::unlinkLine(first.r.file, 1, &error)) << error.toStdString();
    EXPECT_EQ(storedDue(1), QStringLiteral("242.50"));
    EXPECT_EQ(zrv01::trade::reconTotals(2).amountDue.toString(), QStringLiteral("72.50"));
    // The last line goes: nothing is due.
    ASSERT_TRUE(zrv06::unlinkLine(first.r.file, 3, &error));
    EXPECT_EQ(storedDue(1), QStringLiteral("0.00"));
    const zrv01::trade::ReconTotals none = zrv01::trade::reconTotals(1);
    EXPECT_EQ(none.notes.toString(), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(none.transportCosts, 0);
    EXPECT_DOUBLE_EQ(none.transportVat, 0);

    // Deleting a reconciliation lets its lines go.
    ASSERT_TRUE(RELATE_MrRecon().open());
    RECON().ReconNumber = 2;
    ASSERT_TRUE(ACCESS_MrRecon().fetch(RECON_KEYRECONNUMBER));
    ASSERT_TRUE(RELATE_MrRecon().deleteRecord());
    RELATE_MrRecon().close();
    EXPECT_EQ(links(), (std::map<qint32, qint32>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

// Lines L1 to L3 on R1, L4 of delivery note A on R2: whenever A's notes move between them, the
// amount due stored on each (what the browse shows) is what its form and statement work out.
TEST_F(Reconciliations, NotesMovingToAnotherReconciliationRewriteItsStoredAmountDue)
{
    note(4, "DA", 1);
    note(5, "DB", 1);
    line(11, 4, "DA", 1, 10.00, 1.50);   // L1
    line(12, 4, "DA", 1, 20.00, 3.00);   // L2
    line(13, 5, "DB", 1, 30.00, 4.50);   // L3
    line(14, 4, "DA", 1, 40.00, 6.00);   // L4
    dnNote(4, "FU", "1", "-25.00");
    Recon r1(1);
    offer({11, 12, 13});
    QString error;
    ASSERT_EQ(zrv06::linkTickedLines(r1.r.file, &error), 3) << error.toStdString();
    Recon r2(2);
    offer({14});
    ASSERT_EQ(zrv06::linkTickedLines(r2.r.file, &error), 1) << error.toStdString();
    const auto agree = [](qint32 number, const char *due) {
        SCOPED_TRACE(number);
        EXPECT_EQ(storedDue(number), QString::fromLatin1(due));
        EXPECT_EQ(zrv01::trade::reconTotals(number).amountDue.toString(), QString::fromLatin1(due));
    };
    agree(1, "44.00");   // 11.50 + 23.00 + 34.50 - 25.00
    agree(2, "46.00");

    // R1 lets L1 go: A's notes stay with L2. Then L2: they move to R2.
    ASSERT_TRUE(zrv06::unlinkLine(r1.r.file, 11, &error)) << error.toStdString();
    agree(1, "32.50");
    agree(2, "46.00");
    ASSERT_TRUE(zrv06::unlinkLine(r1.r.file, 12, &error)) << error.toStdString();
    agree(1, "34.50");
    agree(2, "21.00");

    // R1 takes L1 back, A's first line: the notes come back with it.
    offer({11});
    ASSERT_EQ(zrv06::linkTickedLines(r1.r.file, &error), 1) << error.toStdString();
    agree(1, "21.00");   // 11.50 + 34.50 - 25.00
    agree(2, "46.00");

    // R1 is deleted: its lines are free again and the notes are R2's.
    ASSERT_TRUE(zrv06::deleteReconciliation(r1.r.file, &error)) << error.toStdString();
    EXPECT_EQ(storedDue(1), QStringLiteral("missing"));
    EXPECT_EQ(links().at(11), 0);
    EXPECT_EQ(links().at(13), 0);
    agree(2, "21.00");
}

TEST_F(Reconciliations, AFailedWriteLinksNothing)
{
    Recon first(1);
    offer({1, 2});
    // Another station changed the reconciliation since the form read it: its write fails.
    {
        zrv01::OwnRecord<MrReconRecord> other(FileId::MrRecon);
        ASSERT_TRUE(other.file.open());
        other.rec.ReconNumber = 1;
        ASSERT_TRUE(other.file.get(RECON_KEYRECONNUMBER));
        putText(other.rec.PayReferenceNumber, "EFT1");
        ASSERT_TRUE(other.file.put());
    }
    QString error;
    EXPECT_EQ(zrv06::linkTickedLines(first.r.file, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(links(), (std::map<qint32, qint32>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(storedDue(1), QStringLiteral("0.00"));
}

TEST_F(Reconciliations, ADueIsNeverStoredFromNotesThatCouldNotBeRead)
{
    Recon r1(1);
    offer({1, 2});
    QString error;
    ASSERT_EQ(zrv06::linkTickedLines(r1.r.file, &error), 2) << error.toStdString();
    ASSERT_EQ(storedDue(1), QStringLiteral("187.50"));   // 115.00 + 57.50 + 20.00 - 5.00

    // The notes' table can no longer be read (its stored layout lacks the columns they need).
    ASSERT_EQ(rt::test::makeTableUnreadable(m_dir.path(), zrv01::fileDecl(FileId::MrDNNote).diskName), QString());
    zrv01::OwnRecord<MrDelNDRecord> lines(FileId::MrDelND);
    ASSERT_TRUE(lines.file.open());
    rt::Transaction transaction;
    ASSERT_TRUE(transaction.begin(5, {&lines.file, &r1.r.file}));
    error.clear();
    EXPECT_FALSE(zrv01::trade::rewriteAmountsDue({1}, &error));
    EXPECT_FALSE(error.isEmpty());
    QString unread;
    (void)zrv01::trade::reconTotals(1, &unread);
    EXPECT_FALSE(unread.isEmpty());
    transaction.rollback();
    EXPECT_EQ(storedDue(1), QStringLiteral("187.50"));
}

// R2 holds note A's last line and with it A's notes; R1 holds line 13 of note B. A read of the
// lines that fails midway (a busy or failing disk) stops linking, unlinking and deleting with its
// reason, and nothing of it is kept: before, the step went on with the reconciliation it could
// not read taken as none, so R2 kept charging A's notes that R1 now counted too, or R1 was
// deleted with its lines still linked to it.
TEST_F(Reconciliations, ALinkChangeStopsWhenTheLinesItMovesCannotBeRead)
{
    note(4, "DA", 1);
    note(5, "DB", 1);
    line(11, 4, "DA", 1, 10.00, 1.50);
    line(13, 5, "DB", 1, 30.00, 4.50);
    line(14, 4, "DA", 1, 40.00, 6.00);
    dnNote(4, "FU", "1", "-25.00");
    Recon r1(1);
    offer({13});
    QString error;
    ASSERT_EQ(zrv06::linkTickedLines(r1.r.file, &error), 1) << error.toStdString();
    Recon r2(2);
    offer({14});
    ASSERT_EQ(zrv06::linkTickedLines(r2.r.file, &error), 1) << error.toStdString();
    ASSERT_EQ(storedDue(1), QStringLiteral("34.50"));
    ASSERT_EQ(storedDue(2), QStringLiteral("21.00"));   // 46.00 - 25.00
    const std::map<qint32, qint32> linked = links();

    // Which read of the lines fails: the n-th by delivery note, or the n-th by reconciliation.
    struct Case
    {
        const char *step;
        const char *order;
        int nth;
    };
    for (const Case c : {Case{"link", "HAutoNumber", 1}, Case{"unlink", "HAutoNumber", 2},
                         Case{"delete", "ReconNumber", 1}}) {
        SCOPED_TRACE(c.step);
        const QByteArray step(c.step);
        if (step == "link")
            offer({11});
        int seen = 0;
        const rt::test::FailingReads failing([&](const QByteArray &sql) {
            return sql.contains("MRDELND") && sql.contains("ORDER BY \"" + QByteArray(c.order) + "\"") && ++seen == c.nth;
        });
        error.clear();
        bool done = false;
        if (step == "link")
            done = zrv06::linkTickedLines(r1.r.file, &error) >= 0;
        else if (step == "unlink")
            done = zrv06::unlinkLine(r1.r.file, 13, &error);
        else
            done = zrv06::deleteReconciliation(r1.r.file, &error);
        EXPECT_EQ(failing.failed(), 1);
        EXPECT_FALSE(done);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(links(), linked);
        EXPECT_EQ(storedDue(1), QStringLiteral("34.50"));
        EXPECT_EQ(storedDue(2), QStringLiteral("21.00"));
    }
}

class PrintedRecon : public Reconciliations
{
protected:
    void SetUp() override
    {
        Reconciliations::SetUp();
        QFile ini(m_dir.file(QStringLiteral("Bramb.Ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SPECS]\nUser=Kloof Boerdery\nAdd1=Posbus 5\nAdd2=Ceres\nAdd3=Wes-Kaap\nPCode=6835\n"
                  "Telephone=023 555 0101\nFaxnumber=023 555 0102\nVatNo=4123456789\n");
        ini.close();
        m_previewer = zrv01::ReportProcedure::setPreviewer(
            [this](const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &o) {
                m_options = o;
                m_pdf = m_dir.file(QStringLiteral("out-") + o.PDFFILENAME);
                EXPECT_TRUE(zrv01::writePagesFile(pages, o, zrv01::SaveFormat::Pdf, m_pdf));
            });
    }
    void TearDown() override
    {
        rt::test::endProcedureThreads();
        zrv01::ReportProcedure::setPreviewer(m_previewer);
        Reconciliations::TearDown();
    }
    void setLanguage(qint16 language)
    {
        GLO_LANGUAGENO() = language;
        rt::setPictureLanguage(language);
        if (language == 2) {
            const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx");
            const QString copy = m_dir.file(QStringLiteral("ZRVlan.vrx"));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(shipped, copy)) << shipped.toStdString();
            PROTAALCLASS().INIT(QStringLiteral("ZRV"), m_dir.path(), PROTAALCLASS::ModeTranslate, 2, 0, 0);
        } else {
            PROTAALCLASS().KILL();
        }
    }
    QString printed() const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
        if (!p.waitForFinished(rt::test::HangMs))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The printed line that holds `text`, blanks squeezed.
    QString lineWith(const QString &all, const QString &text) const
    {
        for (const QString &l : all.split(QLatin1Char('\n')))
            if (l.simplified().contains(text))
                return l.simplified();
        return QString();
    }

    zrv01::ReportProcedure::Previewer m_previewer;
    PREMIEREPREVIEWEROPTIONS m_options;
    QString m_pdf;
};

TEST_F(PrintedRecon, TheStatementPrintsWholeQuantitiesWithoutDecimalsInBothLanguages)
{
    const qint16 language = GLO_LANGUAGENO();
    const rt::test::OnExit restore([this, language] { setLanguage(language); });
    Recon first(7);
    offer({1, 2});
    QString error;
    ASSERT_EQ(zrv06::linkTickedLines(first.r.file, &error), 2);
    putText(first.r.rec.PayReferenceNumber, "EFT 77");
    ASSERT_TRUE(first.r.file.put());

    const zrv06::ReconStatement s = zrv06::reconStatement(first.r.rec);
    EXPECT_EQ(s.add3, QStringLiteral("Wes-Kaap 6835"));
    EXPECT_EQ(s.nettDue.toString(), zrv01::trade::reconTotals(7).amountDue.toString());

    for (const qint16 lang : {1, 2}) {
        SCOPED_TRACE(lang);
        setLanguage(lang);
        m_pdf.clear();
        bool ended = false;
        const MrReconRecord rec = first.r.rec;
        ASSERT_TRUE(rt::ProcedureThreads::start([rec, &ended] {
            zrv06::printRecon(rec);
            ended = true;
        }));
        ASSERT_TRUE(rt::test::pumpUntil([&] { return ended; }));
        ASSERT_FALSE(m_pdf.isEmpty());
        // Saving proposes the statement under its name as the user reads it.
        EXPECT_EQ(rt::test::packed(m_options.PDFFILENAME),
                  lang == 2 ? QStringLiteral("Vervoerafstemming.pdf") : QStringLiteral("Transport Reconciliation.pdf"));
        EXPECT_EQ(rt::test::packed(m_options.PDFPERMISSIONS), 2);   // printing only
        const QString text = printed();
        // 10 and 12.5 loaded: 115.00 and 57.50; D1's notes once: 20.00 and -5.00.
        EXPECT_EQ(lineWith(text, QStringLiteral("Apples of the v")), QStringLiteral("10 Apples of the v Extra Carton 100.00 15.00 115.00"));
        EXPECT_TRUE(lineWith(text, QStringLiteral("12.500 Apples")).startsWith(QStringLiteral("12.500 Apples of the v")));
        EXPECT_NE(lineWith(text, QStringLiteral("22.500")), QString());
        EXPECT_NE(lineWith(text, QStringLiteral("-5.00")), QString());
        EXPECT_NE(lineWith(text, QStringLiteral("EFT 77")), QString());
        EXPECT_NE(lineWith(text, QStringLiteral("Kloof Boerdery")), QString());
        if (lang == 1) {
            EXPECT_EQ(lineWith(text, QStringLiteral("Total due")), QStringLiteral("Total due .: 187.50"));
            EXPECT_NE(lineWith(text, QStringLiteral("Fuel levy")), QString());
            EXPECT_NE(lineWith(text, QStringLiteral("Transport Reconciliation")), QString());
        } else {
            EXPECT_EQ(lineWith(text, QStringLiteral("Totaal verskuldig")), QStringLiteral("Totaal verskuldig .: 187.50"));
            EXPECT_NE(lineWith(text, QStringLiteral("Vervoerafstemming")), QString());
        }
    }
}

} // namespace
