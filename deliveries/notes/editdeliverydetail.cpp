// EDITDELIVERYDETAIL: the form of one line of the delivery note in the MrDelNH buffer: where the
// produce comes from (a land, or a pack store on a pack-store note), its crop, variety, grade,
// pack and count by code, the quantity loaded and the moisture measured. Saving converts a
// quantity measured wetter than the crop's standard to its mass at the standard moisture (only
// when the quantity or the moisture was entered, so a stored quantity never shrinks again),
// moves the packaging stock (the opening quantity back to the pack the line had, the new one off
// the pack it has now) and prices the transport, all in one transaction with the line's write.
// New lines are entered in series; each starts from the codes of the line before.
#include "deliveries/deliveryprocedures.h"

#include <cmath>
#include <cstring>

#include <QRect>
#include <QSize>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/packagingstock.h"
#include "base/trade/palletcontent.h"
#include "base/trade/pricingrules.h"
#include "base/trade/reconciliationdue.h"
#include "deliveries/deliverywindows.h"
#include "deliveries/frame/frame.h"
#include "deliveries/notes/noterules.h"
#include "deliveries/sales/advicerules.h"
#include "deliveries/windowfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/decimal.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/relationmanager.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/message.h"
#include "runtime/ui/updateform.h"
#include "runtime/ui/window.h"

namespace zrv05 {
namespace {

enum Control : int {
    MemoPrompt = 1, Memo, MemoButton,
    LandPrompt, Land, LandButton, LandName,
    StorePrompt, Store, StoreButton, StoreName,
    CropPrompt, Crop, CropButton, CropName,
    VarietyPrompt, Variety, VarietyButton, VarietyName,
    GradePrompt, Grade, GradeButton, GradeName,
    PackPrompt, Pack, PackButton, PackName,
    CountPrompt, Count, CountButton, CountName, CountSize,
    LoadedPrompt, Loaded, MoisturePrompt, Moisture,
    Ok, Cancel,
};

enum Code : int { LandCode, StoreCode, CropCode, VarietyCode, GradeCode, PackCode, CountCode, CodeCount };

// Where each control stands, in dialog units: one row per code with its lookup button and the
// description beside it, then the quantity and the moisture, and the buttons at the foot.
QRect placeOf(int control)
{
    constexpr int Row = 14;
    if (control <= MemoButton) {
        const QRect memo[] = {{}, {6, 8, 70, 10}, {78, 6, 64, 12}, {144, 6, 16, 12}};
        return memo[control];
    }
    if (control == CountSize)
        return {264, 6 + Row * 7, 26, 12};
    if (control <= CountSize) {
        const int row = (control - LandPrompt) / 4 + 1;
        const int y = 6 + Row * row;
        switch ((control - LandPrompt) % 4) {
        case 0: return {6, y + 2, 70, 10};
        case 1: return {78, y, 40, 12};
        case 2: return {120, y, 16, 12};
        default: return control == CountName ? QRect(138, y, 124, 12) : QRect(138, y, 152, 12);
        }
    }
    const int y = 6 + Row * 9;
    switch (control) {
    case LoadedPrompt: return {6, y + 2, 70, 10};
    case Loaded: return {78, y, 64, 12};
    case MoisturePrompt: return {6, y + Row + 2, 70, 10};
    case Moisture: return {78, y + Row, 34, 12};
    case Ok: return {186, y + 2 * Row + 6, 50, 14};
    default: return {240, y + 2 * Row + 6, 50, 14};
    }
}

std::unique_ptr<rt::Window> declare()
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), QStringLiteral("Edit Delivery Detail"),
                                               QSize(296, 180));
    rt::Window &w = *window;
    w.setProcedureName(QStringLiteral("EditDeliveryDetail"));
    auto add = [&w](rt::ControlDecl d) {
        d.at = placeOf(w.lastControl() + 1);
        return w.add(d);
    };
    auto prompt = [&add](const char *text) { add({rt::ControlType::Prompt, {}, QString::fromUtf8(text)}); };
    auto lookup = [&add](const char *tip) {
        rt::ControlDecl b{rt::ControlType::Button, {}, QStringLiteral("...")};
        b.icon = QStringLiteral("Find.ico");
        b.tip = QString::fromUtf8(tip);
        add(b);
    };
    auto shown = [&add](const char *picture) {
        rt::ControlDecl s{rt::ControlType::Entry, {}, {}, QString::fromLatin1(picture)};
        s.readOnly = true;
        add(s);
    };
    prompt("Memori&zed Word .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s15")});
    lookup("Look up memorized words, [Esc] to finish");
    for (const char *p : {"&Land Code .:", "&Store .:", "&Crop Code .:", "&Variety Code .:", "&Grade Code .:",
                          "&Pack Code .:", "Co&unt Code .:"}) {
        prompt(p);
        add({rt::ControlType::Entry, {}, {}, QStringLiteral("@s4")});
        lookup("");
        shown("@s25");
    }
    shown("@s4");
    prompt("L&oaded .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n13.3b")});
    prompt("&Moisture % .:");
    add({rt::ControlType::Entry, {}, {}, QStringLiteral("@n4.1b")});
    rt::ControlDecl ok{rt::ControlType::Button, QStringLiteral("?OK"), QStringLiteral("OK")};
    ok.defaultButton = true;
    add(ok);
    add({rt::ControlType::Button, QStringLiteral("?Cancel"), QStringLiteral("Cancel")});
    Q_ASSERT(w.lastControl() == Cancel);
    return window;
}

