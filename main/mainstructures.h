// The main program's translatable structures under the library key "orva": the application
// frame ("Main", "AppFrame") and the data-set windows ("DataSets", "EditDataSets",
// "EditBankDetail", each a "QuickWindow"). The start-up registers them so that the translation hook knows
// their key; the language build registers them through the ORVAMAIN library to capture and check
// their texts.
#pragma once

namespace orva {

void registerMainStructures();

} // namespace orva
