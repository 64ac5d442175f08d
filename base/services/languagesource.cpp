// Parsing the translation sources and translating a captured structure with them.
#include "base/services/languagesource.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>

#include "base/services/languagesetup.h"
#include "base/services/structuretranslation.h"

namespace zrv01 {

namespace {

QString sectionKey(const QString &libraryKey, const QString &procedure, const QString &structure)
{
    return (libraryKey + QLatin1Char('|') + procedure + QLatin1Char('|') + structure).toLower();
}

const ControlType *switchesOf(int code)
{
    static const QList<ControlType> types = languagesetup::shippedControlTypes();
    for (const ControlType &t : types) {
        if (t.CONTROLEQNO == code)
            return &t;
    }
    return nullptr;
}

QRegularExpression wordPattern(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption
                                                              | QRegularExpression::UseUnicodePropertiesOption);
}

// One word per thing: Afrikaans words for a thing that the system names otherwise ("Variëteit",
// "Var" in a narrow column; "Afleweringsbriewe"), so that no window calls it by another name.
struct OtherWord
{
    QRegularExpression pattern;
    const char *word;
};

const QList<OtherWord> &otherWords()
{
    static const QList<OtherWord> list = {
        {wordPattern("\\bkultivar"), "Variëteit"},
        {wordPattern("\\bvarieteit"), "Variëteit"},
        {wordPattern("^(vars|vart|kult)$"), "Var"},
        {wordPattern("\\bafleweringsnotas\\b"), "Afleweringsbriewe"},
        {wordPattern("\\bafleweringsnota\\b"), "Afleweringsbrief"},
        {wordPattern("\\baflewerings gestuur\\b"), "Afleweringsbriewe Gestuur"},
        {wordPattern("\\bafl(nota|brf|brief)#"), "Afl.brief#"},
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
    QRegularExpression english;
    QRegularExpression afrikaans;
    const char *word;
};

const QList<Thing> &things()
{
    const auto exact = [](const char *pattern) { return QRegularExpression(QString::fromUtf8(pattern)); };
    static const QList<Thing> list = {
        {exact("\\bDelNote#"), exact("^Afl\\.brief#"), "Afl.brief#"},
        {wordPattern("\\bdelivery note\\b"), wordPattern("afleweringsbrief"), "Afleweringsbrief"},
        {wordPattern("\\breport preview\\b"), wordPattern("verslagvoorskou"), "Verslagvoorskou"},
        {exact("^\\(I\\)nc"), exact("^\\(I\\)ngesl"), "(I)ngesl."},
        {wordPattern("\\bsales data\\b"), wordPattern("verkoopsdata"), "verkoopsdata"},
        {exact("^&?P&?ack( \\.:| #)?$"), exact("^Ver&?p(akking)?( \\.:| #)?$"), "Verp"},
        {exact("^Accounts$"), exact("^Markrekeninge$"), "Markrekeninge"},
    };
    return list;
}

} // namespace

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
    static const QRegularExpression numbered(QStringLiteral("^-?\\d+(\\.(tip|msg|h\\d+))?$"));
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
            section = &m_sections[sectionKey(libraryKey, names[0], names[1])];
            continue;
        }
        QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        for (QString &f : fields)
            f = f.trimmed();
        if (fields.size() == 2 || fields.size() == 3) {
            // One line is told once, by the first rule it breaks.
            const QString english = fields.size() == 3 ? fields[1] : fields[0];
            const QString afrikaans = QString(fields.back()).remove(QLatin1Char('&'));
            const auto thing = std::find_if(things().begin(), things().end(), [&](const Thing &t) {
                return t.english.match(english).hasMatch() && !t.afrikaans.match(fields.back()).hasMatch();
            });
            const auto other = std::find_if(otherWords().begin(), otherWords().end(),
                                            [&](const OtherWord &o) { return o.pattern.match(afrikaans).hasMatch(); });
            if (thing != things().end())
                m_conflicts.append(QStringLiteral("%1:%2: \"%3\" is translated as \"%4\" where the system says \"%5\"")
                                       .arg(fileName).arg(i + 1).arg(english, fields.back(), QString::fromUtf8(thing->word)));
            else if (other != otherWords().end())
                m_conflicts.append(QStringLiteral("%1:%2: \"%3\" where the system says \"%4\"")
                                       .arg(fileName).arg(i + 1).arg(fields.back(), QString::fromUtf8(other->word)));
        }
        if (fields.size() == 2) {
            const auto known = section->byText.constFind(fields[0]);
            if (known != section->byText.constEnd() && *known != fields[1])
                m_conflicts.append(QStringLiteral("%1:%2: \"%3\" is translated as \"%4\" and as \"%5\"")
                                       .arg(fileName).arg(i + 1).arg(fields[0], *known, fields[1]));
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
    const auto library = m_sections.constFind(libraryKey.toLower());
    if (library != m_sections.constEnd()) {
        const auto found = library->byText.constFind(key);
        if (found != library->byText.constEnd())
            return *found;
    }
    if (problems)
        problems->append(QStringLiteral("%1: control %2 has no Afrikaans for \"%3\"").arg(where, slot, key));
    return english;
}

QList<FieldEntry> LanguageSource::translate(const QString &libraryKey, const QString &procedure,
                                            const QString &structure, const QList<FieldEntry> &captured,
                                            QStringList *problems) const
{
    const auto it = m_sections.constFind(sectionKey(libraryKey, procedure, structure));
    const Section *section = it == m_sections.constEnd() ? nullptr : &*it;
    const QString where = QStringLiteral("%1 %2 %3").arg(libraryKey, procedure, structure);
    QList<FieldEntry> result;
    for (const FieldEntry &e : captured) {
        FieldEntry af = e;
        const ControlType *type = switchesOf(e.TIPE);
        const QString n = QString::number(e.NO);
        if (type && type->TEXTTOELAATBAAR && !e.TEKS.trimmed().isEmpty()) {
            if (structuretext::isListType(e.TIPE)) {
                const qsizetype tilde = e.TEKS.indexOf(QLatin1Char('~'));
                QStringList headers = structuretext::headersOf(e.TEKS);
                for (qsizetype h = 0; h < headers.size(); ++h) {
                    if (!headers[h].trimmed().isEmpty())
                        headers[h] = lookUp(libraryKey, section, n + QStringLiteral(".h%1").arg(h + 1), headers[h],
                                            where, problems);
                }
                af.TEKS = e.TEKS.left(tilde < 0 ? e.TEKS.size() : tilde);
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
        result.append(af);
    }
    return result;
}

} // namespace zrv01
