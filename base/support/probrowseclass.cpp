// The generic table browser's object: its set-up, links and helper routines (the window is in
// browsewindow.cpp).
#include "base/support/probrowseclass.h"

#include <algorithm>

#include <QLocale>

#include "base/support/proattributeclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"

// Sets up a browser object for one record file: its sort key text, field prefix, CSV separator and
// links to related files. The constructor creates an empty link list and picks a separator from
// the locale, which INIT may replace from the stored attributes. INIT must run before links are
// added, because FIELDTYPE needs the prefix and field descriptions, and each link's filter depends
// on the types it returns. The helpers reach the file's declaration through file(), which is null
// until INIT.
PROBROWSECLASS::PROBROWSECLASS()
    : RELATEDBROWSERQ(std::make_unique<std::vector<RELATEDBROWSERQTYPE>>())
{
    // The list separator of the system's locale ("," where numbers take a decimal point).
    const QString separator = QLocale::system().decimalPoint() == QLatin1String(",") ? QStringLiteral(";")
                                                                                     : QStringLiteral(",");
    CSVSEPARATOR = separator.left(3);
}

PROBROWSECLASS::~PROBROWSECLASS() = default;

rt::RecordFile *PROBROWSECLASS::file() const
{
    return BROWSERELATIONMANAGER ? &BROWSERELATIONMANAGER->file() : nullptr;
}

// Stores plain pointers to the relation manager, field descriptions, browser list and the other
// services without owning them, so they must outlive their use by this object. The order matters:
// the manager is set before the key components are read through file().
void PROBROWSECLASS::INIT(const QString &fileLabel, rt::RelationManager &relation, int key, int locatorField,
                          FieldDefQ *fieldDefQ, const QString &prefix, BrowserListQ *browserList,
                          PROATTRIBUTECLASS *attributes, rt::IniFile *iniMgr, rt::ErrorHandler *errorMgr)
{
    FILELABEL = rt::cutString(fileLabel, 128);
    BROWSERELATIONMANAGER = &relation;
    BROWSEKEY = key;
    LOCATORFIELD = locatorField;
    FIELDDEFQ = fieldDefQ;
    FILEPREFIX = rt::cutString(rt::clipString(prefix), 20);
    BROWSERLISTQ = browserList;
    BROWSEATTRIBUTE = attributes;
    INIMGR = iniMgr;
    ERRORMGR = errorMgr;

    const rt::FileDecl &decl = relation.file().decl();
    ISPRIMARYKEY = key >= 0 && key < int(decl.keys.size()) && decl.keys[size_t(key)].primary ? 1 : 0;
    KEYSORTCOMPONENTS.clear();
    // Cuts everything from the first "|" in the creator's own descriptions, so "Land:LandNumber|x"
    // becomes "Land:LandNumber" and FIELDTYPE can match it. Running INIT again on the same queue
    // changes nothing more.
    if (FIELDDEFQ)
        for (FIELDDEFQTYPE &f : *FIELDDEFQ) {
            const QString external = rt::clipString(f.EXTERNALNAME);
            if (!external.isEmpty() && external.contains(QLatin1Char('|')))
                f.EXTERNALNAME = external.left(external.indexOf(QLatin1Char('|')));
        }
    QStringList components;
    EXTRACTKEYCOMPONENTSTOQ(key, components);
    // Puts "+" before each component and a comma between them: Land:LandNumber and Land:Owner give
    // "+Land:LandNumber,+Land:Owner".
    for (const QString &c : components)
        KEYSORTCOMPONENTS += (KEYSORTCOMPONENTS.isEmpty() ? QStringLiteral("+") : QStringLiteral(",+")) + c;
    KEYSORTCOMPONENTS = rt::cutString(KEYSORTCOMPONENTS, 256);

    // With no prefix given, takes the part before the colon of the first field name that has one,
    // so "Land:LandNumber" yields "Land". The search ends at the first unnamed field.
    if (FILEPREFIX.isEmpty()) {
        for (const rt::FieldDecl &f : decl.fields) {
            if (f.name.isEmpty())
                break;
            if (f.name.contains(QLatin1Char(':'))) {
                FILEPREFIX = rt::cutString(f.name.left(f.name.indexOf(QLatin1Char(':'))), 20);
                break;
            }
        }
        if (FILEPREFIX.isEmpty())
            rt::message(QStringLiteral("Cannot extract prefix for:|") + decl.label, QStringLiteral("Prefix unknown"),
                        rt::MessageIcon::Information);
    }
    // A stored separator wins over the locale's; a missing or blank attribute leaves the current
    // one in place.
    if (BROWSEATTRIBUTE) {
        const QString separator = BROWSEATTRIBUTE->VALUE(QStringLiteral("CSVSeparator")).left(3);
        if (!rt::clipString(separator).isEmpty())
            CSVSEPARATOR = separator;
    }
    if (rt::clipString(CSVSEPARATOR).isEmpty()) {
        rt::message(QStringLiteral("Blank SELF.CSVSeparator"), QStringLiteral("Init"));
        CSVSEPARATOR = QStringLiteral(",");
    }
}

