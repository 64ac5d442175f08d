// What the readers' sources ask of the data library, standing alone in the fuzz programs: the
// program's language, English (the checks are the same in both languages).
#include "base/dictionary/globals.h"

qint16 &GLO_LANGUAGENO()
{
    static qint16 language = 1;
    return language;
}
