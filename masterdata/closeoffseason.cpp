// CLOSEOFFSEASON: the window that closes the season in MrSeas's buffer off for one crop or one
// land. Choosing a crop shuts the land choice for the rest of the window's life, and the other
// way round. Close Off says what it is about to do and asks first; the run itself is one
// transaction on a worker thread (see seasoncloseoff.h), with its progress and Cancel, and only
// one close-off runs on a data set at a time.
#include "masterdata/masterprocedures.h"

#include <cstring>

#include <QDir>
#include <QPointer>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterwindows.h"
#include "masterdata/procedurename.h"
#include "masterdata/seasoncloseoff.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"
#include "runtime/report/progresswindow.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv04 {
namespace {

using rt::inLanguage;

// Turns a fixed-width field into text. N comes from the array type, so no terminator is needed and
// the whole field is read; only trailing blanks go, leading ones stay.
template<size_t N>
QString trimmed(const char (&field)[N])
{
    QString s = QString::fromLatin1(field, int(N));
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The way back from text to a fixed-width field: in upper case, padded with blanks and cut at N
// bytes. Typed "ab1" becomes "AB1 " in a field of four; "abcde" becomes "ABCD".
template<size_t N>
void setCode(char (&field)[N], const QString &code)
{
    const QByteArray bytes = code.trimmed().toUpper().toLatin1();
    // Blanks go in first, so a code shorter than the field leaves no bytes of the former value
    // behind it.
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), qsizetype(N))));
}

// The constructor lays out the controls and prepare() attaches their handlers. A typed code or a
// lookup ends in chosen(), which sets m_crop or m_land; closeOff() turns those and the check boxes
// into options, asks, runs the work and reports.
class CloseOffSeasonWindow final : public rt::Window
{
public:
    // The numbers start at 1 and follow the order of the add() calls in the constructor, prompts
    // included, so Percent is 20. A control added, removed or moved there must be changed here as
    // well, or the handlers reach the wrong control.
    enum Control {
        CropPrompt = 1, CropCode, LookupCrop, CropDescription,
        LandPrompt, LandCode, LookupLand, LandDescription,
        StartPrompt, StartDate, EndPrompt, EndDate,
        Discard, LeaveUnpaid, LeavePayments, LeavePurchases, ClosePackStores,
        CloseOffButton, CancelButton, Percent,
    };

