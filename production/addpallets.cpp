// ADDPALLETS and ADDMIXEDPALLETS: the windows that record what goes on pallets, one kind of carton
// at a time. Each OK adds a content row for the pallet number shown, creating the pallet when no
// pallet has that number, and raises the pallet's carton total (palletrows.h); the window stays
// open for the next row. ADDPALLETS keeps the date and codes, so the next pallet of the same kind
// needs only its number and cartons; ADDMIXEDPALLETS works on one pallet whose date and number
// its caller gives, and fixes crop, variety and grade after its first row.
#include "production/productionprocedures.h"

#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "production/codeentries.h"
#include "production/fixedtext.h"
#include "production/palletcodes.h"
#include "production/palletrows.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {

// Has external linkage, unlike declare() and the class below, so other files can show the same
// refusal.
QString negativeCartonsText()
{
    return rt::inLanguage("The number of cartons may not be negative.",
                          "Die aantal kartonne mag nie negatief wees nie.");
}

namespace {

// Controls in declaration order: each code entry has its prompt before it and its description
// after it.
enum Control : int {
    // The numbers follow the order of the add calls in declare(), from 1: Date is 2, Land 6,
    // Cartons 27, Finished 30. A control added, dropped or moved there must be changed here too,
    // or handlers and values reach the wrong control.
    DatePrompt = 1, Date, NumberPrompt, Number,
    LandPrompt, Land, LandName, StorePrompt, Store, StoreName,
    CropPrompt, Crop, CropName, VarietyPrompt, Variety, VarietyName, GradePrompt, Grade, GradeName,
    PackPrompt, Pack, PackName, CountPrompt, Count, CountName,
    CartonsPrompt, Cartons, Ok, Cancel, Finished,
};

// Builds the window only; run() opens the files and attaches the handlers. Both procedures share
// the same controls, and mixed changes just the caption and the procedure name.
std::unique_ptr<rt::Window> declare(bool mixed)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"),
                                               mixed ? QStringLiteral("Build Mixed Pallets") : QStringLiteral("Build Pallets"));
    rt::Window &w = *window;
    w.setProcedureName(mixed ? QStringLiteral("AddMixedPallets") : QStringLiteral("AddPallets"));
    auto entry = [&w](const char *prompt, const char *picture, const char *tip) {
        w.add({rt::ControlType::Prompt, {}, QString::fromUtf8(prompt)});
        rt::ControlDecl e{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        e.tip = QString::fromUtf8(tip);
        w.add(e);
    };
    // Descriptions are texts beside their entries: shown only, and passed over by Tab.
    auto description = [&w](const char *, const char *tip) {
        rt::ControlDecl d{rt::ControlType::String};
        d.tip = QString::fromUtf8(tip);
        w.add(d);
    };
    entry("&Date .:", "@d17", "");
    entry("&Pallet Number .:", "@s13", "The pallet number");
    entry("Land Code .:", "@s4", "");
    description("@s25", "A description of the land");
    entry("Store .:", "@s4", "");
    description("@s25", "The pack store description");
    entry("&Crop .:", "@s4", "The Crop Code");
    description("@s25", "The description of the crop");
    entry("&Variety .:", "@s4", "The variety code");
    description("@s25", "The variety description");
    entry("&Grade .:", "@s4", "The Grade code");
    description("@s25", "The description");
    entry("P&ack .:", "@s4", "The packaging code");
    description("@s25", "The description");
    entry("Co&unt .:", "@s4", "The count code");
    description("@s40", "The description");
    entry("Carto&ns .:", "@n6", "The quantity cartons");
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("OK")};
    ok.defaultButton = true;
    w.add(ok);
    w.add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    w.add({rt::ControlType::Button, QStringLiteral("?Finished"), QStringLiteral("&Finished")});
    // Date and number take two controls each, the seven codes three each, the cartons two and the
    // buttons three: 30. Q_ASSERT tests this only where assertions are compiled in, and it tests
    // the count, not the order.
    Q_ASSERT(w.lastControl() == Finished);
    return window;
}

class AddPalletsWindow
{
public:
    // The number is cut to 13 characters, the length its entry's @s13 picture allows.
    AddPalletsWindow(bool mixed, qint64 date, const QString &number)
        : m_mixed(mixed), m_date(date), m_number(number.left(13))
    {
    }

