// A SecurityUi without windows for tests: answers the login and first-supervisor questions
// with values the test sets, and records which windows and messages the layer asked for.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "runtime/security/securityservice.h"
#include "runtime/security/securityui.h"

namespace rt::test {

class FakeSecurityUi final : public SecurityUi
{
public:
    bool createFirstSupervisor(SecurityService &service, int language) override
    {
        ++firstSupervisorAsked;
        windowLanguages << language;
        return !cancelFirstSupervisor
               && service.createFirstSupervisor(loginName, loginPassword) == SecurityError::None;
    }
    std::int32_t login(SecurityService &service, const QString &title, int tries, int language) override
    {
        windowLanguages << language;
        lastTitle = title;
        lastTries = tries;
        return service.login(loginName, loginPassword).handle;
    }
    void message(const QString &caption, const QString &text) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    void changePassword(SecurityService &, std::int32_t, int) override { ++changePasswordShown; }
    void browseUsers(SecurityService &, std::int32_t, int) override { ++browseShown; }
    void editRights(SecurityService &, std::int32_t, const QString &rightsName, int) override
    {
        editorShownFor << rightsName;
    }

    QString loginName;
    QString loginPassword;
    bool cancelFirstSupervisor = false;
    int firstSupervisorAsked = 0;
    QString lastTitle;
    QList<int> windowLanguages;   // of the first-supervisor and log-in windows, as asked
    int lastTries = 0;
    QStringList messages;
    int changePasswordShown = 0;
    int browseShown = 0;
    QStringList editorShownFor;
};

} // namespace rt::test
