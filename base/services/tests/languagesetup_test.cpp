#include "base/services/languagesetup.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "runtime/testsupport/tempdir.h"

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(LanguageSetup, FirstStartCopiesTheShippedFileAndNeverReplacesOne)
{
    rt::test::TempDir share;
    rt::test::TempDir home;
    const QString program = home.path() + QStringLiteral("/orva");
    write(share.path() + QStringLiteral("/ZRVlan.vrx"), "shipped");

    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    EXPECT_EQ(contents(program + QStringLiteral("/ZRVlan.vrx")), QByteArray("shipped"));

    // The user's file, whatever the case of its name, is kept.
    QFile::remove(program + QStringLiteral("/ZRVlan.vrx"));
    write(program + QStringLiteral("/zrvLAN.vrx"), "translated here");
    EXPECT_TRUE(zrv01::languagesetup::installLanguageFile(program, share.path()));
    EXPECT_EQ(contents(program + QStringLiteral("/zrvLAN.vrx")), QByteArray("translated here"));
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("/ZRVlan.vrx")));

    // Nothing shipped: nothing to copy.
    rt::test::TempDir empty;
    EXPECT_FALSE(zrv01::languagesetup::installLanguageFile(empty.path() + QStringLiteral("/p"), empty.path()));
}

} // namespace
