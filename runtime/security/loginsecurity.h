// The login-security calls of the program (ds_…), as one process-wide layer: set-up and close,
// login and logout, rights per procedure, the rights editor, the user browse, change password,
// the layer's language and its "AccessRestricted" message. Users, hashes, rights and the audit
// trail live in the program directory's database ("orva.vrx", tables Sec…).
//
//   closed --ds_CreSec--> open --ds_LoginText (handle)--> logged in --ds_Logout--> open
//   open/logged in --ds_CloseTables--> closed
// While closed every call refuses: ds_LoginText returns 0 and ds_UserAllowed an empty string.
// The calls run on the procedure thread that makes them; a call that shows a window waits
// without blocking other windows.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "runtime_export.h"

namespace rt {

class SecurityService;
class SecurityUi;

class ORVA_RUNTIME_EXPORT LoginSecurity
{
public:
    // SQLite's primary result code of the step at which the last ds_CreSec failed in the
    // database (SQLITE_FULL: the disk is full); SQLITE_OK (0) when it did not fail there.
    [[nodiscard]] static int openResult();
    // The handle of the login that ds_LoginText made last; 0 when nobody is logged in.
    [[nodiscard]] static std::int32_t currentHandle();
    // The open service, or nullptr before ds_CreSec and after ds_CloseTables.
    [[nodiscard]] static SecurityService *service();
    // 1 English, 2 Afrikaans; set by ds_SetLanguage.
    [[nodiscard]] static int language();
    // The database that ds_CreSec opens: the directory set by ds_SetPath + "/orva.vrx".
    [[nodiscard]] static QString databasePath();
    // Replaces the layer's windows (tests); nullptr restores the layer's own.
    static void setUi(SecurityUi *ui);
    [[nodiscard]] static SecurityUi &ui();
    // The program directory: $ORVA_HOME when set, else ~/.local/share/orva.
    [[nodiscard]] static QString programDirectory();
    // The file beside the database that says its users were set up ("orva.users"). A damaged
    // table cannot remove it: while it exists a database without users is damaged, and no
    // first supervisor is offered.
    [[nodiscard]] static QString usersMarkerPath();
    // Tells whether the program directory lists data sets; such a directory is not new either,
    // so a database without users there is damaged too. Empty: none are listed.
    static void setDataSetsListed(std::function<bool()> listed);
};

// Set-up: the numbers and omitted texts of these calls select nothing in this layer.
ORVA_RUNTIME_EXPORT void ds_InitFileCallback();
ORVA_RUNTIME_EXPORT void ds_SetAppName(const QString &appName);
// `path` is the directory of the layer's database; empty, "EXEDIR" and "HERE" name the program
// directory.
ORVA_RUNTIME_EXPORT void ds_SetPath(const QString &path, const QString &path2 = QString(),
                                    const QString &path3 = QString(), int n1 = 0, int n2 = 0,
                                    int n3 = 0);
// Opens (creating when missing) the tables. False, with the thread's error set, when the
// database cannot be opened; the layer then stays closed and refuses every login and right.
[[nodiscard]] ORVA_RUNTIME_EXPORT bool ds_CreSec();
ORVA_RUNTIME_EXPORT void ds_SetDefaultFont(const QString &face, int n1 = 0, int size = 8,
                                           int n3 = 0, int n4 = 0, int n5 = 0, int weight = 400,
                                           int n7 = 0);
// Ends any login and closes the tables.
ORVA_RUNTIME_EXPORT void ds_CloseTables();

// Shows the login dialog (after asking for the first supervisor when there are no users) with
// `title` ("Orva v6 | Main") and at most `tries` attempts. Returns the login handle, or 0 when
// the user cancelled, every attempt failed or the layer is closed. The first supervisor is asked
// for only in a new program directory (no users marker, no data sets listed); elsewhere a
// database without users is reported as damaged, naming its file, and 0 is returned.
[[nodiscard]] ORVA_RUNTIME_EXPORT std::int32_t ds_LoginText(int tries, const QString &title,
                                                            const QString &text2 = QString(),
                                                            const QString &text3 = QString());
ORVA_RUNTIME_EXPORT void ds_Logout(std::int32_t handle);

// The AccessFlags of the handle's user for `rightsName`: one "1" (allowed) or other character
// per ActionList entry. Empty (everything refused) for an unknown handle or a missing right.
[[nodiscard]] ORVA_RUNTIME_EXPORT QString ds_UserAllowed(std::int32_t handle,
                                                         const QString &rightsName,
                                                         const QString &omitted = QString(),
                                                         int n1 = 0, int n2 = 0, int n3 = 1);
// Shows the layer's message for `key` ("AccessRestricted") in the layer's language.
ORVA_RUNTIME_EXPORT void ds_SecwinMessage(const QString &key);
// Registers `actionList` for `rightsName` and opens the rights editor on it; only a supervisor
// gets the editor, anyone else the "AccessRestricted" message. Returns when it closes.
ORVA_RUNTIME_EXPORT void ds_SetAccess(std::int32_t handle, const QString &rightsName,
                                      const QString &actionList);
// The user browse (supervisors only, like the editor).
ORVA_RUNTIME_EXPORT void ds_operatorbrowse(std::int32_t handle);
// The change-password dialog for the handle's user.
ORVA_RUNTIME_EXPORT void ds_changepassword(std::int32_t handle);
// "Afrik.Irf" makes the layer Afrikaans; any other file English.
ORVA_RUNTIME_EXPORT void ds_SetLanguage(const QString &languageFile);

} // namespace rt
