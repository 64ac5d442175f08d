// The working core of structure translation: capturing the design texts of an open window,
// report or frame as a field queue, applying a stored definition to it by control number (with
// the count and field checks), replacing the column headers inside a list format, and carrying
// the translations of other languages to a re-recorded layout. PROTAALCLASS::VERTAALSTRUKTUUR
// runs these over the language file.
#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "base/services/packeddefinition.h"
#include "zrv01_export.h"

namespace zrv01 {

class TranslationTarget;

namespace structuretext {

constexpr int MaxText = 1024;      // TEKS and TIP of one captured control
constexpr int MaxMessage = 128;    // BDS

// List, combo, drop list and drop combo: controls whose column headers travel with their text.
ORVA_ZRV01_EXPORT bool isListType(int typeCode);

// One entry per control number from 0 to `lastField` (step -1 when lastField <= 0): number,
// type code (0 where there is no control), clipped text, message and tip. A list-type control's
// text is followed by "~" and each column header of its format, and a closing "~". A menu item
// without text has no message or tip either.
ORVA_ZRV01_EXPORT QList<FieldEntry> capture(const TranslationTarget &target, int lastField);

// "text~h1~h2~" -> {"h1", "h2"}; nothing when the text holds no "~" or is just "~".
ORVA_ZRV01_EXPORT QStringList headersOf(const QString &teks);
// The format with its headers (the stretches between pairs of "~") replaced in order by
// `headers`; headers beyond the format's pairs are dropped, pairs beyond the headers kept.
ORVA_ZRV01_EXPORT QString replaceHeaders(const QString &format, const QStringList &headers);

enum class ApplyResult : quint8 {
    Applied,     // every entry applied
    Outdated,    // the entry counts differ: nothing changed ("Definition in ... outdated")
    Mismatch,    // an entry's number or type differs: the controls before it were changed
};

// Applies the stored entries to the target's controls 0..lastField, checking them against a
// fresh capture first. `structureNo` and `languageName` only go into the messages.
ORVA_ZRV01_EXPORT ApplyResult apply(TranslationTarget &target, const QList<FieldEntry> &stored, int lastField,
                                    qint32 structureNo, const QString &languageName);

// The translated definition rebuilt for a new design-language layout: each entry of `newHome`
// takes the texts that `oldTranslation` held for the control of `oldHome` with the same type and
// the same translated text (text, else message, else tip, by the type's switches); a new or
// changed control keeps its design texts.
ORVA_ZRV01_EXPORT QList<FieldEntry> carry(const QList<FieldEntry> &oldHome, const QList<FieldEntry> &newHome,
                                          const QList<FieldEntry> &oldTranslation);

// Where the two field queues go when a definition is out of date (the queue viewer installs
// itself here); by default nowhere.
using QueueShower = std::function<void(const QList<FieldEntry> &entries, const QString &title)>;
ORVA_ZRV01_EXPORT void setQueueShower(QueueShower shower);

} // namespace structuretext
} // namespace zrv01
