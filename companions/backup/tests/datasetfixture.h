// What the backup program's tests share: a data set made the current directory, with its record
// database (two delivery notes and the MrSpes record), its settings files and a folder that stands
// for a drive.
#pragma once

#include <cstring>
#include <initializer_list>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "companions/backup/backupfiles.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace okabacktest {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Files of a folder whose name ends in `suffix` (any case).
inline QStringList filesEnding(const QString &dir, const QString &suffix)
{
    QStringList found;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            found.append(name);
    return found;
}

// A data set made the current directory: its record database with delivery notes and one MrSpes
// record, its settings files, and a folder for the copies on a "drive".
class DataSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(dataSet()));
        ASSERT_TRUE(QDir().mkpath(drive()));
        ASSERT_TRUE(QDir::setCurrent(dataSet()));
        writeFile(QDir(dataSet()).filePath(QStringLiteral("Bramb.Ini")), "[SPECS]\r\nVersion=6.0c\r\n");
        writeFile(QDir(dataSet()).filePath(QStringLiteral("orva.INI")), "[Main]\r\nXPos=1\r\n");
        addDeliveryNotes({"DN1", "DN2"});
        rt::FileManager &spes = ACCESS_MrSpes();
        ASSERT_TRUE(spes.open());
        spes.file().clearBuffer();
        ASSERT_TRUE(spes.insert());
        spes.close();
    }
    void TearDown() override
    {
        ACCESS_MrDelNH().file().close();
        ACCESS_MrSpes().file().close();
        QDir::setCurrent(m_previous);
    }

    QString dataSet() const { return m_dir.file(QStringLiteral("DATA001")); }
    QString drive() const { return m_dir.file(QStringLiteral("stick")); }
    QString generation(int n) const { return okaback::generationPath(dataSet(), QStringLiteral("ZRV"), n); }

    static void addDeliveryNotes(std::initializer_list<const char *> numbers)
    {
        rt::FileManager &notes = ACCESS_MrDelNH();
        ASSERT_TRUE(notes.open());
        for (const char *number : numbers) {
            notes.file().clearBuffer();
            std::memset(DELNH().DNNumber, ' ', sizeof DELNH().DNNumber);
            std::memcpy(DELNH().DNNumber, number, std::strlen(number));
            ASSERT_TRUE(notes.insert());
        }
        notes.close();
    }
    static QStringList deliveryNotes()
    {
        QStringList numbers;
        rt::FileManager &notes = ACCESS_MrDelNH();
        if (!notes.open())
            return {QStringLiteral("<cannot open>")};
        notes.file().set(DELNH_DNNUMBERKEY);
        while (notes.file().next())
            numbers.append(QString::fromLatin1(DELNH().DNNumber, sizeof DELNH().DNNumber).trimmed());
        notes.close();
        return numbers;
    }
    static void deleteDeliveryNote(const char *number)
    {
        rt::FileManager &notes = ACCESS_MrDelNH();
        ASSERT_TRUE(notes.open());
        notes.file().clearBuffer();
        std::memset(DELNH().DNNumber, ' ', sizeof DELNH().DNNumber);
        std::memcpy(DELNH().DNNumber, number, std::strlen(number));
        ASSERT_TRUE(notes.file().get(DELNH_DNNUMBERKEY));
        ASSERT_TRUE(notes.deleteRecord());
        notes.close();
    }

    rt::test::TempDir m_dir;
    QString m_previous;
};

} // namespace okabacktest
