// The sales report windows; see saleswindows.h.
#include "analysis/saleswindows.h"

#include "analysis/agentrange.h"
#include "analysis/salesanalysisreport.h"
#include "analysis/salesreports.h"
#include "analysis/zrv03library.h"
#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/dictionary/workfile.h"
#include "base/services/workfilewriter.h"
#include "lookups/lookupprocedures.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"

namespace zrv03 {

namespace {

// Runs the windows in which the user sets the ranges of the sales reports. A PRN procedure builds
// a window and runs it; the overrides of ParameterWindow then pass the chosen values to a fill
// function, which writes the work file, and to the print procedure that reads it. The range
// windows do the whole fill in finishFill, since their fills take the full range at once, while
// the analysis window fills in fillFor for the agent in the AGENT buffer. Selection lists hand
// back their choice through the shared record buffers, so it is copied out as soon as the list
// closes.
QString padded(const QString &code)
{
    return code.leftJustified(4, QLatin1Char(' '), true);
}

// N comes from the array type of the field, so the length cannot disagree with the field, and a
// plain pointer does not compile.
template<size_t N>
QString clipped(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// Calls a selection list as a look-up; true when the user chose a record.
bool chooseFrom(void (*list)())
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    // The request belongs to the whole thread, so the earlier value is put back once the list has
    // closed; otherwise later code on the thread would still find Select.
    const int request = thread.globalRequest;
    thread.globalRequest = rt::request::Select;
    list();
    thread.globalRequest = request;
    return thread.globalResponse == rt::response::Completed;
}

rt::ControlDecl lookupButton(const QString &use, const QString &tip, QRect at)
{
    rt::ControlDecl b{rt::ControlType::Button, use, QStringLiteral("...")};
    b.icon = QStringLiteral("Find.ico");
    b.tip = tip;
    b.at = at;
    return b;
}

zrv01::RangeMaster blankRange(zrv01::RangeMaster master)
{
    master.openBlank = true;
    return master;
}

// The crop range of the sales windows opens blank and takes typed codes as typed.
zrv01::RangeMaster cropRangeAsTyped()
{
    zrv01::RangeMaster crops = blankRange(cropRange());
    crops.fromPrompt = QStringLiteral("From Crop .:");
    crops.toPrompt = QStringLiteral("To Crop .:");
    return crops;
}

} // namespace

// The accounting flag settles the window's name, its files, the fill and the report; the caption,
// the agent range and the controls are the same either way.
SalesRangeWindow::SalesRangeWindow(bool accounting)
    : ParameterWindow(accounting ? QStringLiteral("PrnSalesPayments") : QStringLiteral("PrnSalesDates"),
                      QStringLiteral("Sales between dates"),
                      agentRange(),
                      accounting ? std::vector<rt::FileManager *>{&ACCESS_MrW50(), &ACCESS_MrSAdv(), &ACCESS_MrPayH(),
                                                                  &ACCESS_MrPayD(), &ACCESS_MrPayC(), &ACCESS_MrDelNH(),
                                                                  &ACCESS_MrCrop()}
                                 : std::vector<rt::FileManager *>{&ACCESS_MrW50(), &ACCESS_MrSAdv(), &ACCESS_MrCrop(),
                                                                  &ACCESS_MrDelNH()},
                      QSize(282, 136))
    , m_accounting(accounting)
{
    using rt::ControlType;
    const int top = OptionsTop;
    add({.type = ControlType::Prompt, .text = QStringLiteral("From Crop .:"), .at = {8, top + 1, 62, 10}});
    // The constants in the header depend on the order of the add calls: prompt 13, entry 14,
    // button 15 and description 16, then 17 to 20 for the To crop. A control added in between
    // shifts the later numbers, and the handlers and setValue calls would reach the wrong control.
    const int from = add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:FromCrop"),
                          .picture = QStringLiteral("@s4"), .at = {72, top, 30, 12}});
    add(lookupButton(QStringLiteral("?Button5"), QString(), {104, top - 1, 16, 14}));
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:FromCropDesc"), .picture = QStringLiteral("@s25"),
         .at = {124, top, 150, 12}, .readOnly = true});
    add({.type = ControlType::Prompt, .text = QStringLiteral("To Crop .:"), .at = {8, top + 19, 62, 10}});
    const int to = add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:ToCrop"),
                        .picture = QStringLiteral("@s4"), .at = {72, top + 18, 30, 12}});
    add(lookupButton(QStringLiteral("?Button6"), QString(), {104, top + 17, 16, 14}));
    add({.type = ControlType::Entry, .useName = QStringLiteral("?LOC:ToCropDesc"), .picture = QStringLiteral("@s25"),
         .at = {124, top + 18, 150, 12}, .readOnly = true});
    // Stops a debug build when the two entries no longer have the numbers of the header; the
    // buttons and descriptions are not tested and depend on the same order.
    Q_ASSERT(from == FromCrop && to == ToCrop);
    finishControls(top + 40);
    if (!accounting)
        sayWhenNothingToPrint();
    on(rt::Event::Accepted, FromCropLookup, [this] { lookUpCrop(true); });
    on(rt::Event::Accepted, ToCropLookup, [this] { lookUpCrop(false); });
    on(rt::Event::OpenWindow, 0, [this] { fillCrops(); });
}