constexpr int entryOf(int code) { return Land + 4 * code; }

template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

double numberOf(const QVariant &v)
{
    return v.canConvert<rt::Decimal>() ? v.value<rt::Decimal>().toDouble() : v.toDouble();
}

rt::Decimal standardMoisture()
{
    return rt::Decimal::fromPackedBcd(CROP().Moisture, int(sizeof CROP().Moisture), 1);
}

class EditDeliveryDetailWindow
{
public:
    int run();

private:
    bool validate(int code, bool required, bool *told = nullptr);
    void clearCode(int code);
    // Tells the user what keeps the line from being saved (the code's field by its prompt) and
    // puts the focus there.
    void refuse(int code, const QString &typed);
    bool lookUp(int code);
    void showCodes();
    void showDescriptions();
    quint32 heldNumber(int code) const;
    QString replacedText(int code, const QString &typed) const;
    void sourceFields();
    // The pack store's entry and its look-up button, on or off together.
    void enableStore(bool on);
    void cropRules();
    void fillFromMemo();
    void primeLine();
    void ok();
    void cancel();
    bool save(double typed);

    rt::Window *m_window = nullptr;
    int m_request = 0;
    bool m_saved = false;
    bool m_required[CodeCount] = {};
    // What the line had when it was opened: the stock it holds and the figures it was saved with.
    double m_openingQuantity = 0;
    quint32 m_openingPack = 0;
    float m_openingMoisture = 0;
    double m_carried = 0;   // the quantity the next line of the series starts with
    QByteArray m_read;      // a changed line as the form read it, and its place in the file
    qint64 m_readAt = 0;
    QString m_chosen[CodeCount];   // the code whose record the line's number was taken from, per entry
};

// The code entry's record: read by its code key (count and pack by their crop too).
bool readCode(int code, const QString &typed)
{
    switch (code) {
    case LandCode:
        ACCESS_MrLand().file().clearBuffer();
        putText(LAND().LandCode, typed);
        return ACCESS_MrLand().tryFetch(LAND_LANDCODEKEY);
    case StoreCode:
        ACCESS_MrPStore().file().clearBuffer();
        putText(PSTORE().StoreCode, typed);
        return ACCESS_MrPStore().tryFetch(PSTORE_STORECODEKEY);
    case CropCode:
        ACCESS_MrCrop().file().clearBuffer();
        putText(CROP().CropCode, typed);
        return ACCESS_MrCrop().tryFetch(CROP_CROPCODEKEY);
    case VarietyCode:
        ACCESS_MrCropV().file().clearBuffer();
        putText(CROPV().VarietyCode, typed);
        return ACCESS_MrCropV().tryFetch(CROPV_VARIETYCODEKEY);
    case GradeCode:
        ACCESS_MrGrade().file().clearBuffer();
        putText(GRADE().GradeCode, typed);
        return ACCESS_MrGrade().tryFetch(GRADE_GRADECODEKEY);
    case PackCode:
        ACCESS_MrPack().file().clearBuffer();
        putText(PACK().PackCode, typed);
        return ACCESS_MrPack().tryFetch(PACK_PACKCODEKEY);
    default: break;
    }
    return false;
}

bool EditDeliveryDetailWindow::lookUp(int code)
{
    rt::Window &w = *m_window;
    // The limited lists show the children of the line's crop or pack.
    if (code == VarietyCode || code == GradeCode || code == PackCode) {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = DELND().CropNumber;
        (void)ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY);
    } else if (code == CountCode) {
        ACCESS_MrPack().file().clearBuffer();
        PACK().PackNumber = DELND().PackNumber;
        (void)ACCESS_MrPack().tryFetch(PACK_PACKNUMBERKEY);
    }
    std::function<void()> list;
    switch (code) {
    case LandCode: list = [] { SELECTALLLANDS(); }; break;
    case StoreCode: list = [] { PACKSTORES(); }; break;
    case CropCode: list = [] { CROPS(); }; break;
    case VarietyCode: list = [] { CROPVARIETIES(); }; break;
    case GradeCode: list = [] { GRADES(); }; break;
    case PackCode: list = [] { SELECTPACKCODES(); }; break;
    case CountCode: list = [] { SELECTCOUNTS(); }; break;
    default: break;
    }
    if (!list)
        return false;
    const MrDelNDRecord line = DELND();
    const MrDelNHRecord note = DELNH();
    const int saved = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    GLOBALRESPONSE() = 0;
    list();
    GLOBALREQUEST() = saved;
    DELND() = line;
    DELNH() = note;
    const bool chosen = GLOBALRESPONSE() == ResponseCompleted;
    GLOBALRESPONSE() = 0;
    if (!chosen)
        return false;
    QString chosenCode;
    switch (code) {
    case LandCode: chosenCode = textOf(LAND().LandCode); break;
    case StoreCode: chosenCode = textOf(PSTORE().StoreCode); break;
    case CropCode: chosenCode = textOf(CROP().CropCode); break;
    case VarietyCode: chosenCode = textOf(CROPV().VarietyCode); break;
    case GradeCode: chosenCode = textOf(GRADE().GradeCode); break;
    case PackCode: chosenCode = textOf(PACK().PackCode); break;
    case CountCode: chosenCode = textOf(CNT().CountCode); break;
    default: break;
    }
    w.setValue(entryOf(code), chosenCode);
    return true;
}

