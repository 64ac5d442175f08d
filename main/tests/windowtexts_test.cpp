// Windows as they open in the frame, in English and in Afrikaans from the shipped language file:
// each Alt-letter reaches one control and every button but Cancel (Esc) has one; list headers,
// buttons and captions show their whole text; codes and pallet numbers show whole in their
// columns.
#include <map>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QPaintEngine>
#include <QStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "base/dictionary/globals.h"
#include "base/services/protaalclass.h"
#include "base/services/structureregistry.h"
#include "main/tests/everylibrary.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/procedurethreads.h"

namespace {

class WindowTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The libraries register their windows as they load.
        maintest::keepEveryLibraryLoaded();
        zrv01::installWindowTranslation();
        m_language = GLO_LANGUAGENO();
        m_frame = std::make_unique<rt::AppFrame>(QStringLiteral("Orva"));
        m_frame->show();
        m_frame->widget()->resize(1600, 1000);
    }
    void TearDown() override
    {
        m_opened.reset();
        m_frame.reset();
        rt::ProcedureThreads::reset();
        PROTAALCLASS().KILL();
        GLO_LANGUAGENO() = m_language;
    }

    void setLanguage(qint16 language)
    {
        PROTAALCLASS().KILL();
        GLO_LANGUAGENO() = language;
        if (language != 2)
            return;
        const QString copy = m_dir.file(QStringLiteral("ZRVlan.vrx"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZRVlan.vrx"), copy));
        PROTAALCLASS().INIT(QStringLiteral("ZRV"), m_dir.path(), PROTAALCLASS::ModeTranslate, 2, 0, 0);
    }

    // Opens the registered window of `procedure` in the frame, translated as the program does;
    // its sub-window, or null.
    QMdiSubWindow *open(const QString &procedure)
    {
        m_opened.reset();
        for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries())
            if (e.factory && e.procedureName.compare(procedure, Qt::CaseInsensitive) == 0) {
                m_opened = e.factory();
                if (!m_opened->open())
                    return nullptr;
                rt::test::pump();
                const QList<QMdiSubWindow *> subs = m_frame->widget()->findChild<QMdiArea *>()->subWindowList();
                return subs.isEmpty() ? nullptr : subs.last();
            }
        return nullptr;
    }

    // The texts of a window that its place cuts: list headers, button captions and its caption.
    static QStringList cutTexts(QMdiSubWindow *sub)
    {
        QStringList cut;
        for (const QTreeWidget *tree : sub->findChildren<QTreeWidget *>()) {
            const QHeaderView *header = tree->header();
            if (tree->isHeaderHidden())
                continue;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < tree->columnCount(); ++i) {
                const QString text = tree->headerItem()->text(i);
                if (header->sectionSize(i) > 1
                    && header->sectionSize(i) < header->fontMetrics().horizontalAdvance(text) + 2 * margin)
                    cut << QStringLiteral("header ") + text;
            }
        }
        for (const QPushButton *button : sub->findChildren<QPushButton *>()) {
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            if (button->isVisible() && button->icon().isNull() && !text.isEmpty()
                && button->width() < button->fontMetrics().horizontalAdvance(text) + 2 * margin)
                cut << QStringLiteral("button ") + text;
        }
        // The caption as the sub-window's style draws it: whole, or cut where it does not fit.
        DrawnTexts drawn(sub);
        sub->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        if (!sub->windowTitle().isEmpty() && !drawn.texts().contains(sub->windowTitle()))
            cut << QStringLiteral("caption ") + sub->windowTitle() + QStringLiteral(" drawn as ")
                       + drawn.texts().join(QStringLiteral(", "));
        return cut;
    }

    // The texts a widget draws, as its paint engine receives them.
    class DrawnTexts : public QPaintDevice
    {
    public:
        explicit DrawnTexts(const QWidget *like) : m_like(like) {}
        QPaintEngine *paintEngine() const override { return &m_engine; }
        const QStringList &texts() const { return m_engine.texts; }

    protected:
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth: return m_like->width();
            case PdmHeight: return m_like->height();
            case PdmDpiX: case PdmPhysicalDpiX: return m_like->logicalDpiX();
            case PdmDpiY: case PdmPhysicalDpiY: return m_like->logicalDpiY();
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            case PdmDepth: return 32;
            default: return 1;
            }
        }

    private:
        struct Engine : QPaintEngine
        {
            Engine() : QPaintEngine(AllFeatures) {}
            bool begin(QPaintDevice *) override { return true; }
            bool end() override { return true; }
            void updateState(const QPaintEngineState &) override {}
            void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
            void drawPath(const QPainterPath &) override {}
            void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
            void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
            Type type() const override { return User; }
            QStringList texts;
        };
        const QWidget *m_like;
        mutable Engine m_engine;
    };

    rt::test::TempDir m_dir;
    qint16 m_language = 0;
    std::unique_ptr<rt::AppFrame> m_frame;
    std::unique_ptr<zrv01::OpenedStructure> m_opened;
};

