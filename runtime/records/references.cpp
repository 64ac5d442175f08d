// The references of each file's records, as the dictionary declares them, and how a record gone
// is named to its user; see references.h. The checks themselves run in recordwrite.cpp.
#include "runtime/records/references.h"

#include <mutex>
#include <unordered_map>

#include "runtime/core/decimal.h"
#include "runtime/core/filedescription.h"
#include "runtime/core/language.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"

namespace rt {

namespace {

struct RecordName
{
    QString english;
    QString afrikaans;
    int codeField = -1;
};

struct Registry
{
    std::mutex lock;
    std::unordered_map<const FileDecl *, std::vector<Reference>> references;
    std::unordered_map<const FileDecl *, RecordName> names;
    // By parent file: whether each of its fields is one a reference links by; made at the first
    // question after a reference was added.
    std::unordered_map<const FileDecl *, std::vector<bool>> linking;
    std::unordered_map<const FileDecl *, RecordName> holders;   // codeField: the field of "%1"
};

Registry &registry()
{
    static Registry r;
    return r;
}

const FileDecl &original(const FileDecl &decl)
{
    return decl.aliasOf ? *decl.aliasOf : decl;
}

bool inOwnDatabase(const FileDecl &decl)
{
    return decl.kind == FileKind::Keyed && !decl.threadPrivate && !decl.diskNameSource
           && !decl.diskName.contains(QLatin1Char('/')) && !decl.diskName.contains(QLatin1Char('\\'));
}

QString valueText(const FieldDecl &field, const unsigned char *record)
{
    // A number comes as a Decimal, which a QVariant cannot turn into text by itself.
    const QVariant value = fieldValue(field, record);
    if (value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    return value.toString().trimmed();
}

// The name nameRecords() gave the records of `file` (or of the file it is an alias of).
RecordName nameOf(const FileDecl &file)
{
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    auto found = reg.names.find(&file);
    if (found == reg.names.end())
        found = reg.names.find(&original(file));
    return found == reg.names.end() ? RecordName{} : found->second;
}

// The noun of `name` in the user's language; without one, the file's description.
QString nounOf(const FileDecl &file, const RecordName &name)
{
    QString noun = name.english.isEmpty() ? QString() : inLanguage(name.english, name.afrikaans);
    if (noun.isEmpty()) {
        noun = descriptionForUser(file.description);
        if (noun.size() > 1 && noun.at(1).isLower())
            noun[0] = noun.at(0).toLower();
    }
    return noun;
}

} // namespace

void addReference(const FileDecl &child, const FileDecl &parent,
                  const std::vector<std::pair<QString, QString>> &pairs)
{
    if (!inOwnDatabase(child) || !inOwnDatabase(parent) || pairs.empty())
        return;
    Reference r;
    r.parent = &parent;
    for (const auto &[parentField, childField] : pairs) {
        const int p = parent.fieldIndex(parentField);
        const int c = child.fieldIndex(childField);
        Q_ASSERT_X(p >= 0 && c >= 0, "rt::addReference", "unknown linking field");
        if (p < 0 || c < 0)
            return;
        r.parentFields.push_back(p);
        r.childFields.push_back(c);
    }
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    std::vector<Reference> &list = reg.references[&child];
    for (const Reference &have : list)
        if (have.parent == r.parent && have.parentFields == r.parentFields && have.childFields == r.childFields)
            return;
    list.push_back(std::move(r));
    reg.linking.clear();
}

void nameRecords(const FileDecl &parent, const QString &english, const QString &afrikaans,
                 const QString &codeField)
{
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    // Named by the file as declared: an alias (the sales accounts of the accounts file) may have
    // a noun of its own; without one it is named as its file.
    reg.names[&parent] = RecordName{english, afrikaans, parent.fieldIndex(codeField)};
}

void nameHolders(const FileDecl &child, const QString &english, const QString &afrikaans, const QString &field)
{
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    reg.holders[&child] = RecordName{english, afrikaans, field.isEmpty() ? -1 : child.fieldIndex(field)};
}

QString holdersNameForUser(const FileDecl &file, const unsigned char *record)
{
    RecordName name;
    {
        Registry &reg = registry();
        const std::lock_guard<std::mutex> hold(reg.lock);
        auto found = reg.holders.find(&file);
        if (found == reg.holders.end())
            found = reg.holders.find(&original(file));
        if (found == reg.holders.end())
            return QString();
        name = found->second;
    }
    const QString phrase = inLanguage(name.english, name.afrikaans);
    if (name.codeField < 0)
        return phrase;
    // A record without the value that names it is told by its file, as before.
    const QString value = valueText(file.fields[size_t(name.codeField)], record);
    return value.isEmpty() ? QString() : phrase.arg(value);
}

const std::vector<Reference> &referencesOf(const FileDecl &child)
{
    static const std::vector<Reference> none;
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    auto found = reg.references.find(&child);
    // An alias's records are its file's, with the same fields.
    if (found == reg.references.end() && child.aliasOf)
        found = reg.references.find(child.aliasOf);
    return found == reg.references.end() ? none : found->second;
}

bool linksBy(const FileDecl &parent, const std::vector<int> &fields)
{
    const FileDecl &file = original(parent);
    Registry &reg = registry();
    const std::lock_guard<std::mutex> hold(reg.lock);
    auto made = reg.linking.find(&file);
    if (made == reg.linking.end()) {
        std::vector<bool> linked(file.fields.size(), false);
        for (const auto &[child, references] : reg.references)
            for (const Reference &r : references)
                if (r.parent == &file || (r.parent->aliasOf == &file))
                    for (const int f : r.parentFields)
                        linked[size_t(f)] = true;
        made = reg.linking.emplace(&file, std::move(linked)).first;
    }
    for (const int f : fields)
        if (made->second[size_t(f)])
            return true;
    return false;
}

QString recordNameForUser(const FileDecl &file, const unsigned char *record)
{
    const RecordName name = nameOf(file);
    const QString noun = nounOf(file, name);
    const QString code = name.codeField >= 0 ? valueText(file.fields[size_t(name.codeField)], record) : QString();
    return code.isEmpty() ? noun : noun + QLatin1Char(' ') + code;
}

QString referenceGoneText(const FileDecl &child, const Reference &reference, const unsigned char *record,
                          const unsigned char *known)
{
    const FileDecl &parent = *reference.parent;
    const RecordName name = nameOf(parent);
    const QString noun = nounOf(parent, name);
    // What names the record: its code, where the record written or one read holds it; else the
    // values the record written names it by.
    QString identity;
    for (size_t i = 0; i < reference.parentFields.size() && identity.isEmpty(); ++i)
        if (reference.parentFields[i] == name.codeField)
            identity = valueText(child.fields[size_t(reference.childFields[i])], record);
    if (identity.isEmpty() && known && name.codeField >= 0)
        identity = valueText(parent.fields[size_t(name.codeField)], known);
    if (identity.isEmpty()) {
        QStringList values;
        for (const int f : reference.childFields)
            values << valueText(child.fields[size_t(f)], record);
        identity = inLanguage("number %1", "nommer %1").arg(values.join(QStringLiteral(", ")));
    }
    return inLanguage("The %1 %2 was deleted by another station.", "Die %1 %2 is deur 'n ander werkstasie geskrap.")
        .arg(noun, identity);
}

} // namespace rt