// Matches without regard to case, either on prefix plus field name or on the external name, and
// the first match wins. With prefix "Land" and field "LandNumber", the label "LAND:LANDNUMBER" is
// found.
QString PROBROWSECLASS::FIELDTYPE(const QString &fieldLabel)
{
    if (!FIELDDEFQ)
        return QString();
    const QString wanted = rt::clipString(fieldLabel).toLower();
    for (const FIELDDEFQTYPE &f : *FIELDDEFQ) {
        const QString byName = (rt::clipString(FILEPREFIX) + QLatin1Char(':') + rt::clipString(f.FIELDNAME)).toLower();
        if (wanted == byName || wanted == rt::clipString(f.EXTERNALNAME).toLower())
            return rt::clipString(f.FIELDTYPE.left(15));
    }
    return QString();
}

// The output is cleared before the checks, so a missing file or a key out of range gives an empty
// list and not the previous contents. Each component holds an index into the file's field
// declarations.
void PROBROWSECLASS::EXTRACTKEYCOMPONENTSTOQ(int key, QStringList &components)
{
    components.clear();
    rt::RecordFile *f = file();
    if (!f || key < 0 || key >= int(f->decl().keys.size()))
        return;
    for (const rt::KeyComponent &c : f->decl().keys[size_t(key)].components)
        components << f->decl().fields[size_t(c.field)].name;
}

// One common label is enough, whatever its position in either key. A key out of range has no
// components and so gives false.
bool PROBROWSECLASS::KEYCOMPONENTSISINKEY(int key1, int key2)
{
    QStringList first;
    QStringList second;
    EXTRACTKEYCOMPONENTSTOQ(key1, first);
    EXTRACTKEYCOMPONENTSTOQ(key2, second);
    for (const QString &a : first)
        for (const QString &b : second)
            if (rt::clipString(a.left(80)) == rt::clipString(b.left(80)))
                return true;
    return false;
}

// "A,,B" gives "A", blank and "B"; an empty list gives no pieces. Trailing blanks of the whole
// list are dropped before splitting.
void PROBROWSECLASS::EXTRACTFIELDTOQ(const QString &list, const QString &separator, QStringList &pieces)
{
    pieces.clear();
    const QString text = rt::clipString(list);
    const qsizetype length = text.size();
    // An empty separator would be found at every position without moving forward, and the loop
    // below would not end; the whole text is returned as one piece instead.
    if (separator.isEmpty()) {
        if (length > 0)
            pieces << text;
        return;
    }
    qsizetype p = 0;
    while (p < length) {
        const qsizetype hit = text.indexOf(separator, p);
        if (hit < 0) {
            pieces << text.mid(p);
            break;
        }
        pieces << text.mid(p, hit - p);
        p = hit + separator.size();
        // A separator at the very end stops the loop, so the blank piece after it is added here:
        // "A," gives "A" and a blank.
        if (p == length)
            pieces << QString();
    }
}

