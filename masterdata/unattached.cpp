// The grades and varieties that belong to no crop (crop number 0), each listed with a form that
// gives it a crop: one design applied to MrGrade and MrCropV. The lists neither add nor delete;
// the forms change only the crop number, and refuse to insert or delete.
#include "masterdata/masterprocedures.h"

#include <cstring>
#include <vector>

#include <QComboBox>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterbrowse.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

// What differs between the grade pair and the variety pair.
struct Design
{
    // The keys name the procedures: listKey goes to MasterBrowse, formKey to the form's window and
    // its error messages.
    const char *listKey, *listCaption, *formKey, *formCaption;
    // The field and key names are looked up in the file's declaration at run time, so they must be
    // spelled as declared there. cropField serves both the list's filter and the form's write into
    // the record.
    const char *format, *codeField, *descriptionField, *cropField, *numberField, *codeKey;
    const char *codePrompt, *codeTip, *descriptionTip;
    // Functions and not references, so the manager is fetched only when a list or form is made,
    // not while these constants are set up.
    rt::RelationManager &(*relate)();
    void (*form)();
};

// The values are matched to the members by position. Most are plain strings, so two swapped ones
// would still compile; keep to the order of Design.
const Design Grades{"UnattachedGrades", "Maintain Unattached Grades", "EditUnattachedGrades", "Edit Unattached Grades",
                    "24L(2)|~Code~@s4@100L(2)|~Description~@s25@", "Grade:GradeCode", "Grade:Description",
                    "Grade:CropNumber", "Grade:GradeNumber", "Grade:GradeCodeKey", "Grade .:", "The Grade code",
                    "The description", RELATE_MrGrade, EDITUNATTACHEDGRADES};
const Design Varieties{"UnattachedVarieties", "Maintain Unattached Varieties", "EditUnattachedVarieties",
                       "Edit Unattached Varieties", "22L(2)|~Cde~@s4@100L(2)|~Description~@s25@",
                       "CropV:VarietyCode", "CropV:Description", "CropV:CropNumber", "CropV:VarietyNumber",
                       "CropV:VarietyCodeKey", "Variety .:", "The variety code", "The variety description",
                       RELATE_MrCropV, EDITUNATTACHEDVARIETIES};

QString name(const char *text) { return QString::fromLatin1(text); }

// Numbers of the Insert and Delete buttons in the window that MasterBrowse declares. Change lies
// between them as 4 and stays usable.
constexpr int InsertControl = 3;
constexpr int DeleteControl = 5;

class UnattachedList final : public MasterBrowse
{
public:
    explicit UnattachedList(const Design &design)
        : MasterBrowse(name(design.listKey), name(design.listCaption), design.relate())
    {
        // Insert and Delete stay in the list of actions although neither can be used here, so
        // Change keeps its place in the rights.
        setActionList(QStringLiteral("Access|Insert|Change|Delete"));
        setControls({.panel = true, .select = false, .editing = true, .sheet = false, .help = false});
        setFormat(name(design.format));
        addColumn(name(design.codeField));
        addColumn(name(design.descriptionField));
        addHidden(name(design.cropField));
        addHidden(name(design.numberField));
        // The filter becomes "(~Grade:CropNumber)" for the grades, true only when the number is 0:
        // a grade with crop 0 is listed, one with crop 2 is not. A record given a crop therefore
        // drops out of the list when it is next read.
        addTab(QStringLiteral("Code"), name(design.codeKey), rt::LocatorKind::Step,
               QStringLiteral("(~%1)").arg(name(design.cropField)));
        // Change opens the matching form, which finds the chosen record in the file's buffer.
        setUpdateProcedure(design.form);
    }

private:
    void prepare(rt::Window &window, rt::Browse &) override
    {
        // Hiding only takes the buttons from view; an Accepted event can still be posted to them,
        // which is why the filter below is needed too.
        for (const int control : {InsertControl, DeleteControl})
            window.setHidden(control, true);
        // Unattached records are neither added nor deleted here, whatever the rights say.
        window.addEventFilter([](rt::Window &, const rt::WindowEvent &e) {
            // False stops the event. Only Accepted on control 3 or 5 is held back; Change and
            // every other event pass.
            return !(e.event == rt::Event::Accepted && (e.control == InsertControl || e.control == DeleteControl));
        });
    }
};