bool EditDeliveryDetailWindow::validate(int code, bool required, bool *told)
{
    rt::Window &w = *m_window;
    const int entry = entryOf(code);
    if (!w.isEnabled(entry))
        return true;
    QString typed = w.value(entry).toString().trimmed();
    if (typed.isEmpty()) {
        // No code: no record of it either, so its description goes too.
        clearCode(code);
        showDescriptions();
        if (required) {
            refuse(code, typed);
            if (told)
                *told = true;
            return false;
        }
        if (code == LandCode && DELNH().TranCode == 0)
            enableStore(true);
        return true;
    }
    const QString crop = w.value(entryOf(CropCode)).toString().trimmed();
    const QString pack = w.value(entryOf(PackCode)).toString().trimmed();
    const quint32 held = heldNumber(code);
    // What names the record: its code, and for a pack or count the crop (and pack) it is of.
    const auto namedBy = [&](const QString &c) {
        return code == PackCode    ? crop + QLatin1Char('\n') + c
               : code == CountCode ? crop + QLatin1Char('\n') + pack + QLatin1Char('\n') + c
                                   : c;
    };
    bool found = false;
    if (code == CountCode) {
        ACCESS_MrCount().file().clearBuffer();
        putText(CNT().CropCode, crop);
        putText(CNT().PackCode, pack);
        putText(CNT().CountCode, typed);
        found = ACCESS_MrCount().tryFetch(CNT_KEYCROPPACKCOUNT);
    } else {
        found = readCode(code, typed);
    }
    if (!found) {
        if (!lookUp(code)) {
            w.select(entry);
            return false;
        }
        typed = w.value(entry).toString().trimmed();
    }
    switch (code) {
    case LandCode:
        if (readCode(code, typed)) {
            DELND().LandNumber = LAND().LandNumber;
            DELND().FarmNumber = LAND().FarmNumber;
            DELND().StoreNumber = 0;
            w.setValue(Store, QString());
            enableStore(false);
        }
        break;
    case StoreCode:
        if (readCode(code, typed))
            DELND().StoreNumber = PSTORE().StoreNumber;
        break;
    case CropCode:
        if (readCode(code, typed)) {
            DELND().CropNumber = CROP().CropNumber;
            cropRules();
        }
        break;
    case VarietyCode:
        if (readCode(code, typed))
            DELND().VarietyNumber = CROPV().VarietyNumber;
        break;
    case GradeCode:
        if (readCode(code, typed)) {
            // A crop takes only its own grades, as a pallet does: another crop's grade is
            // refused with the pallet's warning and its entry blanked.
            if (DELND().CropNumber != 0 && !zrv01::trade::gradeIsForCrop(GRADE().CropNumber, DELND().CropNumber)) {
                rt::message(zrv01::trade::gradeNotForCrop(), inLanguage("Warning!", "Waarskuwing!"),
                            rt::MessageIcon::Exclamation);
                DELND().GradeNumber = 0;
                w.setValue(entry, QString());
                showDescriptions();
                w.select(entry);
                if (told)
                    *told = true;
                return false;
            }
            DELND().GradeNumber = GRADE().GradeNumber;
        }
        break;
    case PackCode:
        // The pack of the line's crop; a code that only another crop has gives no pack.
        ACCESS_MrPack().file().clearBuffer();
        putText(PACK().CropCode, crop);
        putText(PACK().PackCode, typed);
        if (ACCESS_MrPack().tryFetch(PACK_KEYCROPPACK)) {
            DELND().PackNumber = PACK().PackNumber;
            DELND().ItemNumber = PACK().ItemNumber;
        } else {
            DELND().PackNumber = 0;
            DELND().ItemNumber = 0;
        }
        break;
    case CountCode:
        ACCESS_MrCount().file().clearBuffer();
        putText(CNT().CropCode, crop);
        putText(CNT().PackCode, pack);
        putText(CNT().CountCode, typed);
        if (ACCESS_MrCount().tryFetch(CNT_KEYCROPPACKCOUNT))
            DELND().CountNumber = CNT().CountNumber;
        break;
    default: break;
    }
    showDescriptions();
    // The same code now names another record than the one the line took: the one chosen was
    // deleted at another station and its code entered again. Said before anything is saved; the
    // form shows the record the code names now.
    if (held != 0 && heldNumber(code) != held && namedBy(typed).compare(m_chosen[code], Qt::CaseInsensitive) == 0) {
        rt::message(replacedText(code, typed), inLanguage("Record was not saved", "Rekord is nie gestoor nie"),
                    rt::MessageIcon::Exclamation);
        w.select(entry);
        if (told)
            *told = true;
        return false;
    }
    m_chosen[code] = namedBy(typed);
    return true;
}