// The crop range opens on the first and the last crop, as every range of a report form does.
void SalesRangeWindow::fillCrops()
{
    rt::RecordFile &file = ACCESS_MrCrop().file();
    file.clearBuffer();
    file.set(CROP_CROPCODEKEY);
    if (file.next()) {
        setValue(FromCrop, clipped(CROP().CropCode));
        setValue(FromCropDesc, clipped(CROP().Description));
        // Setting the key again lets previous start from the end of the crops instead of from the
        // crop just read. With a single crop both ends show the same code; with none the entries
        // stay as they were.
        file.set(CROP_CROPCODEKEY);
        if (file.previous()) {
            setValue(ToCrop, clipped(CROP().CropCode));
            setValue(ToCropDesc, clipped(CROP().Description));
        }
    }
    // Without this CROP would still hold the last crop after the window has opened.
    file.clearBuffer();
}

void SalesRangeWindow::lookUpCrop(bool from)
{
    // Leaving the list without a choice keeps the code, the description and the focus as they are.
    if (!chooseFrom(SELECTCROPS))
        return;
    setValue(from ? FromCrop : ToCrop, clipped(CROP().CropCode));
    setValue(from ? FromCropDesc : ToCropDesc, clipped(CROP().Description));
    // The focus moves on to what is still to be done: from the From crop to the To crop, and from
    // there to the print button.
    select(from ? ToCrop : printButton());
}

SalesRange SalesRangeWindow::range() const
{
    // The crop codes are brought to four characters: "A" gets three blanks, and an empty entry
    // becomes four blanks instead of an empty string.
    return {.start = startDate(), .end = endDate(), .fromAgent = fromCode(), .toAgent = toCode(),
            .fromCrop = padded(value(FromCrop).toString()), .toCrop = padded(value(ToCrop).toString())};
}

