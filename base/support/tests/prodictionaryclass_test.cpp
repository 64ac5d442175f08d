// The support dictionary: adding files and fields and its refusals, looking files up, key lists
// from declarations, and tokens replaced and inserted.
#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tests/messageboxes.h"
#include "base/support/prodictionaryclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"

namespace {

// Puts a recorded box on one line, so an expected value can be written as "caption: first
// line|second line".
QString shown(const dicttest::ShownBox &box)
{
    // replace() edits the string in place and the box is const, so it works on a copy of the text.
    return box.caption + QStringLiteral(": ") + QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|'));
}

} // namespace

TEST(SupportDictionary, AddsFilesAndFieldsAndRefusesWithoutAList)
{
    PRODICTIONARYCLASS dictionary;
    {
        // The recorder lives only inside this block, so the next block counts its boxes from zero
        // again.
        dicttest::MessageBoxes boxes;
        EXPECT_FALSE(dictionary.ADDFILE("MrLand", "Land file", "Land", "SQLite"));
        // Without a list both calls return false with the same message: the missing list is
        // reported before the missing file.
        EXPECT_FALSE(dictionary.ADDFIELD("LandNumber", "", "ULONG", "@n13"));
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(shown(boxes.shown()[0]), QStringLiteral("Error: FileDefQ not defined|Do SetFileDefQ first"));
        EXPECT_EQ(shown(boxes.shown()[1]), QStringLiteral("Error: FileDefQ not defined|Do SetFileDefQ first"));
    }

    FILEDEFQTYPE files;
    dictionary.SETFILEDEFQ(files);
    {
        // A field before any file, and after looking up a label that was never added.
        dicttest::MessageBoxes boxes;
        // There is a list now but still no current file, so the refusal names FieldDefQ instead of
        // FileDefQ.
        EXPECT_FALSE(dictionary.ADDFIELD("LandNumber", "", "ULONG", "@n13"));
        ASSERT_TRUE(dictionary.ADDFILE("MrLand", "Land file", "Land", "SQLite"));
        // A failed lookup also drops the current file. MrLand was added just before, yet the next
        // ADDFIELD is refused because nothing is selected any more.
        EXPECT_FALSE(dictionary.SETTOFIELDQ("MrNothing"));
        EXPECT_TRUE(dictionary.current().FILENAME.isEmpty());
        EXPECT_FALSE(dictionary.current().FIELDQ);
        EXPECT_FALSE(dictionary.ADDFIELD("LandNumber", "", "ULONG", "@n13"));
        // Two boxes for the two refused fields: the failed lookup itself returns false without a
        // message.
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(shown(boxes.shown()[0]), QStringLiteral("Error: FieldDefQ not defined"));
        EXPECT_EQ(shown(boxes.shown()[1]), QStringLiteral("Error: FieldDefQ not defined"));
    }

    // MrLand has to be selected again, since the failed lookup left no current file.
    ASSERT_TRUE(dictionary.SETTOFIELDQ("MrLand"));
    // An overlong name is cut and not refused: 70 characters go in, the call returns true and 64
    // are kept.
    EXPECT_TRUE(dictionary.ADDFIELD(QString(70, QLatin1Char('x')), "The lands unique #", "ULONG", "@n13", "EXT", 2, 3));
    // A file just added becomes the current one, so FarmNumber lands in MrFarm with no SETTOFIELDQ
    // in between.
    ASSERT_TRUE(dictionary.ADDFILE("MrFarm", "The Farms file", "Farm", "SQLite"));
    EXPECT_TRUE(dictionary.ADDFIELD("FarmNumber", "", "ULONG", "@n13"));
    ASSERT_EQ(files.size(), 2u);
    // This refers to an entry inside the list, so it may be used only until SETFILEDEFQ empties
    // that list below.
    const FIELDDEFQTYPE &field = files[0].FIELDQ->at(0);
    EXPECT_EQ(field.FIELDNAME.size(), 64);   // cut to its width
    EXPECT_EQ(field.EXTERNALNAME, QStringLiteral("EXT"));
    EXPECT_EQ(field.DIM1, 2);
    EXPECT_EQ(field.DIM2, 3);
    // One field here shows that FarmNumber went to the second file and the long-named field stayed
    // with the first.
    EXPECT_EQ(files[1].FIELDQ->size(), 1u);

    // A second list releases the entries of the first.
    FILEDEFQTYPE other;
    dictionary.SETFILEDEFQ(other);
    EXPECT_TRUE(files.empty());
}

