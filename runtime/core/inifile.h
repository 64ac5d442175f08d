// Settings files as the program keeps them: sections in square brackets and name=value keys,
// matched without regard to case, read with a default when the file, section or key is missing.
// Every read and write resolves the file name at that moment (a relative name such as
// ".\orva.INI" follows the current directory; an existing file is found whatever the case of its
// name) and reads the file afresh, so several IniFile objects and programs may share one file.
// A write keeps every other line, comments and order included, and replaces the file only by a
// whole new one: on a full disk the old file stays as it was and the write returns false.
// A settings file is read as the program reads every file it is named (wholefile.h): one that is
// no regular file on a disk (a device, a pipe, a link to either) or is beyond
// MaxSettingsFileBytes is read as a missing one, with the defaults, and is never written over:
// a write to it fails with the reason.
// Writers of the settings files of one folder, in any process, take turns from reading a file to
// replacing it, so that none loses another's keys.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "runtime_export.h"

namespace rt {

struct IniText;

// The most a settings file may hold. The program's largest, with a section for the position of
// every window, holds some tens of kilobytes.
constexpr qint64 MaxSettingsFileBytes = 1024 * 1024;

class ORVA_RUNTIME_EXPORT IniFile
{
public:
    // The file name as the program writes it: "Bramb.Ini", ".\orva.INI", or a full path.
    explicit IniFile(const QString &fileName = QString());

    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // The path the name resolves to now (the existing file's spelling when there is one).
    QString path() const;

    // The value of the key, with blanks around it and one pair of surrounding double quotes
    // removed; nullopt when the file, the section or the key is missing.
    std::optional<QString> find(QStringView section, QStringView key) const;
    // The same from the text of a settings file that is not on the disk (one inside an archive).
    static std::optional<QString> findIn(const QByteArray &text, QStringView section, QStringView key);
    // The value, or `defaultValue` when the key is missing.
    QString value(QStringView section, QStringView key, const QString &defaultValue = QString()) const;
    // The value as a whole number (leading sign and digits), or `defaultValue` when the key is
    // missing or its value does not begin with a number.
    qint64 intValue(QStringView section, QStringView key, qint64 defaultValue = 0) const;

    // Why the file is there but cannot be read, as a clause (see readRefusalReason): a device, a
    // pipe, a folder, a file of the system, one beyond MaxSettingsFileBytes, or one this account
    // may not read. Empty when it is read or missing. Every read takes such a file for a missing
    // one: whoever must not take it so asks this first.
    QString unreadable() const;

    // Section names in file order, and the key names of one section in file order.
    QStringList sections() const;
    QStringList keys(QStringView section) const;

    // Writes the key, creating the file and the section when they are missing; an existing key
    // keeps its place and spelling. False when the file could not be written (it is unchanged).
    [[nodiscard]] bool setValue(QStringView section, QStringView key, const QString &value);
    [[nodiscard]] bool setValue(QStringView section, QStringView key, qint64 value);
    // Writes several keys with one replacement of the file, as setValue writes one.
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    [[nodiscard]] bool setValues(const QList<Entry> &entries);
    // Writes the key as setValue does, but only when `still` says yes to its value as it is then
    // (nullopt: missing), read under the same lock as the write: a value that another writer put
    // there since the caller read it stays. True also when it was left so.
    [[nodiscard]] bool setValueIf(QStringView section, QStringView key, const QString &value,
                                  const std::function<bool(const std::optional<QString> &)> &still);
    // Removes one key, or a whole section with its keys. True also when there was nothing to remove.
    [[nodiscard]] bool removeKey(QStringView section, QStringView key);
    [[nodiscard]] bool removeSection(QStringView section);
    // Why the last write of this object failed ("<path>: No space left on device", or why the
    // file it was to change could not be read).
    const QString &errorString() const { return m_error; }

private:
    // Reads the file, lets `edit` change it and, when it did (true), replaces the file, all
    // under a lock that other writers of the folder's settings files wait for.
    bool change(const std::function<bool(IniText &)> &edit);

    QString m_fileName;
    QString m_error;
};

// Holds the settings files of the folder `folder` against every IniFile writer of them, in this
// process or another, while it lives: what replaces settings files otherwise than key by key (a
// restore) takes it, so that no writer puts back over them what it read before. Not to be held
// by a thread that writes a settings file of that folder meanwhile.
class ORVA_RUNTIME_EXPORT SettingsFolderLock
{
public:
    explicit SettingsFolderLock(const QString &folder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock &) = delete;
    SettingsFolderLock &operator=(const SettingsFolderLock &) = delete;

private:
    int m_fd;
};

} // namespace rt
