// EDITACCOUNTS: the form of one account. The type and the VAT code are the account's own fields,
// each typed or chosen with the lookup button after it, and the description of what it names. A
// type must be one of the five the deduction rules know, and the VAT status "I" or "E" (blank
// only without a VAT code).
#include "masterdata/masterform.h"
#include "masterdata/masterprocedures.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedfilenames.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString trimmedLatin1(const char *text, int size);   // marketaccounts.cpp

namespace {

using rt::inLanguage;

// Controls in their order.
enum : int {
    CodePrompt = 1, Code, DescriptionPrompt, Description, TypePrompt, Type, TypeButton, TypeDescription,
    DefaultValues, VatPrompt, VatCode, VatButton, VatDescription, StatusPrompt, Status, Ok, Cancel, Help,
};

class EditAccountsWindow final : public rt::Window
{
public:
    EditAccountsWindow()
        : Window(QStringLiteral("QuickWindow"), QStringLiteral("Edit Accounts"))
    {
        setProcedureName(QStringLiteral("EditAccounts"));
        auto entry = [this](const char *use, const char *picture) {
            return add({rt::ControlType::Entry, QString::fromLatin1(use), {}, QString::fromLatin1(picture)});
        };
        auto lookupButton = [this](const char *tip) {
            rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
            b.icon = QStringLiteral("Find.ico");
            b.tip = QString::fromLatin1(tip);
            return add(b);
        };
        auto display = [this](const char *picture) {
            rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
            s.readOnly = true;
            return add(s);
        };
        add({rt::ControlType::Prompt, {}, QStringLiteral("&Code .:")});
        entry("?Accs:AccCode", "@s4");
        add({rt::ControlType::Prompt, {}, QStringLiteral("&Description .:")});
        entry("?Accs:Description", "@s25");
        // The type is typed, as its prompt's letter and Tab from the description reach it first,
        // or chosen from its look-up.
        add({rt::ControlType::Prompt, {}, QStringLiteral("Account T&ype .:")});
        entry("?Accs:TypeOfDeduction", "@n2");
        lookupButton("Look up the account types");
        display("@s40");
        add({rt::ControlType::String, {}, QStringLiteral("Default Values")});
        add({rt::ControlType::Prompt, {}, QStringLiteral("&Vat Code .:")});
        entry("?Accs:VatCode", "@s2");
        lookupButton("Look up VAT Rates");
        display("@s25");
        add({rt::ControlType::Prompt, {}, QStringLiteral("(I)nc/(E)&xc .:")});
        entry("?Accs:VatStatus", "@s1");
        rt::ControlDecl okDecl{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
        okDecl.defaultButton = true;
        add(okDecl);
        add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
        add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
        Q_ASSERT(lastControl() == Help);
    }

    int typeNumber() const { return int(value(Type).value<rt::Decimal>().toDouble()); }
    QString vatCode() const { return value(VatCode).toString().trimmed(); }

    // The type and the VAT status as the deduction rules can use them; the first fault gets a
    // message and the focus.
    bool entriesValid()
    {
        auto refuse = [this](int control, const QString &text) {
            rt::message(text, caption(), rt::MessageIcon::Exclamation);
            select(control);
            return false;
        };
        if (refuseBlankCode(*this, Code))
            return false;
        const int type = typeNumber();
        if (type < 1 || type > 5)
            return refuse(Type, inLanguage("The account type must be a number from 1 to 5.",
                                           "Die rekeningtipe moet 'n getal van 1 tot 5 wees."));
        const QString status = value(Status).toString().trimmed().toUpper();
        setValue(Status, status);
        if (status.isEmpty() ? !vatCode().isEmpty() : status != QLatin1String("I") && status != QLatin1String("E"))
            return refuse(Status, inLanguage("The VAT status must be I (VAT included) or E (VAT excluded).",
                                             "Die BTW-status moet I (BTW ingesluit) of E (BTW uitgesluit) wees."));
        return true;
    }
};

// Looks the account's type and VAT rate up for the two description displays.
void showDescriptions(EditAccountsWindow &w)
{
    const bool typesOpen = !GLO_A01().isEmpty() && ACCESS_MrA01().file().isOpen();
    A01().TypeOfDeduction = quint16(w.typeNumber());
    const bool type = typesOpen && ACCESS_MrA01().tryFetch(ACCESS_MrA01().file().decl().keyIndex(QStringLiteral("A01:TypeOfDeductionKey")));
    if (!type)
        ACCESS_MrA01().file().clearBuffer();
    w.setValue(TypeDescription, type ? trimmedLatin1(A01().Description, int(sizeof A01().Description)) : QString());

    rt::RecordFile &vat = ACCESS_MrVat().file();
    const QString code = w.vatCode();
    bool found = false;
    if (!code.isEmpty()) {
        (void)rt::setFieldValue(vat.decl().fields[size_t(vat.decl().fieldIndex(QStringLiteral("Vat:VatCode")))],
                                vat.buffer(), code);
        found = ACCESS_MrVat().tryFetch(vat.decl().keyIndex(QStringLiteral("Vat:VatCodeKey")));
    }
    if (!found)
        vat.clearBuffer();
    w.setValue(VatDescription, found ? trimmedLatin1(VAT().Description, int(sizeof VAT().Description)) : QString());
}

// Calls a list as a lookup on this thread; true when the user chose a record.
bool lookUp(void (*list)())
{
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    list();
    GLOBALREQUEST() = request;
    return GLOBALRESPONSE() == ResponseCompleted;
}

} // namespace

std::unique_ptr<rt::Window> editAccountsWindow()
{
    return std::make_unique<EditAccountsWindow>();
}

} // namespace zrv04