TEST(SupportDictionary, KeyListsFromTheDeclaration)
{
    PRODICTIONARYCLASS dictionary;
    KEYQTYPE keys;
    const rt::FileDecl &land = zrv01::fileDecl(zrv01::FileId::MrLand);
    // With both flags set, labels lose their prefix and become lower case, as in "landnumberkey"
    // and "+landnumber".
    dictionary.BUILDKEYQ(land, keys, true, true);
    ASSERT_EQ(keys.size(), land.keys.size());
    EXPECT_EQ(keys[0].KEYLABEL, QStringLiteral("landnumberkey"));
    EXPECT_EQ(keys[0].KEYCOMPONENTS, QStringLiteral("+landnumber"));
    EXPECT_TRUE(keys[0].PRIMARY);
    EXPECT_FALSE(keys[0].DUP);
    // The key is found by its label, so the test does not depend on where the declaration places
    // it.
    const auto description = std::find_if(keys.begin(), keys.end(),
                                          [](const KeyEntry &k) { return k.KEYLABEL == QLatin1String("descriptionkey"); });
    ASSERT_NE(description, keys.end());
    EXPECT_EQ(description->KEYCOMPONENTS, QStringLiteral("+description"));
    // KEYORDER keeps the full prefixed label even with the flags set, and wraps a string component
    // of a NOCASE key in UPPER(). KEYCOMPONENTS shows the same component as plain "+description".
    EXPECT_EQ(description->KEYORDER, QStringLiteral("+UPPER(LAND:DESCRIPTION)"));
    EXPECT_TRUE(description->NOCASE);
    ASSERT_EQ(description->KEYCOMPONENTQ->size(), 1u);
    EXPECT_TRUE(description->KEYCOMPONENTQ->at(0).ISSTRING);
    EXPECT_EQ(description->KEYCOMPONENTQ->at(0).FIELDNO, 4);

    // A descending component, without the flags: full labels and "-".
    const rt::FileDecl &lines = zrv01::fileDecl(zrv01::FileId::MrDelND);
    dictionary.BUILDKEYQ(lines, keys, false, false);
    const auto crop = std::find_if(keys.begin(), keys.end(),
                                   [](const KeyEntry &k) { return k.KEYLABEL == QLatin1String("DELND:CROPNUMBERKEY"); });
    ASSERT_NE(crop, keys.end());
    // Components are joined with ", " in key order, each with its own sign, so one key can mix "+"
    // and "-".
    EXPECT_EQ(crop->KEYCOMPONENTS, QStringLiteral("+DELND:CROPNUMBER, -DELND:AVEINCOME"));
    // No component is wrapped in UPPER() here and the labels are full, so both strings come out
    // the same.
    EXPECT_EQ(crop->KEYORDER, QStringLiteral("+DELND:CROPNUMBER, -DELND:AVEINCOME"));
    EXPECT_TRUE(crop->DUP);
    // Component 1 is DELND:AVEINCOME, the one written with "-" above: the sign and ASCENDING must
    // agree.
    EXPECT_FALSE(crop->KEYCOMPONENTQ->at(1).ASCENDING);

    dictionary.FREEKEYQ(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(SupportDictionary, ReplacesTokens)
{
    PRODICTIONARYCLASS dictionary;
    const struct
    {
        const char *text, *token, *value;
        // The most characters the result may hold. A value that would pass it ends the work, and
        // the rest of the text is dropped. With 12, "a 12345 b " has 10 characters and a second
        // "12345" would make 15, so the text stops there. With 8, "a " plus ten digits is already
        // too long.
        int size;
        const char *expected;
    } cases[] = {
        {"a <Name> b <Name>", "<Name>", "x", 64, "a x b x"},
        {"a <Name> b <Name>", "", "x", 64, "a <Name> b <Name>"},
        {"", "<Name>", "x", 64, ""},
        {"<N><N>", "<N>", "xy", 64, "xyxy"},              // values are not searched again
        {"<N>", "<N>", "<N><N>", 64, "<N><N>"},
        {"a <N> b <N> c", "<N>", "12345", 12, "a 12345 b "}, // the second value would not fit
        {"a <N> b", "<N>", "1234567890", 8, "a "},
    };
    for (const auto &c : cases) {
        // Names the failing row by its text, as all rows share the same two lines of checks.
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        dictionary.REPLACETOKEN(text, QString::fromUtf8(c.token), QString::fromUtf8(c.value), c.size);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

TEST(SupportDictionary, InsertsATokenAtTheCaret)
{
    PRODICTIONARYCLASS dictionary;
    // Empty delimiters leave the bare token, so the table shows only the spacing and the caret.
    dictionary.BEGINDELIMITER = QString();
    dictionary.ENDDELIMITER = QString();
    const struct
    {
        const char *text;
        // Counted from 1: caret 3 in "pqrs" stands before "r", and the length plus 1 stands after
        // the last character.
        int caret;
        // A space goes in only on a side that has text: both sides in "pq X rs", one in "X pqr",
        // none when the text was empty.
        const char *expected;
        // Also counted from 1. In "pq X rs" the X is character 4, so 5 is just behind it; in "X
        // pqr", 6 is one past the five characters.
        int newCaret;
    } cases[] = {
        {"pqrs", 3, "pq X rs", 5},   // after X
        {"pqr", 1, "X pqr", 6},      // at the end
        {"pqr", 3, "pq X r", 5},
        {"pqr", 4, "pqr X", 6},
        {"", 1, "X", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(dictionary.INSERTTOKENINTOTEXT("X", text, c.caret, 255), c.newCaret);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
    // INIT brings the "<" and ">" delimiters back, so the same call now inserts "<Name>".
    dictionary.INIT();
    QString text = QStringLiteral("a");
    dictionary.INSERTTOKENINTOTEXT("Name", text, 2, 255);
    EXPECT_EQ(text, QStringLiteral("a <Name>"));
}

TEST(SupportDictionary, AppliesTokensFromTheCurrentRecord)
{
    zrv01::DictionaryInit();
    // A reference to the current record itself: APPLYTOKENS reads its values from here, so they
    // are set before it runs.
    MrLandRecord &land = zrv01::record<MrLandRecord>(zrv01::FileId::MrLand);
    rt::toStringField(u"Top Block", land.Description, sizeof land.Description);
    land.LandNumber = 42;
    PRODICTIONARYCLASS dictionary;
    dictionary.ADDTOKEN("Description", "LAND:DESCRIPTION");
    // The label is written in mixed case and is still found. The picture @n05 pads 42 with zeros
    // to "00042".
    dictionary.ADDTOKEN("Number", "Land:LandNumber", "@n05");
    // A label that names no field does not stop the others: its token is replaced by nothing,
    // which leaves ", ." in the result.
    dictionary.ADDTOKEN("Broken", "LAND:NOSUCHFIELD");
    QString text = QStringLiteral("<Description> is <Number>, <Broken>.");
    dictionary.APPLYTOKENS(text);
    EXPECT_EQ(text, QStringLiteral("Top Block is 00042, ."));
    dictionary.CLEARTOKENS();
    EXPECT_TRUE(dictionary.TOKENREPLACEQ->empty());
}
