// The windows of the login-security layer behind one interface, so that the calls can be
// driven without a screen. The layer's own implementation shows Qt dialogs and waits for them
// without a nested event loop; tests install their own.
#pragma once

#include <cstdint>

#include <QString>

#include "runtime_export.h"

namespace rt {

class SecurityService;

class ORVA_RUNTIME_EXPORT SecurityUi
{
public:
    virtual ~SecurityUi();

    // Asks for the first supervisor's name and password (twice) and creates the user.
    // False when the user cancelled.
    virtual bool createFirstSupervisor(SecurityService &service, int language) = 0;
    // Asks for name and password until a login succeeds (its handle), the user cancels or
    // `tries` attempts have failed (0).
    virtual std::int32_t login(SecurityService &service, const QString &title, int tries,
                               int language) = 0;
    virtual void message(const QString &caption, const QString &text) = 0;
    virtual void changePassword(SecurityService &service, std::int32_t handle, int language) = 0;
    virtual void browseUsers(SecurityService &service, std::int32_t handle, int language) = 0;
    virtual void editRights(SecurityService &service, std::int32_t handle,
                            const QString &rightsName, int language) = 0;
};

} // namespace rt
