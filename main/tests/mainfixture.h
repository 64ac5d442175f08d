// The main program's test fixture: a program directory of its own ($ORVA_HOME), the
// login-security layer closed and answered by a FakeSecurityUi, a start environment with a fixed
// computer and user and recording library entries, and helpers for the shared "Bramb.Ini", the
// language file and users with rights.
#pragma once

#include <map>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include "base/services/languagefile.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/procedurecatalog.h"
#include "main/programstart.h"
#include "main/programstate.h"
#include "runtime/core/inifile.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/security/securityservice.h"
#include "runtime/testsupport/fakesecurityui.h"
#include "runtime/testsupport/tempdir.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/testsupport/restore.h"

namespace maintest {

// Library entries that record their calls in one list ("INIT ZRV04", "KILL ZRV04", ...).
inline QStringList &calls()
{
    static QStringList list;
    return list;
}

template <int N>
void recordInit(rt::ErrorHandler *, rt::IniFile *)
{
    calls() << QStringLiteral("INIT ") + QStringLiteral("ZRV0%1").arg(N);
}

template <int N>
void recordKill()
{
    calls() << QStringLiteral("KILL ") + QStringLiteral("ZRV0%1").arg(N);
}

using rt::test::pumpUntil;

using rt::test::messageBox;

class MainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        homeVariable.emplace("ORVA_HOME", home.path().toLocal8Bit());
        // A start sets the program and data directories; an earlier test's are gone with it.
        programDirectory.emplace(GLO_PROGRAMDIR(), QString());
        dataDirectory.emplace(GLO_DATADIR(), QString());
        previousLanguage = GLO_LANGUAGENO();
        previousLanguageMode = GLO_LANGUAGEMODE();
        rt::ds_CloseTables();
        rt::ds_SetPath(QString());
        rt::LoginSecurity::setUi(&ui);
        rt::ProcedureThreads::reset();
        ui.loginName = QStringLiteral("Boss");
        ui.loginPassword = QStringLiteral("Boss-Password-1");
        calls().clear();
        orva::setDataSetChosen(false);
        GLO_LANGUAGENO() = 0;
        GLO_LANGUAGEMODE() = 0;
        AnyFont_Save() = 0;
        AnyFont_Disable() = 0;
        env.computerName = [] { return QStringLiteral("PC1"); };
        env.userName = [] { return std::optional<QString>(QStringLiteral("jan")); };
        env.askMode = [] { return 0; };
        env.libraries = {
            {QStringLiteral("ZRV01"), &recordInit<1>, &recordKill<1>},
            {QStringLiteral("ZRV04"), &recordInit<4>, &recordKill<4>},
            {QStringLiteral("ZRV05"), &recordInit<5>, &recordKill<5>},
            {QStringLiteral("ZRV06"), &recordInit<6>, &recordKill<6>},
            {QStringLiteral("ZRV02"), &recordInit<2>, &recordKill<2>},
            {QStringLiteral("ZRV03"), &recordInit<3>, &recordKill<3>},
        };
    }

    void TearDown() override
    {
        program.reset();
        rt::test::endProcedureThreads();
        rt::ds_CloseTables();
        rt::LoginSecurity::setUi(nullptr);
        QDir::setCurrent(QDir::tempPath());
        GLO_LANGUAGENO() = previousLanguage;
        GLO_LANGUAGEMODE() = previousLanguageMode;
        dataDirectory.reset();
        programDirectory.reset();
        homeVariable.reset();
    }

    orva::ProgramStart &start()
    {
        program = std::make_unique<orva::ProgramStart>(env);
        program->startUp();
        return *program;
    }

    QString shared() const { return home.file(QStringLiteral("Bramb.Ini")); }

    void setShared(const QString &section, const QString &key, const QString &value)
    {
        rt::IniFile file(shared());
        ASSERT_TRUE(file.setValue(section, key, value));
    }

    // The supervisor "Boss" and the user "Clerk" with `mainFlags` for "Main" and `others` by
    // rights name; the next login is Clerk's.
    void clerkWithMainRights(const QString &mainFlags, const std::map<QString, QString> &others = {})
    {
        rt::ds_SetPath(home.path());
        ASSERT_TRUE(rt::ds_CreSec());
        rt::SecurityService *service = rt::LoginSecurity::service();
        ASSERT_EQ(service->createFirstSupervisor(ui.loginName, ui.loginPassword), rt::SecurityError::None);
        const std::int32_t boss = service->login(ui.loginName, ui.loginPassword).handle;
        std::int64_t clerk = 0;
        ASSERT_EQ(service->addUser(boss, QStringLiteral("Clerk"), QStringLiteral("Clerk-Password-1"), false, &clerk),
                  rt::SecurityError::None);
        ASSERT_EQ(service->setFlags(boss, clerk, QStringLiteral("Main"), mainFlags), rt::SecurityError::None);
        for (const auto &[rightsName, flags] : others)
            ASSERT_EQ(service->setFlags(boss, clerk, rightsName, flags), rt::SecurityError::None);
        service->logout(boss);
        rt::ds_CloseTables();
        rt::ds_SetPath(QString());
        ui.loginName = QStringLiteral("Clerk");
        ui.loginPassword = QStringLiteral("Clerk-Password-1");
    }

    // Languages 1..count in the program directory's language file.
    void languageFileWith(int count)
    {
        // A whole file: one that lacks any of its tables is damaged.
        for (int t = 0; t < LanguageFile::TableCount; ++t) {
            rt::RecordFile table(LanguageFile::declaration(LanguageFile::Table(t)));
            table.setDiskName(home.path() + QStringLiteral("/ZRVlan.vrx\\!") + LanguageFile::tableName(LanguageFile::Table(t)));
            table.setCreate(true);
            ASSERT_TRUE(table.open(rt::openmode::Shared));
        }
        rt::RecordFile f(LanguageFile::declaration(LanguageFile::Pro100));
        f.setDiskName(home.path() + QStringLiteral("/ZRVlan.vrx\\!") + LanguageFile::tableName(LanguageFile::Pro100));
        f.setCreate(true);
        ASSERT_TRUE(f.open(rt::openmode::Shared));
        const QStringList names = {QStringLiteral("English"), QStringLiteral("Afrikaans")};
        for (int n = 1; n <= count; ++n) {
            f.clearBuffer();
            auto *r = reinterpret_cast<PRO100Record *>(f.buffer());
            r->TAALNO = qint16(n);
            LanguageFile::setString(r->TAALBESKRYF, 25, n <= 2 ? names.at(n - 1) : QStringLiteral("Language %1").arg(n));
            ASSERT_TRUE(f.add());
        }
        f.close();
    }

    rt::test::TempDir home;
    std::optional<rt::test::EnvRestore> homeVariable;   // $ORVA_HOME is `home` during the test
    std::optional<rt::test::Restore<QString>> programDirectory, dataDirectory;
    qint16 previousLanguage = 0;
    quint8 previousLanguageMode = 0;
    rt::test::FakeSecurityUi ui;
    orva::StartEnvironment env;
    std::unique_ptr<orva::ProgramStart> program;
};

} // namespace maintest
