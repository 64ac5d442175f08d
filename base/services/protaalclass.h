// The translation engine: rewrites windows and reports into the user's language from the
// language file (LanguageFile), records design texts for translation in its second mode, and
// answers which language is current. All objects share one state for the whole process (the
// main program and every library hold an object each; only the main program's INIT opens the
// file). Procedure threads are fibers on one OS thread, so the state needs no lock.
//
// States:  CLOSED --INIT(prefix not blank)--> OPEN --KILL()--> CLOSED
//          INIT with a blank prefix changes nothing in either state.
#pragma once

#include <optional>

#include <QString>
#include <QList>
#include <QStringList>

#include "zrv01_export.h"

struct PRO100Record;

namespace zrv01 {
class TranslationTarget;
// The procedure under which the system's reasons for failed file operations are single texts of
// the language file, each named as its error ("ENOENT"; see runtime/core/systemreason.h).
inline constexpr const char *SystemReasonProcedure = "SystemReason";
}

// One row of pro110 as the engine keeps it in memory (ControlTypeQ).
struct ControlType
{
    qint32 CONTROLEQNO = 0;       // control-type code
    QString CONTROLNAAM;          // its name
    bool TEXTTOELAATBAAR = false; // the text is translated
    bool HLPTOELAATBAAR = false;  // the status-bar message is translated
    bool TIPTOELAATBAAR = false;  // the tool tip is translated
};

class ORVA_ZRV01_EXPORT PROTAALCLASS
{
public:
    // Modes.
    static constexpr quint8 ModeOff = 0;
    static constexpr quint8 ModeTranslate = 1;
    static constexpr quint8 ModeSaveTexts = 2;

    // With a blank prefix: returns the kept language file name and changes nothing. Otherwise
    // stores mode and warning switches, opens the language file "<dir>/<prefix>lan.vrx" (dir:
    // the program directory for the path "Program Path"; missing tables are created) unless it
    // is open, makes `language` current (1 when the mode is 0) if the file has that language,
    // loads the control types once, and returns the kept name (the full name of pro100). When
    // the languages table cannot be opened it shows "Open ..." and "Cannot open language files",
    // leaves the file closed and returns an empty text: the system carries on in English.
    QString INIT(const QString &prefix, const QString &path, quint8 mode, qint16 language,
                 quint8 structureWarning, quint8 languageWarning);
    // Mode and current language to 0, the tables closed, the control types dropped.
    void KILL();

    // Mode 1: the text in `language` (0: the current one) from its single-text definition,
    // else the text itself, always 255 characters (cut or padded with blanks). Mode 2: records
    // the text as the design text of (appKey, procName, name) and returns it unchanged. Any
    // other mode: the text unchanged.
    QString VERTAALSTRING(const QString &appKey, const QString &procName, const QString &name,
                          const QString &text, qint16 language);

    // Mode 1: applies the stored definition of (appKey, procName, structureName) in `language`
    // (0: the current one; nothing happens when that is the design language 1 and the argument
    // was 0) to the target's controls 0..lastField (downward when lastField <= 0), after checking
    // that it still fits; a missing structure or definition leaves the design texts. Mode 2:
    // records the target's design texts as its language-1 definition and carries the other
    // languages' translations to a changed layout. A definition that cannot be packed is never
    // stored. A language table that fails to read or write shows the operation ("Get PRO101:" and
    // the error text) and turns translation off: the system carries on in English.
    void VERTAALSTRUKTUUR(zrv01::TranslationTarget &target, const QString &appKey, const QString &procName,
                          const QString &structureName, qint32 lastField, qint16 language);

    // Makes `language` current when pro100 has it; otherwise nothing changes.
    void STELTAAL(qint16 language);
    void SETTAALMODE(quint8 mode);
    quint8 GETTAALMODE() const;
    qint16 GETTAALNO() const;
    // The current language's name; "**********" when pro100 has no row for it.
    QString GETTAALNAAM();
    // One entry per language in number order: the number in two digits, "-", and the name
    // padded to 25; afterwards the current language's row is in the buffer again.
    void GETTAALLYS(QStringList &queue);

    // Every row of pro100 in number order; afterwards the current language's row is in the
    // buffer again.
    static QList<PRO100Record> languageRows();
    // Shows the choose-language window "Kies Taal" and makes the chosen language current.
    void KIESTAAL();

    // The pro100 buffer: the current language's row after STELTAAL and GETTAALLYS.
    static const PRO100Record &languageRecord();
    // The switches of a control-type code; nothing when pro110 has no row for it.
    static std::optional<ControlType> controlType(qint32 code);
    // The full name of a table as the engine opened it ("<dir>/ZRVlan.vrx\!pro100"); empty
    // before the first INIT with a prefix.
    static QString tableFileName(int table);
};
