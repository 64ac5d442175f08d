// Registers the main program's structures; see mainstructures.h.
#include "main/mainstructures.h"

#include <memory>

#include "base/services/structureregistry.h"
#include "base/services/translationtarget.h"
#include "main/datasets.h"
#include "main/editbankdetail.h"
#include "main/editdatasets.h"
#include "main/framelayout.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/procedurethreads.h"
#include "runtime/ui/window.h"

namespace orva {

namespace {

// The frame as the language build opens it. Closing a frame ends the procedure threads for good;
// here it only stood for its menus, so windows opened after it may start threads again.
class OpenedMainFrame final : public zrv01::OpenedStructure
{
public:
    OpenedMainFrame()
        : m_frame(std::make_unique<rt::AppFrame>(QStringLiteral("Orva")))
    {
        (void)buildFrameLayout(*m_frame, {});
        m_target = zrv01::TranslationTarget::of(*m_frame);
    }
    ~OpenedMainFrame() override
    {
        m_target.reset();
        m_frame.reset();
        rt::ProcedureThreads::reset();
    }
    bool open() override { return true; }
    zrv01::TranslationTarget &target() override { return *m_target; }

private:
    std::unique_ptr<rt::AppFrame> m_frame;
    std::unique_ptr<zrv01::TranslationTarget> m_target;
};

} // namespace

void registerMainStructures()
{
    zrv01::StructureRegistry::add({QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("AppFrame"),
                                   [] { return std::make_unique<OpenedMainFrame>(); }});
    // The caption of the language menu, a single text of the language file.
    zrv01::StructureRegistry::add({QStringLiteral("orva"), QStringLiteral("Main"), QStringLiteral("LanguageMenu"), {},
                                   QStringLiteral("&Language")});
    // The data-set windows.
    const struct
    {
        const char *procedure;
        std::unique_ptr<rt::Window> (*window)();
    } windows[] = {{"DataSets", declareDataSets}, {"EditDataSets", declareEditDataSets},
                   {"EditBankDetail", declareEditBankDetail}};
    for (const auto &w : windows) {
        auto make = w.window;
        zrv01::StructureRegistry::add({QStringLiteral("orva"), QString::fromLatin1(w.procedure),
                                       QStringLiteral("QuickWindow"),
                                       [make] { return zrv01::OpenedStructure::window(make()); }});
    }
}

} // namespace orva