quint32 EditDeliveryDetailWindow::heldNumber(int code) const
{
    switch (code) {
    case LandCode: return DELND().LandNumber;
    case StoreCode: return DELND().StoreNumber;
    case CropCode: return DELND().CropNumber;
    case VarietyCode: return DELND().VarietyNumber;
    case GradeCode: return DELND().GradeNumber;
    case PackCode: return DELND().PackNumber;
    case CountCode: return quint32(DELND().CountNumber);
    default: return 0;
    }
}

// "The grade G1 was deleted by another station.", as the record layer names a record gone; the
// entry's prompt names it where the layer has no noun for its file.
QString EditDeliveryDetailWindow::replacedText(int code, const QString &typed) const
{
    rt::FileManager *const parents[CodeCount] = {&ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrCrop(), &ACCESS_MrCropV(),
                                                 &ACCESS_MrGrade(), &ACCESS_MrPack(), &ACCESS_MrCount()};
    const rt::FileDecl &lines = ACCESS_MrDelND().file().decl();
    const rt::RecordFile &parent = parents[code]->file();
    for (const rt::Reference &r : rt::referencesOf(lines))
        if (r.parent == &parent.decl())
            return rt::referenceGoneText(lines, r, reinterpret_cast<const unsigned char *>(&DELND()), parent.buffer());
    QString field = m_window->text(entryOf(code) - 1).remove(QLatin1Char('&'));
    field = field.left(field.indexOf(QLatin1String(".:")) < 0 ? field.size() : field.indexOf(QLatin1String(".:"))).trimmed();
    return inLanguage("The %1 %2 was changed or deleted by another station.",
                      "Die %1 %2 is deur 'n ander werkstasie verander of geskrap.")
        .arg(field, typed);
}

void EditDeliveryDetailWindow::clearCode(int code)
{
    switch (code) {
    case LandCode: DELND().LandNumber = 0; break;
    case StoreCode: DELND().StoreNumber = 0; break;
    case CropCode: DELND().CropNumber = 0; break;
    case VarietyCode: DELND().VarietyNumber = 0; break;
    case GradeCode: DELND().GradeNumber = 0; break;
    case PackCode:
        DELND().PackNumber = 0;
        DELND().ItemNumber = 0;
        break;
    case CountCode: DELND().CountNumber = 0; break;
    default: break;
    }
}

void EditDeliveryDetailWindow::refuse(int code, const QString &typed)
{
    rt::Window &w = *m_window;
    // The field as its prompt names it, in the window's language: "Co&unt Code .:" -> "Count Code".
    QString field = w.text(entryOf(code) - 1).remove(QLatin1Char('&'));
    field = field.left(field.indexOf(QLatin1String(".:")) < 0 ? field.size() : field.indexOf(QLatin1String(".:"))).trimmed();
    const QString text = typed.isEmpty()
                             ? inLanguage("The %1 must be filled in for this crop.", "Die %1 moet vir hierdie gewas ingevul word.")
                                   .arg(field)
                             : inLanguage("There is no %1 \"%2\" for this line.", "Daar is geen %1 \"%2\" vir hierdie lyn nie.")
                                   .arg(field, typed);
    rt::message(text, w.caption(), rt::MessageIcon::Exclamation);
    w.select(entryOf(code));
}

// The crop in the MrCrop buffer decides the pack and count fields and the moisture.
void EditDeliveryDetailWindow::cropRules()
{
    rt::Window &w = *m_window;
    const bool packs = CROP().ThisCropUsesPackCodes != 0;
    const bool counts = packs && CROP().ThisCropUsesCounts != 0;
    m_required[PackCode] = packs;
    m_required[CountCode] = counts;
    w.setEnabled(Pack, packs);
    w.setEnabled(Count, counts);
    w.setEnabled(PackButton, packs);
    w.setEnabled(CountButton, counts);
    // A greyed field says why it takes nothing.
    const QString noPackaging = inLanguage("This crop is not marked \"This crop uses packaging\".",
                                           "Hierdie gewas is nie gemerk \"Hierdie gewas gebruik verpakking\" nie.");
    w.setTip(Pack, packs ? QString() : noPackaging);
    w.setTip(Count, counts  ? QString()
                    : packs ? inLanguage("This crop is not marked \"This Crop uses counts\".",
                                         "Hierdie gewas is nie gemerk \"Hierdie gewas gebruik tellings\" nie.")
                            : noPackaging);
    if (!counts) {
        w.setValue(Count, QString());
        DELND().CountNumber = 0;
    }
    if (!packs) {
        w.setValue(Pack, QString());
        DELND().PackNumber = 0;
        DELND().ItemNumber = 0;
    }
    const bool moisture = !standardMoisture().isZero();
    w.setEnabled(Moisture, moisture);
    if (!moisture) {
        DELND().OwnMoisture = 0;
        w.setValue(Moisture, QVariant::fromValue(rt::Decimal::fromInt(0)));
    }
}