void EDITACCOUNTS()
{
    using namespace zrv04;
    const ProcedureName named(ACCESS_MrAccs().errors(), QStringLiteral("EditAccounts"));
    EditAccountsWindow w;
    const bool relateOpen = RELATE_MrAccs().open();
    const bool vatOpen = ACCESS_MrVat().open();
    const bool typesOpen = !GLO_A01().isEmpty() && ACCESS_MrA01().open();

    rt::UpdateForm form(w, RELATE_MrAccs());
    const rt::FileDecl &decl = ACCESS_MrAccs().file().decl();
    for (const auto &[control, field] : {std::pair{Code, "Accs:AccCode"}, {Description, "Accs:Description"},
                                         {Type, "Accs:TypeOfDeduction"}, {VatCode, "Accs:VatCode"},
                                         {Status, "Accs:VatStatus"}})
        form.bind(control, decl.fieldIndex(QString::fromLatin1(field)));
    form.setOkControl(Ok);
    form.setCancelControl(Cancel);
    form.setHistoryFields({Code, Description, Type, VatCode, Status});
    form.setConfirmDelete([] { return FCDELETE(); });

    // A refused entry keeps the form open before anything is taken or written.
    w.addEventFilter([&w, &form](rt::Window &, const rt::WindowEvent &e) {
        if (e.event != rt::Event::Accepted || e.control != Ok || form.request() == RequestView)
            return true;
        return w.entriesValid();
    });
    w.addAfterOpenHook([&w](rt::Window &) { showDescriptions(w); });
    w.addAfterEventHook([&w](rt::Window &) { showDescriptions(w); });
    w.on(rt::Event::Accepted, TypeButton, [&w] {
        if (!lookUp(::SELECTACCOUNTTYPES))
            return;
        w.setValue(Type, QVariant::fromValue(rt::Decimal::fromInt(A01().TypeOfDeduction)));
        w.select(Type);
    });
    w.setEnterAcceptsEntry(VatCode);
    w.on(rt::Event::Accepted, VatCode, [&w, &form] {
        if (w.vatCode().isEmpty())
            return;
        rt::RecordFile &vat = ACCESS_MrVat().file();
        (void)rt::setFieldValue(vat.decl().fields[size_t(vat.decl().fieldIndex(QStringLiteral("Vat:VatCode")))],
                                vat.buffer(), w.vatCode());
        if (!ACCESS_MrVat().tryFetch(vat.decl().keyIndex(QStringLiteral("Vat:VatCodeKey"))))
            form.pressLookup(VatCode);
    });
    w.on(rt::Event::Accepted, VatButton, [&w, &form] {
        if (!lookUp(::VATRATES))
            return;
        w.setValue(VatCode, trimmedLatin1(VAT().VatCode, int(sizeof VAT().VatCode)));
        if (form.movesOn(VatCode))
            w.select(Status);
    });
    form.addCodeEntry(VatCode, VatButton, [&w] {
        const rt::FileDecl &vat = ACCESS_MrVat().file().decl();
        return rt::codeOnFile(ACCESS_MrVat(), vat.keyIndex(QStringLiteral("Vat:VatCodeKey")),
                              vat.fieldIndex(QStringLiteral("Vat:VatCode")), w.vatCode());
    });
    (void)form.run();

    if (typesOpen)
        ACCESS_MrA01().close();
    if (vatOpen)
        ACCESS_MrVat().close();
    if (relateOpen)
        RELATE_MrAccs().close();
}
