// A window fixture for the report windows of the library: the data set of analysisfixture.h, the
// report procedure's previewer replaced by one that writes each report's pages to PDF (read back
// with pdftotext), the language chosen per test, and procedures run on a procedure thread with
// their message boxes answered and kept.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include "analysisfixture.h"
#include "base/dictionary/globals.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/protaalclass.h"
#include "base/services/reportprocedure.h"
#include "runtime/core/picture.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/procedurethreads.h"

namespace antest {

struct Preview
{
    PREMIEREPREVIEWEROPTIONS options;
    QString pdf;
};

class ReportTest : public rt::test::WindowTest
{
protected:
    void SetUp() override
    {
        m_data = std::make_unique<DataSet>();
        m_language = GLO_LANGUAGENO();
        m_previewer = zrv01::ReportProcedure::setPreviewer(
            [this](const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *, const PREMIEREPREVIEWEROPTIONS &o) {
                Preview p;
                p.options = o;
                p.pdf = m_data->dir().file(QStringLiteral("out%1-").arg(m_previews.size()) + o.PDFFILENAME);
                EXPECT_TRUE(zrv01::writePagesFile(pages, o, zrv01::SaveFormat::Pdf, p.pdf));
                m_previews.push_back(p);
            });
    }
    void TearDown() override
    {
        rt::test::WindowTest::TearDown();
        zrv01::ReportProcedure::setPreviewer(m_previewer);
        setLanguage(m_language);
        m_data.reset();
    }

    DataSet &data() { return *m_data; }

    void setLanguage(qint16 language)
    {
        GLO_LANGUAGENO() = language;
        rt::setPictureLanguage(language);
        if (language == 2) {
            const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx");
            const QString copy = m_data->dir().file(QStringLiteral("ZRVlan.vrx"));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(shipped, copy)) << shipped.toStdString();
            PROTAALCLASS().INIT(QStringLiteral("ZRV"), m_data->dir().path(), PROTAALCLASS::ModeTranslate, 2, 0, 0);
        } else {
            PROTAALCLASS().KILL();
        }
    }

    // Starts `procedure` on a procedure thread; `ended` turns true when it returns.
    void start(void (*procedure)(), bool &ended)
    {
        ASSERT_TRUE(rt::ProcedureThreads::start([procedure, &ended] {
            procedure();
            ended = true;
        }));
    }

    // Pumps until `ended`, answering message boxes with their first button and keeping their text.
    bool finish(const bool &ended, int ms = rt::test::HangMs)
    {
        return rt::test::pumpUntil([&] {
            if (QMessageBox *box = rt::test::messageBox()) {
                m_messages << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->buttons().first()->click();
            }
            return ended;
        }, ms);
    }

    // The text of the last preview's PDF, laid out as printed.
    QString lastText() const
    {
        if (m_previews.empty())
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_previews.back().pdf, QStringLiteral("-")});
        if (!p.waitForFinished(rt::test::HangMs))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The printed line that contains `text`, blanks squeezed to one; empty when none does.
    QString lineWith(const QString &text) const
    {
        for (const QString &line : lastText().split(QLatin1Char('\n')))
            if (line.simplified().contains(text))
                return line.simplified();
        return QString();
    }

    std::unique_ptr<DataSet> m_data;
    qint16 m_language = 1;
    zrv01::ReportProcedure::Previewer m_previewer;
    std::vector<Preview> m_previews;
    QStringList m_messages;
};

} // namespace antest
