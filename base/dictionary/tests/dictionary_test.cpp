// The dictionary against its documentation: every file's label, disk name, record size, fields
// with offsets, widths and pictures, keys with components and attributes; the relation rules; the
// aliases.
#include <map>
#include <set>
#include <string>

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/dictionary.h"
#include "dictionarytestsupport.h"
#include "expectedfiles.h"
#include "runtime/core/filedescription.h"
#include "runtime/core/picture.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"

using zrv01::FileId;

namespace {

rt::FieldType typeOf(const QString &text)
{
    static const std::map<QString, rt::FieldType> fixed = {
        {"BYTE", rt::FieldType::Byte},    {"SHORT", rt::FieldType::Short},
        {"USHORT", rt::FieldType::UShort}, {"LONG", rt::FieldType::Long},
        {"LONG (date)", rt::FieldType::Long}, {"ULONG", rt::FieldType::ULong},
        {"SREAL", rt::FieldType::SReal},  {"REAL", rt::FieldType::Real},
        {"DATE", rt::FieldType::Date},
    };
    if (text.startsWith("STRING("))
        return rt::FieldType::String;
    if (text.startsWith("DECIMAL "))
        return rt::FieldType::Decimal;
    return fixed.at(text);
}

TEST(Dictionary, DeclaresEveryFileAsDocumented)
{
    const auto &files = expected::files();
    ASSERT_EQ(files.size(), 63u);
    ASSERT_EQ(zrv01::FileCount, 63);

    for (int i = 0; i < zrv01::FileCount; ++i) {
        const expected::File &e = files[i];
        const rt::FileDecl &d = zrv01::fileDecl(FileId(i));
        SCOPED_TRACE(e.label);
        EXPECT_EQ(d.label, e.label);
        EXPECT_EQ(d.prefix, e.prefix);
        const QString disk = e.diskName;
        if (disk.startsWith("GLO:")) {
            EXPECT_TRUE(bool(d.diskNameSource));
        } else {
            EXPECT_EQ(d.diskName, disk);
        }
        EXPECT_EQ(d.kind, QString(e.label) == "QzA90" ? rt::FileKind::TextLine : rt::FileKind::Keyed);
        EXPECT_EQ(d.threadPrivate, QString(e.label) == "MrW50");

        EXPECT_EQ(d.recordSize, e.recordSize);
        ASSERT_EQ(int(d.fields.size()), e.fieldCount);
        ASSERT_EQ(int(e.fields.size()), e.fieldCount);
        for (size_t f = 0; f < e.fields.size(); ++f) {
            const expected::Field &ef = e.fields[f];
            const rt::FieldDecl &df = d.fields[f];
            SCOPED_TRACE(ef.name);
            EXPECT_EQ(df.name, ef.name);
            EXPECT_EQ(df.type, typeOf(ef.type));
            EXPECT_EQ(df.offset, ef.offset);
            EXPECT_EQ(df.size, ef.size);
            EXPECT_EQ(df.places, ef.places);
            EXPECT_EQ(df.picture, ef.picture);
        }

        ASSERT_EQ(int(d.keys.size()), e.keyCount);
        ASSERT_EQ(int(e.keys.size()), e.keyCount);
        for (size_t k = 0; k < e.keys.size(); ++k) {
            const expected::Key &ek = e.keys[k];
            const rt::KeyDecl &dk = d.keys[k];
            SCOPED_TRACE(ek.name);
            EXPECT_EQ(dk.name.compare(ek.name, Qt::CaseInsensitive), 0) << dk.name.toStdString();
            const QStringList attributes = QString(ek.attributes).split(", ");
            EXPECT_EQ(dk.primary, attributes.contains("primary"));
            EXPECT_EQ(dk.unique, attributes.contains("unique"));
            EXPECT_EQ(dk.unique, !attributes.contains("duplicates"));
            EXPECT_EQ(dk.caseSensitive, attributes.contains("case-sensitive"));
            EXPECT_EQ(dk.caseSensitive, !attributes.contains("case-insensitive"));
            EXPECT_EQ(dk.autoNumber, attributes.contains("auto-number"));
            if (*ek.description) {
                EXPECT_EQ(dk.description, ek.description);
            }
            ASSERT_EQ(dk.components.size(), ek.components.size());
            for (size_t c = 0; c < ek.components.size(); ++c) {
                QString component = ek.components[c];
                const bool descending = component.endsWith(" descending");
                component.remove(" descending");
                EXPECT_EQ(d.fields[dk.components[c].field].name, component);
                EXPECT_EQ(dk.components[c].descending, descending);
            }
        }
        EXPECT_EQ(d.memo.name, e.memo);
        EXPECT_EQ(d.memo.size, e.memoSize);
    }
}

TEST(Dictionary, NumbersTwentyEightKeysAndSharesThreeTables)
{
    int autoNumbered = 0;
    for (int i = 0; i < zrv01::FileCount; ++i)
        for (const rt::KeyDecl &key : zrv01::fileDecl(FileId(i)).keys)
            autoNumbered += key.autoNumber ? 1 : 0;
    EXPECT_EQ(autoNumbered, 28);

    const std::pair<FileId, FileId> aliases[] = {{FileId::MrItBUp, FileId::MrItem},
                                                 {FileId::MrAcSale, FileId::MrAccs},
                                                 {FileId::MrPayDA, FileId::MrPayD}};
    for (const auto &[alias, original] : aliases) {
        const rt::FileDecl &a = zrv01::fileDecl(alias);
        SCOPED_TRACE(a.label.toStdString());
        EXPECT_EQ(a.aliasOf, &zrv01::fileDecl(original));
        EXPECT_EQ(a.diskName, zrv01::fileDecl(original).diskName);
    }
}

// The relations as documented: 147, of which 106 cascade on update and restrict on delete, 33
// have no rules, 6 cascade both ways, MrRecon to MrDelND clears on delete and MrMemo to MrDelND
// has no delete rule. Five relations that carry money or stock rows are given rules on top.
TEST(Dictionary, RelationRules)
{
    using Rule = rt::RelationRule;
    using Rules = std::pair<Rule, Rule>;
    std::map<Rules, int> counts = {{{Rule::Cascade, Rule::Restrict}, 106},
                                   {{Rule::None, Rule::None}, 33},
                                   {{Rule::Cascade, Rule::Cascade}, 6},
                                   {{Rule::Cascade, Rule::Clear}, 1},
                                   {{Rule::Cascade, Rule::None}, 1}};
    struct Change
    {
        FileId parent, child;
        Rules rules;
    };
    const Change withRules[] = {
        {FileId::MrAccs, FileId::MrMDed, {Rule::Cascade, Rule::Restrict}},
        {FileId::MrMark, FileId::MrMDed, {Rule::Cascade, Rule::Cascade}},
        {FileId::MrVat, FileId::MrMDed, {Rule::Cascade, Rule::Restrict}},
        {FileId::MrPack, FileId::MrPackItem, {Rule::None, Rule::Cascade}},
        {FileId::MrItem, FileId::MrPackItem, {Rule::None, Rule::Cascade}},
    };
    for (const Change &change : withRules) {
        --counts[{Rule::None, Rule::None}];
        ++counts[change.rules];
    }

    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    ASSERT_EQ(count, 147);
    std::map<Rules, int> found;
    for (int i = 0; i < count; ++i) {
        const zrv01::RelationDecl &r = relations[i];
        ++found[{r.onUpdate, r.onDelete}];
        // Linking key and fields name what the files declare, and the child lists the parent.
        const rt::FileDecl &parent = zrv01::fileDecl(r.parent);
        const rt::FileDecl &child = zrv01::fileDecl(r.child);
        SCOPED_TRACE((parent.label + " -> " + child.label).toStdString());
        EXPECT_GE(child.keyIndex(r.childKey), 0);
        for (int pair = 0; pair < r.linkCount(); ++pair) {
            EXPECT_GE(parent.fieldIndex(r.links[pair].parentField), 0);
            EXPECT_GE(child.fieldIndex(r.links[pair].childField), 0);
        }
        int parents = 0;
        const FileId *list = zrv01::parentsOf(r.child, &parents);
        EXPECT_NE(std::find(list, list + parents, r.parent), list + parents);
    }
    EXPECT_EQ(found, counts);
    for (const Change &change : withRules) {
        const auto *r = std::find_if(relations, relations + count, [&](const auto &x) {
            return x.parent == change.parent && x.child == change.child;
        });
        ASSERT_NE(r, relations + count);
        EXPECT_EQ(Rules(r->onUpdate, r->onDelete), change.rules);
    }
}

// Every relation links on the child key and all the linking pairs the documentation gives, in
// its parent's order of registration.
TEST(Dictionary, RelationLinkingPairs)
{
    int count = 0;
    const zrv01::RelationDecl *relations = zrv01::relations(&count);
    const std::vector<expected::Relation> &documented = expected::relations();
    ASSERT_EQ(size_t(count), documented.size());
    for (int i = 0; i < count; ++i) {
        const zrv01::RelationDecl &r = relations[i];
        const expected::Relation &e = documented[size_t(i)];
        QStringList links;
        for (int pair = 0; pair < r.linkCount(); ++pair)
            links << QStringLiteral("%1 = %2").arg(r.links[pair].parentField, r.links[pair].childField);
        EXPECT_EQ(zrv01::fileDecl(r.parent).label + " -> " + zrv01::fileDecl(r.child).label + " "
                      + r.childKey + ": " + links.join("; "),
                  QStringLiteral("%1 -> %2 %3: %4").arg(e.parent, e.child, e.childKey, e.links));
    }
}

// Each file's relation manager holds its relations once opened: every relation is registered on
// its parent's side and its child's.
TEST(Dictionary, RelationManagersRegisterEveryRelation)
{
    dicttest::DataSet dataSet;
    dicttest::ProcedureThread thread(2);
    int children = 0;
    int parents = 0;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        if (FileId(i) == FileId::QzA90) // a text file; it takes part in no relation
            continue;
        rt::RelationManager &relate = zrv01::relate(FileId(i));
        ASSERT_TRUE(relate.open());
        children += relate.childRelationCount();
        parents += relate.parentCount();
    }
    EXPECT_EQ(children, 147);
    EXPECT_EQ(parents, 147);
    EXPECT_EQ(RELATE_MrFarm().childRelationCount(), 4);
    EXPECT_EQ(RELATE_MrAcSale().childRelationCount(), 1);
    EXPECT_EQ(RELATE_MrDelND().parentCount(), 14);
    EXPECT_EQ(RELATE_MrPayDA().childRelationCount() + RELATE_MrPayDA().parentCount(), 0);
    EXPECT_EQ(RELATE_MrAcSale().aliasOf(), &RELATE_MrAccs());
    EXPECT_EQ(RELATE_MrItBUp().aliasOf(), &RELATE_MrItem());
    EXPECT_EQ(RELATE_MrPayDA().aliasOf(), &RELATE_MrPayD());
}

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
    EXPECT_EQ(ACSALE().AccNumber, 2);
    EXPECT_EQ(dicttest::text(ACCS().AccCode), "SAL"); // the last one inserted, untouched
    dicttest::setText(ACCS().AccCode, "COM");
    ASSERT_TRUE(ACCESS_MrAccs().fetch(ACCS_ACCCODEKEY));
    EXPECT_EQ(ACCS().AccNumber, 1);
    EXPECT_EQ(ACSALE().AccNumber, 2);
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
            if (key.description != key.name)
                EXPECT_NE(rt::descriptionForUser(key.description).toStdString(), key.description.toStdString());
            for (const rt::KeyComponent &c : key.components) {
                const QString &field = decl.fields.at(size_t(c.field)).description;
                if (!field.isEmpty())
                    EXPECT_NE(rt::descriptionForUser(field).toStdString(), field.toStdString()) << key.name.toStdString();
            }
        }
    }
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("The vat code")), QStringLiteral("Die BTW-kode"));
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("Land file")), QStringLiteral("Die landlêer"));
    rt::setPictureLanguage(1);
    EXPECT_EQ(rt::descriptionForUser(QStringLiteral("The vat code")), QStringLiteral("The vat code"));
}
