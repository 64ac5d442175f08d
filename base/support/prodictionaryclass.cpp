// The support tools' dictionary: file and field lists, key lists from declarations, and tokens.
#include "base/support/prodictionaryclass.h"

#include <QRegularExpression>

#include "base/support/currentrecordfields.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"
#include "runtime/records/filedecl.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"

namespace {

// Cuts first and clips second, because the cut itself can leave a blank at the end: "Land Number"
// at width 5 becomes "Land " and is stored as "Land".
QString cut(const QString &text, int width)
{
    return rt::clipString(rt::cutString(text, width));
}

void error(const QString &text, const QString &caption)
{
    rt::message(text, caption, rt::MessageIcon::Information);
}

// A tab does not count as space here, so INSERTTOKENINTOTEXT still puts a blank between a tab and
// the token.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A number as the expression evaluator hands it back, in plain decimal notation.
QString numberText(double n)
{
    // Writes ten decimals and strips what is superfluous: 2.5 goes from "2.5000000000" to "2.5".
    // The loop asks for the point on each round, so 100 loses its decimals and then the point, and
    // stops there with its own zeros intact.
    QString s = QString::number(n, 'f', 10);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative number such as -0.00000000001 rounds to "-0.0000000000" and would otherwise
    // show as "-0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

PRODICTIONARYCLASS::PRODICTIONARYCLASS()
    : TOKENREPLACEQ(std::make_unique<std::vector<TokenEntry>>())
{
}

PRODICTIONARYCLASS::~PRODICTIONARYCLASS() = default;

void PRODICTIONARYCLASS::INIT()
{
    // Only a blank delimiter gets its default, so one chosen by the caller survives a repeated
    // INIT.
    if (rt::clipString(BEGINDELIMITER).isEmpty())
        BEGINDELIMITER = QStringLiteral("<");
    if (rt::clipString(ENDDELIMITER).isEmpty())
        ENDDELIMITER = QStringLiteral(">");
}

void PRODICTIONARYCLASS::KILL() {}

const FileDefEntry &PRODICTIONARYCLASS::current() const
{
    // Static, because the function returns a reference that must outlive the call. A reference to
    // a real entry is valid only until the list grows or is emptied.
    static const FileDefEntry blank;
    if (!FILEDEFQ || m_current < 0 || m_current >= int(FILEDEFQ->size()))
        return blank;
    return (*FILEDEFQ)[size_t(m_current)];
}

void PRODICTIONARYCLASS::SETFILEDEFQ(FILEDEFQTYPE &files)
{
    // The list attached before is emptied, so it must still exist at this point. Passing the same
    // list again empties it too.
    if (FILEDEFQ && !FILEDEFQ->empty())
        FREEFILEDEFQ(*FILEDEFQ);
    FILEDEFQ = &files;
    // No file is current until ADDFILE or SETTOFIELDQ picks one; ADDFIELD refuses to work before
    // that.
    m_current = -1;
}

bool PRODICTIONARYCLASS::ADDFILE(const QString &label, const QString &description, const QString &prefix,
                                 const QString &driver)
{
    if (!FILEDEFQ) {
        error(QStringLiteral("FileDefQ not defined|Do SetFileDefQ first"), QStringLiteral("Error"));
        return false;
    }
    FileDefEntry entry;
    entry.FILENAME = cut(label, 64);
    entry.FILEDESCRIPTION = cut(description, 80);
    entry.FILEPREFIX = cut(prefix, 15);
    entry.FILEDRIVER = cut(driver, 30);
    // ADDFIELD needs this list to exist, even while it is empty.
    entry.FIELDQ = std::make_unique<FieldDefQ>();
    FILEDEFQ->push_back(std::move(entry));
    // The current entry is kept as an index and not as a pointer, since a push_back may move the
    // entries in memory.
    m_current = int(FILEDEFQ->size()) - 1;
    return true;
}

bool PRODICTIONARYCLASS::ADDFIELD(const QString &name, const QString &description, const QString &type,
                                  const QString &picture, const QString &externalName, qint32 dim1, qint32 dim2,
                                  qint32 dim3, qint32 dim4)
{
    if (!FILEDEFQ) {
        error(QStringLiteral("FileDefQ not defined|Do SetFileDefQ first"), QStringLiteral("Error"));
        return false;
    }
    // The index is checked against the size again because the list belongs to the caller, who may
    // have shortened it since.
    if (m_current < 0 || m_current >= int(FILEDEFQ->size()) || !(*FILEDEFQ)[size_t(m_current)].FIELDQ) {
        error(QStringLiteral("FieldDefQ not defined"), QStringLiteral("Error"));
        return false;
    }
    FIELDDEFQTYPE field;
    field.FIELDNAME = cut(name, 64);
    field.FIELDDESCRIPTION = cut(description, 80);
    field.FIELDTYPE = cut(type, 15);
    field.FIELDPICTURE = cut(picture, 30);
    field.EXTERNALNAME = cut(externalName, 64);
    field.DIM1 = dim1;
    field.DIM2 = dim2;
    field.DIM3 = dim3;
    field.DIM4 = dim4;
    (*FILEDEFQ)[size_t(m_current)].FIELDQ->push_back(std::move(field));
    return true;
}

bool PRODICTIONARYCLASS::SETTOFIELDQ(const QString &label)
{
    // Cleared before the search, so an unknown label leaves no current file, and a following
    // ADDFIELD fails instead of adding to the wrong one.
    m_current = -1;
    if (!FILEDEFQ)
        return false;
    const QString wanted = rt::clipString(label);
    // The comparison is case-sensitive and the first match wins; ADDFILE does not refuse a label
    // that is already in the list.
    for (size_t i = 0; i < FILEDEFQ->size(); ++i)
        if ((*FILEDEFQ)[i].FILENAME == wanted) {
            m_current = int(i);
            return true;
        }
    return false;
}

void PRODICTIONARYCLASS::FREEFILEDEFQ(FILEDEFQTYPE &files)
{
    for (FileDefEntry &entry : files)
        entry.FIELDQ.reset();
    files.clear();
    // Any list can be freed here, but the current index belongs to the attached one alone.
    // FILEDEFQ keeps pointing to the emptied list, so ADDFILE can fill it again.
    if (&files == FILEDEFQ)
        m_current = -1;
}

void PRODICTIONARYCLASS::FREEKEYQ(KEYQTYPE &keys)
{
    for (KeyEntry &key : keys)
        key.KEYCOMPONENTQ.reset();
    keys.clear();
}

void PRODICTIONARYCLASS::BUILDKEYQ(const rt::FileDecl &file, KEYQTYPE &keys, bool stripPrefix, bool lowerCase)
{
    FREEKEYQ(keys);
    for (size_t k = 0; k < file.keys.size(); ++k) {
        const rt::KeyDecl &decl = file.keys[k];
        KeyEntry entry;
        entry.FILE = &file;
        entry.KEY = qint32(k + 1);
        // The declaration's labels, as the runtime reports them: in capitals.
        QString label = decl.name.toUpper();
        // A primary key never allows duplicates, even when its declaration does not say unique.
        entry.DUP = !decl.unique && !decl.primary;
        entry.OPT = false;
        entry.NOCASE = !decl.caseSensitive;
        entry.PRIMARY = decl.primary;
        entry.KEYCOMPONENTQ = std::make_unique<std::vector<KeyComponentEntry>>();
        // Length of the key label's prefix with its colon: 5 for "LAND:LANDNUMBERKEY". The
        // component labels below are shortened by the same count, so "LAND:LANDNUMBER" gives
        // "LANDNUMBER"; this relies on fields and key having prefixes of equal length. It stays 0
        // without a colon, which leaves the labels whole.
        int prefixLength = 0;
        if (stripPrefix) {
            const qsizetype colon = label.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                prefixLength = int(colon + 1);
                label = label.mid(colon + 1);
            }
        }
        if (lowerCase)
            label = label.toLower();
        entry.KEYLABEL = cut(label, 64);
        for (const rt::KeyComponent &component : decl.components) {
            const rt::FieldDecl &field = file.fields[size_t(component.field)];
            KeyComponentEntry c;
            // The declaration counts fields from 0, the entry from 1.
            c.FIELDNO = component.field + 1;
            c.FIELDLABEL = field.name.toUpper();
            c.ASCENDING = !component.descending;
            c.ISSTRING = field.type == rt::FieldType::String;
            // KEYORDER is built from the full label in capitals, before the flags touch it, while
            // KEYCOMPONENTS below uses the changed label. With both flags, a case-insensitive key
            // on the string LAND:DESCRIPTION gives "+UPPER(LAND:DESCRIPTION)" and "+description".
            // Numbers get no UPPER, as case means nothing to them.
            const QString item = entry.NOCASE && c.ISSTRING ? QStringLiteral("UPPER(%1)").arg(c.FIELDLABEL)
                                                            : c.FIELDLABEL;
            const QString sign = c.ASCENDING ? QStringLiteral("+") : QStringLiteral("-");
            entry.KEYORDER = entry.KEYORDER.isEmpty() ? sign + item : entry.KEYORDER + QStringLiteral(", ") + sign + item;
            if (lowerCase)
                c.FIELDLABEL = c.FIELDLABEL.toLower();
            if (stripPrefix)
                c.FIELDLABEL = c.FIELDLABEL.mid(prefixLength);
            entry.KEYCOMPONENTS = entry.KEYCOMPONENTS.isEmpty()
                ? sign + c.FIELDLABEL
                : entry.KEYCOMPONENTS + QStringLiteral(", ") + sign + c.FIELDLABEL;
            entry.KEYCOMPONENTQ->push_back(std::move(c));
        }
        entry.KEYORDER = cut(entry.KEYORDER, 512);
        entry.KEYCOMPONENTS = cut(entry.KEYCOMPONENTS, 512);
        keys.push_back(std::move(entry));
    }
}

void PRODICTIONARYCLASS::ADDTOKEN(const QString &token, const QString &replaceValue, const QString &picture,
                                  quint8 justify)
{
    if (!TOKENREPLACEQ) {
        error(QStringLiteral("Dictionary Object not initialized"), QStringLiteral("Error"));
        return;
    }
    // The expression is stored as text and compiled only in APPLYTOKENS, so a faulty one goes
    // unnoticed here.
    TOKENREPLACEQ->push_back({cut(token, 64), cut(replaceValue, 256), cut(picture, 40), justify});
}

void PRODICTIONARYCLASS::CLEARTOKENS()
{
    if (TOKENREPLACEQ)
        TOKENREPLACEQ->clear();
}

void PRODICTIONARYCLASS::APPLYTOKENS(QString &text, int size)
{
    if (!TOKENREPLACEQ)
        return;
    zrv01::CurrentRecordFields fields;
    // Each token works on the text left by the one before it. A value that itself contains a
    // delimited token is therefore replaced too, if that token comes later in the list.
    for (const TokenEntry &token : *TOKENREPLACEQ) {
        const QString searched = rt::cutString(rt::clipString(BEGINDELIMITER) + rt::clipString(token.TOKEN)
                                                   + rt::clipString(ENDDELIMITER),
                                               64);
        // Stays empty when the expression does not compile; without a picture the token then
        // simply disappears from the text.
        QString value;
        if (auto expression = rt::FilterExpression::compile(rt::clipString(token.REPLACEVALUE), fields)) {
            const QVariant v = expression->value();
            // Results other than strings go through double, so a logical true becomes "1".
            value = v.typeId() == QMetaType::QString ? v.toString() : numberText(v.toDouble());
        }
        value = rt::cutString(value, 512);
        if (const rt::Picture *picture = rt::picturetext::parsedPicture(rt::clipString(token.PICTURE))) {
            const QString clipped = rt::clipString(value);
            // A number picture needs a number again, so the text is converted back; an empty value
            // counts as 0.
            value = rt::picturetext::format(picture, picture->kind() == rt::Picture::Kind::String
                                                         ? QVariant(clipped)
                                                         : QVariant(clipped.toDouble()));
        }
        // Matters for leading blanks, such as those a picture pads with; trailing ones are clipped
        // in the call below anyway.
        if (token.JUSTIFY == 1)
            value = value.trimmed();
        REPLACETOKEN(text, searched, rt::clipString(value), size);
    }
}

void PRODICTIONARYCLASS::REPLACETOKEN(QString &text, const QString &token, const QString &value, int size)
{
    const QString searched = rt::clipString(token);
    const QString replacement = rt::clipString(value);
    const QString source = rt::clipString(text);
    // An empty search text would be found at the same position again and again.
    if (searched.isEmpty() || source.isEmpty())
        return;
    QString result;
    qsizetype at = 0;
    for (;;) {
        // The search runs over the untouched copy and continues behind the match, so a value that
        // contains its own token is not replaced again and the loop ends.
        const qsizetype found = source.indexOf(searched, at, Qt::CaseSensitive);
        const QString piece = found < 0 ? source.mid(at) : source.mid(at, found - at);
        if (result.size() + piece.size() > size)
            break;
        result += piece;
        if (found < 0)
            break;
        // Pieces are taken whole or not at all. With size 8, "Lot <N> sold" and the value "12345",
        // "Lot " fits, but 4 + 5 exceeds 8, so the text ends up as "Lot ".
        if (result.size() + replacement.size() > size)
            break;
        result += replacement;
        at = found + searched.size();
    }
    text = result;
}

int PRODICTIONARYCLASS::INSERTTOKENINTOTEXT(const QString &token, QString &text, int caret, int size)
{
    const QString inserted = rt::clipString(BEGINDELIMITER) + rt::clipString(token) + rt::clipString(ENDDELIMITER);
    const QString clipped = rt::clipString(text);
    QString before, after;
    // The part before the caret comes from the unclipped text, so blanks typed just in front of
    // the caret are kept.
    if (caret > 1) {
        before = text.left(caret - 1);
        if (!before.isEmpty() && !isSpace(before.back()))
            before += QLatin1Char(' ');
    }
    // Behind the last non-blank character there is nothing to carry over. A caret of 0 or less is
    // treated as 1.
    if (caret <= clipped.size()) {
        after = clipped.mid(std::max(caret, 1) - 1);
        if (!after.isEmpty() && !isSpace(after.front()))
            after.prepend(QLatin1Char(' '));
    }
    text = rt::cutString(before + inserted + after, size);
    // Inserting X at caret 4 of "one two" gives "one <X> two": 4 characters before plus 3
    // inserted, so the caret returned is 8, right behind the token. The minimum keeps it within a
    // text that was cut to size.
    if (!before.isEmpty() || after.isEmpty())
        return int(std::min<qsizetype>(before.size() + inserted.size(), text.size())) + 1;
    return int(text.size()) + 1;
}
