// EDITAGENTTARGETS: the form of one agent target. Agent and crop are typed as codes or chosen
// from their lists; the first crop taken in a new target proposes its dates (the day after the
// latest target of this agent and crop, or today, up to today). The two unit texts show what the
// target units come to per week and for the period; the period units are worked out again when
// the period is chosen and whenever the target is saved, so they always follow the dates and
// units stored with them.
#include "production/productionprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterprocedures.h"
#include "masterdata/procedurename.h"
#include "production/evaluations.h"
#include "production/fixedtext.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

class EditAgentTargetsWindow final : public rt::Window
{
public:
    enum Control {
        AgentPrompt = 1, AgentCode, LookupAgent, AgentName,
        CropPrompt, CropCode, LookupCrop, CropDescription,
        FromPrompt, FromDate, ToPrompt, ToDate, UnitsPrompt, Units,
        Period, PerWeek, PerPeriod, WeeklyUnits, PeriodUnits,
        Ok, Cancel, Help,
    };

    EditAgentTargetsWindow() : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Edit Agent Targets"))
    {
        setProcedureName(QStringLiteral("EditAgentTargets"));
        using T = rt::ControlType;
        auto entry = [this](const char *use, const char *picture, bool readOnly = false) {
            add({.type = T::Entry, .useName = QString::fromLatin1(use), .picture = QString::fromLatin1(picture),
                 .readOnly = readOnly});
        };
        auto lookup = [this](const char *use, const char *tip) {
            add({.type = T::Button, .useName = QString::fromLatin1(use), .text = QStringLiteral("..."),
                 .icon = QStringLiteral("Find.ico"), .tip = QString::fromLatin1(tip)});
        };
        add({.type = T::Prompt, .text = QStringLiteral("&Agent .:")});
        entry("?ATRGT:AGENTCODE", "@s4");
        lookup("?LOOKUPAGENT", "Look up the Agents tables");
        entry("?AGENT:NAME", "@s25", true);
        add({.type = T::Prompt, .text = QStringLiteral("&Crop .:")});
        entry("?ATRGT:CROPCODE", "@s4");
        lookup("?LOOKUPCROP", "Look up the Crop tables");
        entry("?CROP:DESCRIPTION", "@s25", true);
        add({.type = T::Prompt, .text = QStringLiteral("&From Date .:")});
        entry("?ATRGT:FROMDATE", "@d17");
        add({.type = T::Prompt, .text = QStringLiteral("&To Date .:")});
        entry("?ATRGT:TODATE", "@d17");
        add({.type = T::Prompt, .text = QStringLiteral("Target &Units .:")});
        entry("?ATRGT:TAGETUNITS", "@n13.3b");
        const int group = add({.type = T::Option, .useName = QStringLiteral("?ATRGT:EVALPERIOD"),
                               .text = QStringLiteral("Target Units Evaluation Period")});
        add({.type = T::Radio, .text = QStringLiteral("Target Units per Week"), .parent = group});
        add({.type = T::Radio, .text = QStringLiteral("Target Units per Period"), .parent = group});
        entry("?LOC:WEEKLYUNITS", "@s25", true);
        entry("?LOC:PERIODUNITS", "@s25", true);
        add({.type = T::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"), .defaultButton = true});
        add({.type = T::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
        add({.type = T::Button, .useName = QStringLiteral("?Help"), .text = QStringLiteral("&Help")});
        Q_ASSERT(lastControl() == Help);
    }

    // The unit texts and the period units from the entries as they stand.
    void workOutUnits()
    {
        workOutUnits(qint32(numberIn(FromDate)), qint32(numberIn(ToDate)), numberIn(Units), int(numberIn(Period)));
    }

    // The same from the target as stored.
    void workOutStoredUnits()
    {
        const MrATrgtRecord &t = ATRGT();
        workOutUnits(t.FromDate, t.ToDate, t.TagetUnits, t.EvalPeriod);
    }

private:
    // An entry's or the period's number, as a value shown from the record (a Decimal) or as set.
    double numberIn(int control) const
    {
        const QVariant v = value(control);
        if (v.metaType() == QMetaType::fromType<rt::Decimal>())
            return v.value<rt::Decimal>().toDouble();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : rt::Decimal::fromString(v.toString()).value_or(rt::Decimal()).toDouble();
    }

    void workOutUnits(qint32 from, qint32 to, double units, int period)
    {
        const TargetUnits u = targetUnits(from, to, units, period);
        setValue(WeeklyUnits, weeklyText(u.weekly));
        setValue(PeriodUnits, periodText(u.period));
        ATRGT().PeriodUnits = u.period;
    }
};

// The day after the latest target of the agent and crop that has a to date; 0 when none.
qint32 dayAfterLatestTarget(quint32 agent, quint32 crop)
{
    zrv01::OwnRecord<MrATrgtRecord> targets(zrv01::FileId::MrATrgt);
    if (!targets.file.open())
        return 0;
    targets.rec.AgentNumber = agent;
    targets.file.setFromBuffer(ATRGT_AGENTNUMBERKEY, 1);
    qint32 day = 0;
    while (targets.file.next() && targets.rec.AgentNumber == agent)
        if (targets.rec.CropNumber == crop && targets.rec.ToDate != 0)
            day = targets.rec.ToDate + 1;
    return day;
}

} // namespace

std::unique_ptr<rt::Window> editAgentTargetsWindow()
{
    return std::make_unique<EditAgentTargetsWindow>();
}

} // namespace zrv06

void EDITAGENTTARGETS()
{
    using W = zrv06::EditAgentTargetsWindow;
    const zrv04::ProcedureName named(ACCESS_MrATrgt().errors(), QStringLiteral("EditAgentTargets"));
    std::vector<rt::RelationManager *> opened;
    if (RELATE_MrATrgt().open())
        opened.push_back(&RELATE_MrATrgt());
    std::vector<rt::FileManager *> looked;
    for (rt::FileManager *f : {&ACCESS_MrAgent(), &ACCESS_MrCrop()})
        if (f->open())
            looked.push_back(f);

    W w;
    rt::UpdateForm form(w, RELATE_MrATrgt());
    const rt::FileDecl &decl = ACCESS_MrATrgt().file().decl();
    const auto field = [&decl](const char *name) { return decl.fieldIndex(QString::fromLatin1(name)); };
    for (const auto &[control, name] : {std::pair{W::FromDate, "ATrgt:FromDate"}, {W::ToDate, "ATrgt:ToDate"},
                                        {W::Units, "ATrgt:TagetUnits"}, {W::Period, "ATrgt:EvalPeriod"}})
        form.bind(control, field(name));
    form.setOkControl(W::Ok);
    form.setCancelControl(W::Cancel);
    form.setHistoryFields({W::AgentCode, W::CropCode, W::FromDate, W::ToDate, W::Units, W::Period});
    form.setConfirmDelete([] { return FCDELETE(); });
    const rt::FileDecl &agents = ACCESS_MrAgent().file().decl();
    const rt::FileDecl &crops = ACCESS_MrCrop().file().decl();
    form.addCodeLookup({.entry = W::AgentCode, .button = W::LookupAgent, .display = W::AgentName,
                        .other = &ACCESS_MrAgent(), .codeKey = AGENT_AGENTCODEKEY,
                        .codeField = agents.fieldIndex(QStringLiteral("Agent:AgentCode")),
                        .numberKey = AGENT_AGENTNUMBERKEY,
                        .numberField = agents.fieldIndex(QStringLiteral("Agent:AgentNumber")),
                        .descriptionField = agents.fieldIndex(QStringLiteral("Agent:Name")),
                        .recordField = field("ATrgt:AgentNumber"), .next = W::CropCode,
                        .lookup = [] { ::AGENTS(); }});
    form.addCodeLookup({.entry = W::CropCode, .button = W::LookupCrop, .display = W::CropDescription,
                        .other = &ACCESS_MrCrop(), .codeKey = CROP_CROPCODEKEY,
                        .codeField = crops.fieldIndex(QStringLiteral("Crop:CropCode")),
                        .numberKey = CROP_CROPNUMBERKEY,
                        .numberField = crops.fieldIndex(QStringLiteral("Crop:CropNumber")),
                        .descriptionField = crops.fieldIndex(QStringLiteral("Crop:Description")),
                        .recordField = field("ATrgt:CropNumber"), .next = W::FromDate,
                        .lookup = [] { ::CROPS(); }});

    // A new target proposes its dates once, with the first crop taken.
    bool proposed = form.request() != RequestInsert;
    // Shown through the form, so that the date the crop's lookup moved the focus to shows its
    // proposal selected, and a date typed replaces it.
    w.addAfterEventHook([&proposed, &form](rt::Window &window) {
        const rt::WindowEvent &e = window.currentEvent();
        const bool cropTaken = e.event == rt::Event::Accepted && (e.control == W::CropCode || e.control == W::LookupCrop);
        if (proposed || !cropTaken || ATRGT().CropNumber == 0)
            return;
        proposed = true;
        (void)form.takeRecord();
        const qint32 day = zrv06::dayAfterLatestTarget(ATRGT().AgentNumber, ATRGT().CropNumber);
        ATRGT().FromDate = day ? day : rt::today();
        ATRGT().ToDate = rt::today();
        form.showRecord();
    });
    w.addAfterOpenHook([&form](rt::Window &window) {
        if (form.request() != RequestInsert)
            static_cast<W &>(window).workOutStoredUnits();
    });
    w.on(rt::Event::Accepted, W::Period, [&w] { w.workOutUnits(); });
    // Saving keeps the codes beside the numbers and period units that follow what is saved.
    w.addEventFilter([&form](rt::Window &window, const rt::WindowEvent &e) {
        if (e.event != rt::Event::Accepted || e.control != W::Ok || form.request() == RequestView)
            return true;
        static_cast<W &>(window).workOutUnits();
        AGENT().AgentNumber = ATRGT().AgentNumber;
        zrv06::putField(ATRGT().AgentCode,
                        ATRGT().AgentNumber && ACCESS_MrAgent().tryFetch(AGENT_AGENTNUMBERKEY)
                            ? zrv06::fieldText(AGENT().AgentCode) : QString());
        CROP().CropNumber = ATRGT().CropNumber;
        zrv06::putField(ATRGT().CropCode,
                        ATRGT().CropNumber && ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY)
                            ? zrv06::fieldText(CROP().CropCode) : QString());
        return true;
    });
    GLOBALRESPONSE() = form.run();
    for (rt::FileManager *f : looked)
        f->close();
    for (rt::RelationManager *r : opened)
        r->close();
}