    CloseOffSeasonWindow()
        : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Close Off a Season for either a Crop or a Land"))
    {
        setProcedureName(QStringLiteral("CloseOffSeason"));
        using T = rt::ControlType;
        add({.type = T::Prompt, .text = QStringLiteral("Cro&p .:")});
        add({.type = T::Entry, .useName = QStringLiteral("?LOC:CROPCODE"), .picture = QStringLiteral("@s4")});
        add({.type = T::Button, .useName = QStringLiteral("?LOOKUPCROP"), .text = QStringLiteral("..."), .icon = QStringLiteral("Find.ico"),
             .tip = QStringLiteral("Look up a crop")});
        add({.type = T::Entry, .useName = QStringLiteral("?CROP:DESCRIPTION"), .picture = QStringLiteral("@s25"),
             .tip = QStringLiteral("The description of the crop"), .readOnly = true});
        add({.type = T::Prompt, .text = QStringLiteral("&Land .:")});
        add({.type = T::Entry, .useName = QStringLiteral("?LOC:LANDCODE"), .picture = QStringLiteral("@s4")});
        add({.type = T::Button, .useName = QStringLiteral("?LOOKUPLAND"), .text = QStringLiteral("..."), .icon = QStringLiteral("Find.ico"),
             .tip = QStringLiteral("Look up a Land")});
        add({.type = T::Entry, .useName = QStringLiteral("?LAND:DESCRIPTION"), .picture = QStringLiteral("@s25"),
             .tip = QStringLiteral("A description of the land"), .readOnly = true});
        add({.type = T::Prompt, .text = QStringLiteral("&Starting date to Close from .:")});
        // Both dates are disabled and only show the season's own; options() reads them from the
        // season buffer, not from these entries.
        add({.type = T::Entry, .useName = QStringLiteral("?SEASON:STARTDATE"), .picture = QStringLiteral("@d17"),
             .tip = QStringLiteral("The starting date"), .disabled = true});
        add({.type = T::Prompt, .text = QStringLiteral("&Ending date to Close to .:")});
        add({.type = T::Entry, .useName = QStringLiteral("?SEASON:ENDINGDATE"), .picture = QStringLiteral("@d17"),
             .tip = QStringLiteral("The ending date to close to"), .disabled = true});
        add({.type = T::Check, .useName = QStringLiteral("?LOC:DISCARD"), .text = QStringLiteral("&Discard the season figures"),
             .tip = QStringLiteral("Discard all history")});
        add({.type = T::Check, .useName = QStringLiteral("?LOC:LEAVEUNPAID"), .text = QStringLiteral("Leave &unpaid Delivery Notes"),
             .tip = QStringLiteral("Leave all unpaid delivery notes")});
        add({.type = T::Check, .useName = QStringLiteral("?LOC:LEAVEPAYMENTS"), .text = QStringLiteral("Leave Pa&yments and Costs"),
             .tip = QStringLiteral("Leave all payments and costs")});
        add({.type = T::Check, .useName = QStringLiteral("?LOC:LEAVEPURCHASES"), .text = QStringLiteral("Leave Pu&rchases"),
             .tip = QStringLiteral("Leave all purchases")});
        add({.type = T::Check, .useName = QStringLiteral("?LOC:CLOSEPACKSTORES"),
             .text = QStringLiteral("Close off all Pac&k Stores / Silos")});
        add({.type = T::Button, .useName = QStringLiteral("?CLOSEOFF"), .text = QStringLiteral("Close &Off"),
             .tip = QStringLiteral("Continue the closing process")});
        add({.type = T::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel"),
             .tip = QStringLiteral("Cancel the process")});
        add({.type = T::Progress, .useName = QStringLiteral("?LOC:PERCENT"), .hidden = true});
    }

    // Must run before ask(), so that the OpenWindow handler is in place when the window opens.
    void prepare()
    {
        on(rt::Event::OpenWindow, 0, [this] {
            // The dates come from the season buffer, so the season has to be in it before the
            // window opens.
            setValue(StartDate, SEASON().StartDate);
            setValue(EndDate, SEASON().EndingDate);
            setValue(Discard, false);
            // The starting choices keep the unpaid notes but close the pack stores; history is
            // written, and payments and purchases go unless the user ticks their boxes.
            setValue(LeaveUnpaid, true);
            setValue(LeavePayments, false);
            setValue(LeavePurchases, false);
            setValue(ClosePackStores, true);
            setValue(Percent, 0);
        });
        // The flag tells the shared handlers which side they serve: true for the crop, false for
        // the land.
        on(rt::Event::Accepted, CropCode, [this] { codeTyped(true); });
        on(rt::Event::Accepted, LandCode, [this] { codeTyped(false); });
        on(rt::Event::Accepted, LookupCrop, [this] { lookUp(true); });
        on(rt::Event::Accepted, LookupLand, [this] { lookUp(false); });
        on(rt::Event::Accepted, CloseOffButton, [this] { closeOff(); });
        on(rt::Event::Accepted, CancelButton, [this] { close(rt::response::Cancelled); });
    }

private:
    // A code typed: the crop (land) with that code, or its list when there is none.
    void codeTyped(bool crop)
    {
        // An emptied entry does nothing: a choice already made stays in m_crop or m_land.
        const QString code = value(crop ? CropCode : LandCode).toString().trimmed();
        if (code.isEmpty())
            return;
        bool found;
        if (crop) {
            // The buffer is cleared before the code is set, so that nothing of the previous crop
            // remains in it when the key is fetched.
            ACCESS_MrCrop().file().clearBuffer();
            setCode(CROP().CropCode, code);
            found = ACCESS_MrCrop().tryFetch(CROP_CROPCODEKEY);
        } else {
            ACCESS_MrLand().file().clearBuffer();
            setCode(LAND().LandCode, code);
            found = ACCESS_MrLand().tryFetch(LAND_LANDCODEKEY);
        }
        if (found)
            chosen(crop);
        else
            lookUp(crop);
    }

