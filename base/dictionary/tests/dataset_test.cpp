// A new data set: opening every file creates its table and indexes (the shared files in the
// program directory); opening them again in an existing data set creates nothing.
#include <set>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/dictionary/dictionary.h"
#include "dictionarytestsupport.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"

using zrv01::FileId;

namespace {

// Every table and index of a database, with the statement that made it.
std::set<QString> schemaOf(const QString &path, bool withSql)
{
    std::set<QString> entries;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return entries;
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QString entry = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                        + ' ' + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        if (withSql)
            entry += ' ' + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        entries.insert(entry);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return entries;
}

void openEveryKeyedFile()
{
    for (int i = 0; i < zrv01::FileCount; ++i) {
        if (FileId(i) == FileId::QzA90) // a text file of the user's, read line by line
            continue;
        SCOPED_TRACE(i);
        ASSERT_TRUE(zrv01::access(FileId(i)).open());
    }
}

TEST(DataSet, NewDataSetGetsEveryTableAndIndex)
{
    dicttest::DataSet dataSet;
    // A table per disk name and an index per key; the aliases share their file's table, the
    // work file lives in each thread's own connection, the text file is no table, and the shared
    // files (named by globals) lie in the program directory.
    std::set<QString> inDataSet, inProgramDir;
    for (int i = 0; i < zrv01::FileCount; ++i) {
        const rt::FileDecl &file = zrv01::fileDecl(FileId(i));
        if (file.kind != rt::FileKind::Keyed || file.threadPrivate || file.aliasOf)
            continue;
        QString table = file.diskName;
        std::set<QString> *into = &inDataSet;
        if (file.diskNameSource) {
            table = QFileInfo(file.diskNameSource()).fileName();
            into = &inProgramDir;
        }
        into->insert("table " + table);
        for (const rt::KeyDecl &key : file.keys)
            into->insert("index " + table + '$' + key.name.section(':', 1));
    }
    ASSERT_FALSE(inDataSet.empty());
    ASSERT_FALSE(inProgramDir.empty());

    {
        dicttest::ProcedureThread thread(2);
        openEveryKeyedFile();
    }
    EXPECT_EQ(schemaOf(dataSet.path() + "/orva.vrx", false), inDataSet);
    EXPECT_EQ(schemaOf(dataSet.programDir() + "/orva.vrx", false), inProgramDir);

    const auto before = schemaOf(dataSet.path() + "/orva.vrx", true);
    const auto programBefore = schemaOf(dataSet.programDir() + "/orva.vrx", true);
    const QStringList filesBefore = QDir(dataSet.path()).entryList(QDir::Files);
    {
        dicttest::ProcedureThread thread(3);
        openEveryKeyedFile();
    }
    EXPECT_EQ(schemaOf(dataSet.path() + "/orva.vrx", true), before);
    EXPECT_EQ(schemaOf(dataSet.programDir() + "/orva.vrx", true), programBefore);
    EXPECT_EQ(QDir(dataSet.path()).entryList(QDir::Files), filesBefore);
}

} // namespace
