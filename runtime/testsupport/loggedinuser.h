// A logged-in user for tests of guarded windows: opens the login-security layer on a temporary
// program directory, creates the supervisor "Supervisor" and, unless a supervisor is asked for,
// the user "Tester" with the rights given, and logs that user in. From then on ds_UserAllowed,
// every AccessGuard and LoginSecurity::currentHandle() answer for them. Messages and windows
// the layer would show are recorded instead (see ui()).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

namespace rt::test {

class FakeSecurityUi;

class LoggedInUser
{
public:
    // `rights`: (rights name, AccessFlags) pairs, e.g. {"Agents", "11011"}.
    explicit LoggedInUser(const std::vector<std::pair<QString, QString>> &rights = {},
                          bool supervisor = false);
    // Logs out, closes the layer and removes the directory.
    ~LoggedInUser();
    LoggedInUser(const LoggedInUser &) = delete;
    LoggedInUser &operator=(const LoggedInUser &) = delete;

    std::int32_t handle() const;
    // Changes the user's flags as the supervisor would in the rights editor.
    void setRights(const QString &rightsName, const QString &flags);
    // What the layer showed: messages ("caption: text"), rights editors opened, and so on.
    FakeSecurityUi &ui();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt::test
