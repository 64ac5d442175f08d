// The grades and varieties of no crop over the real files: only they are listed, in code order;
// the list neither adds nor deletes; the form attaches one to a crop chosen from its drop combo,
// after which it leaves the list and shows among its crop's rows; the form refuses to insert or
// delete.
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "base/dictionary/globals.h"
#include "cropdata.h"
#include "masterdata/masterprocedures.h"
#include "runtime/ui/window.h"

using namespace mdtest;

namespace {

struct Pair
{
    const char *name;
    const char *rights;
    void (*list)();
    void (*form)();
    void (*add)(const char *, const char *, quint32);
    void (*cropList)();
};

const Pair Pairs[] = {
    {"Grades", "UnattachedGrades", UNATTACHEDGRADES, EDITUNATTACHEDGRADES, addGrade, GRADES},
    {"Varieties", "UnattachedVarieties", UNATTACHEDVARIETIES, EDITUNATTACHEDVARIETIES, addVariety, CROPVARIETIES},
};

class Unattached : public MasterTest, public ::testing::WithParamInterface<int>
{
protected:
    bool backInFirst()
    {
        return waitFor([&] { return m_window && m_window->widget() && m_window->widget()->isEnabled(); });
    }
    rt::Window *edit()
    {
        const int before = m_opened;
        m_window->post(rt::Event::Accepted, 4);
        if (!waitFor([&] { return m_opened == before + 1 && m_last->isOpen(); }))
            return nullptr;
        return m_last;
    }
};

TEST_P(Unattached, AttachingOneMovesItToItsCropsList)
{
    const Pair &p = Pairs[GetParam()];
    logIn({{p.rights, "1111"}, {"Grades", "1111"}, {"CropVarieties", "1111"}});
    start([&p] {
        addCrop("PE", "Pears");
        addCrop("AP", "Apples");
        p.add("B1", "Aaa first by name", 0);
        p.add("A1", "Zzz last by name", 0);
        p.add("C1", "Attached", 2);   // to the apples
        p.list();
    });
    ASSERT_TRUE(waitOpen(2));
    EXPECT_EQ(shownRow(1).value(0), "A1");   // code order, whatever the descriptions
    EXPECT_EQ(shownRow(2).value(0), "B1");
    EXPECT_TRUE(m_window->isHidden(3));
    EXPECT_TRUE(m_window->isHidden(5));

    // Insert and Delete change nothing, whatever the rights.
    {
        MessageBoxes boxes(QStringLiteral("&Yes"));
        m_window->post(rt::Event::Accepted, 3);
        m_window->post(rt::Event::Accepted, 5);
        QTest::keyClick(list(), Qt::Key_Insert);
        QTest::keyClick(list(), Qt::Key_Delete);
        settle();
        EXPECT_EQ(boxes.count(), 0);
    }
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(m_window->rowCount(2), 2);   // behind the panel

    // OK without a crop writes nothing.
    rt::Window *form = edit();
    ASSERT_TRUE(form);
    const int combo = form->number("?LOC:CropDescriptionCode");
    EXPECT_EQ(form->value(form->number("?Code")).toString().trimmed(), "A1");
    EXPECT_TRUE(form->isReadOnly(form->number("?Code")));
    EXPECT_TRUE(form->isReadOnly(form->number("?Description")));
    EXPECT_EQ(form->value(combo).toString(), "");
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(backInFirst());
    ASSERT_TRUE(waitOpen(2));

    // A crop chosen from the combo attaches it: it leaves this list.
    form = edit();
    ASSERT_TRUE(form);
    auto *box = qobject_cast<QComboBox *>(form->controlWidget(combo));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Apples");   // by description
    EXPECT_EQ(box->itemText(1), "Pears");
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    settle();
    EXPECT_EQ(form->value(combo).toString(), "Pears");
    form->post(rt::Event::Accepted, form->number("?OK"));
    ASSERT_TRUE(backInFirst());
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1).value(0), "B1");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());

    // ... and shows among the pears' rows.
    m_ended = false;
    start([&p] {
        takeCrop(1);
        p.cropList();
    });
    ASSERT_TRUE(waitOpen(1));
    EXPECT_EQ(shownRow(1).value(0), "A1");
    m_window->post(rt::Event::Accepted, m_window->number("?Close"));
    ASSERT_TRUE(waitEnded());
}

TEST_P(Unattached, TheFormRefusesToInsertOrDelete)
{
    const Pair &p = Pairs[GetParam()];
    logIn({});
    MessageBoxes boxes;
    for (const auto &[request, text] :
         {std::pair<int, QString>{RequestInsert, "Invalid Request: This form cannot be used to insert a record"},
          std::pair<int, QString>{RequestDelete, "Invalid Request: This form cannot be used to delete a record"}}) {
        SCOPED_TRACE(request);
        m_ended = false;
        int response = 0;
        start([&p, &response, request = request] {
            if (request == RequestInsert)
                p.add("A1", "Loose", 0);
            GLOBALREQUEST() = request;
            p.form();
            response = GLOBALRESPONSE();
        });
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(response, ResponseCancelled);
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().back(), text);
        EXPECT_EQ(m_opened, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(GradesAndVarieties, Unattached, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(Pairs[info.param].name); });

} // namespace
