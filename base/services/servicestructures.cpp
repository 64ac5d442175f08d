// The window and report services' own translatable structures, registered for the translation
// hook, the language build and the coverage test. Every window of ZRV01 (the previewer's too) is
// added here; its Afrikaans texts go into services.af.txt or its folder's own *.af.txt.
#include "base/services/structureregistry.h"

#include "base/services/fieldqueue.h"
#include "base/services/kiestaal.h"
#include "base/services/queueviewer.h"

extern "C" void ZRV01_registerStructures()
{
    using zrv01::OpenedStructure;
    using zrv01::StructureRegistry;
    static bool done = false;
    if (done)
        return;
    done = true;
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("KIESTAAL"), QStringLiteral("Window"),
                            [] { return OpenedStructure::window(std::make_unique<zrv01::KiesTaalWindow>()); }});
    StructureRegistry::add({QStringLiteral("zrv01"), QStringLiteral("PROQVIEW"), QStringLiteral("Window"), [] {
                                return OpenedStructure::window(zrv01::QueueViewer::window(zrv01::FieldQueue::lineQueue()));
                            }});
}
