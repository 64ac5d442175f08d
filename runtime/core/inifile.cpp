// Settings files: read and rewritten line by line so that what the program does not touch stays
// exactly as it was. See inifile.h.
#include "runtime/core/inifile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "runtime/core/filenames.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/wholefile.h"

namespace rt {

// The lines of a settings file with what each one is.
struct IniText
{
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QString text;
        Kind kind = Kind::Other;
        QString name;    // section or key name, trimmed
        QString value;   // key value, trimmed
    };
    QList<Line> lines;
    QString newline = QStringLiteral("\n");
    // Why the file on the disk was not read; empty when it was, or is missing.
    QString refused;

    // The file as the program reads every file it is named: a device, a pipe, a file of the
    // system or one beyond the limit is read as a missing one, and named in `refused`.
    static IniText read(const QString &path)
    {
        const WholeFileRead file = readWholeFile(path, MaxSettingsFileBytes);
        if (file.ok())
            return parse(file.bytes);
        IniText ini;
        if (file.refusal != ReadRefusal::Missing)
            ini.refused = readRefusalText(file, path, MaxSettingsFileBytes);
        return ini;
    }

    static IniText parse(const QByteArray &bytes)
    {
        IniText ini;
        const QString text = fromUtf8OrWindows1252(bytes);
        if (text.contains(QLatin1String("\r\n")))
            ini.newline = QStringLiteral("\r\n");
        QStringList raw = text.split(u'\n');
        if (!raw.isEmpty() && raw.last().isEmpty())
            raw.removeLast();
        for (QString &r : raw) {
            if (r.endsWith(u'\r'))
                r.chop(1);
            ini.lines.append(parseLine(r));
        }
        return ini;
    }

    static Line parseLine(const QString &text)
    {
        Line line;
        line.text = text;
        const QString t = text.trimmed();
        if (t.startsWith(u';') || t.startsWith(u'#') || t.isEmpty())
            return line;
        if (t.startsWith(u'[')) {
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                line.kind = Kind::Section;
                line.name = t.sliced(1, close - 1).trimmed();
            }
            return line;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0) {
            line.kind = Kind::Key;
            line.name = t.first(eq).trimmed();
            line.value = t.sliced(eq + 1).trimmed();
        }
        return line;
    }

    // Index of the first line of the section's header, -1 when missing.
    qsizetype sectionStart(QStringView section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind == Kind::Section && equalsNoCase(lines.at(i).name, section))
                return i;
        }
        return -1;
    }

    // One past the section's last line (the next header or the end).
    qsizetype sectionEnd(qsizetype start) const
    {
        qsizetype i = start + 1;
        while (i < lines.size() && lines.at(i).kind != Kind::Section)
            ++i;
        return i;
    }

    qsizetype keyLine(QStringView section, QStringView key) const
    {
        const qsizetype start = sectionStart(section);
        if (start < 0)
            return -1;
        const qsizetype end = sectionEnd(start);
        for (qsizetype i = start + 1; i < end; ++i) {
            if (lines.at(i).kind == Kind::Key && equalsNoCase(lines.at(i).name, key))
                return i;
        }
        return -1;
    }

    bool write(const QString &path, QString *error) const
    {
        QString text;
        for (const Line &line : lines)
            text += line.text + newline;
        return replaceWholeFile(path, text.toUtf8(), error);
    }
};

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

QString IniFile::path() const
{
    return findFileNoCase(m_fileName);
}

namespace {
// The key's value without one pair of surrounding double quotes; nullopt when it is missing.
std::optional<QString> valueIn(const IniText &ini, QStringView section, QStringView key)
{
    const qsizetype i = ini.keyLine(section, key);
    if (i < 0)
        return std::nullopt;
    QString v = ini.lines.at(i).value;
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.sliced(1, v.size() - 2);
    return v;
}
} // namespace

std::optional<QString> IniFile::find(QStringView section, QStringView key) const
{
    return valueIn(IniText::read(path()), section, key);
}

QString IniFile::unreadable() const
{
    const WholeFileRead file = readWholeFile(path(), MaxSettingsFileBytes);
    return file.refusal == ReadRefusal::Missing ? QString() : readRefusalReason(file, MaxSettingsFileBytes);
}

std::optional<QString> IniFile::findIn(const QByteArray &text, QStringView section, QStringView key)
{
    return valueIn(IniText::parse(text), section, key);
}

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue) const
{
    return find(section, key).value_or(defaultValue);
}

