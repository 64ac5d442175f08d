// The data library's small global procedures. The shared files' names are built with "/" in the
// program directory; the login-security settings go to "Secwin.Ini" beside them.
#include "base/dictionary/sharedprocedures.h"

#include <QCoreApplication>
#include <QDir>

#include "base/dictionary/globals.h"
#include "base/dictionary/workfile.h"
#include "runtime/core/errorhandler.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/message.h"

namespace {

// The work file is emptied inside a transaction that waits this long for other writers.
constexpr int WorkFileLockSeconds = 1;

} // namespace

QString zrv01::programDirectory()
{
    QString dir = GLO_PROGRAMDIR();
    while (dir.endsWith(QLatin1Char(' ')))
        dir.chop(1);
    // Before the frame has set it, the default program directory, never the file system's root.
    return dir.isEmpty() ? rt::LoginSecurity::programDirectory() : dir;
}

using zrv01::reportTransactionError;

bool FCDELETE()
{
    const bool af = zrv01::inAfrikaans();
    const QString text = af ? QStringLiteral("U het die SKRAP opsie gekies!||Is u seker u wil hierdie rekord SKRAP?")
                            : QStringLiteral("You have selected the DELETE!||Are you sure you wish to DELETE this record?");
    const QString caption = af ? QStringLiteral("Bevestig Skrap!") : QStringLiteral("Confirm Delete!");
    const QString buttons = af ? QStringLiteral("&Ja|&Nee") : QStringLiteral("&Yes|&No");
    return rt::message(text, caption, rt::MessageIcon::Exclamation, buttons, 2) == 1;
}

bool FCCLEARWORK()
{
    rt::RecordFile &work = ACCESS_MrW50().file();
    rt::Transaction transaction;
    if (!transaction.begin(WorkFileLockSeconds, {&work})) {
        reportTransactionError(rt::ThreadContext::current().errorText());
        return false;
    }
    work.clearBuffer();
    if (!work.empty()) {
        const QString reason = work.errorText();
        const int code = work.errorCode();
        transaction.rollback();
        rt::ThreadContext::current().setError(code, reason, work.label());
        reportTransactionError(reason);
        return false;
    }
    if (!transaction.commit()) {
        reportTransactionError(rt::ThreadContext::current().errorText());
        return false;
    }
    return true;
}

bool SETCONTROLFILES()
{
    const bool af = zrv01::inAfrikaans();
    const QString dir = zrv01::programDirectory();
    GLO_A01() = dir + (af ? QStringLiteral("/MrA01a") : QStringLiteral("/MrA01e"));
    // The help pages lie beside the program, one folder per language; this is its contents page.
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    zrv01::programHelpFile() = own + (af ? QStringLiteral("/help/af/index.html") : QStringLiteral("/help/en/index.html"));
    GLO_SYS90() = dir + QStringLiteral("/QzS90");
    GLO_SYS92() = dir + QStringLiteral("/QzS92");

    // "HERE": the login-security files lie in the program directory. Every call rewrites the keys.
    rt::IniFile secwin(dir + QStringLiteral("/Secwin.Ini"));
    const QString section = QStringLiteral("SecWin");
    const bool written = secwin.setValue(section, u"Path", QStringLiteral("HERE"))
                         && secwin.setValue(section, u"LanguageFile", af ? QStringLiteral("Afrik.Irf") : QStringLiteral("Eng.Irf"))
                         && secwin.setValue(section, u"LanguagePath", QStringLiteral("HERE"));
    if (!written) {
        const QString path = secwin.path();
        rt::ThreadContext::current().setError(rt::fileerror::AccessDenied, QStringLiteral("Cannot write %1").arg(path));
        (void)rt::message(af ? QStringLiteral("Die instellingslêer %1 kon nie geskryf word nie.").arg(path)
                             : QStringLiteral("The settings file %1 could not be written.").arg(path),
                          af ? QStringLiteral("Instellings") : QStringLiteral("Settings"), rt::MessageIcon::Exclamation);
        return false;
    }
    return true;
}

QString FCVERSION()
{
    return QStringLiteral("6.0c");
}

namespace zrv01 {

void reportTransactionError(const QString &reason)
{
    // A write that waited out another station's lock is no fault of the data: the user is told
    // to try again, in the words every such write uses.
    if (rt::ThreadContext::current().errorCode() == rt::fileerror::FileLocked) {
        rt::beep();
        rt::ErrorHandler handler;
        (void)handler.report(rt::ErrorId::SavingElsewhere);
        return;
    }
    // A record the write refers to is gone: the record layer's words name it, said whole.
    if (rt::ThreadContext::current().errorCode() == rt::fileerror::ReferenceGone) {
        rt::beep();
        rt::ErrorHandler handler;
        rt::ErrorArgs args;
        args.message = rt::ThreadContext::current().errorText();
        (void)handler.report(rt::ErrorId::ReferenceGone, args);
        return;
    }
    // A write refused because another window or station changed what it rests on meanwhile (a
    // delete that found the records going with it changed) is no fault of the transaction: the
    // words of the case are said whole, as a warning.
    if (rt::ThreadContext::current().errorCode() == rt::fileerror::ChangedByOther) {
        rt::beep();
        (void)rt::message(reason, rt::inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
        return;
    }
    const bool af = inAfrikaans();
    rt::beep();
    (void)rt::message((af ? QStringLiteral("Transaksiefout - %1") : QStringLiteral("Transaction Error - %1")).arg(reason),
                      af ? QStringLiteral("Transaksiefout") : QStringLiteral("Transaction Error"));
}

QString &programHelpFile()
{
    static QString name;
    return name;
}

} // namespace zrv01