    void lookUp(bool crop)
    {
        // The request is passed to the list through the thread's context. Select opens it for
        // choosing, and the earlier value is put back as soon as the list returns, so it does not
        // leak into later calls.
        rt::ThreadContext &thread = rt::ThreadContext::current();
        const int request = thread.globalRequest;
        thread.globalRequest = rt::request::Select;
        if (crop)
            ::CROPS();
        else
            ::SELECT4LANDS();
        thread.globalRequest = request;
        // The list answers through globalResponse and leaves the chosen record in its file's
        // buffer, where chosen() reads it. With any other answer the earlier choice stands.
        if (thread.globalResponse == rt::response::Completed)
            chosen(crop);
    }

    // A crop chosen clears and shuts the land choice, and the other way round.
    void chosen(bool crop)
    {
        // Works from the record buffer, whether a fetch by code or the list filled it. That buffer
        // must keep the record afterwards, as question() takes the code from it again.
        if (crop) {
            m_crop = CROP().CropNumber;
            // Setting one number zeroes the other, so at most one of the two is ever non-zero;
            // options() and question() build on that.
            m_land = 0;
            ACCESS_MrLand().file().clearBuffer();
            setValue(CropCode, trimmed(CROP().CropCode));
            setValue(CropDescription, trimmed(CROP().Description));
            setValue(LandCode, QString());
            setValue(LandDescription, QString());
            // Entry and lookup button are both disabled, since either one leads to a choice.
            // Nothing here enables them again, while the crop's own controls stay open for picking
            // a different crop.
            setEnabled(LandCode, false);
            setEnabled(LookupLand, false);
        } else {
            m_land = LAND().LandNumber;
            m_crop = 0;
            ACCESS_MrCrop().file().clearBuffer();
            setValue(LandCode, trimmed(LAND().LandCode));
            setValue(LandDescription, trimmed(LAND().Description));
            setValue(CropCode, QString());
            setValue(CropDescription, QString());
            setEnabled(CropCode, false);
            setEnabled(LookupCrop, false);
        }
        select(Discard);
    }

    // Gathers the whole task into one value before the worker starts, so that the worker function
    // is handed plain data and not the window's controls.
    CloseOffOptions options() const
    {
        CloseOffOptions o;
        // The code is copied at full field width, trailing blanks included, unlike the trimmed
        // form used in the messages.
        o.seasonCode = QByteArray(SEASON().SeasonCode, int(sizeof SEASON().SeasonCode));
        o.startDate = SEASON().StartDate;
        o.endDate = SEASON().EndingDate;
        o.cropNumber = m_crop;
        // A crop takes precedence over a land. With neither chosen both numbers are 0, which is
        // allowed: the question then says that no delivery lines are closed by crop or land.
        o.landNumber = m_crop ? 0 : m_land;
        o.discard = value(Discard).toBool();
        o.leaveUnpaid = value(LeaveUnpaid).toBool();
        o.leavePayments = value(LeavePayments).toBool();
        o.leavePurchases = value(LeavePurchases).toBool();
        o.closePackStores = value(ClosePackStores).toBool();
        return o;
    }

