// The base library's own translatable structures, registered for the translation
// hook, the language build and the coverage test. Every window of ZRV01 (the previewer's and the
// date picker's too) is added here; its Afrikaans texts go into its folder's own *.af.txt.
#include "base/services/structureregistry.h"

#include "base/dictionary/calendar.h"
#include "base/services/fieldqueue.h"
#include "base/services/kiestaal.h"
#include "base/services/previewer/premieregetdata.h"
#include "base/services/previewer/premierepreviewwindow.h"
#include "base/services/previewer/premierewriters.h"
#include "base/services/previewer/previewertexts.h"
#include "base/services/queueviewer.h"
#include "base/services/protaalclass.h"
#include "base/support/proattributeclass.h"
#include "base/support/prodictionaryclass.h"
#include "base/support/proonetimepasswordclass.h"
#include "base/support/prorecordeditclass.h"
#include "base/support/tagrecords.h"
#include "base/support/browseanytable.h"
#include "base/support/cfilterlist.h"
#include "base/support/browsewindow_p.h"
#include "base/support/probrowseclass.h"
#include "runtime/core/systemreason.h"
#include "runtime/ui/window.h"

// Fills the registry with entries for the library's windows and single texts. No window is built
// here: each factory is a lambda that runs when its entry is opened and hands the window to
// OpenedStructure::window, which takes ownership. The registry calls this function before every
// lookup, so calls after the first must cost next to nothing. The names given here must match
// those the opened window reports, since the translation hook looks up the library key by them.
extern "C" void ZRV01_registerStructures()
{
    using zrv01::OpenedStructure;
    using zrv01::StructureRegistry;
    // StructureRegistry::entries() comes through here each time; without this flag every lookup
    // would add the whole list again and put these entries back over any that had replaced them
    // since.
    static bool done = false;
    if (done)
        return;
    // Set before the first add, so a nested call that reaches entries() while the list is being
    // filled returns instead of starting over.
    done = true;
    // The braces fill StructureEntry in member order: library key, procedure name, structure name,
    // factory. The fifth member, singleText, is left out and stays empty.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("KIESTAAL"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(std::make_unique<zrv01::KiesTaalWindow>()); }});
    // The viewer needs a queue to show, so the factory fetches the one from
    // FieldQueue::lineQueue() when the entry is opened, not when it is registered.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("PROQVIEW"), QStringLiteral("Window"), [] {
                                return OpenedStructure::window(zrv01::QueueViewer::window(zrv01::FieldQueue::lineQueue()));
                            }});

    // The print previewer: the preview (its design controls; the page slots come later), the
    // question window and the three writers' progress windows.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("Premiere"), QStringLiteral("PreviewWindow"), [] {
                                // Static, so the queue passed to the window outlives it even if
                                // the window keeps a reference; it is built the first time the
                                // factory runs.
                                static const PRINTPREVIEWFILEQUEUE noPages;
                                return OpenedStructure::window(std::make_unique<zrv01::PreviewWindow>(noPages, nullptr));
                            }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("PremiereGetData"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::getDataWindow()); }});
    // These entries hold one text each: the empty braces leave the factory null and the English
    // text goes into singleText. Code that walks the registry has to test the factory first, as
    // calling an empty std::function throws std::bad_function_call.
    for (const rt::SystemReasonText &t : rt::systemReasonTexts())
        StructureRegistry::add({QStringLiteral("zrv01"), QString::fromLatin1(zrv01::SystemReasonProcedure),
                                QString::fromLatin1(t.name), {}, QString::fromLatin1(t.english)});
    // The structure name is derived from the text, and these entries share the procedure name of
    // the preview window. Two texts giving the same name, or one giving "PreviewWindow", would
    // replace the earlier entry in StructureRegistry::add() rather than stand beside it.
    for (const QString &text : zrv01::previewerTexts())
        StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("Premiere"), zrv01::previewerTextName(text), {},
                                text});
    // The three windows come from one function and differ by format, so the table pairs each
    // format with the procedure name it is registered under.
    const struct
    {
        const char *procedure;
        zrv01::SaveFormat format;
    } writers[] = {{"PremiereCreatePDFFromQueue", zrv01::SaveFormat::Pdf},
                   {"PremiereCreateExcelFromQueue", zrv01::SaveFormat::Excel},
                   {"PremiereCreateWordFromQueue", zrv01::SaveFormat::Word}};
    // The format is copied into the lambda because w refers to an array that is gone once this
    // function returns, while the factory runs later.
    for (const auto &w : writers)
        StructureRegistry::add({QStringLiteral("zrv01"), QString::fromLatin1(w.procedure), QStringLiteral("Window"),
                                [format = w.format] { return OpenedStructure::window(zrv01::writerWindow(format)); }});

    // The date picker.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("Calendar"), QStringLiteral("CalWindow"),
                            [] { return OpenedStructure::window(zrv01::calendarWindow()); }});

    // The support tools' record edit window and the attribute store's windows.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProRecordEdit"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PRORECORDEDITCLASS::editWindow()); }});
    // The window is built only for its declared controls, so its argument is just an empty string.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProAttributeEdit"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PROATTRIBUTECLASS::attributesWindow(QString())); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProAttributeValue"), QStringLiteral("Window"), [] {
                                return OpenedStructure::window(PROATTRIBUTECLASS::valueWindow(QString(), QString()));
                            }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("OneTimePassword"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PROONETIMEPASSWORDCLASS::askWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("OneTimePasswordGive"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PROONETIMEPASSWORDCLASS::giveWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProSelectField"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PRODICTIONARYCLASS::selectFieldWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("BrowseTag"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(tagRecordsWindow()); }});
    // The three ProEditText windows come from one class and share the structure name Window, so
    // each needs its own procedure name; under a shared one, only the last added would remain.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProEditText"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PRODICTIONARYCLASS::editTextWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProEditTextSelect"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PRODICTIONARYCLASS::selectTextWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProEditTextSave"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PRODICTIONARYCLASS::saveTextWindow()); }});

    // The generic table browser, its feature windows, and the guarded entry of the support tools.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowse"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(PROBROWSECLASS::browseWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseFind"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::findWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseSortKey"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::sortKeyWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseOther"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::otherTableWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseSettings"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::settingsWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseEipSettings"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::eipSettingsWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseExport"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::exportWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseMassUpdate"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::massUpdateWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseMassApply"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::massApplyWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProBrowseBuildKeys"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::browse::buildKeysWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProFilterRow"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(CFILTERLIST::rowWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProQueryName"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(CFILTERLIST::queryNameWindow()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("ProQueryList"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(CFILTERLIST::queryListWindow()); }});
    // The structure name is QuickWindow here, not Window. A name differing from the window's own
    // by more than letter case would give the hook no key, and the window would keep its design
    // texts.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("CheckPassword"), QStringLiteral("QuickWindow"),
                            [] { return OpenedStructure::window(zrv01::anytable::gateWindow()); }});
    // entries() returns the list in the order of these calls, and replacing an entry later keeps
    // its place.
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("BrowseAnyTable"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(zrv01::anytable::browseAnyTableWindow()); }});
}