// Land or pack store, as the note's delivery type says.
void EditDeliveryDetailWindow::sourceFields()
{
    rt::Window &w = *m_window;
    const bool store = DELNH().TranCode == 1;
    if (store) {
        DELND().LandNumber = 0;
        w.setValue(Land, QString());
    } else if (DELND().LandNumber != 0) {
        DELND().StoreNumber = 0;
        w.setValue(Store, QString());
    }
    w.setEnabled(Land, !store);
    w.setEnabled(LandButton, !store);
    enableStore(store || w.value(Land).toString().trimmed().isEmpty());
}

void EditDeliveryDetailWindow::enableStore(bool on)
{
    m_window->setEnabled(Store, on);
    m_window->setEnabled(StoreButton, on);
}

// The codes of the numbers the line holds.
void EditDeliveryDetailWindow::showCodes()
{
    rt::Window &w = *m_window;
    auto show = [&w](int code, rt::FileManager &file, int key, const std::function<void()> &set,
                     const std::function<QString()> &text) {
        file.file().clearBuffer();
        set();
        w.setValue(entryOf(code), file.tryFetch(key) ? text() : QString());
    };
    const MrDelNDRecord line = DELND();
    show(LandCode, ACCESS_MrLand(), LAND_LANDNUMBERKEY, [&] { LAND().LandNumber = line.LandNumber; },
         [] { return textOf(LAND().LandCode); });
    show(StoreCode, ACCESS_MrPStore(), PSTORE_STORENUMBERKEY, [&] { PSTORE().StoreNumber = line.StoreNumber; },
         [] { return textOf(PSTORE().StoreCode); });
    show(VarietyCode, ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = line.VarietyNumber; },
         [] { return textOf(CROPV().VarietyCode); });
    show(GradeCode, ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = line.GradeNumber; },
         [] { return textOf(GRADE().GradeCode); });
    show(PackCode, ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = line.PackNumber; },
         [] { return textOf(PACK().PackCode); });
    show(CountCode, ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = line.CountNumber; },
         [] { return textOf(CNT().CountCode); });
    show(CropCode, ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [&] { CROP().CropNumber = line.CropNumber; },
         [] { return textOf(CROP().CropCode); });
    // The records shown are the ones the line took.
    const QString crop = w.value(entryOf(CropCode)).toString().trimmed();
    const QString pack = w.value(entryOf(PackCode)).toString().trimmed();
    for (int code = 0; code < CodeCount; ++code) {
        const QString shown = w.value(entryOf(code)).toString().trimmed();
        m_chosen[code] = code == PackCode    ? crop + QLatin1Char('\n') + shown
                         : code == CountCode ? crop + QLatin1Char('\n') + pack + QLatin1Char('\n') + shown
                                             : shown;
    }
}

// The descriptions beside the codes, read by the numbers the line holds.
void EditDeliveryDetailWindow::showDescriptions()
{
    rt::Window &w = *m_window;
    const MrDelNDRecord line = DELND();
    auto show = [&w](int display, rt::FileManager &file, int key, const std::function<void()> &set,
                     const std::function<QString()> &text) {
        const QByteArray kept(reinterpret_cast<const char *>(file.file().buffer()), file.file().decl().recordSize);
        file.file().clearBuffer();
        set();
        w.setValue(display, file.tryFetch(key) ? text() : QString());
        std::memcpy(file.file().buffer(), kept.constData(), size_t(kept.size()));
    };
    show(LandName, ACCESS_MrLand(), LAND_LANDNUMBERKEY, [&] { LAND().LandNumber = line.LandNumber; },
         [] { return textOf(LAND().Description); });
    show(StoreName, ACCESS_MrPStore(), PSTORE_STORENUMBERKEY, [&] { PSTORE().StoreNumber = line.StoreNumber; },
         [] { return textOf(PSTORE().Description); });
    show(CropName, ACCESS_MrCrop(), CROP_CROPNUMBERKEY, [&] { CROP().CropNumber = line.CropNumber; },
         [] { return textOf(CROP().Description); });
    show(VarietyName, ACCESS_MrCropV(), CROPV_VARIETYNUMBERKEY, [&] { CROPV().VarietyNumber = line.VarietyNumber; },
         [] { return textOf(CROPV().Description); });
    show(GradeName, ACCESS_MrGrade(), GRADE_GRADENUMBERKEY, [&] { GRADE().GradeNumber = line.GradeNumber; },
         [] { return textOf(GRADE().Description); });
    show(PackName, ACCESS_MrPack(), PACK_PACKNUMBERKEY, [&] { PACK().PackNumber = line.PackNumber; },
         [] { return textOf(PACK().Description); });
    show(CountName, ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = line.CountNumber; },
         [] { return textOf(CNT().Description); });
    show(CountSize, ACCESS_MrCount(), CNT_KEYCOUNTNUMBER, [&] { CNT().CountNumber = line.CountNumber; },
         [] { return textOf(CNT().SizeCode); });
}