bool SalesRangeWindow::finishFill()
{
    bool cancelled = false;
    // Passes the answer of keepAlive on and remembers it. When keepAlive gives false, cancelled
    // becomes true and the lambda returns false; when it gives true, cancelled stays false and the
    // fill goes on.
    const KeepAlive alive = [&](int percent) { return (cancelled = !keepAlive(percent)) == false; };
    if (m_accounting ? fillSalesPayments(range(), writer(), alive) : fillSalesDates(range(), writer(), alive))
        return true;
    // The fill returns false both when it fails and when the user cancels, so the flag decides;
    // only a failure is reported.
    if (!cancelled)
        rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

void SalesRangeWindow::printReport()
{
    const SalesRange r = range();
    if (m_accounting)
        PRINTSALESPAYMENTS(r.start, r.end, r.fromCrop, r.toCrop);
    else
        PRINTSALESDATES(r.start, r.end, r.fromAgent, r.toAgent, r.fromCrop, r.toCrop);
}

PrnPaymentsPerCropWindow::PrnPaymentsPerCropWindow()
    : ParameterWindow(QStringLiteral("PrnPaymentsPerCrop"), QStringLiteral("Payments per Crop"), cropRangeAsTyped(),
                      {&ACCESS_MrW50(), &ACCESS_MrSAdv()}, QSize(282, 100))
{
    finishControls(OptionsTop + 4);
}

bool PrnPaymentsPerCropWindow::finishFill()
{
    // The main range of this window is the crop range, so fromCode and toCode are crop codes here
    // and the agent fields stay empty.
    const SalesRange r{.start = startDate(), .end = endDate(), .fromCrop = fromCode(), .toCrop = toCode()};
    bool cancelled = false;
    if (fillPaymentsPerCrop(r, writer(), [&](int percent) { return (cancelled = !keepAlive(percent)) == false; }))
        return true;
    if (!cancelled)
        rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

void PrnPaymentsPerCropWindow::printReport()
{
    PRINTPAYMENTSPERCROP(startDate(), endDate(), fromCode(), toCode());
}

PrnSalesAnalysisWindow::PrnSalesAnalysisWindow()
    : ParameterWindow(QStringLiteral("PrnSalesAnalysis"), QStringLiteral("Print Agent Analysis"), agentRange(),
                      {&ACCESS_MrW50(), &ACCESS_MrDelND(), &ACCESS_MrDelNH(), &ACCESS_MrSAdv(), &ACCESS_MrCrop(),
                       &ACCESS_MrCropV(), &ACCESS_MrGrade()},
                      QSize(282, 154))
{
    using rt::ControlType;
    const struct
    {
        const char *prompt;
        const char *use;
        const char *tip;
    } filters[] = {{"Crop .:", "?Crop", "The description of the crop"},
                   {"Variety .:", "?Variety", "The variety description"},
                   {"Grade .:", "?Grade", "The description"}};
    int y = OptionsTop;
    // A pass adds a prompt, a button and a description, so the buttons become 14, 17 and 20 and
    // the descriptions 15, 18 and 21, as in the header. The table must therefore stay in the order
    // crop, variety, grade.
    for (const auto &f : filters) {
        add({.type = ControlType::Prompt, .text = QString::fromLatin1(f.prompt), .at = {8, y + 1, 62, 10}});
        const int button = add(lookupButton(QString::fromLatin1(f.use), QString(), {104, y - 1, 16, 14}));
        add({.type = ControlType::Entry, .useName = QString::fromLatin1(f.use) + QStringLiteral(":Description"),
             .picture = QStringLiteral("@s25"), .tip = QString::fromLatin1(f.tip), .at = {124, y, 150, 12},
             .readOnly = true});
        // The number is captured by value, because the local variable is gone by the time the
        // handler runs.
        on(rt::Event::Accepted, button, [this, button] { choose(button); });
        y += 18;
    }
    finishControls(y + 4);
    keepOpenAfterPrint();
}

// The variety and grade lists show those of the crop chosen last, whatever the report looked up since.
void PrnSalesAnalysisWindow::choose(int button)
{
    // CROP may hold another record by now, as the window stays open after printing. The result of
    // the fetch is not looked at, so the list opens even when no crop was chosen and the number is
    // 0.
    if (button != CropButton) {
        ACCESS_MrCrop().file().clearBuffer();
        CROP().CropNumber = m_filter.crop;
        (void)ACCESS_MrCrop().fetch(CROP_CROPNUMBERKEY);
    }
    switch (button) {
    case CropButton:
        // The filter number and the description shown change together, and a cancelled list leaves
        // both untouched.
        if (chooseFrom(SELECTCROPS)) {
            m_filter.crop = CROP().CropNumber;
            setValue(CropDesc, clipped(CROP().Description));
        }
        break;
    case VarietyButton:
        if (chooseFrom(SELECTVARIETIES)) {
            m_filter.variety = CROPV().VarietyNumber;
            setValue(VarietyDesc, clipped(CROPV().Description));
        }
        break;
    default:
        if (chooseFrom(SELECTGRADES)) {
            m_filter.grade = GRADE().GradeNumber;
            setValue(GradeDesc, clipped(GRADE().Description));
        }
        break;
    }
    select(button);
}

bool PrnSalesAnalysisWindow::fillFor()
{
    // The dates go into a copy, read afresh on each call, so m_filter holds nothing but the
    // choices of crop, variety and grade; one left at 0 takes them all.
    SalesAnalysisFilter f = m_filter;
    f.start = startDate();
    f.end = endDate();
    if (fillSalesAnalysis(f, writer()))
        return true;
    // This fill takes no progress callback, so there is no cancelled case to tell apart from a
    // failure.
    rt::message(rt::ThreadContext::current().errorText(), caption(), rt::MessageIcon::Hand);
    return false;
}

void PrnSalesAnalysisWindow::printReport()
{
    PRINTSALESANALYSIS(fromCode(), toCode(), startDate(), endDate());
}

} // namespace zrv03

void PRNSALESDATES()
{
    zrv03::SalesRangeWindow window(false);
    (void)window.run(zrv03::GlobalErrors());
}

void PRNSALESPAYMENTS()
{
    zrv03::SalesRangeWindow window(true);
    (void)window.run(zrv03::GlobalErrors());
}

void PRNPAYMENTSPERCROP()
{
    zrv03::PrnPaymentsPerCropWindow window;
    (void)window.run(zrv03::GlobalErrors());
}

void PRNSALESANALYSIS()
{
    // The filter lives in the window object, so crop, variety and grade start at 0 again each time
    // this procedure is called.
    zrv03::PrnSalesAnalysisWindow window;
    (void)window.run(zrv03::GlobalErrors());
}
