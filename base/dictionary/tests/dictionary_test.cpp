// The dictionary against what it describes: every declaration matches its record buffer (size and
// each field's offset and width, as the compiler lays the struct out), every relation links the
// fields it names and applies its rules on the real files, and an alias reads the records of its
// file through a buffer of its own.
#include <set>
#include <string>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/agentfiles.h"
#include "dictionarytestsupport.h"
#include "recordlayouts.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/core/filedescription.h"
#include "runtime/core/picture.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"

using zrv01::FileId;

namespace {

TEST(Dictionary, EveryDeclarationMatchesItsRecordBuffer)
{
    const auto &layouts = dicttest::recordLayouts();
    ASSERT_EQ(int(layouts.size()), zrv01::FileCount);
    std::set<FileId> seen;
    for (const dicttest::RecordLayout &layout : layouts) {
        const rt::FileDecl &d = zrv01::fileDecl(layout.file);
        SCOPED_TRACE(d.label.toStdString());
        EXPECT_TRUE(seen.insert(layout.file).second);
        EXPECT_EQ(std::size_t(d.recordSize), layout.size);
        ASSERT_EQ(d.fields.size(), layout.members.size());
        for (std::size_t f = 0; f < d.fields.size(); ++f) {
            const rt::FieldDecl &field = d.fields[f];
            const dicttest::MemberLayout &member = layout.members[f];
            SCOPED_TRACE(field.name.toStdString());
            EXPECT_EQ(field.column, QLatin1String(member.name));
            EXPECT_EQ(field.name, d.prefix + QLatin1Char(':') + field.column);
            EXPECT_EQ(std::size_t(field.offset), member.offset);
            EXPECT_EQ(std::size_t(field.size), member.size);
        }
    }
}

// ---- relations, by what they do ----

const rt::FieldDecl &fieldNamed(FileId file, const char *name)
{
    const rt::FileDecl &d = zrv01::fileDecl(file);
    const int i = d.fieldIndex(QString::fromLatin1(name));
    EXPECT_GE(i, 0) << name << " is not a field of " << d.label.toStdString();
    return d.fields[std::size_t(std::max(i, 0))];
}

// A value for a field of either type: `n` as a number, or as the text "K<n>".
QVariant valueFor(const rt::FieldDecl &field, int n)
{
    if (field.type == rt::FieldType::String)
        return QStringLiteral("K%1").arg(n);
    return QVariant::fromValue(rt::Decimal::fromInt(n));
}

// The field's value in the buffer as text ("" for a blank text, "0" for a zero number).
QString shown(const rt::FieldDecl &field, const unsigned char *record)
{
    const QVariant v = rt::fieldValue(field, record);
    if (v.metaType() == QMetaType::fromType<rt::Decimal>())
        return v.value<rt::Decimal>().toString();
    return v.toString().trimmed();
}

// How `field` shows `value` once stored.
QString shownAs(FileId file, const rt::FieldDecl &field, const QVariant &value)
{
    QByteArray scratch(zrv01::fileDecl(file).recordSize, '\0');
    auto *record = reinterpret_cast<unsigned char *>(scratch.data());
    EXPECT_TRUE(rt::setFieldValue(field, record, value)) << field.name.toStdString();
    return shown(field, record);
}

void set(FileId file, const rt::FieldDecl &field, const QVariant &value)
{
    ASSERT_TRUE(rt::setFieldValue(field, zrv01::access(file).file().buffer(), value)) << field.name.toStdString();
}

// Every record of `file`, each as its field `field` shows, in record order.
QStringList column(FileId file, const rt::FieldDecl &field)
{
    rt::FileManager &files = zrv01::access(file);
    QStringList all;
    EXPECT_TRUE(files.useFile());
    files.file().set(-1);
    while (files.next())
        all << shown(field, files.file().buffer());
    return all;
}

// Reads the only record of `file`.
bool readOnly(FileId file)
{
    rt::FileManager &files = zrv01::access(file);
    if (!files.useFile())
        return false;
    files.file().set(-1);
    return files.next();
}

// One parent record linked to one child record through all the relation's pairs of fields, and
// a second child that links to nothing: its first pair's value, its other unique key fields and
// every other field that a relation from the same parent links differ.
struct LinkedRecords
{
    explicit LinkedRecords(const zrv01::RelationDecl &r)
        : relation(r), parentField(fieldNamed(r.parent, r.links[0].parentField)),
          childField(fieldNamed(r.child, r.links[0].childField))
    {
    }

