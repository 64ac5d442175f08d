// The window and report services' own translatable structures, registered for the translation
// hook, the language build and the coverage test.
#include "base/services/structureregistry.h"

extern "C" void ZRV01_registerStructures()
{
}
