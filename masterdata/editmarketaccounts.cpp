// EDITMARKETACCOUNTS: one deduction of the market in MrMark's buffer: its account and crop chosen
// by code or from their lists, the amount or percentage, the VAT code and status (the account's
// defaults when the deduction has none), the base it is taken from and its place in the sequence.
// A deduction is written only with an account, an amount, a VAT status the VAT rule understands
// and a sequence number no other deduction of the market and crop holds.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/fieldvalue.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv04 {

QString trimmedLatin1(const char *text, int size);   // marketaccounts.cpp

namespace {

using rt::inLanguage;

enum : int {
    AccountPrompt = 1, AccountCode, AccountButton, AccountDescription,
    CropPrompt, CropCode, CropButton, CropDescription,
    AmountPrompt, Amount,
    VatPrompt, VatCode, VatButton, VatDescription,
    StatusPrompt, Status,
    DeductType, FromGross, FromNett,
    SequencePrompt, Sequence,
    Ok, Cancel, Help,
};

template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

int keyOf(rt::FileManager &file, const char *key)
{
    return file.file().decl().keyIndex(QString::fromLatin1(key));
}

class EditMarketAccountsWindow final : public rt::Window
{
public:
    EditMarketAccountsWindow()
        : Window(QStringLiteral("QuickWindow"), QStringLiteral("Edit Market Deduction Accounts for"))
    {
        setProcedureName(QStringLiteral("EditMarketAccounts"));
        auto prompt = [this](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
        auto entry = [this](const char *use, const char *picture, const char *tip) {
            rt::ControlDecl e{rt::ControlType::Entry, QString::fromLatin1(use), {}, QString::fromLatin1(picture)};
            e.tip = QString::fromUtf8(tip);
            add(e);
        };
        auto lookup = [this](const char *tip, const char *displayPicture) {
            rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
            b.icon = QStringLiteral("Find.ico");
            b.tip = QString::fromUtf8(tip);
            add(b);
            rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(displayPicture)};
            s.readOnly = true;
            add(s);
        };
        prompt("&Account .:");
        entry("?LOC:ACCCODE", "@s4", "The Account code");
        lookup("Look up accounts", "@s25");
        prompt("&Crop .:");
        entry("?LOC:CROPCODE", "@s4", "The Crop code");
        lookup("Look up Crops", "@s25");
        prompt("Amount / Com% .:");
        entry("?MDed:Amount", "@n13.6b", "The amount or commission %");
        prompt("Vat Code .:");
        entry("?MDed:VatCode", "@s2", "The default VAT Code");
        lookup("Look up VAT Rates", "@s25");
        prompt("(I)ncl/(E)xcl .:");
        entry("?MDed:VatStatus", "@s1", "Is VAT (I)nclusive, or (E)xclusive");
        rt::ControlDecl option{rt::ControlType::Option, QStringLiteral("?MDed:DeductType"),
                               QStringLiteral("T&ype of Deduction")};
        option.tip = QStringLiteral("Deduct off 1=Gross Amount  2=Nett Amount");
        const int group = add(option);
        add({rt::ControlType::Radio, {}, QStringLiteral("1> Deduct from Gross Amount"), {}, {}, {}, {}, {}, group});
        add({rt::ControlType::Radio, {}, QStringLiteral("2> Deduct from Accumulated Nett Amount"), {}, {}, {}, {}, {},
             group});
        prompt("Deduction Se&quence Number .:");
        entry("?MDed:SequenceNumber", "@n4b", "The sequence number");
        rt::ControlDecl okDecl{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("&OK")};
        okDecl.defaultButton = true;
        add(okDecl);
        add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
        add({rt::ControlType::Button, QStringLiteral("?Help"), QStringLiteral("&Help")});
        Q_ASSERT(lastControl() == Help);
    }