    void build()
    {
        ASSERT_TRUE(zrv01::relate(relation.parent).open());
        ASSERT_TRUE(zrv01::relate(relation.child).open());
        rt::FileManager &parent = zrv01::access(relation.parent);
        parent.primeRecord();
        for (int pair = 0; pair < relation.linkCount(); ++pair) {
            const rt::FieldDecl &field = fieldNamed(relation.parent, relation.links[pair].parentField);
            set(relation.parent, field, valueFor(field, 7));
        }
        ASSERT_TRUE(parent.insert());
        ASSERT_TRUE(readOnly(relation.parent));
        otherPairs.clear();
        for (int pair = 1; pair < relation.linkCount(); ++pair)
            otherPairs.push_back(rt::fieldValue(fieldNamed(relation.parent, relation.links[pair].parentField),
                                                parent.file().buffer()));
        const QVariant linkedValue = rt::fieldValue(parentField, parent.file().buffer());
        QVariant unlinkedValue = valueFor(parentField, 8);
        if (shownAs(relation.parent, parentField, unlinkedValue) == shown(parentField, parent.file().buffer()))
            unlinkedValue = valueFor(parentField, 9);
        parentLinked = shown(parentField, parent.file().buffer());
        linked = shownAs(relation.child, childField, linkedValue);
        unlinked = shownAs(relation.child, childField, unlinkedValue);
        // The second child names a parent that is not on file, and both name others by values of
        // their own: stored as data from before may hold them.
        const rt::ReferencesNotChecked unchecked;
        addChild(linkedValue, 1);
        addChild(unlinkedValue, 2);
        ASSERT_EQ(column(relation.child, childField), (QStringList{linked, unlinked}));
    }

    void addChild(const QVariant &link, int n)
    {
        rt::FileManager &child = zrv01::access(relation.child);
        const rt::FileDecl &d = zrv01::fileDecl(relation.child);
        child.primeRecord();
        for (const rt::KeyDecl &key : d.keys)
            if (key.unique)
                for (std::size_t c = 0; c < key.components.size(); ++c)
                    if (!(key.autoNumber && c + 1 == key.components.size()))
                        set(relation.child, d.fields[std::size_t(key.components[c].field)], valueFor(d.fields[std::size_t(key.components[c].field)], 90 + n));
        int count = 0;
        const zrv01::RelationDecl *all = zrv01::relations(&count);
        for (int i = 0; i < count; ++i)
            if (all[i].parent == relation.parent && all[i].child == relation.child)
                for (int pair = 0; pair < all[i].linkCount(); ++pair) {
                    const rt::FieldDecl &field = fieldNamed(relation.child, all[i].links[pair].childField);
                    set(relation.child, field, valueFor(field, 80 + n));
                }
        set(relation.child, childField, link);
        if (n == 1)   // the linked child matches the parent on every pair
            for (int pair = 1; pair < relation.linkCount(); ++pair)
                set(relation.child, fieldNamed(relation.child, relation.links[pair].childField),
                    otherPairs[std::size_t(pair - 1)]);
        ASSERT_TRUE(child.insert());
        // An auto-numbered linking field got its number in the write: put the link back.
        if (shown(childField, child.file().buffer()) != shownAs(relation.child, childField, link)) {
            set(relation.child, childField, link);
            ASSERT_TRUE(child.update());
        }
    }

