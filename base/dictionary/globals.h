// The globals that every deliverable shares through ZRV01: the process-wide settings (paths,
// language, computer and user, login handle, the user's font choice) and, per procedure thread,
// the request, response and record-navigation globals with their codes. The names of the shared
// files (GLO_SYS90, GLO_SYS92, GLO_A01) live in sharedfilenames.h, which this header includes.
//
// Process-wide globals are plain shared state: procedure threads are fibers on one OS thread, the
// main thread writes them (start-up, login, language change, choice of a data set) and every
// thread reads them. Each starts at its initial value when the library loads (first use). Texts
// are kept without trailing blanks.
//
// The per-thread globals are fields of the running thread's rt::ThreadContext, so each thread
// sees its own copies, zero when it starts; the accessors reach the current thread's.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "base/dictionary/sharedfilenames.h"
#include "runtime/core/threadcontext.h"
#include "zrv01_export.h"

// ---- Paths, language, computer and user (process-wide) ----------------------------------------
ORVA_ZRV01_EXPORT QString &GLO_INIFILE();         // full path of the shared "Bramb.Ini"; empty at first
ORVA_ZRV01_EXPORT QString &GLO_COMPUTERNAME();    // this computer's name; forms the language key
ORVA_ZRV01_EXPORT QString &GLO_WINDOWSUSERNAME(); // the user's login name; forms the language key
ORVA_ZRV01_EXPORT QString &GLO_PROGRAMDIR();      // the program directory; base of every shared file
ORVA_ZRV01_EXPORT QString &GLO_DATADIR();         // the chosen data set's directory
ORVA_ZRV01_EXPORT qint16 &GLO_LANGUAGENO();       // 1 English, 2 Afrikaans; 0 at first
ORVA_ZRV01_EXPORT quint8 &GLO_LANGUAGEMODE();     // 1 translate, 2 save texts for translation; 0 at first

namespace zrv01 {
// Code-built texts take Afrikaans for language 2 and English for every other value.
inline bool inAfrikaans()
{
    return GLO_LANGUAGENO() == 2;
}
} // namespace zrv01

// ---- Login handle (process-wide) --------------------------------------------------------------
// The login handle of the current user: the frame puts the handle that the login returns in the
// buffer and adds it as the one entry; log-out deletes the entry and zeroes the buffer.
struct AppNumQueueType
{
    qint32 AppNum = 0;       // the buffer: the handle; 0 while nobody is logged in
    QList<qint32> entries;   // at most one entry, the handle of the logged-in user
};
ORVA_ZRV01_EXPORT AppNumQueueType &AppNumQueue();

// ---- The user's window font (process-wide) ----------------------------------------------------
// What every window's font manager applies; -1 (or empty) means the window keeps its own.
ORVA_ZRV01_EXPORT QString &AnyFont_Fontname();   // empty: the window's own font
ORVA_ZRV01_EXPORT qint32 &AnyFont_FontSize();    // points; -1 at first
ORVA_ZRV01_EXPORT qint32 &AnyFont_FontColor();   // RGB; -1 at first
ORVA_ZRV01_EXPORT qint32 &AnyFont_FontStyle();   // weight and attributes; -1 at first
ORVA_ZRV01_EXPORT qint32 &AnyFont_FontCharset(); // character set; -1 at first
ORVA_ZRV01_EXPORT qint32 &AnyFont_Disable();     // non-zero: windows keep their own fonts; 0 at first
ORVA_ZRV01_EXPORT qint32 &AnyFont_Save();        // where the font is kept; 3 = the main settings manager
ORVA_ZRV01_EXPORT QString &AnyFont_SaveName();   // settings file when not kept through the manager
ORVA_ZRV01_EXPORT QString &AnyFont_SaveSection();// section that holds the user's font

// ---- Request and response (per procedure thread) ----------------------------------------------
// A caller sets GLOBALREQUEST before it calls a browse, form or list; the called window takes it
// at its start and clears both; when it closes it leaves its answer in GLOBALRESPONSE.
constexpr int RequestInsert = rt::request::Insert;            // 1: add a new record
constexpr int RequestChange = rt::request::Change;            // 2: change the current record
constexpr int RequestDelete = rt::request::Delete;            // 3: delete the current record
constexpr int RequestSelect = rt::request::Select;            // 4: choose a record into the buffer
constexpr int RequestView = rt::request::View;                // 6: show without changing
constexpr int ResponseCompleted = rt::response::Completed;    // 1: the request was carried out
constexpr int ResponseCancelled = rt::response::Cancelled;    // 2: abandoned, refused or not done

inline int &GLOBALREQUEST()
{
    return rt::ThreadContext::current().globalRequest;
}
inline int &GLOBALRESPONSE()
{
    return rt::ThreadContext::current().globalResponse;
}
inline int &VCRREQUEST()
{
    return rt::ThreadContext::current().vcrRequest;
}