void PROBROWSECLASS::ADDRELATEDBROWSER(const QString &relatedFileName, const QString &relationType,
                                       const QString &fileKeyFields, const QString &relatedKeyFields, int fileKey,
                                       int keyField, int relationKey, int relatedLocatorField,
                                       PROBROWSECLASS *browser)
{
    RELATEDBROWSERQTYPE row;
    row.RELATEDFILENAME = rt::cutString(relatedFileName, 80);
    row.FILERELATIONTYPE = rt::cutString(relationType, 6);
    row.FILEKEYFIELD = rt::cutString(fileKeyFields, 512);
    row.FILEKEYFIELDLINK = rt::cutString(relatedKeyFields, 512);
    row.FILEKEY = fileKey;
    row.KEYFIELD = keyField;
    row.RELATIONKEY = relationKey;
    row.LOCATORFIELD = relatedLocatorField;
    row.BROWSER = browser;

    // Text is compared in capitals when the related key ignores case.
    bool noCase = true;
    // The related object's file() is null until its own INIT; the comparison then stays caseless.
    // A related object with a case-sensitive key must therefore be initialised before it is
    // linked.
    if (browser && browser->file() && relationKey >= 0 && relationKey < int(browser->file()->decl().keys.size()))
        noCase = !browser->file()->decl().keys[size_t(relationKey)].caseSensitive;
    QStringList own;
    QStringList other;
    EXTRACTFIELDTOQ(row.FILEKEYFIELD, QStringLiteral(","), own);
    EXTRACTFIELDTOQ(row.FILEKEYFIELDLINK, QStringLiteral(","), other);
    QString filter;
    // Fields are paired by position, so both lists must name the link fields in the same order.
    for (int i = 0; i < own.size(); ++i) {
        const QString ownField = rt::clipString(own.at(i).left(64));
        const QString otherField = rt::clipString(other.value(i).left(128));
        const QString type = FIELDTYPE(ownField);
        const bool text = type == QLatin1String("STRING") || type == QLatin1String("CSTRING")
            || type == QLatin1String("PSTRING") || type == QLatin1String("GROUP");
        // A STRING field Land:Code linked to Owner:LandCode gives "UPPER(Owner:LandCode) =
        // UPPER(Land:Code)"; a LONG gives the plain comparison. A field without a known type is
        // also compared plainly.
        QString term = text && noCase
            ? QStringLiteral("UPPER(") + otherField + QStringLiteral(") = UPPER(") + ownField + QLatin1Char(')')
            : otherField + QStringLiteral(" = ") + ownField;
        // With names limited to 64 and 128 characters, the longest term is 6 + 128 + 10 + 64 + 1 =
        // 209, so this limit does not shorten one.
        term = term.left(256);
        filter = filter.isEmpty() ? term : filter + QStringLiteral(" AND ") + term;
    }
    row.FILTER = filter.left(1024);

    auto &q = *RELATEDBROWSERQ;
    // Keeps the links sorted by relation type and then file name, with "1:MANY" ahead of "MANY:1".
    // Equal entries stay in the order they were added. The insertion can move existing rows, so
    // pointers to them must not be held across this call.
    const auto at = std::upper_bound(q.begin(), q.end(), row, [](const RELATEDBROWSERQTYPE &a, const RELATEDBROWSERQTYPE &b) {
        if (a.FILERELATIONTYPE != b.FILERELATIONTYPE)
            return a.FILERELATIONTYPE < b.FILERELATIONTYPE;
        return a.RELATEDFILENAME < b.RELATEDFILENAME;
    });
    q.insert(at, std::move(row));
}

// Can be called before INIT, since a missing file just leaves the label blank. The line has the
// form "ProBrowseClass, procedure, file label, text", cut to 1024 characters.
void PROBROWSECLASS::DEBUGOUTPUT(const QString &procedureName, const QString &text)
{
    if (!DEBUGOUTPUTON)
        return;
    const QString line = (QStringLiteral("ProBrowseClass, ") + rt::clipString(procedureName) + QStringLiteral(", ")
                          + (file() ? file()->decl().label : QString()) + QStringLiteral(", ") + rt::clipString(text))
                             .left(1024);
    qDebug().noquote() << line;
}