    const zrv01::RelationDecl &relation;
    const rt::FieldDecl &parentField;
    const rt::FieldDecl &childField;
    std::vector<QVariant> otherPairs;   // the parent's values of the pairs after the first
    QString parentLinked;   // the parent's linking value as the parent shows it
    QString linked;     // the parent's linking value, which the first child holds
    QString unlinked;   // the second child's
};

class RelationBehaviour : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        int count = 0;
        const zrv01::RelationDecl *all = zrv01::relations(&count);
        ASSERT_LT(GetParam(), count);
        relation = &all[GetParam()];
        if (relation->parent == relation->child)
            GTEST_SKIP() << "a file related to itself";
        // The managers are this test's thread's; they go with it, before the handler.
        m_handler.setSink(m_sink.sink());
        for (int i = 0; i < zrv01::FileCount; ++i)
            zrv01::access(FileId(i)).setErrorHandler(&m_handler);
    }

    QString cleared(const rt::FieldDecl &field) const
    {
        return shownAs(relation->child, field, field.type == rt::FieldType::String
                                                   ? QVariant(QString())
                                                   : QVariant::fromValue(rt::Decimal::fromInt(0)));
    }

    const zrv01::RelationDecl *relation = nullptr;
    rt::RecordingErrorSink m_sink;
    rt::ErrorHandler m_handler;
    dicttest::DataSet m_dataSet;
    dicttest::ProcedureThread m_thread{2};
};

TEST_P(RelationBehaviour, DeletingTheParent)
{
    LinkedRecords records(*relation);
    records.build();
    ASSERT_FALSE(HasFatalFailure());
    const rt::FieldDecl &link = records.childField;
    ASSERT_TRUE(readOnly(relation->parent));
    const bool deleted = zrv01::relate(relation->parent).deleteRecord();

    switch (relation->onDelete) {
    case rt::RelationRule::Restrict:
        EXPECT_FALSE(deleted);
        EXPECT_TRUE(readOnly(relation->parent)) << "the parent stays";
        EXPECT_EQ(column(relation->child, link), (QStringList{records.linked, records.unlinked}));
        ASSERT_EQ(m_sink.messages().size(), 1u);
        EXPECT_EQ(m_sink.messages()[0].title, "Referential Integrity Delete Error");
        break;
    case rt::RelationRule::Cascade:
        EXPECT_TRUE(deleted);
        EXPECT_EQ(column(relation->child, link), QStringList{records.unlinked});
        break;
    case rt::RelationRule::Clear:
        EXPECT_TRUE(deleted);
        EXPECT_EQ(column(relation->child, link), (QStringList{cleared(link), records.unlinked}));
        break;
    case rt::RelationRule::None:
        EXPECT_TRUE(deleted);
        EXPECT_EQ(column(relation->child, link), (QStringList{records.linked, records.unlinked}));
        break;
    }
    if (relation->onDelete != rt::RelationRule::Restrict) {
        EXPECT_FALSE(readOnly(relation->parent)) << "the parent is gone";
        EXPECT_TRUE(m_sink.messages().empty());
    }
}

TEST_P(RelationBehaviour, ChangingTheParentsLink)
{
    LinkedRecords records(*relation);
    records.build();
    ASSERT_FALSE(HasFatalFailure());
    const rt::FieldDecl &link = records.childField;
    ASSERT_TRUE(readOnly(relation->parent));
    const QVariant newValue = valueFor(records.parentField, 6);
    set(relation->parent, records.parentField, newValue);
    const QString changed = shownAs(relation->child, records.childField, newValue);
    const bool updated = zrv01::relate(relation->parent).update();

    switch (relation->onUpdate) {
    case rt::RelationRule::Restrict:
        EXPECT_FALSE(updated);
        EXPECT_EQ(column(relation->child, link), (QStringList{records.linked, records.unlinked}));
        EXPECT_EQ(column(relation->parent, records.parentField), QStringList{records.parentLinked})
            << "the stored parent keeps its value";
        break;
    case rt::RelationRule::Cascade:
        EXPECT_TRUE(updated);
        EXPECT_EQ(column(relation->child, link), (QStringList{changed, records.unlinked}));
        break;
    case rt::RelationRule::Clear:
        EXPECT_TRUE(updated);
        EXPECT_EQ(column(relation->child, link), (QStringList{cleared(link), records.unlinked}));
        break;
    case rt::RelationRule::None:
        EXPECT_TRUE(updated);
        EXPECT_EQ(column(relation->child, link), (QStringList{records.linked, records.unlinked}));
        break;
    }
}