    // Answers ResponseCancelled in every case, even after rows were added, so a caller cannot
    // learn from the response whether anything changed and has to read its data again.
    void run()
    {
        GLOBALREQUEST() = 0;
        GLOBALRESPONSE() = 0;
        const std::unique_ptr<rt::Window> window = declare(m_mixed);
        rt::Window &w = *window;
        // The content file is tried only once the pallet file is open, so rows stands for both,
        // and each flag alone decides the closing of its own file below.
        const bool pallets = RELATE_MrPallet().open();
        const bool rows = pallets && RELATE_MrPallC().open();
        if (rows) {
            PalletCodeFiles files;
            // The OK handler holds codes by reference, so ask() has to return before this block
            // ends.
            CodeEntries codes(w, false);
            addPalletCodes(codes, w, {Land, Store, Crop, Variety, Grade, Pack, Count, false});
            // On a mixed pallet the date and number are locked and typing starts at the land;
            // otherwise both stay open and typing starts at the date.
            w.addAfterOpenHook([this](rt::Window &win) {
                win.setValue(Date, m_date);
                win.setValue(Number, m_number);
                win.setReadOnly(Date, m_mixed);
                win.setReadOnly(Number, m_mixed);
                win.select(m_mixed ? Land : Date);
            });
            w.on(rt::Event::Accepted, Ok, [this, &w, &codes] { ok(w, codes); });
            w.on(rt::Event::Accepted, Cancel, [&w] { w.close(ResponseCancelled); });
            w.on(rt::Event::Accepted, Finished, [&w] { w.close(ResponseCancelled); });
            (void)w.ask();
        }
        if (rows)
            RELATE_MrPallC().close();
        if (pallets)
            RELATE_MrPallet().close();
        GLOBALRESPONSE() = ResponseCancelled;
    }

private:
    // Checks the entries, fills PALC(), writes through addPalletRow and makes the window ready for
    // the next row. Each return above that call leaves the files unwritten.
    void ok(rt::Window &w, CodeEntries &codes)
    {
        if (!codes.checkAll())
            return;
        const rt::Decimal typed = w.value(Cartons).value<rt::Decimal>();
        if (typed.isNegative()) {
            rt::message(negativeCartonsText(), w.caption(), rt::MessageIcon::Exclamation);
            w.select(Cartons);
            return;
        }
        // The sign was tested on the decimal itself. The cast drops a fraction, so 12.7 would
        // become 12, and 0.4 would become 0 and count as nothing to add.
        const qint32 cartons = qint32(typed.toDouble());
        const QString number = w.value(Number).toString().trimmed();
        const int next = m_mixed ? Pack : Number;
        if (number.isEmpty() || cartons == 0) {
            w.select(next);
            return;
        }
        // Without this, a field not set below would carry over from the row last held in the
        // buffer.
        ACCESS_MrPallC().file().clearBuffer();
        MrPallCRecord &row = PALC();
        putField(row.PalletNumber, number);
        putField(row.LandCode, w.value(Land).toString().trimmed());
        putField(row.StoreCode, w.value(Store).toString().trimmed());
        putField(row.CropCode, w.value(Crop).toString().trimmed());
        putField(row.VarietyCode, w.value(Variety).toString().trimmed());
        putField(row.GradeCode, w.value(Grade).toString().trimmed());
        putField(row.PackCode, w.value(Pack).toString().trimmed());
        putField(row.CountCode, w.value(Count).toString().trimmed());
        row.Cartons = cartons;
        const qint64 date = w.value(Date).toLongLong();
        // The row is handed over in PALC(), so its fields must be complete before the call; only
        // the date goes as an argument.
        const PalletWrite result = addPalletRow(date);
        // Returns before the reset at the end, so the cartons typed stay in the window.
        if (result == PalletWrite::OnDeliveryNote) {
            rt::message(onDeliveryNoteText(number), w.caption(), rt::MessageIcon::Exclamation);
            w.select(Number);
            return;
        }
        // A failed write is reported and then goes on to the reset like a successful one, but it
        // does not lock crop, variety and grade.
        if (result == PalletWrite::Failed) {
            const bool af = zrv01::inAfrikaans();
            const QString why = rt::ThreadContext::current().errorText();
            rt::message(af ? QStringLiteral("Fout as ons die gemengde pallet probeer skep ...|Fout - %1").arg(why)
                           : QStringLiteral("Error adding mixed pallet ...|Error - %1").arg(why),
                        af ? QStringLiteral("Waarskuwing!") : QStringLiteral("Warning!"), rt::MessageIcon::Exclamation);
        } else if (m_mixed) {
            rt::message(QStringLiteral("Added Pallet cartons %1").arg(PALL().Cartons), QString(), rt::MessageIcon::None);
            for (int entry : {Crop, Variety, Grade})
                w.setReadOnly(entry, true);
        }
        // The zero also covers a second press of OK: with no new cartons typed it ends at the
        // cartons == 0 test and adds nothing. It is stored as a Decimal because the next OK reads
        // it back as one.
        w.setValue(Cartons, QVariant::fromValue(rt::Decimal::fromScaled(0, 0)));
        codes.forgetEntered();
        w.select(next);
    }

    bool m_mixed;
    qint64 m_date;
    QString m_number;
};

} // namespace

std::unique_ptr<rt::Window> addPalletsWindow()
{
    return declare(false);
}

std::unique_ptr<rt::Window> addMixedPalletsWindow()
{
    return declare(true);
}

} // namespace zrv06

void ADDPALLETS()
{
    zrv06::AddPalletsWindow(false, rt::today(), QString()).run();
}

void ADDMIXEDPALLETS(qint32 datePacked, const char *palletNumber)
{
    // A null number becomes an empty text. Number is read-only on a mixed pallet, so an empty one
    // could not be filled in and each OK would end without adding a row.
    zrv06::AddPalletsWindow(true, datePacked, QString::fromLatin1(palletNumber ? palletNumber : "")).run();
}
