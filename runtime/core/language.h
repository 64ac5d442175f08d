// The program's language and the one way to choose a text built in code. Window and report texts
// go through the language file; a text that code builds (a message, a range line, a total's
// caption) is written as an English/Afrikaans pair and chosen here: Afrikaans when the language
// number is 2, English for every other value, 0 (not yet chosen) included.
//
// The language number is process-wide: the main program sets it at start-up and on a change of
// language (the dictionary's GLO:LANGUAGENO is this same number), and every procedure thread
// reads it.
#pragma once

#include <QString>
#include <QtGlobal>

#include "runtime_export.h"

namespace rt {

// 1 English, 2 Afrikaans; 0 at first.
ORVA_RUNTIME_EXPORT qint16 &languageNumber();

inline bool inAfrikaans()
{
    return languageNumber() == 2;
}

// `afrikaans` when the program speaks Afrikaans, else `english`. The char forms are UTF-8.
ORVA_RUNTIME_EXPORT QString inLanguage(const char *english, const char *afrikaans);
inline QString inLanguage(const QString &english, const QString &afrikaans)
{
    return inAfrikaans() ? afrikaans : english;
}

} // namespace rt
