// TECHNOFRESHIMPORTS and AGRITELIMPORTS: the windows that open the staged sales or payment
// lines of a market-data service. The TechnoFresh window first unpacks the subscriber's package
// into "_Sales" and "_Pay" (see marketpackage.h); the Agritel service sends no package, so its
// window opens the browse at once and the browse's Import button picks the file. Ticking one box
// greys the other, so at most one browse opens per OK; the window stays open until Cancel.
#include "production/imports/importprocedures.h"

#include <QDir>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "production/imports/importwindows.h"
#include "production/imports/marketpackage.h"
#include "production/imports/paymentprocedures.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

enum Control : int { Sales = 1, Payments, Ok, Cancel };

struct Service
{
    const char *procedure, *caption, *sales, *payments;
    bool package;
    void (*salesBrowse)();
    void (*paymentsBrowse)();
};

const Service technoFresh{"TechnoFreshImports", "TechnoFresh Imports", "Import TechnoFresh &Sales Data",
                          "Import TechnoFresh &Payment Data", true, &::IMPORTVUVUVAD, &::IMPORTPAYDATA};
const Service agritel{"AgritelImports", "Agritel Imports", "Import Agritel &Sales Data", "Import Agritel &Payment Data",
                      false, &::IMPORTAGRITEL, &::IMPORTAGRITELPAYDATA};

std::unique_ptr<rt::Window> declare(const Service &s)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QString::fromLatin1(s.caption));
    rt::Window &w = *window;
    w.setProcedureName(QString::fromLatin1(s.procedure));
    w.add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:SALES"), .text = QString::fromLatin1(s.sales)});
    w.add({.type = rt::ControlType::Check, .useName = QStringLiteral("?LOC:PAYMENTS"),
           .text = QString::fromLatin1(s.payments)});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"),
           .defaultButton = true});
    w.add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
    return window;
}

// The subscriber id: the program settings' market-data field, without its trailing blanks.
QString subscriberId()
{
    rt::FileManager &spec = ACCESS_MrSpec();
    if (!spec.useFile())
        return QString();
    spec.file().set(-1);
    if (!spec.next())
        return QString();
    return rt::fromStringField(RSPEC().VuvuVadDataDirectory, int(sizeof RSPEC().VuvuVadDataDirectory)).trimmed();
}

void unpack(rt::Window &w)
{
    QString dataDir = GLO_DATADIR().trimmed();
    if (dataDir.isEmpty())
        dataDir = QDir::currentPath();
    const rt::BusyCursor busy;
    const imports::UnpackedPackage unpacked = imports::unpackMarketPackage(dataDir, subscriberId());
    if (!unpacked.message.isEmpty())
        (void)rt::message(unpacked.message, w.caption(),
                          unpacked.outcome == imports::UnpackedPackage::Outcome::Refused ? rt::MessageIcon::Exclamation
                                                                                         : rt::MessageIcon::Information);
}

void run(const Service &s)
{
    rt::AccessGuard guard(QString::fromLatin1(s.procedure), QStringLiteral("Access"));
    if (!guard.initialise())
        return;
    GLOBALREQUEST() = 0;
    const std::unique_ptr<rt::Window> window = declare(s);
    rt::Window &w = *window;
    rt::attachAccessGuard(w, guard);
    const auto exclusive = [&w] {
        const bool sales = w.value(Sales).toBool(), payments = w.value(Payments).toBool();
        w.setEnabled(Payments, !sales);
        w.setEnabled(Sales, !payments);
    };
    w.on(rt::Event::OpenWindow, 0, exclusive);
    w.on(rt::Event::Accepted, Sales, exclusive);
    w.on(rt::Event::Accepted, Payments, exclusive);
    w.on(rt::Event::Accepted, Ok, [&w, &s] {
        if (s.package)
            unpack(w);
        // Each browse takes a request of its own.
        GLOBALREQUEST() = 0;
        if (w.value(Sales).toBool())
            s.salesBrowse();
        else if (w.value(Payments).toBool())
            s.paymentsBrowse();
    });
    w.on(rt::Event::Accepted, Cancel, [&w] { w.close(ResponseCancelled); });
    GLOBALRESPONSE() = w.ask();
}

} // namespace

std::unique_ptr<rt::Window> technoFreshImportsWindow()
{
    return declare(technoFresh);
}

std::unique_ptr<rt::Window> agritelImportsWindow()
{
    return declare(agritel);
}

} // namespace zrv06

void TECHNOFRESHIMPORTS()
{
    zrv06::run(zrv06::technoFresh);
}

void AGRITELIMPORTS()
{
    zrv06::run(zrv06::agritel);
}