TEST_F(WindowTexts, EachAltLetterReachesOneControlAndEveryButtonButCancelHasOne)
{
    for (const qint16 language : {1, 2}) {
        setLanguage(language);
        for (const char *procedure : {"EditDeliveries", "EditTransporter", "Premiere"}) {
            SCOPED_TRACE(std::string(procedure) + (language == 2 ? " in Afrikaans" : " in English"));
            QMdiSubWindow *sub = open(QString::fromLatin1(procedure));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(rt::accessKeyClashes(sub->widget()).join(QLatin1Char('\n')).toStdString(), "");
            for (const QPushButton *button : sub->widget()->findChildren<QPushButton *>()) {
                const QString text = button->text();
                if (text.contains(QRegularExpression(QStringLiteral("\\w"))) && text != QLatin1String("Cancel")
                    && text != QLatin1String("Kanselleer"))
                    EXPECT_FALSE(rt::accessKey(text).isNull()) << text.toStdString();
            }
        }
    }
}

// The buttons every window has answer the same letter in every window: OK is Alt+O, Close and
// Cancel keep one letter each, and Delete never takes the letter Close has elsewhere, so a hand
// that learned one window is never surprised by the next. Print on the report forms likewise.
TEST_F(WindowTexts, TheCommonButtonsAnswerTheSameLetterInEveryWindow)
{
    for (const qint16 language : {1, 2}) {
        setLanguage(language);
        SCOPED_TRACE(language == 2 ? "in Afrikaans" : "in English");
        // Per button (in the language's words) the windows by the letter they give it.
        const std::map<QString, QString> common = language == 2
            ? std::map<QString, QString>{{QStringLiteral("OK"), QStringLiteral("OK")},
                                         {QStringLiteral("Kanselleer"), QStringLiteral("Cancel")},
                                         {QStringLiteral("Sluit"), QStringLiteral("Close")},
                                         {QStringLiteral("Skrap"), QStringLiteral("Delete")},
                                         {QStringLiteral("Druk"), QStringLiteral("Print")}}
            : std::map<QString, QString>{{QStringLiteral("OK"), QStringLiteral("OK")},
                                         {QStringLiteral("Cancel"), QStringLiteral("Cancel")},
                                         {QStringLiteral("Close"), QStringLiteral("Close")},
                                         {QStringLiteral("Delete"), QStringLiteral("Delete")},
                                         {QStringLiteral("Print"), QStringLiteral("Print")}};
        std::map<QString, std::map<QChar, QStringList>> letters;
        int opened = 0;
        for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
            if (!e.factory || e.structureName == QLatin1String("report") || e.structureName == QLatin1String("AppFrame"))
                continue;
            QMdiSubWindow *sub = open(e.procedureName);
            if (!sub)
                continue;
            ++opened;
            for (const QPushButton *button : sub->widget()->findChildren<QPushButton *>()) {
                const auto it = common.find(QString(button->text()).remove(QLatin1Char('&')));
                if (it != common.end())
                    letters[it->second][rt::accessKey(button->text())] << e.procedureName;
            }
        }
        EXPECT_GT(opened, 100);
        const auto shown = [&](const QString &button) {
            QStringList out;
            for (const auto &[key, windows] : letters[button])
                out << QStringLiteral("%1: %2").arg(key.isNull() ? QStringLiteral("none") : QString(key), windows.join(u' '));
            return out.join(QStringLiteral("; ")).toStdString();
        };
        EXPECT_EQ(letters[QStringLiteral("OK")].size(), 1u) << shown(QStringLiteral("OK"));
        EXPECT_TRUE(letters[QStringLiteral("OK")].contains(QLatin1Char('o'))) << shown(QStringLiteral("OK"));
        for (const char *button : {"Cancel", "Close", "Print"}) {
            const QString name = QString::fromLatin1(button);
            EXPECT_EQ(letters[name].size(), 1u) << button << ": " << shown(name);
            EXPECT_FALSE(letters[name].contains(QChar())) << button << ": " << shown(name);
        }
        const auto close = letters[QStringLiteral("Close")];
        if (!close.empty())
            EXPECT_FALSE(letters[QStringLiteral("Delete")].contains(close.begin()->first)) << shown(QStringLiteral("Delete"));
        EXPECT_FALSE(letters[QStringLiteral("Delete")].contains(QChar())) << shown(QStringLiteral("Delete"));
    }
}