void EditDeliveryDetailWindow::fillFromMemo()
{
    DELND().LandNumber = MEMO().LandNumber;
    DELND().StoreNumber = MEMO().StoreNumber;
    DELND().CropNumber = MEMO().CropNumber;
    DELND().VarietyNumber = MEMO().VarietyNumber;
    DELND().GradeNumber = MEMO().GradeNumber;
    DELND().PackNumber = MEMO().PackNumber;
    DELND().CountNumber = MEMO().CountNumber;
    showCodes();
    cropRules();
    showCodes();   // the crop rules may have blanked what the crop does not use
    sourceFields();
    showDescriptions();
    m_window->select(Land);
}

// A new line of the series: the note's number and date, and the codes and quantity of the line
// before (none for the first).
void EditDeliveryDetailWindow::primeLine()
{
    rt::Window &w = *m_window;
    DELND().HAutoNumber = DELNH().HAutoNumber;
    std::memcpy(DELND().DNNumber, DELNH().DNNumber, sizeof DELND().DNNumber);
    DELND().DNDate = DELNH().DNDate;
    if (readCode(LandCode, w.value(Land).toString().trimmed())) {
        DELND().LandNumber = LAND().LandNumber;
        DELND().FarmNumber = LAND().FarmNumber;
    }
    if (readCode(StoreCode, w.value(Store).toString().trimmed()))
        DELND().StoreNumber = PSTORE().StoreNumber;
    if (readCode(VarietyCode, w.value(Variety).toString().trimmed()))
        DELND().VarietyNumber = CROPV().VarietyNumber;
    if (readCode(GradeCode, w.value(Grade).toString().trimmed()))
        DELND().GradeNumber = GRADE().GradeNumber;
    if (readCode(PackCode, w.value(Pack).toString().trimmed())) {
        DELND().PackNumber = PACK().PackNumber;
        DELND().ItemNumber = PACK().ItemNumber;
    }
    if (readCode(CropCode, w.value(Crop).toString().trimmed()))
        DELND().CropNumber = CROP().CropNumber;
    if (const QString count = w.value(Count).toString().trimmed(); !count.isEmpty()) {
        ACCESS_MrCount().file().clearBuffer();
        putText(CNT().CropCode, w.value(Crop).toString().trimmed());
        putText(CNT().PackCode, w.value(Pack).toString().trimmed());
        putText(CNT().CountCode, count);
        if (ACCESS_MrCount().tryFetch(CNT_KEYCROPPACKCOUNT))
            DELND().CountNumber = CNT().CountNumber;
    }
    DELND().QtyLoaded = m_carried;
    DELND().OwnMoisture = 0;
    m_openingQuantity = 0;
    m_openingPack = 0;
    m_openingMoisture = 0;
    w.setValue(Loaded, QVariant::fromValue(rt::Decimal::fromDouble(m_carried, 3)));
    w.setValue(Moisture, QVariant::fromValue(rt::Decimal::fromInt(0)));
}

