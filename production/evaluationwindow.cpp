// READPRICEEVALUATIONS and READTARGETEVALUATIONS: the windows that rebuild the price rows of one
// crop and day, and work out the target rows of one crop over a range of days. The crop is typed
// as a code (a code not on file opens the crop list) or chosen from the list; Start refuses to
// run without a crop or with the range the wrong way round, runs the evaluation on a worker
// thread in one transaction with a progress window whose Cancel keeps nothing, reports what it
// left out, and closes the window.
#include "production/productionprocedures.h"

#include <QPointer>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/masterprocedures.h"
#include "production/evaluations.h"
#include "production/fixedtext.h"
#include "production/joinedtexts.h"
#include "production/productionwindows.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/report/progresswindow.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06 {
namespace {

using rt::inLanguage;

// One window serves both procedures: m_targets picks its controls, starting values, messages and
// the evaluation it runs. The constructor adds the controls and keeps the numbers add() returns,
// and prepare() ties the handlers to those numbers, so it has to run before ask(). A typed code
// and the crop list both end in chosen(), which copies the crop from the shared CROP() buffer into
// m_crop. start() checks that crop and the dates and hands copies of them to the worker thread. An
// EvaluationProgress carries the percentage back and the cancel request forward, and the returned
// outcome decides whether the window closes or stays open for another try.
class EvaluationWindow final : public rt::Window
{
public:
    explicit EvaluationWindow(bool targets)
        : rt::Window(QStringLiteral("QuickWindow"), targets ? QStringLiteral("Update Agent Target Evaluations")
                                                            : QStringLiteral("Update Price Evaluations")),
          m_targets(targets)
    {
        setProcedureName(targets ? QStringLiteral("ReadTargetEvaluations") : QStringLiteral("ReadPriceEvaluations"));
        using T = rt::ControlType;
        // Adds a prompt and its date entry, and returns the entry's number, which is the one
        // value() and setValue() need.
        auto date = [this](const char *prompt, const char *use) {
            add({.type = T::Prompt, .text = QString::fromUtf8(prompt)});
            return add({.type = T::Entry, .useName = QString::fromLatin1(use), .picture = QStringLiteral("@d17")});
        };
        if (targets) {
            m_from = date("Evaluate &From date .:", "?LOC:EVALDATE");
            m_to = date("Evaluate &To date .:", "?LOC:EVALTODATE");
        }
        add({.type = T::Prompt, .text = QStringLiteral("&Crop .:")});
        m_cropCode = add({.type = T::Entry, .useName = QStringLiteral("?LOC:CROPCODE"), .picture = QStringLiteral("@s4")});
        m_lookup = add({.type = T::Button, .useName = QStringLiteral("?LOOKUPCROP"), .text = QStringLiteral("..."),
                        .icon = QStringLiteral("Find.ico"),
                        .tip = targets ? QStringLiteral("Look up the Crop tables") : QStringLiteral("Look up Crop tabels")});
        m_description = add({.type = T::Entry, .useName = QStringLiteral("?CROP:DESCRIPTION"),
                             .picture = QStringLiteral("@s25"), .readOnly = true});
        if (!targets)
            m_from = date("&Evaluation date .:", "?LOC:EVALDATE");
        m_start = add({.type = T::Button, .useName = QStringLiteral("?START"), .text = QStringLiteral("&Start")});
        m_cancel = add({.type = T::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel")});
        m_percent = add({.type = T::Progress, .useName = QStringLiteral("?LOC:PERCENT"), .hidden = true});
    }

    void prepare()
    {
        on(rt::Event::OpenWindow, 0, [this] {
            const qint64 today = rt::today();
            if (m_targets) {
                // Both ends are included in the run, so these defaults cover 31 days.
                setValue(m_from, today - 30);
                setValue(m_to, today);
            } else {
                // The crop of the row the list highlighted, as the crop buffer holds it.
                m_crop = CROP().CropNumber;
                // Crop number 0 means no crop, and the description is then blanked rather than
                // filled from the buffer. The code entry stays empty even when a crop is taken
                // over.
                setValue(m_description, m_crop ? fieldText(CROP().Description) : QString());
                setValue(m_from, today);
            }
            setValue(m_percent, 0);
        });
        on(rt::Event::Accepted, m_cropCode, [this] { codeTyped(); });
        on(rt::Event::Accepted, m_lookup, [this] { lookUpCrop(); });
        on(rt::Event::Accepted, m_start, [this] { start(); });
        on(rt::Event::Accepted, m_cancel, [this] { close(rt::response::Cancelled); });
    }

private:
    void codeTyped()
    {
        const QString code = value(m_cropCode).toString().trimmed();
        // An empty entry leaves m_crop alone, so a crop taken over when the window opened is still
        // the one evaluated.
        if (code.isEmpty())
            return;
        // The buffer is cleared first so that nothing of an earlier crop is left beside the code.
        // The code is looked up in capitals: "ab1" is fetched as "AB1".
        ACCESS_MrCrop().file().clearBuffer();
        putField(CROP().CropCode, code.toUpper());
        if (ACCESS_MrCrop().tryFetch(CROP_CROPCODEKEY))
            chosen();
        else
            lookUpCrop();
    }

    void lookUpCrop()
    {
        if (lookUp(&::CROPS))
            chosen();
        else
            select(m_cropCode);
    }

    // Expects CROP() to hold the chosen record, from the key fetch or from the list. The number is
    // copied because the buffer is shared and may move on before Start. The target window already
    // has both its dates, so the focus goes straight to Start there, and to the date in the price
    // window.
    void chosen()
    {
        m_crop = CROP().CropNumber;
        setValue(m_cropCode, fieldText(CROP().CropCode));
        setValue(m_description, fieldText(CROP().Description));
        select(m_targets ? m_start : m_from);
    }

    void start()
    {
        const QString caption = this->caption();
        if (m_crop == 0) {
            rt::message(inLanguage("Choose the crop to evaluate first.", "Kies eers die gewas om te evalueer."), caption,
                        rt::MessageIcon::Exclamation);
            select(m_cropCode);
            return;
        }
        const qint32 from = qint32(value(m_from).toLongLong());
        // The price window has one date, so both ends are that day and only the check for a
        // missing date can refuse it.
        const qint32 to = m_targets ? qint32(value(m_to).toLongLong()) : from;
        // Equal dates pass and evaluate a single day.
        if (from <= 0 || to < from) {
            rt::message(m_targets ? inLanguage("The from date must be a date on or before the to date.",
                                               "Die vanaf-datum moet 'n datum op of voor die tot-datum wees.")
                                  : inLanguage("Type the evaluation date.", "Tik die evalueringsdatum in."),
                        caption, rt::MessageIcon::Exclamation);
            select(m_from);
            return;
        }
        const quint32 crop = m_crop;
        // Both live on this stack frame and the worker uses them by reference, so the run must
        // have ended before this method goes on to read the result.
        EvaluationProgress progress;
        EvaluationResult result;
        setHidden(m_percent, false);
        setValue(m_percent, 0);
        // The QPointer turns null if the progress window is destroyed during the run, which the
        // follow-up step below tests for.
        QPointer<rt::ProgressWindow> window = new rt::ProgressWindow(widget());
        // Closing the progress window must not delete it: its cancel request is still read
        // afterwards, and it is deleted below.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setUserText(inLanguage("Evaluating ...", "Besig om te evalueer ..."));
        window->show();
        {
            const rt::BusyCursor busy;
            // Copied, like the crop and dates, so that the worker's function reads no member of
            // the window.
            const bool targets = m_targets;
            rt::runOnWorkerThread(
                [&] {
                    result = targets ? evaluateTargets(from, to, crop, progress)
                                     : rebuildPriceEvaluations(from, crop, progress);
                },
                [this, &progress, window] {
                    const int percent = progress.percent();
                    if (window) {
                        window->setPercent(percent);
                        if (window->isCancelRequested())
                            progress.cancel = true;
                    } else {
                        // With the progress window gone there is no Cancel left to press, so the
                        // run is stopped.
                        progress.cancel = true;
                    }
                    setValue(m_percent, percent);
                },
                [&progress] { progress.cancel = true; });
        }
        // Does nothing when the window is already gone, as the pointer is then null.
        delete window.data();

        using Outcome = EvaluationResult::Outcome;
        // Goes by what the run returned, not by the cancel flag, which is only a request. A result
        // never filled in counts as Failed, its starting value. Every outcome but Completed
        // returns with the window still open.
        switch (result.outcome) {
        case Outcome::NoUnits:
            setHidden(m_percent, true);
            rt::message(m_targets ? inLanguage("The target evaluation units in the program settings are 0. Set them "
                                               "in the program settings first.",
                                               "Die teikenevalueringseenhede in die programinstellings is 0. Stel "
                                               "dit eers in die programinstellings.")
                                  : inLanguage("The price evaluation units in the program settings are 0. Set them "
                                               "in the program settings first.",
                                               "Die prysevalueringseenhede in die programinstellings is 0. Stel "
                                               "dit eers in die programinstellings."),
                        caption, rt::MessageIcon::Exclamation);
            return;
        case Outcome::Cancelled:
            setHidden(m_percent, true);
            rt::message(inLanguage("The evaluation was cancelled. Nothing was changed.",
                                   "Die evaluering is gekanselleer. Niks is verander nie."),
                        caption, rt::MessageIcon::Information);
            return;
        case Outcome::Failed:
            setHidden(m_percent, true);
            rt::message(inLanguage("The evaluation failed, and nothing was changed.|%1",
                                   "Die evaluering het misluk, en niks is verander nie.|%1")
                            .arg(result.error),
                        caption, rt::MessageIcon::Hand);
            return;
        case Outcome::Completed:
            break;
        }
        setValue(m_percent, 100);
        if (!result.notices.isEmpty()) {
            // With 25 notices the first 20 are shown, followed by "... and 5 more."; with exactly
            // 20 no such line is added.
            QStringList shown = result.notices.mid(0, 20);
            if (result.notices.size() > 20)
                shown << inLanguage("... and %1 more.", "... en nog %1.").arg(result.notices.size() - 20);
            rt::message(shown.join(QLatin1Char('|')), caption, rt::MessageIcon::Exclamation);
        }
        close(rt::response::Completed);
    }

    bool m_targets;
    quint32 m_crop = 0;
    // Control numbers from add(). m_to stays 0 in the price window, which has no such entry.
    int m_from = 0, m_to = 0, m_cropCode = 0, m_lookup = 0, m_description = 0, m_start = 0, m_cancel = 0, m_percent = 0;
};

void runEvaluationWindow(bool targets)
{
    // The crop file is closed again only when this open succeeded.
    const bool cropOpen = ACCESS_MrCrop().open();
    EvaluationWindow window(targets);
    window.prepare();
    GLOBALRESPONSE() = window.ask();
    if (cropOpen)
        ACCESS_MrCrop().close();
}

} // namespace

// Hands out the window as constructed: prepare() is not called, so it has no handlers or starting
// values, and the crop file is not opened for it.
std::unique_ptr<rt::Window> readPriceEvaluationsWindow()
{
    return std::make_unique<EvaluationWindow>(false);
}

std::unique_ptr<rt::Window> readTargetEvaluationsWindow()
{
    return std::make_unique<EvaluationWindow>(true);
}

} // namespace zrv06

// Returns nothing itself; the window's answer is left in GLOBALRESPONSE().
void READPRICEEVALUATIONS()
{
    zrv06::runEvaluationWindow(false);
}

void READTARGETEVALUATIONS()
{
    zrv06::runEvaluationWindow(true);
}
