/*
 * Creates a uniquely named directory and removes it with its contents on destruction;
 * QTemporaryDir only picks the name, its own removal being turned off.
 */
#include "runtime/testsupport/tempdir.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rt::test {

TempDir::TempDir()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orva-test-XXXXXX"));
    dir.setAutoRemove(false);
    EXPECT_TRUE(dir.isValid());
    m_path = dir.path();
}

TempDir::~TempDir()
{
    QDir(m_path).removeRecursively();
}

QString TempDir::file(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

} // namespace rt::test