// Converts (when entered), moves the stock, prices the transport and writes the line with the
// amount due of the reconciliation linking it, all or nothing. `typed` is the quantity as the
// user left it.
bool EditDeliveryDetailWindow::save(double typed)
{
    const MrDelNDRecord before = DELND();
    rt::Transaction transaction;
    if (!transaction.begin(1, {&ACCESS_MrDelND().file(), &ACCESS_MrItem().file()})) {
        reportTransactionError(rt::ThreadContext::current().errorText());
        return false;
    }
    // The line goes only under its note as the note form has it on file: another station may have
    // deleted the note, and another note may carry its auto-number since. The note is read, not
    // written: the line's write leaves it as it is.
    if (QString refusal, failure; !lineNoteOnFile(&refusal, &failure)) {
        transaction.rollback();
        DELND() = before;
        if (!failure.isEmpty())
            reportTransactionError(failure);
        else
            rt::message(refusal, inLanguage("Warning!", "Waarskuwing!"), rt::MessageIcon::Exclamation);
        return false;
    }
    const bool entered = m_request == RequestInsert || typed != m_openingQuantity
                         || DELND().OwnMoisture != m_openingMoisture;
    if (entered) {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = DELND().CropNumber;
        const rt::Decimal standard =
            ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY) ? standardMoisture() : rt::Decimal::fromInt(0);
        bool converted = false;
        const double mass = zrv01::trade::moistureConverted(typed, DELND().OwnMoisture, standard, &converted);
        if (converted) {
            DELND().ConvMass = mass;
            DELND().QtyLoaded = mass;
        }
    }
    QString why;
    bool written = true;
    // The stock the line holds now, given back before its new quantity is taken.
    quint32 heldPack = m_openingPack;
    double heldQuantity = m_openingQuantity;
    if (m_request != RequestInsert) {
        // Over the line as this form read it: what another station stored in it meanwhile (a sales
        // advice's sold and income, a change of its own) stays, and only what this form changed is
        // written. What follows from the figures (the stock it holds, its short, its transport) is
        // worked out from that merged line, never beside it.
        const MrDelNDRecord entries = DELND();
        rt::RecordFile &file = ACCESS_MrDelND().file();
        written = rt::takeStoredChanges(file, m_readAt, m_read);
        if (written) {
            const auto *stored = reinterpret_cast<const MrDelNDRecord *>(file.savedRecord().constData());
            heldPack = stored->PackNumber;
            heldQuantity = stored->QtyLoaded;
        } else {
            DELND() = entries;
            if (file.errorCode() == rt::fileerror::NotFound) {
                why = inLanguage("Another station deleted this line, so your entries cannot be saved to it. Choose "
                                 "Cancel to close the form.",
                                 "'n Ander werkstasie het hierdie lyn geskrap, dus kan u inskrywings nie daarin gestoor "
                                 "word nie. Kies Kanselleer om die vorm toe te maak.");
                // A refusal of the change by another station, said as such.
                rt::ThreadContext::current().setError(rt::fileerror::ChangedByOther, why, file.label());
            }
        }
    }
    written = written && zrv01::trade::movePackagingStock(heldPack, heldQuantity, +1)
              && zrv01::trade::movePackagingStock(DELND().PackNumber, DELND().QtyLoaded, -1);
    if (written && m_request != RequestInsert) {
        // A line its sales advices account for is short what it loaded less what they account
        // for, as re-posting keeps it, so its short follows a changed quantity at once.
        AdviceTotals advices;
        written = ACCESS_MrSAdv().useFile() && sumAdvices(DELND().ItemAutoNumber, &advices);
        if (written && advices.count > 0)
            DELND().QtyShort = DELND().QtyLoaded - advices.accounted();
    }
    if (written) {
        TRANSPORTTARIFF();
        if (m_request == RequestInsert) {
            const MrDelNDRecord line = DELND();
            written = ACCESS_MrDelND().tryInsert();
            DELND() = line;
        } else {
            written = ACCESS_MrDelND().tryUpdate();
        }
    }
    // A line a transport reconciliation links: its new transport is in that one's amount due.
    if (written && DELND().ReconNumber != 0)
        written = zrv01::trade::rewriteAmountsDue({qint32(DELND().ReconNumber)}, &why);
    if (!written || !transaction.commit()) {
        if (why.isEmpty())
            why = rt::ThreadContext::current().errorText();
        transaction.rollback();
        DELND() = before;
        reportTransactionError(why);
        return false;
    }
    return true;
}

void EditDeliveryDetailWindow::ok()
{
    rt::Window &w = *m_window;
    if (m_request == RequestView) {
        w.close(ResponseCompleted);
        return;
    }
    for (int code = 0; code < CodeCount; ++code)
        if (m_required[code] && w.isEnabled(entryOf(code)) && w.value(entryOf(code)).toString().trimmed().isEmpty()) {
            clearCode(code);
            showDescriptions();
            refuse(code, QString());
            return;
        }
    for (int code = 0; code < CodeCount; ++code)
        if (bool told = false; !validate(code, m_required[code], &told)) {
            // A code that matches nothing and whose list was left without a choice; a code
            // refused for another reason was told once already.
            if (const QString typed = w.value(entryOf(code)).toString().trimmed(); !told && !typed.isEmpty())
                refuse(code, typed);
            return;
        }
    // The entries show the stored figures to their picture's decimals; unchanged there, the
    // stored figures stand as they are.
    double typed = numberOf(w.value(Loaded));
    if (m_request != RequestInsert && std::abs(typed - m_openingQuantity) < 0.0005)
        typed = m_openingQuantity;
    float moisture = float(numberOf(w.value(Moisture)));
    if (m_request != RequestInsert && std::abs(moisture - m_openingMoisture) < 0.05f)
        moisture = m_openingMoisture;
    DELND().QtyLoaded = typed;
    DELND().OwnMoisture = moisture;
    // Every new line says it is saved and that the form stays open for more; a change does not.
    if (m_request == RequestInsert)
        rt::message(inLanguage("This record is now going to be saved, you may continue entering| more detail if you wish "
                               "...||Click the Cancel button, or strike the Esc key, when finished",
                               "Hierdie rekord gaan nou gestoor word, u sal nou nog meer |detail kan insleutel indien u "
                               "wil...||Druk die Kanselleer knoppie, of die Esc sleutel, wanneer u klaar is"),
                    inLanguage("Information", "Inligting"), rt::MessageIcon::Information);
    if (!save(typed))
        return;
    w.rememberHistory();
    m_saved = true;
    if (m_request != RequestInsert) {
        w.close(ResponseCompleted);
        return;
    }
    // The note's list of lines shows the line just saved; then the next line of the series.
    rt::Browse::refreshAsking(ACCESS_MrDelND().file(), ACCESS_MrDelND().file().position());
    m_carried = typed;
    // Nothing is written for it until its OK.
    ACCESS_MrDelND().primeRecord();
    primeLine();
    w.setResponse(ResponseCompleted);
    showDescriptions();
    w.markUnchanged();
    w.select(Memo);
}

void EditDeliveryDetailWindow::cancel()
{
    m_window->close(m_saved ? ResponseCompleted : ResponseCancelled);
}

