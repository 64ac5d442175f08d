// Texts that the main program builds in code, chosen by the current language (GLO:LANGUAGENO):
// Afrikaans for 2, English otherwise.
#pragma once

#include "runtime/core/language.h"

namespace orva {

using rt::inLanguage;

} // namespace orva
