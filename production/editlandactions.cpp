// EDITLANDACTIONS: the form of one land action. Farm, land, action type and action are typed as
// codes and checked against their files when the cursor leaves them; a code that is not found
// opens its list (the lands of the typed farm, the actions of the typed type), and choosing an
// action sets its type too. A land must lie on the typed farm. New actions are added in series,
// each dated today; no field is required.
#include "production/productionprocedures.h"

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterform.h"
#include "production/codeentries.h"
#include "production/fixedtext.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// Builds the land action form in two stages: the constructor declares the entries and the files to
// open, and prepare() attaches the behaviour that needs a window and a form. The four codes are
// registered with one CodeEntries, each with callbacks that fetch a record, give its description,
// open its list and take over the choice. These callbacks pass records through the global buffers
// FARM, LAND, ACTH and ACTD, so a description or check reads what the last fetch or list left
// there. Accepting OK goes through checkAll first, unless the form only shows the record.
class EDITLANDACTIONS final : public zrv04::MasterForm
{
public:
    EDITLANDACTIONS()
        : MasterForm(QStringLiteral("EditLandActions"), QStringLiteral("Update the Land / Block Actions"),
                     RELATE_MrLndAct())
    {
        // One row for each code. `entry` points at the member that receives the control number,
        // through which prepare() later finds the entry.
        const struct { const char *prompt, *field, *tip, *picture, *descriptionTip; int *entry; } codes[] = {
            {"&Farm .:", "Lac:FarmCode", "The farm code", "@s25", "The farm description", &m_farm},
            {"&Land .:", "Lac:LandCode", "The land code", "@s25", "A description of the land", &m_land},
            {"Action &Type .:", "Lac:ActionTypeCode", "The action code", "@s40", "The description", &m_type},
            {"&Action .:", "Lac:ActionCode", "The actual action code", "@s40", "The description", &m_action},
        };
        for (const auto &c : codes) {
            *c.entry = addEntry(QString::fromLatin1(c.prompt), QString::fromLatin1(c.field), QStringLiteral("@s4"));
            setTip(*c.entry, QString::fromLatin1(c.tip));
            // The display must be added directly after its entry, because prepare() addresses it
            // as the entry's number plus one.
            setTip(addDisplay(QString(), QString::fromLatin1(c.picture)), QString::fromLatin1(c.descriptionTip));
        }
        setTip(addEntry(QStringLiteral("&Date .:"), QStringLiteral("Lac:ActionDate"), QStringLiteral("@d17")),
               QStringLiteral("The date of the action"));
        setTip(addEntry(QStringLiteral("&Remarks .:"), QStringLiteral("Lac:Remarks"), QStringLiteral("@s64")),
               QStringLiteral("Any remarks"));
        setAddsInSeries(true);
        setPriming([] {
            rt::RecordFile &f = ACCESS_MrLndAct().file();
            // The index found by name goes straight into decl.fields, so the name must match a
            // declared field.
            const rt::FileDecl &decl = f.decl();
            (void)rt::setFieldValue(decl.fields[size_t(decl.fieldIndex(QStringLiteral("Lac:ActionDate")))], f.buffer(),
                                    QVariant(qint64(rt::today())));
        });
        // The code callbacks fetch from these four files, so they are opened along with the land
        // actions.
        openAlso(RELATE_MrFarm());
        openAlso(RELATE_MrLand());
        openAlso(RELATE_MrActHd());
        openAlso(RELATE_MrActDt());
    }

private:
    void prepare(rt::Window &window, rt::UpdateForm &form) override
    {
        // The land actions' own confirmation, not the master files' delete warning.
        form.setConfirmDelete([] {
            // Only the first button, Yes or Ja, confirms the delete; any other answer keeps the
            // record.
            return rt::message(inLanguage("Are you sure you want to delete the highlighted record?",
                                          "Is u seker u wil die gemerkte rekord skrap?"),
                               inLanguage("Confirm Delete", "Bevestig skrap"), rt::MessageIcon::Question,
                               inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                   == 1;
        });
        // Made here and not in the constructor, because it works on this window and must know
        // whether the record is only being viewed.
        m_codes = std::make_unique<CodeEntries>(window, form.request() == RequestView);
        // Local copies let the callbacks capture plain control numbers by value instead of
        // reaching through `this`.
        const int farm = m_farm, land = m_land, type = m_type, action = m_action;
        m_codes->add({farm, farm + 1,
                      [](const QString &code) {
                          // fetch takes its key from the record buffer, so the typed code has to
                          // be put there first; the other codes follow the same pattern.
                          putField(FARM().FarmCode, code);
                          return ACCESS_MrFarm().fetch(FARM_FARMCODEKEY);
                      },
                      [] { return fieldText(FARM().Description); }, [] { ::SELECTFARMS(); },
                      [farm](rt::Window &w) { w.setValue(farm, fieldText(FARM().FarmCode)); }, {}, {}});
        m_codes->add({land, land + 1,
                      [](const QString &code) {
                          // The key is the land code alone, so a land of any farm is found here;
                          // whether it lies on the typed farm is decided by the check further
                          // down.
                          putField(LAND().LandCode, code);
                          return ACCESS_MrLand().fetch(LAND_LANDCODEKEY);
                      },
                      [] { return fieldText(LAND().Description); }, [] { ::SELECTLANDS(); },
                      [land](rt::Window &w) { w.setValue(land, fieldText(LAND().LandCode)); }, {},
                      // A land of another farm would file the action under the wrong farm.
                      [farm, land](rt::Window &w) {
                          const QString farmCode = w.value(farm).toString().trimmed();
                          // Without a typed farm there is nothing to compare, and any land that
                          // exists is accepted.
                          if (farmCode.isEmpty())
                              return true;
                          // Relies on LAND still holding the land that was just looked up.
                          const quint32 landFarm = LAND().FarmNumber;
                          putField(FARM().FarmCode, farmCode);
                          // An unknown farm code also passes, being left to the farm entry's own
                          // check. Only a known farm with another number is refused: a land whose
                          // FarmNumber is 3 fails when the typed farm has number 5.
                          if (!ACCESS_MrFarm().fetch(FARM_FARMCODEKEY) || FARM().FarmNumber == landFarm)
                              return true;
                          rt::message(inLanguage("Land %1 is not on farm %2.", "Land %1 is nie op plaas %2 nie.")
                                          .arg(w.value(land).toString().trimmed(), farmCode),
                                      w.caption(), rt::MessageIcon::Exclamation);
                          return false;
                      }});
        m_codes->add({type, type + 1,
                      [](const QString &code) {
                          putField(ACTH().ActionTypeCode, code);
                          return ACCESS_MrActHd().fetch(ACTH_KEYACTIONTYPE);
                      },
                      [] { return fieldText(ACTH().Description); }, [] { ::SELECTACTIONTYPES(); },
                      [type](rt::Window &w) { w.setValue(type, fieldText(ACTH().ActionTypeCode)); }, {}, {}});
        m_codes->add({action, action + 1,
                      [&window, type](const QString &code) {
                          // An action is found by type and code together, so the type is read from
                          // the window at the moment of the check and not when the callback is
                          // made.
                          putField(ACTD().ActionTypeCode, window.value(type).toString().trimmed());
                          putField(ACTD().ActionCode, code);
                          return ACCESS_MrActDt().fetch(ACTD_KEYACTIONTYPEACT);
                      },
                      [] { return fieldText(ACTD().Description); },
                      // The list offers the actions of the type last read.
                      [&window, type] {
                          putField(ACTH().ActionTypeCode, window.value(type).toString().trimmed());
                          // After a failed fetch the typed type is put in the buffer again, so
                          // that the list starts from it whatever the fetch left there.
                          if (!ACCESS_MrActHd().fetch(ACTH_KEYACTIONTYPE))
                              putField(ACTH().ActionTypeCode, window.value(type).toString().trimmed());
                          ::SELECTACTIONS();
                      },
                      [type, action](rt::Window &w) {
                          // Both entries are set from the chosen action, so that type and code
                          // remain a pair that the action key can find.
                          w.setValue(type, fieldText(ACTD().ActionTypeCode));
                          w.setValue(action, fieldText(ACTD().ActionCode));
                      },
                      {}, {}});
        const int ok = window.number(QStringLiteral("?OK"));
        window.addEventFilter([this, ok, &form](rt::Window &, const rt::WindowEvent &e) {
            // All other events pass untouched, and so does OK on a viewed record, which has
            // nothing to check.
            if (e.event != rt::Event::Accepted || e.control != ok || form.request() == RequestView)
                return true;
            // Leaving an entry is not enough of a check, since the codes depend on each other: a
            // land accepted while the farm was empty may be wrong once a farm is typed.
            return m_codes->checkAll();
        });
    }

    // The OK filter reaches this through `this`, so the form object has to outlive the window's
    // event loop.
    std::unique_ptr<CodeEntries> m_codes;
    int m_farm = 0, m_land = 0, m_type = 0, m_action = 0;
};

} // namespace

std::unique_ptr<rt::Window> editLandActionsWindow()
{
    // The form object is a temporary that ends with this statement, so the window handed back must
    // not refer to it.
    return EDITLANDACTIONS().declareWindow();
}

} // namespace zrv06

void EDITLANDACTIONS()
{
    // The qualified name is needed because the class and this global procedure are both called
    // EDITLANDACTIONS.
    zrv06::EDITLANDACTIONS().run();
}