    QString text(int control) const { return value(control).toString().trimmed(); }
    int numberIn(int control) const { return int(value(control).value<rt::Decimal>().toDouble()); }
};

// Reads a record of `file` whose STRING field `field` is `code`, by `key`.
template<size_t N>
bool fetchByCode(rt::FileManager &file, char (&field)[N], const QString &code, const char *key)
{
    putText(field, code);
    return file.tryFetch(keyOf(file, key));
}

bool lookUp(void (*list)())
{
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    list();
    GLOBALREQUEST() = request;
    return GLOBALRESPONSE() == ResponseCompleted;
}

// The descriptions of the deduction's account, crop and VAT rate.
void showDescriptions(EditMarketAccountsWindow &w)
{
    ACCS().AccNumber = MDED().AccNumber;
    const bool account = ACCESS_MrAccs().tryFetch(keyOf(ACCESS_MrAccs(), "Accs:AccNumberKey"));
    if (!account)
        ACCESS_MrAccs().file().clearBuffer();
    w.setValue(AccountDescription, account ? trimmedLatin1(ACCS().Description, int(sizeof ACCS().Description)) : QString());
    CROP().CropNumber = MDED().CropNumber;
    const bool crop = ACCESS_MrCrop().tryFetch(keyOf(ACCESS_MrCrop(), "Crop:CropNumberKey"));
    if (!crop)
        ACCESS_MrCrop().file().clearBuffer();
    w.setValue(CropDescription, crop ? trimmedLatin1(CROP().Description, int(sizeof CROP().Description)) : QString());
    const QString code = w.text(VatCode);
    const bool vat = !code.isEmpty() && fetchByCode(ACCESS_MrVat(), VAT().VatCode, code, "Vat:VatCodeKey");
    if (!vat)
        ACCESS_MrVat().file().clearBuffer();
    w.setValue(VatDescription, vat ? trimmedLatin1(VAT().Description, int(sizeof VAT().Description)) : QString());
}

// True when another deduction of this market and crop holds `sequence`.
bool sequenceTaken(qint64 own, int sequence)
{
    MrMDedRecord probe{};
    rt::RecordFile other(ACCESS_MrMDed().file().decl(), &probe);
    if (!other.open())
        return false;
    probe = MDED();   // opening cleared the probe's buffer
    probe.SequenceNumber = quint16(sequence);
    other.setFromBuffer(keyOf(ACCESS_MrMDed(), "MDed:MarketCropSeqKey"), 3);
    const MrMDedRecord wanted = probe;
    while (other.next() && probe.MarketNumber == wanted.MarketNumber && probe.CropNumber == wanted.CropNumber
           && probe.SequenceNumber == wanted.SequenceNumber) {
        if (other.position() != own)
            return true;
    }
    return false;
}

class Checks
{
public:
    Checks(EditMarketAccountsWindow &w, rt::UpdateForm &form) : w(w), form(form) {}

    bool valid()
    {
        auto refuse = [this](int control, const QString &text) {
            rt::message(text, w.caption(), rt::MessageIcon::Exclamation);
            w.select(control);
            return false;
        };
        if (MDED().AccNumber == 0)
            return refuse(AccountCode, inLanguage("A deduction needs an account.", "'n Aftrekking het 'n rekening nodig."));
        ACCS().AccNumber = MDED().AccNumber;
        if (!ACCESS_MrAccs().tryFetch(keyOf(ACCESS_MrAccs(), "Accs:AccNumberKey")) && !w.text(AccountCode).isEmpty()) {
            // Said once: its code emptied, the next OK asks for another account (the form's code
            // check opens the list).
            const QString gone = accountGoneText();
            w.setValue(AccountCode, QString());
            return refuse(AccountCode, gone);
        }
        // However the form was left (a look-up chosen with Enter included), no deduction of nothing.
        if (const rt::Decimal amount = w.value(Amount).value<rt::Decimal>(); !amount.isValid() || amount.isZero())
            return refuse(Amount, inLanguage("Type the deduction's amount or percentage.",
                                             "Tik die aftrekking se bedrag of persentasie in."));
        const QString status = w.text(Status).toUpper();
        w.setValue(Status, status);
        const QString code = w.text(VatCode);
        const bool taxed = !code.isEmpty() && fetchByCode(ACCESS_MrVat(), VAT().VatCode, code, "Vat:VatCodeKey")
                           && VAT().VatRate != 0.0f;
        const bool statusOk = status == QLatin1String("I") || status == QLatin1String("E") || (status.isEmpty() && !taxed);
        if (!statusOk)
            return refuse(Status, inLanguage("The VAT status must be I (VAT included) or E (VAT excluded).",
                                             "Die BTW-status moet I (BTW ingesluit) of E (BTW uitgesluit) wees."));
        const int sequence = w.numberIn(Sequence);
        if (w.value(DeductType).toInt() == 2 && sequence != 0) {
            const qint64 own = form.request() == RequestInsert ? 0 : ACCESS_MrMDed().file().position();
            if (sequenceTaken(own, sequence))
                return refuse(Sequence, inLanguage("Another deduction of this market and crop already has the "
                                                   "sequence number %1.",
                                                   "'n Ander aftrekking van hierdie mark en gewas het reeds die "
                                                   "volgnommer %1.")
                                            .arg(sequence));
        }
        return true;
    }

private:
    // The account chosen is no longer on file (another station deleted it, or deleted it and
    // entered it again under another number): named by the code the form shows, as the record
    // layer names a record gone.
    QString accountGoneText() const
    {
        MrAccsRecord shown{};
        putText(shown.AccCode, w.text(AccountCode));
        const rt::FileDecl &deductions = ACCESS_MrMDed().file().decl();
        const rt::FileDecl &accounts = ACCESS_MrAccs().file().decl();
        rt::Reference account;
        account.parent = &accounts;
        account.parentFields = {accounts.fieldIndex(QStringLiteral("Accs:AccNumber"))};
        account.childFields = {deductions.fieldIndex(QStringLiteral("MDed:AccNumber"))};
        return rt::referenceGoneText(deductions, account, reinterpret_cast<const unsigned char *>(&MDED()),
                                     reinterpret_cast<const unsigned char *>(&shown));
    }

