// PROGRAMSPECS: the data set's one program settings record (MrSpec), created with its defaults
// when the file is empty. Not an update form: no rights of its own, the same for every request,
// no history. OK writes back only what the user changed, over the record as it stands then, so
// that a delivery number advanced meanwhile by a delivery note is kept; values that later form
// file names or divide are checked first.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "masterdata/settingsrecord.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/core/language.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

using rt::inLanguage;

// The constructor adds the controls and notes which field of MrSpec each one edits; PROGRAMSPECS
// hands those pairs to the update form and calls entriesValid when OK is pressed.
class ProgramSpecsWindow final : public rt::Window
{
public:
    ProgramSpecsWindow()
        : Window(QStringLiteral("QuickWindow"), QStringLiteral("Program Specifications"), QSize(358, 156))
    {
        setProcedureName(QStringLiteral("ProgramSpecs"));
        struct Row { const char *prompt; const char *field; const char *picture; const char *tip; };
        // Each row becomes a prompt and an entry, in this order. The field text must be a name in
        // the MrSpec declaration, since the binding looks up its index.
        static const Row rows[] = {
            {"Price Evaluation &Units .:", "RSpec:PriceEvalUnits", "@n-10.2", "The price evaluation units"},
            {"&Points Per Unit .:", "RSpec:PointsPerPrice", "@n13", "The number of points per unit"},
            {"&Target Evaluation Units .:", "RSpec:TargetEvalUnits", "@n13", "The target evaluation units"},
            {"Points Per T&arget Unit .:", "RSpec:PointsPerTarget", "@n13", "The # of points per target"},
            {"&Dizivi No. .:", "RSpec:DiziviNo", "@s10", "The national Palet Reg #"},
            {"Delivernote number prefix .:", "RSpec:Prefix", "@s5", "Prefix for delivery number"},
            {"Next available Delivery &Number .:", "RSpec:DeliveryNumber", "@n_6", "The starting delivery note number"},
            {"TechnoFresh Subscriber ID .:", "RSpec:VuvuVadDataDirectory", "@s128", "The VuvuVad Data Directory"},
            {"GGN .:", "RSpec:GABNr", "@s35", ""},
            {"Sim&Fini Data Directory .:", "RSpec:SimFiniDataDirectory", "@s128", "The SimFini Data directory"},
        };
        const rt::FileDecl &decl = ACCESS_MrSpec().file().decl();
        for (const Row &r : rows) {
            add({rt::ControlType::Prompt, {}, QString::fromUtf8(r.prompt)});
            // The control is named after its field, as in ?RSpec:Prefix. entriesValid finds its
            // entries by these names, so the two have to agree.
            rt::ControlDecl entry{rt::ControlType::Entry, QLatin1Char('?') + QString::fromUtf8(r.field), {},
                                  QString::fromUtf8(r.picture)};
            entry.tip = QString::fromUtf8(r.tip);
            bindings.emplace_back(add(entry), decl.fieldIndex(QString::fromUtf8(r.field)));
        }
        rt::ControlDecl check{rt::ControlType::Check, QStringLiteral("?RSpec:InvoiceDetail"),
                              QStringLiteral("Simfini Invoices with Detail")};
        check.tip = QStringLiteral("Deliver note detail on invoice");
        bindings.emplace_back(add(check), decl.fieldIndex(QStringLiteral("RSpec:InvoiceDetail")));
        rt::ControlDecl okDecl{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
        okDecl.defaultButton = true;
        ok = add(okDecl);
        cancel = add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    }

    // The entries the user filled in, checked where they later divide or form file names; the
    // first one refused gets a message and the focus.
    bool entriesValid()
    {
        // Always returns false, so a check can show its message, move the focus and fail in one
        // return statement.
        auto refuse = [this](const char *field, const QString &text) {
            const int control = number(QLatin1Char('?') + QString::fromUtf8(field));
            rt::message(text, caption(), rt::MessageIcon::Exclamation);
            select(control);
            return false;
        };
        // Tested as a decimal, so an entry of 0.00 counts as zero too.
        if (value(number(QStringLiteral("?RSpec:PriceEvalUnits"))).value<rt::Decimal>().isZero())
            return refuse("RSpec:PriceEvalUnits",
                          inLanguage("The price evaluation units may not be 0.",
                                     "Die prysevalueringseenhede mag nie 0 wees nie."));
        if (value(number(QStringLiteral("?RSpec:TargetEvalUnits"))).value<rt::Decimal>().isZero())
            return refuse("RSpec:TargetEvalUnits",
                          inLanguage("The target evaluation units may not be 0.",
                                     "Die teikenevalueringseenhede mag nie 0 wees nie."));
        // An empty text matches, so the ID may be left blank; "farm-12" passes, while "farm/12" is
        // refused for its slash.
        static const QRegularExpression subscriber(QStringLiteral("^[A-Za-z0-9_-]*$"));
        const QString id = value(number(QStringLiteral("?RSpec:VuvuVadDataDirectory"))).toString().trimmed();
        if (!subscriber.match(id).hasMatch())
            return refuse("RSpec:VuvuVadDataDirectory",
                          inLanguage("The TechnoFresh subscriber ID may hold only letters, digits, \"-\" and \"_\".",
                                     "Die TechnoFresh-intekenaar-ID mag net letters, syfers, \"-\" en \"_\" bevat."));
        const QString folder = value(number(QStringLiteral("?RSpec:SimFiniDataDirectory"))).toString().trimmed();
        // Leaving the folder blank is allowed. A relative path is refused even if it exists,
        // because it would mean a different folder whenever the working directory changed.
        if (!folder.isEmpty() && !(QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()))
            return refuse("RSpec:SimFiniDataDirectory",
                          inLanguage("The SimFini data directory \"%1\" is not an existing folder written from the "
                                     "root, such as /home/farm/simfini.",
                                     "Die SimFini-datagids \"%1\" is nie 'n bestaande gids wat van die wortel af "
                                     "geskryf is nie, soos /home/farm/simfini.")
                              .arg(folder));
        return true;
    }

    // Filled as the controls are added, the check box last. The two buttons are left out because
    // they edit no field.
    std::vector<std::pair<int, int>> bindings;   // control, field of MrSpec
    int ok = 0;
    int cancel = 0;
};

} // namespace

