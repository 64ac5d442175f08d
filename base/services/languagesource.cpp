// Parsing the translation sources and translating a captured structure with them.
#include "base/services/languagesource.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QRegularExpression>

#include "base/services/languagesetup.h"
#include "base/services/structuretranslation.h"

namespace zrv01 {

namespace {

// The key joins the three names in lower case, so parse() and translate() meet on it however a
// source file spells them: "zrv01", "KIESTAAL" and "Window" give "zrv01|kiestaal|window". The bars
// keep it apart from the library-wide key, which is the library name alone.
QString sectionKey(const QString &libraryKey, const QString &procedure, const QString &structure)
{
    return (libraryKey + QLatin1Char('|') + procedure + QLatin1Char('|') + structure).toLower();
}

// A null answer, for a code that is not in the list, makes translate() leave all texts of that
// control as captured.
const ControlType *switchesOf(int code)
{
    // The list must stay static and unchanged, because callers hold pointers into it.
    static const QList<ControlType> types = languagesetup::shippedControlTypes();
    for (const ControlType &t : types) {
        if (t.CONTROLEQNO == code)
            return &t;
    }
    return nullptr;
}

QRegularExpression wordPattern(const char *pattern)
{
    // The Unicode option makes "\b" count letters such as "ë" as part of a word; without it a word
    // boundary would be found in the middle of "Variëteit".
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption
                                                              | QRegularExpression::UseUnicodePropertiesOption);
}

// One word per thing: Afrikaans words for a thing that the system names otherwise ("Variëteit",
// "Var" in a narrow column; "Afleweringsbriewe"), so that no window calls it by another name.
struct OtherWord
{
    // It is matched against the Afrikaans text after checkWords() has taken out the "&" and the
    // surrounding blanks.
    QRegularExpression pattern;
    const char *word;
};

const QList<OtherWord> &otherWords()
{
    // The order counts when a text fits several patterns, since checkWords() reports the first
    // that matches. A pattern without a closing "\b" also catches longer forms: "\bkultivar" finds
    // "Kultivars".
    static const QList<OtherWord> list = {
        {wordPattern("\\bkultivar"), "Variëteit"},
        {wordPattern("\\bvarieteit"), "Variëteit"},
        {wordPattern("^(vars|vart|kult)$"), "Var"},
        {wordPattern("\\bafleweringsnotas\\b"), "Afleweringsbriewe"},
        {wordPattern("\\bafleweringsnota\\b"), "Afleweringsbrief"},
        {wordPattern("\\baflewerings gestuur\\b"), "Afleweringsbriewe Gestuur"},
        {wordPattern("\\bafl ?(nota|brf|brief)#"), "Afl.brief#"},
        {wordPattern("voorskouer|drukvoorskou"), "Verslagvoorskou"},
        {wordPattern("\\(i\\)nsl\\b"), "(I)ngesl."},
        {wordPattern("verkoopdata"), "verkoopsdata"},
        {wordPattern("^&?p&?a&?k$"), "Verp"},
        {wordPattern("^&?items$"), "Voorraaditems"},
    };
    return list;
}

// One word per thing across every library and window: a text whose English names the thing
// (`english`) calls it by the system's word in Afrikaans (`afrikaans`, the word `word`), however
// the rest of the text reads.
struct Thing
{
    // A pair breaks the rule only when this matches its English and `afrikaans` does not match its
    // translation; a pair whose English does not match is left to the otherWords() list.
    QRegularExpression english;
    QRegularExpression afrikaans;
    const char *word;
};

const QList<Thing> &things()
{
    // These patterns heed case, unlike those of wordPattern(), so "^Accounts$" takes that caption
    // but not "accounts".
    const auto exact = [](const char *pattern) { return QRegularExpression(QString::fromUtf8(pattern)); };
    static const QList<Thing> list = {
        {exact("\\bDel ?Note#"), exact("^Afl\\.brief#"), "Afl.brief#"},
        {wordPattern("\\bdelivery note\\b"), wordPattern("afleweringsbrief"), "Afleweringsbrief"},
        {wordPattern("\\breport preview\\b"), wordPattern("verslagvoorskou"), "Verslagvoorskou"},
        {exact("^\\(I\\)nc"), exact("^\\(I\\)ngesl"), "(I)ngesl."},
        {wordPattern("\\bsales data\\b"), wordPattern("verkoopsdata"), "verkoopsdata"},
        {exact("^&?P&?ack( \\.:| #)?$"), exact("^Ver&?p(akking)?( \\.:| #)?$"), "Verp"},
        {exact("^Accounts$"), exact("^Markrekeninge$"), "Markrekeninge"},
        {exact("^Browsing Records$"), exact("^Blaai deur rekords$"), "Blaai deur rekords"},
    };
    return list;
}

// A C++ source read only as far as the pair helper's calls need: comments are skipped, string
// literals (with a prefix such as u8, or inside QStringLiteral) are read with their escapes, and
// every other token is kept as its text.
struct CodeToken
{
    // Word covers names and numbers, Literal a string's contents without quotes, and Mark a single
    // character, so "->" becomes two marks.
    enum Kind { Word, Literal, Mark } kind;
    QString text;
    int line;
};

// One pass over the text with `i` as the position and `line` as the line it stands on. Each branch
// must move `i` forward and count the newlines it passes, or the loop would hang or the reported
// lines would drift.
QList<CodeToken> codeTokens(const QString &code)
{
    QList<CodeToken> tokens;
    int line = 1;
    const qsizetype n = code.size();
    qsizetype i = 0;
    // Expects `i` on the opening quote and leaves it just past the closing one. On an unclosed
    // literal it runs to the end of the text, which also ends the outer loop.
    const auto readLiteral = [&](QChar quote) {
        QString value;
        ++i;
        while (i < n && code.at(i) != quote) {
            QChar c = code.at(i);
            if (c == QLatin1Char('\n'))
                ++line;
            // An escaped character is taken here, before the loop can test it as the closing
            // quote, so \" puts a quote into the value and reading goes on.
            if (c == QLatin1Char('\\') && i + 1 < n) {
                c = code.at(++i);
                switch (c.unicode()) {
                case 'n': c = QLatin1Char('\n'); break;
                case 't': c = QLatin1Char('\t'); break;
                // The `continue` goes to the reading loop and not just out of the switch, so
                // neither the backslash nor the newline enters the value.
                case '\n': ++line; ++i; continue;   // a line continued
                default: break;
                }
            }
            value += c;
            ++i;
        }
        ++i;
        return value;
    };
    while (i < n) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (code.mid(i, 2) == QLatin1String("//")) {
            while (i < n && code.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is not closed swallows the rest of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(code).sliced(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (c == QLatin1Char('"')) {
            // The line is noted first because readLiteral() moves `line` when the literal spans
            // several lines.
            const int at = line;
            tokens.append({CodeToken::Literal, readLiteral(c), at});
        } else if (c == QLatin1Char('\'')) {
            (void)readLiteral(c);
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            // A character literal, handled just above, is read the same way but dropped, so a
            // quote or bracket inside it cannot pass for code.
            const qsizetype from = i;
            while (i < n && (code.at(i).isLetterOrNumber() || code.at(i) == QLatin1Char('_')))
                ++i;
            const QString word = code.mid(from, i - from);
            static const QStringList prefixes = {QStringLiteral("u8"), QStringLiteral("u"), QStringLiteral("U"),
                                                 QStringLiteral("L")};
            // A prefix is dropped only when the quote follows it at once, so u8"Close" gives the
            // same single token as "Close", while a variable named `u` stays a Word.
            if (!(i < n && code.at(i) == QLatin1Char('"') && prefixes.contains(word)))
                tokens.append({CodeToken::Word, word, line});
        } else {
            tokens.append({CodeToken::Mark, QString(c), line});
            ++i;
        }
    }
    return tokens;
}

// The text of an argument made of string literals only, from `at` on, which moves past it:
// adjacent literals joined, each maybe inside QStringLiteral(...) or QLatin1String(...).
// Nullopt for any other argument (a variable, a call, a text built with .arg).
std::optional<QString> literalArgument(const QList<CodeToken> &t, qsizetype &at)
{
    static const QStringList wrappers = {QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                         QStringLiteral("QLatin1StringView"), QStringLiteral("QString")};
    // Answers false beyond the end of the list, so callers may look ahead without a check of their
    // own.
    const auto mark = [&t](qsizetype k, char m) {
        return k < t.size() && t[k].kind == CodeToken::Mark && t[k].text == QLatin1Char(m);
    };
    QString text;
    // Tells an argument without a literal from one whose literal is empty; the length of `text`
    // could not.
    bool any = false;
    for (;;) {
        if (at < t.size() && t[at].kind == CodeToken::Literal) {
            text += t[at++].text;
        } else if (at < t.size() && t[at].kind == CodeToken::Word && wrappers.contains(t[at].text) && mark(at + 1, '(')
                   && at + 2 < t.size() && t[at + 2].kind == CodeToken::Literal) {
            // Steps over the wrapper's name and its opening bracket to the first literal.
            at += 2;
            while (at < t.size() && t[at].kind == CodeToken::Literal)
                text += t[at++].text;
            // Anything but literals within the wrapper makes the whole argument unreadable, as in
            // QString("a" + b).
            if (!mark(at, ')'))
                return std::nullopt;
            ++at;
        } else {
            // `at` now stands on the first token that is not part of the literals. The caller has
            // to test it: for "a" + b the text "a" is returned, and only the "+" in place of a
            // comma or bracket shows that the argument goes on.
            break;
        }
        any = true;
    }
    return any ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

void LanguageSource::checkWords(const QString &english, const QString &afrikaans, const QString &where)
{
    // One line is told once, by the first rule it breaks.
    const QString plainEnglish = QString(english).remove(QLatin1Char('&')).trimmed();
    // Only the comparison uses the stripped texts; the messages quote the pair as written, so it
    // can be searched for in the source.
    const QString plain = QString(afrikaans).remove(QLatin1Char('&')).trimmed();
    // For example "Sales data" given as "Verkoopdata" matches the English pattern but lacks
    // "verkoopsdata", so it is reported here, although the otherWords() list would catch it too.
    const auto thing = std::find_if(things().begin(), things().end(), [&](const Thing &t) {
        return t.english.match(plainEnglish).hasMatch() && !t.afrikaans.match(plain).hasMatch();
    });
    const auto other = std::find_if(otherWords().begin(), otherWords().end(),
                                    [&](const OtherWord &o) { return o.pattern.match(plain).hasMatch(); });
    if (thing != things().end())
        m_conflicts.append(QStringLiteral("%1: \"%2\" is translated as \"%3\" where the system says \"%4\"")
                               .arg(where, english, afrikaans, QString::fromUtf8(thing->word)));
    else if (other != otherWords().end())
        m_conflicts.append(QStringLiteral("%1: \"%2\" where the system says \"%3\"")
                               .arg(where, afrikaans, QString::fromUtf8(other->word)));
}

bool LanguageSource::readCode(const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    // What the check finds goes to conflicts(); the return value only tells whether the file could
    // be opened.
    parseCode(QString::fromUtf8(f.readAll()), fileName);
    return true;
}

void LanguageSource::parseCode(const QString &code, const QString &fileName)
{
    const QList<CodeToken> t = codeTokens(code);
    // The search goes on with the next token and not behind the call just read, so a call nested
    // in another's arguments is found as well.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        // The helper's own declaration passes this test too, but its parameters are not literals,
        // so literalArgument() turns it away.
        if (t[i].kind != CodeToken::Word || t[i].text != QLatin1String("inLanguage") || t[i + 1].text != QLatin1String("("))
            continue;
        qsizetype at = i + 2;
        const std::optional<QString> english = literalArgument(t, at);
        if (!english || at >= t.size() || t[at].text != QLatin1String(","))
            continue;
        ++at;
        const std::optional<QString> afrikaans = literalArgument(t, at);
        // The closing bracket must follow directly: inLanguage("Close", "Sluit") is checked, while
        // a second argument continued with "+" or .arg is passed over.
        if (afrikaans && at < t.size() && t[at].text == QLatin1String(")"))
            checkWords(*english, *afrikaans, QStringLiteral("%1:%2").arg(fileName).arg(t[i].line));
    }
}

bool LanguageSource::readFile(const QString &libraryKey, const QString &fileName, QString *error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    return parse(libraryKey, QString::fromUtf8(f.readAll()), fileName, error);
}

bool LanguageSource::parse(const QString &libraryKey, const QString &text, const QString &fileName, QString *error)
{
    // The accepted slots are spelled as translate() builds them: "3", "3.tip", "3.msg", "3.h2",
    // and also negative control numbers.
    static const QRegularExpression numbered(QStringLiteral("^-?\\d+(\\.(tip|msg|h\\d+))?$"));
    // Lines before the first section header go into the library-wide section. Several files of one
    // library add to the same section, as the key is the library alone.
    Section *section = &m_sections[libraryKey.toLower()];
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(why);
            return false;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QStringList names = line.mid(1, line.size() - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!line.endsWith(QLatin1Char(']')) || names.size() != 2)
                return fail(QStringLiteral("a section is \"[procedure structure]\""));
            // Adding a section may move the others within the hash, so the old pointer must not be
            // used after this; it is replaced in the same statement.
            section = &m_sections[sectionKey(libraryKey, names[0], names[1])];
            continue;
        }
        // Empty fields are skipped, so several tabs in a row may be used to line up the columns.
        QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        for (QString &f : fields)
            f = f.trimmed();
        // In a numbered line the English is the second field; the Afrikaans is the last one in
        // both forms.
        if (fields.size() == 2 || fields.size() == 3)
            checkWords(fields.size() == 3 ? fields[1] : fields[0], fields.back(),
                       QStringLiteral("%1:%2").arg(fileName).arg(i + 1));
        if (fields.size() == 2) {
            // Only the same section is compared, so a structure's section may differ from the
            // library-wide text without a conflict.
            const auto known = section->byText.constFind(fields[0]);
            if (known != section->byText.constEnd() && *known != fields[1])
                m_conflicts.append(QStringLiteral("%1:%2: \"%3\" is translated as \"%4\" and as \"%5\"")
                                       .arg(fileName).arg(i + 1).arg(fields[0], *known, fields[1]));
            // After a conflict the later translation replaces the earlier one; reading goes on.
            section->byText.insert(fields[0], fields[1]);
        } else if (fields.size() == 3 && numbered.match(fields[0]).hasMatch()) {
            section->byNumber.insert(fields[0].toLower(), {fields[1], fields[2]});
        } else {
            return fail(QStringLiteral("expected \"English<TAB>Afrikaans\" or \"number<TAB>English<TAB>Afrikaans\""));
        }
    }
    return true;
}

QString LanguageSource::lookUp(const QString &libraryKey, const Section *section, const QString &slot,
                               const QString &english, const QString &where, QStringList *problems) const
{
    const QString key = english.trimmed();
    if (section) {
        const auto pinned = section->byNumber.constFind(slot);
        if (pinned != section->byNumber.constEnd()) {
            // A numbered line counts only while its English equals the design text. Otherwise it
            // is reported and the search falls through to the plain lines, so a changed caption
            // does not get a stale translation.
            if (pinned->first == key)
                return pinned->second;
            if (problems)
                problems->append(QStringLiteral("%1: the line for %2 expects \"%3\" but the design text is \"%4\"")
                                     .arg(where, slot, pinned->first, key));
        }
        const auto found = section->byText.constFind(key);
        if (found != section->byText.constEnd())
            return *found;
    }
    // Reached when the structure has no section or its section lacks the text.
    const auto library = m_sections.constFind(libraryKey.toLower());
    if (library != m_sections.constEnd()) {
        const auto found = library->byText.constFind(key);
        if (found != library->byText.constEnd())
            return *found;
    }
    if (problems)
        problems->append(QStringLiteral("%1: control %2 has no Afrikaans for \"%3\"").arg(where, slot, key));
    // The text goes back as it came, surrounding blanks included, whereas a translation found
    // comes without them.
    return english;
}

QList<FieldEntry> LanguageSource::translate(const QString &libraryKey, const QString &procedure,
                                            const QString &structure, const QList<FieldEntry> &captured,
                                            QStringList *problems) const
{
    const auto it = m_sections.constFind(sectionKey(libraryKey, procedure, structure));
    // Null when no source has a section for this structure; lookUp() then uses the library-wide
    // lines alone. The pointer stays good because nothing here changes m_sections.
    const Section *section = it == m_sections.constEnd() ? nullptr : &*it;
    const QString where = QStringLiteral("%1 %2 %3").arg(libraryKey, procedure, structure);
    QList<FieldEntry> result;
    for (const FieldEntry &e : captured) {
        // Starts from a copy, so whatever is not translated below keeps its captured value.
        FieldEntry af = e;
        const ControlType *type = switchesOf(e.TIPE);
        const QString n = QString::number(e.NO);
        // Blank texts are passed over, or each would be reported as lacking Afrikaans.
        if (type && type->TEXTTOELAATBAAR && !e.TEKS.trimmed().isEmpty()) {
            if (structuretext::isListType(e.TIPE)) {
                // For a list the column headers follow the first "~"; the part before it is not a
                // text to translate and is carried over as it stands.
                const qsizetype tilde = e.TEKS.indexOf(QLatin1Char('~'));
                QStringList headers = structuretext::headersOf(e.TEKS);
                for (qsizetype h = 0; h < headers.size(); ++h) {
                    // Headers are numbered from 1 in the sources, so the first header of control 5
                    // is looked up as "5.h1".
                    if (!headers[h].trimmed().isEmpty())
                        headers[h] = lookUp(libraryKey, section, n + QStringLiteral(".h%1").arg(h + 1), headers[h],
                                            where, problems);
                }
                af.TEKS = e.TEKS.left(tilde < 0 ? e.TEKS.size() : tilde);
                // Headers "Name" and "Code" translated as "Naam" and "Kode" are put back as
                // "~Naam~Kode~". A text with a "~" but no headers still gets its "~" back.
                if (!headers.isEmpty())
                    af.TEKS += QLatin1Char('~') + headers.join(QLatin1Char('~')) + QLatin1Char('~');
                else if (tilde >= 0)
                    af.TEKS += QLatin1Char('~');
            } else {
                af.TEKS = lookUp(libraryKey, section, n, e.TEKS, where, problems);
            }
        }
        if (type && type->HLPTOELAATBAAR && !e.BDS.trimmed().isEmpty())
            af.BDS = lookUp(libraryKey, section, n + QStringLiteral(".msg"), e.BDS, where, problems);
        if (type && type->TIPTOELAATBAAR && !e.TIP.trimmed().isEmpty())
            af.TIP = lookUp(libraryKey, section, n + QStringLiteral(".tip"), e.TIP, where, problems);
        // Each captured entry gives one result in the same order, translated or not; the build
        // tool counts on getting one entry back for a single text.
        result.append(af);
    }
    return result;
}

} // namespace zrv01