// The form: the code and description shown, and a drop combo of the crops whose choice sets the
// record's crop number.
std::unique_ptr<rt::Window> declareForm(const Design &design)
{
    // Only declares the controls; runForm finds them again by their names and binds them, so a
    // name changed here must be changed there.
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), name(design.formCaption));
    rt::Window &w = *window;
    w.setProcedureName(name(design.formKey));
    w.add({rt::ControlType::Group});
    w.add({rt::ControlType::Prompt, {}, name(design.codePrompt)});
    rt::ControlDecl code{rt::ControlType::Entry, QStringLiteral("?Code"), {}, QStringLiteral("@s4")};
    // Read-only, as is the description, so that the crop is the one thing a user can alter.
    code.readOnly = true;
    code.tip = name(design.codeTip);
    w.add(code);
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("Description .:")});
    rt::ControlDecl description{rt::ControlType::Entry, QStringLiteral("?Description"), {}, QStringLiteral("@s25")};
    description.readOnly = true;
    description.tip = name(design.descriptionTip);
    w.add(description);
    w.add({rt::ControlType::Prompt, {}, QStringLiteral("&Crop .:")});
    // The two columns, description then code, match the order in which readCrops fills each row.
    // The combo is bound to no field: runForm moves the choice into the record itself.
    w.add({rt::ControlType::DropCombo, QStringLiteral("?LOC:CropDescriptionCode"), {}, QStringLiteral("@s30"),
           QStringLiteral("106L(2)|~Description~@s25@16L(2)|~Code~@s4@")});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
    ok.defaultButton = true;
    w.add(ok);
    w.add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    return window;
}

// Every crop in description order: its combo row and its number.
void readCrops(std::vector<QVariantList> &rows, std::vector<quint32> &numbers)
{
    // Reads through the file's shared buffer, overwriting the crop held there; the caller must
    // save and restore it.
    rt::RecordFile &crops = ACCESS_MrCrop().file();
    crops.set(crops.decl().keyIndex(QStringLiteral("Crop:DescriptionKey")));
    while (crops.next()) {
        // The blanks that fill the stored fields are trimmed off, as the combo's text is later
        // compared with this description.
        rows.push_back({QString::fromLatin1(CROP().Description, int(sizeof CROP().Description)).trimmed(),
                        QString::fromLatin1(CROP().CropCode, int(sizeof CROP().CropCode)).trimmed()});
        // Added in step with the rows, so one index serves both. With Pears as crop 1 and Apples
        // as crop 2 the rows are Apples, Pears and the numbers 2, 1.
        numbers.push_back(quint32(CROP().CropNumber));
    }
}