    // Builds the text from the same choices that are handed to the run, one line for each
    // consequence. A new option that removes or keeps data needs its line here, or the user agrees
    // to something he was not told.
    QString question(const CloseOffOptions &o) const
    {
        // Uses the picture of the date entries, so the question shows the dates just as the window
        // does.
        const auto date = [](qint32 day) { return rt::Picture::parse(QStringLiteral("@d17"))->format(qint64(day)); };
        const QString season = trimmed(SEASON().SeasonCode);
        QString what;
        if (m_crop)
            what = inLanguage("Crop %1: its delivery lines of the season go into the history and are removed.",
                              "Gewas %1: sy afleweringslyne van die seisoen word in die geskiedenis opgeneem en verwyder.")
                       .arg(trimmed(CROP().CropCode));
        else if (m_land)
            what = inLanguage("Land %1: its delivery lines of the season go into the history and are removed.",
                              "Land %1: sy afleweringslyne van die seisoen word in die geskiedenis opgeneem en verwyder.")
                       .arg(trimmed(LAND().LandCode));
        else
            what = inLanguage("No crop or land is chosen: no delivery lines are closed off by crop or land.",
                              "Geen gewas of land is gekies nie: geen afleweringslyne word volgens gewas of land afgesluit nie.");
        QStringList lines;
        // The empty strings in the list become blank lines that set the heading and the closing
        // question apart.
        lines << inLanguage("Close off season %1 (%2 to %3)?", "Sluit seisoen %1 (%2 tot %3) af?")
                     .arg(season, date(o.startDate), date(o.endDate))
              << QString() << what;
        if (o.discard)
            lines << inLanguage("The season figures are discarded: no history is written.",
                                "Die seisoensyfers word weggegooi: geen geskiedenis word geskryf nie.");
        // The 100.00 is part of the text and not taken from the options, so a change of the limit
        // does not reach this sentence by itself.
        lines << (o.leaveUnpaid ? inLanguage("Delivery notes with 100.00 or more outstanding are left in place.",
                                             "Afleweringsbriewe met 100.00 of meer uitstaande bly staan.")
                                : inLanguage("Unpaid delivery notes are closed off as well.",
                                             "Onbetaalde afleweringsbriewe word ook afgesluit."));
        lines << (o.leavePayments ? inLanguage("Payments and costs are left.", "Betalings en koste bly staan.")
                                  : inLanguage("The payments and costs of the closed delivery notes are removed.",
                                               "Die betalings en koste van die afgesluite afleweringsbriewe word verwyder."));
        // Applies only when one crop or land is closed, as a note can hold lines of several. With
        // lines of crops A and B, closing A leaves the paid note whole and closing B later takes
        // it.
        if (m_crop || m_land)
            lines << inLanguage("A paid delivery note that still holds lines of a crop or land not closed off is left "
                                "whole, with its payments; it goes whole at the close-off of its last crop or land.",
                                "'n Betaalde afleweringsbrief wat nog lyne van 'n gewas of land het wat nie afgesluit "
                                "is nie, bly heel, met sy betalings; dit gaan heel by die afsluiting van sy laaste "
                                "gewas of land.");
        // The pack store option follows the choice above, but without one it widens to every crop
        // and land. So a run with nothing chosen can still remove deliveries.
        if (o.closePackStores && m_crop)
            lines << inLanguage("Crop %1: its deliveries of the season to pack stores and silos go into the history and are removed as well.",
                                "Gewas %1: sy aflewerings van die seisoen aan pakstore en silo's word ook in die geskiedenis opgeneem en verwyder.")
                         .arg(trimmed(CROP().CropCode));
        else if (o.closePackStores && m_land)
            lines << inLanguage("Land %1: its deliveries of the season to pack stores and silos go into the history and are removed as well.",
                                "Land %1: sy aflewerings van die seisoen aan pakstore en silo's word ook in die geskiedenis opgeneem en verwyder.")
                         .arg(trimmed(LAND().LandCode));
        else if (o.closePackStores)
            lines << inLanguage("The season's deliveries of every crop and land to pack stores and silos go into the history and are removed.",
                                "Die seisoen se aflewerings van alle gewasse en lande aan pakstore en silo's word in die geskiedenis opgeneem en verwyder.");
        if (!o.leavePurchases)
            lines << inLanguage("The season's purchases are removed.", "Die seisoen se aankope word verwyder.");
        lines << inLanguage("Delivery notes of the season left without lines are removed.",
                            "Afleweringsbriewe van die seisoen wat sonder lyne oorbly, word verwyder.")
              << QString()
              << inLanguage("This cannot be undone. Continue?", "Dit kan nie ongedaan gemaak word nie. Gaan voort?");
        return lines.join(QLatin1Char('|'));
    }