std::vector<int> everyRelation()
{
    int count = 0;
    (void)zrv01::relations(&count);
    std::vector<int> all;
    for (int i = 0; i < count; ++i)
        all.push_back(i);
    return all;
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RelationBehaviour, ::testing::ValuesIn(everyRelation()),
                         [](const ::testing::TestParamInfo<int> &info) {
                             int count = 0;
                             const zrv01::RelationDecl &r = zrv01::relations(&count)[info.param];
                             return (zrv01::fileDecl(r.parent).label + QStringLiteral("_")
                                     + zrv01::fileDecl(r.child).label + QStringLiteral("_")
                                     + QString::fromLatin1(r.links[0].childField).section(QLatin1Char(':'), 1)
                                     + QStringLiteral("_%1").arg(info.param))
                                 .toStdString();
                         });

// An alias is a second buffer over the same records; it holds another record at the same time.
TEST(Dictionary, AliasSeesTheRecordsOfItsFile)
{
    dicttest::DataSet dataSet;
    dicttest::ProcedureThread thread(2);
    ASSERT_TRUE(ACCESS_MrAccs().open());
    ASSERT_TRUE(ACCESS_MrAcSale().open());
    for (const char *code : {"COM", "SAL"}) {
        ACCESS_MrAccs().primeRecord();
        dicttest::setText(ACCS().AccCode, code);
        ASSERT_TRUE(ACCESS_MrAccs().insert());
    }
    dicttest::setText(ACSALE().AccCode, "SAL");
    ASSERT_TRUE(ACCESS_MrAcSale().fetch(ACSALE_ACCCODEKEY));
    EXPECT_EQ(qint32(ACSALE().AccNumber), 2);
    EXPECT_EQ(dicttest::text(ACCS().AccCode), "SAL"); // the last one inserted, untouched
    dicttest::setText(ACCS().AccCode, "COM");
    ASSERT_TRUE(ACCESS_MrAccs().fetch(ACCS_ACCCODEKEY));
    EXPECT_EQ(qint32(ACCS().AccNumber), 1);
    EXPECT_EQ(qint32(ACSALE().AccNumber), 2);
}

} // namespace

// Messages name files and keys by their descriptions, and in an Afrikaans program by their
// Afrikaans forms: every file's description and every field of a unique key has one.
TEST(Dictionary, FilesAndUniqueKeysAreNamedInAfrikaansToo)
{
    struct Restore
    {
        ~Restore() { rt::setPictureLanguage(1); }
    } restore;
    rt::setPictureLanguage(2);
    for (int i = 0; i < int(zrv01::FileCount); ++i) {
        const rt::FileDecl &decl = zrv01::fileDecl(FileId(i));
        SCOPED_TRACE(decl.label.toStdString());
        EXPECT_NE(rt::descriptionForUser(decl.description).toStdString(), decl.description.toStdString());
        for (const rt::KeyDecl &key : decl.keys) {
            if (!key.unique && !key.primary && !key.autoNumber)
                continue;
            if (key.description != key.name) {
                EXPECT_NE(rt::descriptionForUser(key.description).toStdString(), key.description.toStdString());
            }
            for (const rt::KeyComponent &c : key.components) {
                const QString &field = decl.fields.at(size_t(c.field)).description;
                if (!field.isEmpty()) {
                    EXPECT_NE(rt::descriptionForUser(field).toStdString(), field.toStdString()) << key.name.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("The vat code")), QStringLiteral("Die BTW-kode"));
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("Land file")), QStringLiteral("Die landlêer"));
    rt::setPictureLanguage(1);
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("The vat code")), QStringLiteral("The vat code"));
}