    EditMarketAccountsWindow &w;
    rt::UpdateForm &form;
};

} // namespace

std::unique_ptr<rt::Window> editMarketAccountsWindow()
{
    return std::make_unique<EditMarketAccountsWindow>();
}

} // namespace zrv04

void EDITMARKETACCOUNTS()
{
    using namespace zrv04;
    const ProcedureName named(ACCESS_MrMDed().errors(), QStringLiteral("EditMarketAccounts"));
    EditMarketAccountsWindow w;
    // The market as the caller left it in the buffer, before opening its files touches it.
    const MrMarkRecord market = MARK();
    const QString marketName = trimmedLatin1(market.Description, int(sizeof market.Description));
    w.setCaption(w.caption() + QStringLiteral(" (") + marketName + QLatin1Char(')'));

    rt::RelationManager *opened[] = {&RELATE_MrMDed(), &RELATE_MrMark()};
    bool isOpen[2] = {};
    for (int i = 0; i < 2; ++i)
        isOpen[i] = opened[i]->open();
    rt::FileManager *looked[] = {&ACCESS_MrAccs(), &ACCESS_MrCrop(), &ACCESS_MrVat()};
    bool lookedOpen[3] = {};
    for (int i = 0; i < 3; ++i)
        lookedOpen[i] = looked[i]->open();

    rt::UpdateForm form(w, RELATE_MrMDed());
    const rt::FileDecl &decl = ACCESS_MrMDed().file().decl();
    for (const auto &[control, field] :
         {std::pair{Amount, "MDed:Amount"}, {VatCode, "MDed:VatCode"}, {Status, "MDed:VatStatus"},
          {DeductType, "MDed:DeductType"}, {Sequence, "MDed:SequenceNumber"}})
        form.bind(control, decl.fieldIndex(QString::fromLatin1(field)));
    form.setOkControl(Ok);
    form.setCancelControl(Cancel);
    form.setHistoryFields({Amount, VatCode, Status, DeductType, Sequence});
    form.setConfirmDelete([] { return FCDELETE(); });
    form.setPriming([market] {
        MDED().MarketNumber = market.MarketNumber;
        MDED().DeductType = 1;
    });
    Checks checks(w, form);
    w.addEventFilter([&checks, &form](rt::Window &, const rt::WindowEvent &e) {
        if (e.event != rt::Event::Accepted || e.control != Ok || form.request() == RequestView)
            return true;
        return checks.valid();
    });

    int shownType = 0;
    // Type 1 deductions are taken first, in no sequence; type 2 ones in the sequence given.
    auto followType = [&w, &shownType] {
        const int type = w.value(DeductType).toInt();
        if (type == shownType)
            return;
        shownType = type;
        if (type == 1)
            w.setValue(Sequence, QVariant::fromValue(rt::Decimal::fromInt(0)));
        w.setEnabled(Sequence, type == 2);
    };
    w.addAfterOpenHook([&w, &followType](rt::Window &) {
        if (w.value(DeductType).toInt() == 0)
            w.setValue(DeductType, 1);
        followType();
        ACCS().AccNumber = MDED().AccNumber;
        if (MDED().AccNumber && ACCESS_MrAccs().tryFetch(keyOf(ACCESS_MrAccs(), "Accs:AccNumberKey")))
            w.setValue(AccountCode, trimmedLatin1(ACCS().AccCode, int(sizeof ACCS().AccCode)));
        CROP().CropNumber = MDED().CropNumber;
        if (MDED().CropNumber && ACCESS_MrCrop().tryFetch(keyOf(ACCESS_MrCrop(), "Crop:CropNumberKey")))
            w.setValue(CropCode, trimmedLatin1(CROP().CropCode, int(sizeof CROP().CropCode)));
        showDescriptions(w);
    });
    w.addAfterEventHook([&w, &followType](rt::Window &) {
        followType();
        showDescriptions(w);
    });

    // The account's VAT code and status become the deduction's when it has none yet.
    auto takeAccount = [&w, &form] {
        w.setValue(AccountCode, trimmedLatin1(ACCS().AccCode, int(sizeof ACCS().AccCode)));
        MDED().AccNumber = ACCS().AccNumber;
        if (w.text(VatCode).isEmpty()) {
            w.setValue(VatCode, trimmedLatin1(ACCS().VatCode, int(sizeof ACCS().VatCode)));
            w.setValue(Status, trimmedLatin1(ACCS().VatStatus, int(sizeof ACCS().VatStatus)));
        }
        if (form.movesOn(AccountCode))
            w.select(CropCode);
    };
    w.setEnterAcceptsEntry(AccountCode);
    w.on(rt::Event::Accepted, AccountCode, [&w, &form, takeAccount] {
        const QString code = w.text(AccountCode);
        if (code.isEmpty())
            return;
        if (fetchByCode(ACCESS_MrAccs(), ACCS().AccCode, code, "Accs:AccCodeKey"))
            takeAccount();
        else
            form.pressLookup(AccountCode);
    });
    w.on(rt::Event::Accepted, AccountButton, [takeAccount] {
        if (!lookUp(::MARKETACCOUNTS))
            return;
        if (ACCESS_MrAccs().tryFetch(keyOf(ACCESS_MrAccs(), "Accs:AccNumberKey")))
            takeAccount();
    });

    auto takeCrop = [&w, &form] {
        w.setValue(CropCode, trimmedLatin1(CROP().CropCode, int(sizeof CROP().CropCode)));
        MDED().CropNumber = CROP().CropNumber;
        if (form.movesOn(CropCode))
            w.select(Amount);
    };
    w.setEnterAcceptsEntry(CropCode);
    w.on(rt::Event::Accepted, CropCode, [&w, &form, takeCrop] {
        const QString code = w.text(CropCode);
        if (code.isEmpty())
            return;
        if (fetchByCode(ACCESS_MrCrop(), CROP().CropCode, code, "Crop:CropCodeKey"))
            takeCrop();
        else
            form.pressLookup(CropCode);
    });
    w.on(rt::Event::Accepted, CropButton, [takeCrop] {
        if (lookUp(::CROPS))
            takeCrop();
    });

    // A rate of 0 carries no VAT, so the status means nothing and stays blank.
    auto statusRule = [&w, &form] {
        const bool taxed = VAT().VatRate != 0.0f;
        if (!taxed)
            w.setValue(Status, QString());
        w.setEnabled(Status, taxed);
        if (form.movesOn(VatCode))
            w.select(Status);
    };
    w.setEnterAcceptsEntry(VatCode);
    w.on(rt::Event::Accepted, VatCode, [&w, &form, statusRule] {
        const QString code = w.text(VatCode);
        if (code.isEmpty())
            return;
        if (fetchByCode(ACCESS_MrVat(), VAT().VatCode, code, "Vat:VatCodeKey")) {
            w.setValue(VatCode, trimmedLatin1(VAT().VatCode, int(sizeof VAT().VatCode)));
            statusRule();
        } else {
            form.pressLookup(VatCode);
        }
    });
    w.on(rt::Event::Accepted, VatButton, [&w, statusRule] {
        if (!lookUp(::VATRATES))
            return;
        w.setValue(VatCode, trimmedLatin1(VAT().VatCode, int(sizeof VAT().VatCode)));
        statusRule();
    });

    // What each code entry shows is what the deduction holds.
    const rt::FileDecl &accounts = ACCESS_MrAccs().file().decl();
    const rt::FileDecl &crops = ACCESS_MrCrop().file().decl();
    const rt::FileDecl &rates = ACCESS_MrVat().file().decl();
    form.addCodeEntry(AccountCode, AccountButton, [&] {
        return rt::codeOfNumber(ACCESS_MrAccs(), keyOf(ACCESS_MrAccs(), "Accs:AccNumberKey"),
                                accounts.fieldIndex(QStringLiteral("Accs:AccNumber")),
                                accounts.fieldIndex(QStringLiteral("Accs:AccCode")), ACCESS_MrMDed().file(),
                                decl.fieldIndex(QStringLiteral("MDed:AccNumber")));
    });
    form.addCodeEntry(CropCode, CropButton, [&] {
        return rt::codeOfNumber(ACCESS_MrCrop(), keyOf(ACCESS_MrCrop(), "Crop:CropNumberKey"),
                                crops.fieldIndex(QStringLiteral("Crop:CropNumber")),
                                crops.fieldIndex(QStringLiteral("Crop:CropCode")), ACCESS_MrMDed().file(),
                                decl.fieldIndex(QStringLiteral("MDed:CropNumber")));
    });
    form.addCodeEntry(VatCode, VatButton, [&] {
        return rt::codeOnFile(ACCESS_MrVat(), keyOf(ACCESS_MrVat(), "Vat:VatCodeKey"),
                              rates.fieldIndex(QStringLiteral("Vat:VatCode")), w.text(VatCode));
    });
    (void)form.run();

    for (int i = 2; i >= 0; --i)
        if (lookedOpen[i])
            looked[i]->close();
    for (int i = 1; i >= 0; --i)
        if (isOpen[i])
            opened[i]->close();
}