    void closeOff()
    {
        // Taken once, as each message below carries the window's caption.
        const QString caption = this->caption();
        // The lock is taken before the question is asked and held by this pointer until the
        // function returns, so it spans the answer, the run and the reports. The current directory
        // stands for the data set.
        const std::unique_ptr<CloseOffLock> lock = CloseOffLock::take(QDir::currentPath());
        if (!lock) {
            rt::message(inLanguage("Another close-off is running on this data set. Try again when it has finished.",
                                   "Nog 'n afsluiting loop reeds op hierdie datastel. Probeer weer wanneer dit klaar is."),
                        caption, rt::MessageIcon::Exclamation);
            return;
        }
        const CloseOffOptions o = options();
        // Yes is button 1. Any other answer returns before the run begins, and the window stays
        // open with its choices.
        if (rt::message(question(o), caption, rt::MessageIcon::Question,
                        inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;

        setHidden(Percent, false);
        setValue(Percent, 0);
        // Shared by both sides while the run lasts: the work is given it to report to, the
        // callbacks read the percentage and raise the cancel flag. Like the options and the
        // result, it lives in this frame because the lambdas hold it by reference.
        CloseOffProgress progress;
        // The QPointer turns null if the progress window is destroyed during the run, for instance
        // along with its parent, so the callback can test it before use.
        QPointer<rt::ProgressWindow> window = new rt::ProgressWindow(widget());
        // With this off, closing the progress window does not delete it; the delete after the run
        // does.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setUserText(inLanguage("Closing off season %1 ...", "Seisoen %1 word afgesluit ...")
                                .arg(trimmed(SEASON().SeasonCode)));
        window->show();
        CloseOffResult result;
        {
            // The inner block ends the busy cursor with the run, before any of the messages below
            // wait for an answer.
            const rt::BusyCursor busy;
            // The first lambda is the work, the second shows progress and passes on a cancel, the
            // third only cancels. The result is read after this call returns, when the work has
            // filled it.
            rt::runOnWorkerThread([&o, &progress, &result] { result = closeOffSeason(o, progress); },
                                  [this, &progress, window] {
                                      // Read once, so that the progress window and the bar in this
                                      // window show the same figure.
                                      const int percent = progress.percent();
                                      if (window) {
                                          window->setPercent(percent);
                                          if (window->isCancelRequested())
                                              progress.cancel = true;
                                      } else {
                                          // A progress window that has gone leaves the user no
                                          // Cancel button, so its loss counts as a request to
                                          // cancel.
                                          progress.cancel = true;
                                      }
                                      setValue(Percent, percent);
                                  },
                                  [&progress] { progress.cancel = true; });
        }
        // Deleting a null pointer does nothing, so this also holds when the window went earlier.
        delete window.data();

        // Cancelled and Failed hide the bar and return with this window still open, so the user
        // can change something and try again. A raised cancel flag is only a request: the outcome
        // decides which message appears.
        switch (result.outcome) {
        case CloseOffResult::Outcome::Cancelled:
            setHidden(Percent, true);
            rt::message(inLanguage("The close-off was cancelled. Nothing was changed.",
                                   "Die afsluiting is gekanselleer. Niks is verander nie."),
                        caption, rt::MessageIcon::Information);
            return;
        case CloseOffResult::Outcome::Failed:
            setHidden(Percent, true);
            rt::message(inLanguage("The close-off failed, and nothing was changed.|%1",
                                   "Die afsluiting het misluk, en niks is verander nie.|%1")
                            .arg(result.error),
                        caption, rt::MessageIcon::Hand);
            return;
        case CloseOffResult::Outcome::Completed:
            break;
        }
        // The last progress call may have come before the end of the work, so the bar is filled
        // here.
        setValue(Percent, 100);
        if (!result.notices.isEmpty()) {
            // At most 20 notices are shown so that the message stays readable. With 25, the first
            // 20 are followed by "... and 5 more."; with 20 or fewer, mid() returns them all and
            // no such line is added.
            QStringList shown = result.notices.mid(0, 20);
            if (result.notices.size() > 20)
                shown << inLanguage("... and %1 more.", "... en nog %1.").arg(result.notices.size() - 20);
            rt::message(shown.join(QLatin1Char('|')), caption, rt::MessageIcon::Exclamation);
        }
        // What was left in place is reported in up to three messages, one for each reason, before
        // the totals. An empty list shows nothing.
        if (!result.keptWhole.isEmpty())
            rt::message(inLanguage("These paid delivery notes were left whole, as they still hold lines of crops or "
                                   "lands not closed off; each goes whole at the close-off of its last crop or land:|%1",
                                   "Hierdie betaalde afleweringsbriewe is heel gelaat, want hulle het nog lyne van "
                                   "gewasse of lande wat nie afgesluit is nie; elkeen gaan heel by die afsluiting van "
                                   "sy laaste gewas of land:|%1")
                            .arg(result.keptWhole.join(QStringLiteral(", "))),
                        caption, rt::MessageIcon::Information);
        if (!result.heldPayments.isEmpty())
            rt::message(inLanguage("These payments are being entered at another window or station, so they and the "
                                   "delivery notes they pay were left in place; they go at a later close-off:|%1",
                                   "Hierdie betalings word by 'n ander venster of werkstasie ingevoer, dus is hulle en "
                                   "die afleweringsbriewe wat hulle betaal op hul plek gelaat; hulle gaan by 'n latere "
                                   "afsluiting:|%1")
                            .arg(result.heldPayments.join(QStringLiteral(", "))),
                        caption, rt::MessageIcon::Information);
        if (!result.heldNotes.isEmpty())
            rt::message(inLanguage("These delivery notes are open in a form at another window or station, so they "
                                   "were left as they are, with all their lines; they go at a later close-off:|%1",
                                   "Hierdie afleweringsbriewe is in 'n vorm by 'n ander venster of werkstasie oop, dus "
                                   "is hulle gelaat soos hulle is, met al hul lyne; hulle gaan by 'n latere "
                                   "afsluiting:|%1")
                            .arg(result.heldNotes.join(QStringLiteral(", "))),
                        caption, rt::MessageIcon::Information);
        // Each arg() fills the lowest number still open, so the calls must stand in the order %1
        // to %7: season, history rows, lines removed, lines kept, notes, payments, purchases. Both
        // languages share the one chain and need the same numbering.
        rt::message(inLanguage("Season %1 is closed off.|History rows added: %2|Delivery lines removed: %3|"
                               "Delivery lines left as unpaid: %4|Delivery notes removed: %5|Payments removed: %6|"
                               "Purchases removed: %7",
                               "Seisoen %1 is afgesluit.|Geskiedenisrye bygevoeg: %2|Afleweringslyne verwyder: %3|"
                               "Afleweringslyne as onbetaal gelaat: %4|Afleweringsbriewe verwyder: %5|"
                               "Betalings verwyder: %6|Aankope verwyder: %7")
                        .arg(trimmed(SEASON().SeasonCode))
                        .arg(result.historyRows)
                        .arg(result.linesRemoved)
                        .arg(result.linesKept)
                        .arg(result.notesRemoved)
                        .arg(result.paymentsRemoved)
                        .arg(result.purchasesRemoved),
                    caption, rt::MessageIcon::Information);
        // Reached only after a completed run; this is what lets the caller tell a close-off from a
        // Cancel.
        close(rt::response::Completed);
    }

    // Record numbers of the choice, with 0 for none; chosen() is the only place that sets them.
    quint32 m_crop = 0;
    quint32 m_land = 0;
};

} // namespace

