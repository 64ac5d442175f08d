// UPDATEDEDUCTDATES: the window of the deduction-date update (deductiondates.h). It says what the
// run will do and asks first; the run is one transaction on a worker thread, with its progress
// and Cancel, and the window closes itself when the run has ended.
#include "production/productionprocedures.h"

#include <QPointer>
#include <QRect>
#include <QSize>

#include "base/dictionary/globals.h"
#include "base/dictionary/tradefiles.h"
#include "masterdata/procedurename.h"
#include "production/deductiondates.h"
#include "production/productionwindows.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/report/progresswindow.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// Opening the window starts everything: the OpenWindow handler asks, runs the update to its end
// and closes the window, so the user has nothing to press on the window itself.
class UpdateDeductDatesWindow final : public rt::Window
{
public:
    enum Control { Percent = 1 };

    UpdateDeductDatesWindow()
        : rt::Window(QStringLiteral("QuickWindow"), QStringLiteral("Update Deduction Transaction Dates"), QSize(220, 26))
    {
        setProcedureName(QStringLiteral("UpdateDeductDates"));
        add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?LOC:PERCENT"), .at = QRect(8, 7, 204, 12)});
    }

    // Must be called before the window is opened, as it ties the run to OpenWindow. run() returns
    // only when the update is over or was declined, and the window then closes with Completed in
    // each case; a cancelled or failed run is told to the user by message, not by the response.
    void prepare()
    {
        on(rt::Event::OpenWindow, 0, [this] {
            setValue(Percent, 0);
            run();
            close(rt::response::Completed);
        });
    }

private:
    void run()
    {
        const QString caption = this->caption();
        // The answer is the button's place in the list, so only 1, Yes, goes on; any other answer
        // leaves before a thread is started.
        if (rt::message(inLanguage("Every cost line of a payment gets the payment's date, the totals of every payment "
                                   "are worked out again from its lines, and every sales advice gets the crop, grade "
                                   "and pack of its delivery line.|Update the deduction dates now?",
                                   "Elke kostelyn van 'n betaling kry die betaling se datum, die totale van elke "
                                   "betaling word weer uit sy lyne bereken, en elke verkoopsadvies kry die gewas, "
                                   "graad en verpakking van sy afleweringslyn.|Werk die aftrekkingsdatums nou by?"),
                        caption, rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;
        // Shared by both threads: the worker reports its percentage through it, and this side sets
        // `cancel` in it to ask the worker to stop.
        DeductDatesProgress progress;
        QPointer<rt::ProgressWindow> window = new rt::ProgressWindow(widget());
        // Closing the progress window must not delete it, as it is deleted below. It is also a
        // child of this window's widget, so the QPointer tells if it went with its parent.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setUserText(inLanguage("Updating the deduction dates ...", "Die aftrekkingsdatums word bygewerk ..."));
        window->show();
        DeductDatesResult result;
        {
            // The inner block ends the busy cursor before any result message is shown.
            const rt::BusyCursor busy;
            // The work writes to locals held by reference, so this call must not return before the
            // worker has finished; `result` is read straight after it.
            rt::runOnWorkerThread([&progress, &result] { result = updateDeductionDates(progress); },
                                  [this, &progress, window] {
                                      const int percent = progress.percent();
                                      if (window) {
                                          window->setPercent(percent);
                                          // Cancel is only a request. Which message follows
                                          // depends on the outcome the worker returns, not on this
                                          // flag.
                                          if (window->isCancelRequested())
                                              progress.cancel = true;
                                      } else {
                                          // With the progress window gone the user has no Cancel
                                          // left, so the run is asked to stop.
                                          progress.cancel = true;
                                      }
                                      setValue(Percent, percent);
                                  },
                                  [&progress] { progress.cancel = true; });
        }
        // Removed before the messages so that it does not stand beside them; deleting a null
        // pointer does nothing if it has already gone.
        delete window.data();
        switch (result.outcome) {
        case DeductDatesResult::Outcome::Cancelled:
            rt::message(inLanguage("The update was cancelled. Nothing was changed.",
                                   "Die bywerking is gekanselleer. Niks is verander nie."),
                        caption, rt::MessageIcon::Information);
            return;
        case DeductDatesResult::Outcome::Failed:
            rt::message(inLanguage("The update failed, and nothing was changed.|%1",
                                   "Die bywerking het misluk, en niks is verander nie.|%1")
                            .arg(result.error),
                        caption, rt::MessageIcon::Hand);
            return;
        case DeductDatesResult::Outcome::Completed:
            // The last progress call may have seen less than 100, so the bar is filled here. A
            // completed run shows no message.
            setValue(Percent, 100);
            return;
        }
    }
};

} // namespace

// The window is handed over as constructed, with prepare() not yet called on it.
std::unique_ptr<rt::Window> updateDeductDatesWindow()
{
    return std::make_unique<UpdateDeductDatesWindow>();
}

} // namespace zrv06

void UPDATEDEDUCTDATES()
{
    rt::ThreadContext &thread = rt::ThreadContext::current();
    // Held in a named local so that it lasts until the procedure returns, through the whole run.
    const zrv04::ProcedureName named(ACCESS_MrPayH().errors(), QStringLiteral("UpdateDeductDates"));
    thread.globalRequest = 0;
    zrv06::UpdateDeductDatesWindow window;
    window.prepare();
    // ask() covers the question, the run and the closing, so the response is stored only when all
    // of it is over.
    thread.globalResponse = window.ask();
}
