// The ORVAMAIN library: the main program's structures for the language build, which loads
// libraries by file and calls their "<TARGET>_registerStructures".
#include "orvamain_export.h"

#include "main/mainstructures.h"

extern "C" ORVA_ORVAMAIN_EXPORT void ORVAMAIN_registerStructures()
{
    orva::registerMainStructures();
}
