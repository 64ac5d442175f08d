// EDITUNATTACHEDLANDS: gives an unattached land a farm. The land's code and description show
// read-only; the farm is chosen from a drop combo of the farms (description, code) in description
// order, and choosing one sets the land's farm number. Only RequestChange and RequestView are
// served: insert and delete requests are refused with the "Invalid Request" messages.
#include "masterdata/masterprocedures.h"

#include <cstring>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "runtime/core/errorhandler.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// Controls in their order.
constexpr int LandCode = 2;
constexpr int Description = 4;
constexpr int Farm = 6;

struct FarmChoice
{
    quint32 number;
    QString description;
    QString code;
};

std::unique_ptr<rt::Window> declareEditUnattachedLands()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Unattached Lands"));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditUnattachedLands"));
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("Land .:")});
    rt::ControlDecl code{rt::ControlType::Entry, QStringLiteral("?Land:LandCode"), {}, QStringLiteral("@s4")};
    code.readOnly = true;
    code.tip = QStringLiteral("The land code");
    w.add(code);
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("Description .:")});
    rt::ControlDecl description{rt::ControlType::Entry, QStringLiteral("?Land:Description"), {}, QStringLiteral("@s25")};
    description.readOnly = true;
    description.tip = QStringLiteral("A description of the land");
    w.add(description);
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("&Farm .:")});
    w.add({rt::ControlType::DropCombo, QStringLiteral("?LOC:LandDescriptionCode"), {}, QStringLiteral("@s30"),
           QStringLiteral("106L(2)|~Description~@s25@16L(2)|~Code~@s4@")});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    w.add(ok);
    w.add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    return window;
}

// The farms in description order.
std::vector<FarmChoice> readFarms()
{
    std::vector<FarmChoice> farms;
    rt::RecordFile &file = ACCESS_MrFarm().file();
    const QByteArray saved(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
    file.set(FARM_DESCRIPTIONKEY);
    while (file.next())
        farms.push_back({FARM().FarmNumber,
                         QString::fromLatin1(FARM().Description, int(sizeof FARM().Description)).trimmed(),
                         QString::fromLatin1(FARM().FarmCode, int(sizeof FARM().FarmCode)).trimmed()});
    std::memcpy(file.buffer(), saved.constData(), size_t(saved.size()));
    return farms;
}

// The farm the combo shows: the first farm whose description (as the list shows it) or code
// (as it may be typed) is the combo's text; nullptr when nothing matches, and the land keeps its
// farm number.
const FarmChoice *chosenFarm(rt::Window &w, const std::vector<FarmChoice> &farms)
{
    const QString typed = w.value(Farm).toString().trimmed();
    for (const FarmChoice &f : farms)
        if (f.description.compare(typed, Qt::CaseInsensitive) == 0 || f.code.compare(typed, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

std::unique_ptr<rt::Window> editUnattachedLandsWindow()
{
    return declareEditUnattachedLands();
}

} // namespace zrv04

void EDITUNATTACHEDLANDS()
{
    using namespace zrv04;
    rt::RelationManager &lands = RELATE_MrLand();
    const ProcedureName named(lands.fileManager().errors(), QStringLiteral("EditUnattachedLands"));
    const int request = GLOBALREQUEST();
    if (request == RequestInsert || request == RequestDelete) {
        (void)lands.fileManager().errors().report(request == RequestInsert ? rt::ErrorId::InvalidRequestInsert
                                                                           : rt::ErrorId::InvalidRequestDelete);
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    if (!RELATE_MrFarm().open()) {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    const std::vector<FarmChoice> farms = readFarms();

    const std::unique_ptr<rt::Window> window = declareEditUnattachedLands();
    rt::Window &w = *window;
    rt::UpdateForm form(w, lands);
    const rt::FileDecl &decl = ACCESS_MrLand().file().decl();
    form.bind(LandCode, decl.fieldIndex(QStringLiteral("Land:LandCode")));
    form.bind(Description, decl.fieldIndex(QStringLiteral("Land:Description")));
    form.setOkControl(w.number(QStringLiteral("?OK")));
    form.setCancelControl(w.number(QStringLiteral("?Cancel")));
    form.setHistoryFields({LandCode, Description});

    std::vector<QVariantList> rows;
    for (const FarmChoice &f : farms)
        rows.push_back({f.description, f.code});
    w.addAfterOpenHook([rows](rt::Window &win) {
        win.setRows(Farm, rows);
        win.setValue(Farm, QString());   // a fresh entry on every call
    });
    w.on(rt::Event::Accepted, Farm, [&w, &farms] {
        if (const FarmChoice *f = chosenFarm(w, farms))
            LAND().FarmNumber = f->number;
    });
    (void)form.run();
    RELATE_MrFarm().close();
}
