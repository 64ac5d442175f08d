// The one-time-password lock: a challenge and response that lets a user through once, or for a
// number of minutes, on a password that a support person computes from the shown number on
// another copy of the system. Both sides compute it as an HMAC-SHA256 of the number and the
// duration under the site key, which lives in the settings ([OneTimePassword] PreString and
// PostString of ZRV01's settings manager), never in the program. Without a site key the lock
// grants nothing. A grant for minutes ends at a date and time; wrong answers are limited per
// number, and nothing is put on the clipboard.
#pragma once

#include <memory>

#include <QDateTime>
#include <QString>

#include "zrv01_export.h"

namespace rt {
class IniFile;
class Window;
}

class ORVA_ZRV01_EXPORT PROONETIMEPASSWORDCLASS
{
public:
    static constexpr int MaxTries = 5;   // wrong passwords per shown number

    PROONETIMEPASSWORDCLASS();
    virtual ~PROONETIMEPASSWORDCLASS();
    PROONETIMEPASSWORDCLASS(const PROONETIMEPASSWORDCLASS &) = delete;
    PROONETIMEPASSWORDCLASS &operator=(const PROONETIMEPASSWORDCLASS &) = delete;

    quint8 DEBUGON = 0;           // shows nothing secret and copies nothing
    qint32 RANDOMMIN = 10000;
    qint32 RANDOMMAX = 99999;
    qint32 NOOFMINUTES = 0;       // minutes of the last grant for minutes; 0 otherwise
    QDateTime EXPIRETIME;         // when that grant ends
    QString PRESTRING;            // 40: the site key's first part (from the settings)
    QString POSTSTRING;           // 40: its second part
    quint8 ONCEONLY = 0;          // offer once-only access only

    // Reads the site key from `settings` ([OneTimePassword] PreString, PostString); false when
    // either part is missing.
    bool loadKeys(const rt::IniFile &settings);
    bool hasKeys() const;

    // Asks for access to `what`; true when granted.
    virtual bool ASK(const QString &what);
    // The support person's window that computes passwords.
    virtual void GIVE();
    // The password for a number and a duration (0 minutes: once only): a positive 31-bit number,
    // 0 when there is no site key.
    virtual qint32 CALC(qint32 number, qint32 minutes) const;

    // The lock's windows as designed (for the language build).
    static std::unique_ptr<rt::Window> askWindow();
    static std::unique_ptr<rt::Window> giveWindow();

    // The clock that grants for minutes are measured against (tests set it).
    static void setClock(QDateTime (*now)());
};
