// The bank-details form; see editbankdetail.h.
#include "main/editbankdetail.h"

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "main/datasetchoice.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/security/accessguard.h"
#include "runtime/security/windowrights.h"
#include "runtime/ui/browseprocedure.h"
#include "runtime/ui/window.h"

namespace orva {

namespace {

// Edits and reads the QzS92 record that holds the bank details of one data set. The set number
// drives everything: fetchBankDetail() places that set's record in the thread's S92() buffer, and
// the form's entries are bound to the fields of that buffer. Editing fetches first, adding an
// empty record if needed, so the form only ever changes an existing one; printouts fetch without
// adding. The form keeps a reference to the access guard, so the guard must outlive it.
class EditBankDetailForm : public rt::FormProcedure
{
public:
    explicit EditBankDetailForm(rt::AccessGuard &guard)
        : FormProcedure(QStringLiteral("EditBankDetail"), QStringLiteral("Bank details"), RELATE_QzS92())
        , m_guard(guard)
    {
        addEntry(QStringLiteral("Bank name .:"), QStringLiteral("S92:BankName"));
        addEntry(QStringLiteral("Account name .:"), QStringLiteral("S92:AccountName"));
        addEntry(QStringLiteral("Account number .:"), QStringLiteral("S92:AccountNumber"));
        addEntry(QStringLiteral("Branch name .:"), QStringLiteral("S92:BranchName"));
        addEntry(QStringLiteral("Branch code .:"), QStringLiteral("S92:BranchCode"));
        addEntry(QStringLiteral("SBSA Comp Code .:"), QStringLiteral("S92:CompCode"));
    }

protected:
    void setup(rt::Window &w, rt::UpdateForm &) override
    {
        rt::attachAccessGuard(w, m_guard);
        addDesign(w);
    }

public:
    // The design the form adds to its declared window.
    static void addDesign(rt::Window &w)
    {
        // Control 12 is the sixth entry, SBSA Comp Code, as each entry takes two numbers; adding
        // an entry above it moves the tip.
        w.setTip(12, QStringLiteral("Company code for Standard Bank (CATS)"));
        w.add({.type = rt::ControlType::String, .text = QStringLiteral("(CATS)")});
    }

private:
    rt::AccessGuard &m_guard;
};

} // namespace

std::unique_ptr<rt::Window> declareEditBankDetail()
{
    rt::AccessGuard guard(QStringLiteral("EditBankDetail"), QStringLiteral("Access"));
    std::unique_ptr<rt::Window> w = EditBankDetailForm(guard).declareWindow();
    // Added here by hand, as setup() does when the form runs, so that these texts are captured
    // too.
    EditBankDetailForm::addDesign(*w);
    return w;
}

bool fetchBankDetail(int number, bool create)
{
    rt::FileManager &access = ACCESS_QzS92();
    if (!access.open())
        return false;
    rt::RecordFile &file = access.file();
    file.clearBuffer();
    S92().DataSetNumber = quint16(number);
    bool found = file.get(S92_DATASETNUMBERKEY);
    if (!found) {
        // The failed read may have touched the buffer, so it is cleared and the number set again
        // before it is inserted or handed back.
        file.clearBuffer();
        S92().DataSetNumber = quint16(number);
        found = create && access.insert();
    }
    access.close();
    return found;
}

void EditBankDetail()
{
    rt::AccessGuard guard(QStringLiteral("EditBankDetail"), QStringLiteral("Access"));
    if (!guard.initialise())
        return;
    // Kept open around the form, so that the record read stays the one the form writes over.
    if (!ACCESS_QzS92().open())
        return;
    if (fetchBankDetail(S90().DataSetNumber, true)) {
        // Always a change, even for a set without bank details, since the fetch has just added its
        // record.
        GLOBALREQUEST() = RequestChange;
        EditBankDetailForm form(guard);
        form.run();
    }
    ACCESS_QzS92().close();
}

bool fetchBankDetailInUse()
{
    // Passing false keeps printing from adding records.
    return dataSetNumberInUse() > 0 && fetchBankDetail(dataSetNumberInUse(), false);
}

} // namespace orva
