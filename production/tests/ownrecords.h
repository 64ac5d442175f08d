// Records written straight into the test's data set and read back, through record files of the
// test's own (so no procedure thread's buffers are touched), for the evaluation and
// reconciliation tests.
#pragma once

#include <cstring>
#include <vector>

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include "base/dictionary/dictionary.h"
#include "runtime/core/decimal.h"
#include "runtime/records/recordfile.h"
#include "runtime/testsupport/tempdir.h"

namespace prodtest {

using zrv01::FileId;

// A record of `id` as a cleared buffer holds it (numbers 0, strings blank).
template<typename Record>
Record blank(FileId id)
{
    Record r;
    rt::RecordFile f(zrv01::fileDecl(id), &r);
    f.clearBuffer();
    return r;
}

template<size_t N>
void putText(char (&field)[N], const char *text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text, qMin(N, std::strlen(text)));
}

template<size_t N>
void putMoney(unsigned char (&field)[N], const char *amount, int places = 2)
{
    ASSERT_TRUE(rt::Decimal::fromString(QString::fromLatin1(amount))->toPackedBcd(field, N, places));
}

template<size_t N>
QString money(const unsigned char (&field)[N], int places = 2)
{
    return rt::Decimal::fromPackedBcd(field, N, places).roundedTo(places).toString();
}

// Adds `record`; with `autoKey` its auto-number is drawn. Returns the record as written.
template<typename Record>
Record add(FileId id, const Record &record, int autoKey = -1)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    EXPECT_TRUE(f.open());
    rec = record;   // opening clears the buffer
    EXPECT_TRUE(f.add(autoKey)) << f.label().toStdString() << " " << f.errorText().toStdString();
    return rec;
}

// Every record of `id` in the order of `key` (-1: record order).
template<typename Record>
std::vector<Record> all(FileId id, int key = -1)
{
    std::vector<Record> out;
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    EXPECT_TRUE(f.open());
    f.set(key);
    while (f.next())
        out.push_back(rec);
    return out;
}

// Removes every record of `id` for which `match` holds.
template<typename Record, typename Match>
void removeWhere(FileId id, Match match)
{
    Record rec;
    rt::RecordFile f(zrv01::fileDecl(id), &rec);
    ASSERT_TRUE(f.open());
    std::vector<qint64> doomed;
    f.set(-1);
    while (f.next())
        if (match(rec))
            doomed.push_back(f.position());
    for (const qint64 at : doomed)
        ASSERT_TRUE(f.getPosition(at) && f.remove());
}

// A test in a fresh data set of its own as the current directory.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    rt::test::TempDir m_dir;
    QString m_previous;
};

} // namespace prodtest