qint64 IniFile::intValue(QStringView section, QStringView key, qint64 defaultValue) const
{
    const auto v = find(section, key);
    if (!v)
        return defaultValue;
    qsizetype n = 0;
    if (n < v->size() && (v->at(n) == u'-' || v->at(n) == u'+'))
        ++n;
    const qsizetype digitsFrom = n;
    while (n < v->size() && v->at(n).isDigit() && v->at(n).unicode() < 128)
        ++n;
    if (n == digitsFrom)
        return defaultValue;
    bool ok = false;
    const qint64 number = QStringView(*v).first(n).toLongLong(&ok);
    return ok ? number : defaultValue;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const auto &line : IniText::read(path()).lines) {
        if (line.kind == IniText::Kind::Section)
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const
{
    const IniText ini = IniText::read(path());
    QStringList names;
    const qsizetype start = ini.sectionStart(section);
    if (start < 0)
        return names;
    const qsizetype end = ini.sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        if (ini.lines.at(i).kind == IniText::Kind::Key)
            names.append(ini.lines.at(i).name);
    }
    return names;
}

namespace {
// A line break inside a value or name would start a new key or section; it becomes a blank.
QString oneLine(QStringView text)
{
    QString s = text.toString();
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}
} // namespace

// The folder is locked as a whole (flock on the folder itself): every writer of its settings
// files takes it from reading a file to putting its new version in place, so that two stations
// that change different keys of one file at once keep both. Readers need no lock, as a file is
// only ever replaced whole. A folder that cannot be opened is not locked (the write then fails on
// its own).
SettingsFolderLock::SettingsFolderLock(const QString &folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd >= 0)
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

SettingsFolderLock::~SettingsFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);   // the lock goes with the descriptor
}

namespace {

// Sets one key in the text; false when it already held that value.
bool setIn(IniText &ini, QStringView sectionName, QStringView keyName, const QString &rawValue)
{
    const QString section = oneLine(sectionName);
    const QString key = oneLine(keyName);
    const QString value = oneLine(rawValue);
    const qsizetype i = ini.keyLine(section, key);
    if (i >= 0) {
        IniText::Line &line = ini.lines[i];
        if (line.value == value.trimmed())
            return false;
        line.text = line.name + u'=' + value;
        line.value = value.trimmed();
        return true;
    }
    IniText::Line added = IniText::parseLine(key + u'=' + value);
    const qsizetype start = ini.sectionStart(section);
    if (start < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().text.trimmed().isEmpty())
            ini.lines.append(IniText::parseLine(QString()));
        ini.lines.append(IniText::parseLine(u'[' + section + u']'));
        ini.lines.append(added);
    } else {
        // After the section's last non-blank line, so blank lines before the next section stay.
        qsizetype at = ini.sectionEnd(start);
        while (at > start + 1 && ini.lines.at(at - 1).text.trimmed().isEmpty())
            --at;
        ini.lines.insert(at, added);
    }
    return true;
}

} // namespace

bool IniFile::change(const std::function<bool(IniText &)> &edit)
{
    const QString file = path();
    const SettingsFolderLock lock(QFileInfo(file).absolutePath());
    IniText ini = IniText::read(file);
    // What could not be read is not replaced by what a write would make of nothing.
    if (!ini.refused.isEmpty()) {
        m_error = ini.refused;
        return false;
    }
    if (!edit(ini))
        return true;
    return ini.write(file, &m_error);
}

bool IniFile::setValue(QStringView section, QStringView key, const QString &value)
{
    return change([&](IniText &ini) { return setIn(ini, section, key, value); });
}

bool IniFile::setValues(const QList<Entry> &entries)
{
    return change([&](IniText &ini) {
        bool changed = false;
        for (const Entry &e : entries)
            changed = setIn(ini, e.section, e.key, e.value) || changed;
        return changed;
    });
}

bool IniFile::setValueIf(QStringView section, QStringView key, const QString &value,
                         const std::function<bool(const std::optional<QString> &)> &still)
{
    return change([&](IniText &ini) { return still(valueIn(ini, section, key)) && setIn(ini, section, key, value); });
}

bool IniFile::setValue(QStringView section, QStringView key, qint64 value)
{
    return setValue(section, key, QString::number(value));
}

bool IniFile::removeKey(QStringView section, QStringView key)
{
    return change([&](IniText &ini) {
        const qsizetype i = ini.keyLine(section, key);
        if (i < 0)
            return false;
        ini.lines.removeAt(i);
        return true;
    });
}

bool IniFile::removeSection(QStringView section)
{
    return change([&](IniText &ini) {
        const qsizetype start = ini.sectionStart(section);
        if (start < 0)
            return false;
        ini.lines.remove(start, ini.sectionEnd(start) - start);
        return true;
    });
}

} // namespace rt