std::unique_ptr<rt::Window> closeOffSeasonWindow()
{
    // Gives the window with its controls only: prepare() is not called, so no handlers are
    // attached, and no files are opened.
    return std::make_unique<CloseOffSeasonWindow>();
}

} // namespace zrv04

void CLOSEOFFSEASON()
{
    // The caller must have the season in MrSeas's buffer; the window, the options and the messages
    // all read it there.
    rt::ThreadContext &thread = rt::ThreadContext::current();
    // Has to be a named object so that it lasts until the procedure ends; a temporary would be
    // gone after this statement.
    const zrv04::ProcedureName named(ACCESS_MrSeas().errors(), QStringLiteral("CloseOffSeason"));
    // Remembers just the relations whose open() succeeded, so that the loop at the end closes
    // those and no others. A failed open does not stop the window from being shown.
    std::vector<rt::RelationManager *> opened;
    for (rt::RelationManager *r : {&RELATE_MrCrop(), &RELATE_MrLand(), &RELATE_MrSeas()})
        if (r->open())
            opened.push_back(r);
    zrv04::CloseOffSeasonWindow window;
    window.prepare();
    // ask() returns the response given to close(), Completed or Cancelled, which is passed on to
    // the caller through the thread's context.
    thread.globalResponse = window.ask();
    // Closes in the reverse order of opening: the season first, then the land and the crop.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->close();
}