// Leaves the settings record in the MrSpec buffer, creating it first when the file has none. The
// file must already be open. False means that the new record could not be written or read back.
bool readSettingsRecord()
{
    rt::RecordFile &f = ACCESS_MrSpec().file();
    f.set(-1);
    if (f.next())
        return true;
    // Clearing keeps earlier buffer contents out of the new record. The price evaluation units
    // become 5.00, which is 500 with two decimals, and the target units 100, so neither divisor
    // that entriesValid checks starts at zero.
    f.clearBuffer();
    (void)rt::Decimal::fromScaled(500, 2).toPackedBcd(RSPEC().PriceEvalUnits, 4, 2);
    RSPEC().PointsPerPrice = 1;
    RSPEC().TargetEvalUnits = 100;
    RSPEC().PointsPerTarget = 1;
    if (!RELATE_MrSpec().insert())
        return false;
    // Read back so that the buffer and the file's position are those of the stored record, just as
    // when it already existed.
    f.set(-1);
    return f.next();
}

std::unique_ptr<rt::Window> programSpecsWindow()
{
    return std::make_unique<ProgramSpecsWindow>();
}

} // namespace zrv04

// Three copies of the record decide what OK writes: shown, as read before the window opened;
// entered, with the user's values; and stored, as the file holds it when OK is pressed.
void PROGRAMSPECS()
{
    const zrv04::ProcedureName named(ACCESS_MrSpec().errors(), QStringLiteral("ProgramSpecs"));
    int answer = ResponseCancelled;
    if (RELATE_MrSpec().open()) {
        if (zrv04::readSettingsRecord()) {
            rt::RecordFile &file = ACCESS_MrSpec().file();
            // Copied before the form can touch the buffer, as the base for telling the user's
            // changes from those made elsewhere.
            const QByteArray shown(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
            zrv04::ProgramSpecsWindow w;
            // Whatever it was given, the form changes the one record.
            GLOBALREQUEST() = RequestChange;
            rt::UpdateForm form(w, RELATE_MrSpec());
            for (const auto &[control, field] : w.bindings)
                form.bind(control, field);
            form.setCancelControl(w.cancel);
            w.on(rt::Event::Accepted, w.ok, [&] {
                // Every early return in this handler leaves the window open, so the user can
                // correct the entries or cancel.
                if (!w.entriesValid())
                    return;
                if (!form.takeRecord()) {
                    rt::message(zrv04::inLanguage("A value is too large for its field.",
                                                  "'n Waarde is te groot vir sy veld."),
                                w.caption(), rt::MessageIcon::Exclamation);
                    return;
                }
                // Saved because reading the record again below overwrites the buffer that
                // takeRecord has filled.
                const QByteArray entered(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
                // The data set's one settings record as the file holds it now, found as the form
                // found it: never merely whatever record is at the place it was read from.
                file.set(-1);
                if (!file.next()) {
                    RELATE_MrSpec().fileManager().reportWriteFailure(rt::FileManager::Operation::Update);
                    return;
                }
                const QByteArray stored(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
                std::memcpy(file.buffer(), entered.constData(), size_t(entered.size()));
                // Suppose the delivery number was shown as 100 and the file now has 103. An
                // untouched entry still equals what was shown, so 103 is kept; had the user typed
                // 200, 200 would be written.
                rt::keepOthersChanges(file.decl(), shown, stored, file.buffer());
                // Equal bytes leave nothing to write, so the update is skipped and the window
                // still closes as completed.
                if (std::memcmp(file.buffer(), stored.constData(), size_t(stored.size())) != 0
                    && !RELATE_MrSpec().update())
                    return;   // reported by the managers; the entries stay
                w.close(ResponseCompleted);
            });
            answer = form.run();
        }
        RELATE_MrSpec().close();
    }
    // Reached on every path, so the caller finds the request reset and an answer set even when no
    // window was shown.
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = answer;
}