// Runs the form on the record already in the file's buffer, taking the request from GLOBALREQUEST
// and leaving the outcome in GLOBALRESPONSE. The crop choice is written straight into that buffer,
// and the update form handles OK and Cancel.
void runForm(const Design &design)
{
    rt::RelationManager &relate = design.relate();
    // Needs a name: a temporary would be gone at the end of this statement instead of lasting
    // until the function returns.
    const ProcedureName named(relate.fileManager().errors(), name(design.formKey));
    const int request = GLOBALREQUEST();
    // Refused before the crop file is opened or a window made. Any other request goes on to the
    // form.
    if (request == RequestInsert || request == RequestDelete) {
        rt::message(request == RequestInsert ? QStringLiteral("This form cannot be used to insert a record")
                                             : QStringLiteral("This form cannot be used to delete a record"),
                    QStringLiteral("Invalid Request"), rt::MessageIcon::Exclamation);
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = ResponseCancelled;
        return;
    }
    // Stays the answer if the crop file cannot be opened, so the caller sees a cancelled form.
    int answer = ResponseCancelled;
    if (RELATE_MrCrop().open()) {
        const std::unique_ptr<rt::Window> window = declareForm(design);
        rt::Window &w = *window;
        const int codeEntry = w.number(QStringLiteral("?Code"));
        const int descriptionEntry = w.number(QStringLiteral("?Description"));
        const int combo = w.number(QStringLiteral("?LOC:CropDescriptionCode"));
        rt::RecordFile &record = relate.file();
        const rt::FieldDecl &cropField = record.decl().fields[size_t(record.decl().fieldIndex(name(design.cropField)))];
        // Reads the number from the buffer at each call, so it follows a change made there. The
        // copy by bytes avoids relying on the field's alignment in the record.
        auto cropNumber = [&record, &cropField] {
            quint32 n = 0;
            std::memcpy(&n, record.buffer() + cropField.offset, sizeof n);
            return n;
        };
        // Declared outside the hooks because these hold them by reference and use them while the
        // form runs.
        std::vector<QVariantList> rows;
        std::vector<quint32> numbers;
        // A deep copy of the crop record in the buffer, taken before readCrops runs over it and
        // put back right after, so the caller's crop is not replaced by the last one read.
        const QByteArray cropBuffer(reinterpret_cast<const char *>(ACCESS_MrCrop().file().buffer()),
                                    ACCESS_MrCrop().file().decl().recordSize);
        readCrops(rows, numbers);
        std::memcpy(ACCESS_MrCrop().file().buffer(), cropBuffer.constData(), size_t(cropBuffer.size()));

        // Declared after the window it refers to, and so destroyed before it.
        rt::UpdateForm form(w, relate);
        form.bind(codeEntry, record.decl().fieldIndex(name(design.codeField)));
        form.bind(descriptionEntry, record.decl().fieldIndex(name(design.descriptionField)));
        form.setOkControl(w.number(QStringLiteral("?OK")));
        form.setCancelControl(w.number(QStringLiteral("?Cancel")));
        form.setHistoryFields({codeEntry, descriptionEntry});
        // Fills the combo once the window is open and shows the crop the record already has:
        // number 1 with the numbers 2, 1 gives row 1, Pears. Crop 0, or a number with no crop,
        // leaves it blank.
        w.addAfterOpenHook([&, combo](rt::Window &win) {
            win.setRows(combo, rows);
            QString chosen;
            for (size_t i = 0; i < numbers.size(); ++i)
                if (numbers[i] == cropNumber() && cropNumber() != 0)
                    chosen = rows[i].value(0).toString();
            win.setValue(combo, chosen);
        });
        // A crop chosen from the list: its number into the record, its name in the combo.
        w.on(rt::Event::Accepted, combo, [&, combo] {
            auto *box = qobject_cast<QComboBox *>(w.controlWidget(combo));
            const int at = box ? box->currentIndex() : -1;
            // Goes on only if the text is exactly the description of the current row. With no row
            // chosen, or with typed text that differs from it, the record keeps its crop number.
            if (at < 0 || at >= int(numbers.size()) || box->currentText() != rows[size_t(at)].value(0).toString())
                return;
            const quint32 n = numbers[size_t(at)];
            // Choosing row 1 of the numbers 2, 1 writes crop 1. Only the buffer changes here;
            // storing it is left to the form's OK.
            std::memcpy(record.buffer() + cropField.offset, &n, sizeof n);
            w.setValue(combo, rows[size_t(at)].value(0));
        });
        answer = form.run();
        RELATE_MrCrop().close();
    }
    // Reached whether or not the form could run; the request is cleared so that it does not carry
    // over into the next procedure.
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = answer;
}

} // namespace

// These four build a window without running it; the lists come without what prepare adds, the
// forms without rows or bindings.
std::unique_ptr<rt::Window> unattachedGradesWindow() { return UnattachedList(Grades).declareWindow(); }
std::unique_ptr<rt::Window> unattachedVarietiesWindow() { return UnattachedList(Varieties).declareWindow(); }
std::unique_ptr<rt::Window> editUnattachedGradesWindow() { return declareForm(Grades); }
std::unique_ptr<rt::Window> editUnattachedVarietiesWindow() { return declareForm(Varieties); }

} // namespace zrv04

void UNATTACHEDGRADES()
{
    zrv04::UnattachedList(zrv04::Grades).run();
}

void UNATTACHEDVARIETIES()
{
    zrv04::UnattachedList(zrv04::Varieties).run();
}

void EDITUNATTACHEDGRADES()
{
    zrv04::runForm(zrv04::Grades);
}

void EDITUNATTACHEDVARIETIES()
{
    zrv04::runForm(zrv04::Varieties);
}
