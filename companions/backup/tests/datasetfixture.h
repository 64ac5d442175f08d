// What the backup program's tests share: a data set made the current directory, with its record
// database (two delivery notes and the MrSpes record), its settings files and a folder that stands
// for a drive.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <tuple>
#include <vector>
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

// Writes a zip with the given entries: name, content, and the mode of the packing host (0: none).
inline void writeZip(const QString &path, const std::vector<std::tuple<QByteArray, QByteArray, mode_t>> &entries)
{
    int rc = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &rc);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, content, mode] : entries) {
        zip_source_t *s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.constData(), s, 0);
        ASSERT_GE(i, 0);
        if (mode)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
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

public:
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

protected:
    rt::test::TempDir m_dir;
    QString m_previous;
};

} // namespace okabacktest
