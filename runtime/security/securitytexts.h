// Every text that the login-security layer shows, as whole sentences in English and Afrikaans,
// chosen by the layer's language number (2 Afrikaans, anything else English).
#pragma once

#include <cstdint>

#include <QString>

#include "runtime_export.h"

namespace rt {

enum class SecurityError : std::uint8_t;

enum class SecurityText : std::uint8_t {
    AccessRestrictedCaption,
    AccessRestricted,
    LoginTitle,            // %1: the application's title
    UserName,
    Password,
    RepeatPassword,
    OldPassword,
    NewPassword,
    RepeatNewPassword,
    Ok,
    Cancel,
    Close,
    Save,
    FirstSupervisorTitle,
    FirstSupervisorIntro,
    PasswordsDiffer,
    TriesUsedUp,
    ChangePasswordTitle,
    PasswordChanged,
    UsersTitle,
    Supervisor,
    Insert,
    Change,
    Delete,
    ConfirmRemove,         // %1: the user's name
    Yes,
    No,
    UserFormTitle,
    KeepPasswordHint,
    RightsTitle,           // %1: the rights name
    Procedure,
    User,
    SupervisorsHaveAll,
    TickAllows,
    AccessRestrictedTo,    // %1: the caption of the refused window or command
    NoUsersToSet,
    RightsSaved,
    ErrorCaption,
    UserDatabaseDamaged,   // %1: the database file
    LogoutNotRecorded,     // %1: the database's reason
    UserDatabaseOtherLayout, // %1: the database file
    RightsCommand,         // the users' popup menu item that opens the rights editor
    NeedsRightFirst,       // %1: the user's name, %2: the procedure every other right needs
    Help,
    RemovedWhileLoggedIn,  // %1: the user's name
    NotSavedUserRemoved,   // %1: the user's name
};

[[nodiscard]] ORVA_RUNTIME_EXPORT QString securityText(SecurityText text, int language);
// The sentence that tells the user why a call was refused; empty for SecurityError::None.
[[nodiscard]] ORVA_RUNTIME_EXPORT QString securityErrorText(SecurityError error, int language);

} // namespace rt
