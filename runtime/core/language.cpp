/*
 * Keeps one language number for the process and decodes the chosen text as UTF-8.
 */
#include "runtime/core/language.h"

namespace rt {

qint16 &languageNumber()
{
    static qint16 number = 0;
    return number;
}

QString inLanguage(const char *english, const char *afrikaans)
{
    return QString::fromUtf8(inAfrikaans() ? afrikaans : english);
}

} // namespace rt
