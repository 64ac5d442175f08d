// The default data-set selection; see datasetchooser.h.
#include "main/datasetchooser.h"

#include <QDir>

#include "main/companionprogram.h"
#include "main/frametext.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/sharedprocedures.h"
#include "main/programstate.h"
#include "main/settingsfiles.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace orva {

QString defaultDataSetDirectory()
{
    // Blanks around the program directory are dropped first, so "/app  " gives "/app/DATA001" and
    // not a path with blanks inside it.
    return GLO_PROGRAMDIR().trimmed() + QStringLiteral("/DATA001");
}

bool useDataSet(int number, const QString &name, const QString &directory)
{
    const QString dir = directory.trimmed();
    // mkpath() also succeeds for a directory that exists already, and setCurrent() is tried only
    // after it. On failure the function leaves before the global, the flag and the settings files
    // are touched, so the earlier set stays as it was.
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        rt::message(dir, frameText("Error Creating Directory", "Fout met Skep van Gids"), rt::MessageIcon::Hand);
        return false;
    }
    GLO_DATADIR() = dir;
    setDataSetChosen(true);

    writeChosenDataSet(GLO_PROGRAMDIR(), {number, name, dir});
    DataSetSpecs specs;
    specs.programDir = GLO_PROGRAMDIR();
    specs.user = name;
    writeDataSetSpecs(dir, specs);
    // The cut at 128 characters takes the end of the directory first. With the blank name that
    // DataSets() passes, the text starts with " - ".
    dataSetTitle() = (name.trimmed() + QStringLiteral(" - ") + dir).left(128);
    (void)SETCONTROLFILES();

    // A failed conversion leaves the stored version alone, so it is tried again next time.
    const QString stored = dataSetVersion(dir).trimmed().toUpper();
    // Both versions are trimmed and put in capitals, so " 4.5a" stored and "4.5A" in the program
    // count as equal and no conversion runs.
    if (stored != FCVERSION().trimmed().toUpper()) {
        const CompanionResult conversion = runCompanionProgram(QStringLiteral("orvaconv"));
        if (!conversion.ok) {
            rt::message(conversion.message, frameText("Data Conversion", "Dataomskakeling"), rt::MessageIcon::Exclamation);
            // The answer is still true because the set is already current here; false is kept for
            // a directory that could not be made. Leaving now also skips the stamp below.
            return true;
        }
    }
    writeDataSetVersion(dir, FCVERSION());
    return true;
}

DataSetsControls declareDataSetsWindow(rt::Window &window)
{
    DataSetsControls c;
    window.setProcedureName(QStringLiteral("DataSets"));
    // The controls are added in the order that gives the numbers the header names: list, Select,
    // Close.
    c.list = window.add({.type = rt::ControlType::List,
                         .format = QStringLiteral("30R(2)|M~Set #~C(0)@n6@160L(2)|M~Set Name~@s40@"
                                                  "260L(2)|M~Directory where Data Stored~@s64@"),
                         .tip = QStringLiteral("Browsing Records")});
    c.select = window.add({.type = rt::ControlType::Button, .text = QStringLiteral("&Select"),
                           .tip = QStringLiteral("Select the highlighted record"), .defaultButton = true});
    c.close = window.add({.type = rt::ControlType::Button, .text = QStringLiteral("Close"),
                          .tip = QStringLiteral("Close this window with no action")});
    return c;
}

void DataSets()
{
    rt::Window window(QStringLiteral("QuickWindow"), QStringLiteral("Data Sets"));
    const DataSetsControls controls = declareDataSetsWindow(window);
    const int list = controls.list;
    const int select = controls.select;
    const int close = controls.close;
    if (!window.init())
        return;
    // The only row holds the same number, blank name and directory that both useDataSet() calls
    // below pass; change them together.
    window.setRows(list, {QVariantList{1, QString(), defaultDataSetDirectory()}});
    window.setValue(list, 1);

    // The handlers capture this by reference and run while ask() is waiting, so it must outlive
    // the window's loop.
    bool chosen = false;
    window.on(rt::Event::Accepted, select, [&] {
        chosen = useDataSet(1, QString(), defaultDataSetDirectory());
        window.close(rt::response::Completed);
    });
    window.on(rt::Event::Accepted, close, [&] { window.close(rt::response::Cancelled); });
    const int response = window.ask();
    window.kill();
    // The fallback runs after the window is gone, and is skipped when the thread has been asked to
    // end.
    if (!chosen && !rt::ProcedureThreads::endRequested()) {
        // Closing without a choice still leaves a data set current.
        rt::message(frameText("You did not select a Data Set ...|Now automatically selecting the highlighted set",
                              "U het nie 'n datastel gekies nie ...|Kies nou outomaties die verligte een"),
                    frameText("Warning! No Data Set selected", "Waarskuwing! Geen Datastel"),
                    rt::MessageIcon::Exclamation);
        chosen = useDataSet(1, QString(), defaultDataSetDirectory());
    }
    // A set made current by the fallback also counts as Completed, although the window itself was
    // cancelled.
    rt::ThreadContext::current().globalResponse = chosen ? rt::response::Completed : response;
}

} // namespace orva