int EditDeliveryDetailWindow::run()
{
    m_request = GLOBALREQUEST();
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    WindowFiles files({&ACCESS_MrLand(), &ACCESS_MrPStore(), &ACCESS_MrCrop(), &ACCESS_MrCropV(), &ACCESS_MrGrade(),
                       &ACCESS_MrPack(), &ACCESS_MrCount(), &ACCESS_MrMemo(), &ACCESS_MrPackItem(), &ACCESS_MrItem(),
                       &ACCESS_MrTranCo(), &ACCESS_MrVat()},
                      &RELATE_MrDelND());
    if (!files.ok())
        return WindowFiles::notOpened();
    const std::unique_ptr<rt::Window> window = declare();
    rt::Window &w = *window;
    m_window = &w;
    if (m_request != RequestInsert) {
        m_read = QByteArray(reinterpret_cast<const char *>(&DELND()), sizeof(MrDelNDRecord));
        m_readAt = ACCESS_MrDelND().file().position();
        m_openingQuantity = DELND().QtyLoaded;
        m_openingPack = DELND().PackNumber;
        m_openingMoisture = DELND().OwnMoisture;
    }
    w.setHistory({Loaded, Moisture});
    const auto memoList = exportedProcedure(DELNH().TranCode == 1 ? "SELECTMEMOSTORES" : "SELECTMEMOLANDS");

    w.addAfterOpenHook([&](rt::Window &win) {
        if (m_request == RequestInsert) {
            primeLine();
            cropRules();
        } else if (m_request != RequestView) {
            showCodes();
            ACCESS_MrCrop().file().clearBuffer();
            CROP().CropNumber = DELND().CropNumber;
            if (ACCESS_MrCrop().tryFetch(CROP_CROPNUMBERKEY))
                cropRules();
            win.setValue(Loaded, QVariant::fromValue(rt::Decimal::fromDouble(DELND().QtyLoaded, 3)));
            win.setValue(Moisture, QVariant::fromValue(rt::Decimal::fromDouble(DELND().OwnMoisture, 1)));
        } else {
            win.setValue(Loaded, QVariant::fromValue(rt::Decimal::fromDouble(DELND().QtyLoaded, 3)));
            win.setValue(Moisture, QVariant::fromValue(rt::Decimal::fromDouble(DELND().OwnMoisture, 1)));
            for (int c = 1; c <= Moisture; ++c)
                if (win.type(c) == rt::ControlType::Entry || win.type(c) == rt::ControlType::Button)
                    win.setEnabled(c, false);
        }
        if (m_request != RequestView)
            sourceFields();
        win.setEnabled(MemoButton, bool(memoList) && m_request != RequestView);
        showDescriptions();
        win.markUnchanged();
    });
    for (int code = 0; code < CodeCount; ++code) {
        w.setEnterAcceptsEntry(entryOf(code));
        w.on(rt::Event::Accepted, entryOf(code), [this, code] { (void)validate(code, false); });
        w.on(rt::Event::Accepted, entryOf(code) + 1, [this, code] {
            if (lookUp(code))
                (void)validate(code, false);
        });
    }
    w.setEnterAcceptsEntry(Memo);
    w.on(rt::Event::Accepted, Memo, [&] {
        const QString word = w.value(Memo).toString().trimmed();
        if (word.isEmpty())
            return;
        ACCESS_MrMemo().file().clearBuffer();
        putText(MEMO().MemoWord, word);
        if (ACCESS_MrMemo().tryFetch(MEMO_MEMOWORDKEY))
            fillFromMemo();
        else if (memoList)
            w.post(rt::Event::Accepted, MemoButton);
    });
    w.on(rt::Event::Accepted, MemoButton, [&] {
        if (!memoList)
            return;
        const MrDelNDRecord line = DELND();
        const int saved = GLOBALREQUEST();
        GLOBALREQUEST() = RequestSelect;
        GLOBALRESPONSE() = 0;
        memoList();
        GLOBALREQUEST() = saved;
        DELND() = line;
        if (GLOBALRESPONSE() == ResponseCompleted) {
            w.setValue(Memo, textOf(MEMO().MemoWord));
            fillFromMemo();
        } else {
            w.setValue(Memo, QString());
        }
        GLOBALRESPONSE() = 0;
    });
    w.on(rt::Event::Accepted, Ok, [this] { ok(); });
    w.on(rt::Event::Accepted, Cancel, [this] { cancel(); });
    w.addEventFilter([this](rt::Window &, const rt::WindowEvent &e) {
        if (e.event != rt::Event::CloseWindow)
            return true;
        if (m_request == RequestView || rt::mayLeaveForm(*m_window))
            cancel();
        return false;
    });
    const int answer = w.ask();
    return files.close(m_saved ? ResponseCompleted : answer);
}

} // namespace

std::unique_ptr<rt::Window> editDeliveryDetailWindow()
{
    return declare();
}

} // namespace zrv05

void EDITDELIVERYDETAIL()
{
    zrv05::EditDeliveryDetailWindow().run();
}
