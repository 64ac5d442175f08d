// Texts that the main program builds in code, chosen by the current language (GLO:LANGUAGENO):
// Afrikaans for 2, English otherwise.
#pragma once

#include <QString>

namespace orva {

QString frameText(const char *english, const char *afrikaans);

} // namespace orva