// In the frame's first size (1280 by 800) the widest list window opens inside the frame, its
// totals and last columns in reach, in both languages.
TEST_F(WindowTexts, TheWidestListWindowOpensInsideTheFramesFirstSize)
{
    m_frame->widget()->resize(1280, 800);
    rt::test::pump();
    for (const qint16 language : {1, 2}) {
        setLanguage(language);
        SCOPED_TRACE(language == 2 ? "in Afrikaans" : "in English");
        QMdiSubWindow *sub = open(QStringLiteral("DeliveryNotes"));
        ASSERT_NE(sub, nullptr);
        const QRect room = sub->mdiArea()->viewport()->rect();
        EXPECT_TRUE(room.contains(sub->geometry())) << sub->geometry().width() << "x" << sub->geometry().height() << " at " << sub->x() << "," << sub->y() << " in " << room.width() << "x" << room.height() << " least " << sub->minimumSizeHint().width() << "x" << sub->minimumSizeHint().height();
    }
}

// In Afrikaans (the longer texts) no window cuts a list header, a button or its caption; among
// them the windows where such texts were seen cut.
TEST_F(WindowTexts, AfrikaansHeadersButtonsAndCaptionsShowWhole)
{
    setLanguage(2);
    QStringList cut, opened;
    for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
        if (!e.factory || e.structureName == QLatin1String("report") || e.structureName == QLatin1String("AppFrame"))
            continue;
        QMdiSubWindow *sub = open(e.procedureName);
        if (!sub)
            continue;
        opened << e.procedureName;
        for (const QString &text : cutTexts(sub))
            cut << e.procedureName + QStringLiteral(": ") + text;
    }
    EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
    for (const char *seen : {"CropVarieties", "SalesAdvice", "BuildPallets", "MarkMarkets", "LandProduction",
                             "DeliveryNotes", "CheckPassword", "EditUnattachedVarieties", "UpdateImports", "TransferData"})
        EXPECT_TRUE(opened.contains(QString::fromLatin1(seen))) << seen;
}

// A column holds a code of its picture's four characters, and a pallet number of 18, whole:
// the widest characters of the list's font, beside the column's indent and the cell's margins.
TEST_F(WindowTexts, CodesAndPalletNumbersShowWholeInTheirColumns)
{
    setLanguage(1);
    const struct
    {
        const char *procedure;
        int list;     // the list's place among the window's lists
        int column;
        int characters;
    } cases[] = {
        {"MarketAccounts", 0, 0, 4},    {"DeliveryNotes", 1, 13, 18}, {"EditDeliveries", 0, 8, 18},
        {"ProdSalesAdvices", 0, 13, 18}, {"ViewDNBuiltPallets", 0, 0, 18}, {"BuildPallets", 0, 0, 18},
        {"SelectBuiltPallets", 0, 1, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.procedure);
        QMdiSubWindow *sub = open(QString::fromLatin1(c.procedure));
        ASSERT_NE(sub, nullptr);
        const QList<QTreeWidget *> lists = sub->widget()->findChildren<QTreeWidget *>();
        ASSERT_GT(lists.size(), c.list);
        const QTreeWidget *tree = lists.at(c.list);
        const int cell = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        const int text = tree->fontMetrics().horizontalAdvance(QString(c.characters, QLatin1Char('W')));
        EXPECT_GE(tree->columnWidth(c.column), text + cell + rt::dialogunits::toPixelsX(2, tree->font()));
    }
}

// A thing has one name in every window, in list headings and form labels alike: the unit
// description of farms, lands, crops and varieties is "Eenheidsbeskrywing", with the linking s of
// "Eenheidsprys", in each of them; a count's size is "Grootte" in the count form and in the pack
// codes' list of counts; and the pack code form names its packaging items in Afrikaans.
TEST_F(WindowTexts, TheUnitDescriptionHasOneNameInEveryWindow)
{
    setLanguage(2);
    const struct
    {
        const char *procedure;
        const char *name;
    } cases[] = {{"Farms", "Eenheidsbeskrywing"},     {"Lands", "Eenheidsbeskrywing"},
                 {"Crops", "Eenheidsbeskrywing"},     {"CropVarieties", "Eenheidsbeskrywing"},
                 {"EditCrops", "Eenheidsbeskrywing .:"}, {"EditCounts", "Grootte .:"},
                 {"PackCodes", "Grootte"},            {"EditPackCodes", "Verpakkingsitems .:"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.procedure);
        QMdiSubWindow *sub = open(QString::fromLatin1(c.procedure));
        ASSERT_NE(sub, nullptr);
        QStringList names;
        for (const QTreeWidget *tree : sub->findChildren<QTreeWidget *>())
            for (int i = 0; i < tree->columnCount(); ++i)
                names << tree->headerItem()->text(i);
        for (const QLabel *label : sub->findChildren<QLabel *>())
            names << QString(label->text()).remove(QLatin1Char('&'));
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.name))) << names.join(QStringLiteral(", ")).toStdString();
        for (const char *english : {"Items .:", "Sz", "Gr"})
            EXPECT_FALSE(names.contains(QString::fromLatin1(english))) << english;
    }
}

// A code entry's look-up button ("...") stands on the entry's line, right after it, in both
// languages: the transport costs' market, crop, packaging and VAT code, a delivery address's
// market, an account's type and VAT code, and a market deduction's account, crop and VAT code.
TEST_F(WindowTexts, ALookUpButtonStandsOnItsCodeEntrysLine)
{
    for (const qint16 language : {qint16(1), qint16(2)}) {
        setLanguage(language);
        for (const auto &[procedure, buttons] : {std::pair{"EditTransporterCosts", 4}, std::pair{"EditDeliveryAddress", 1},
                                               std::pair{"EditAccounts", 2}, std::pair{"EditMarketAccounts", 3}}) {
            SCOPED_TRACE(std::string(procedure) + (language == 2 ? " in Afrikaans" : " in English"));
            QMdiSubWindow *sub = open(QString::fromLatin1(procedure));
            ASSERT_NE(sub, nullptr);
            int found = 0;
            for (const QPushButton *b : sub->findChildren<QPushButton *>()) {
                if (b->text() != QLatin1String("...") || !b->isVisible())
                    continue;
                ++found;
                const QRect button(b->mapTo(sub, QPoint(0, 0)), b->size());
                bool beside = false;
                for (const QLineEdit *e : sub->findChildren<QLineEdit *>()) {
                    const QRect entry(e->mapTo(sub, QPoint(0, 0)), e->size());
                    if (e->isVisible() && entry.top() <= button.center().y() && button.center().y() <= entry.bottom()
                        && button.left() >= entry.right())
                        beside = true;
                }
                EXPECT_TRUE(beside) << "a look-up button at " << button.x() << "," << button.y();
            }
            EXPECT_EQ(found, buttons);
        }
    }
}

} // namespace
