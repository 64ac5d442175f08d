// The language file as the product ships it: the two languages with the choose-language
// window's captions, the control types whose texts are translated (the codes the window runtime
// gives its controls, and those of report controls), and the first-start copy of the shipped
// file into the program directory.
#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "base/services/protaalclass.h"
#include "zrv01_export.h"

namespace zrv01::languagesetup {

struct LanguageRow
{
    qint16 number = 0;          // 1 English, 2 Afrikaans
    QString name;               // TAALBESKRYF
    QString chooseTitle;        // KIESTAALBYSKRIF
    QString language;           // TAALBYSKRIF
    QString choose;             // KIESBYSKRIF
    QString close;              // KLAARBYSKRIF
    QString help;               // HELPBYSKRIF
};

ORVA_ZRV01_EXPORT QList<LanguageRow> shippedLanguages();
ORVA_ZRV01_EXPORT QList<ControlType> shippedControlTypes();

// Writes the languages and control types into the language file whose tables are named
// `tableBase` + "pro100" ("<dir>/ZRVlan.vrx\!"), replacing rows with the same numbers; its
// other tables are made where missing. False,
// with the thread's error status set, when a table cannot be written.
[[nodiscard]] ORVA_ZRV01_EXPORT bool writeTables(const QString &tableBase);

// The shipped language file's name: "ZRVlan.vrx".
ORVA_ZRV01_EXPORT QString shippedFileName();
// The shipped language file that installLanguageFile copies from `shareDir` (empty: beside the
// running program, else its "../share/orva"); empty when there is none.
ORVA_ZRV01_EXPORT QString shippedFile(const QString &shareDir = QString());
// First start: copies the shipped language file from `shareDir` (empty: beside the running
// program, else its "../share/orva") into `programDir` unless that directory has one already
// (found whatever the case of its name). A later start after an update merges the shipped rows
// into that copy (mergeShippedRows) once per shipped file, told by the stamp
// "ZRVlan.vrx.shipped" beside the copy; the shipped file merged last is kept beside it as
// "ZRVlan.vrx.lastshipped", to tell the user's translations from the shipped ones. True when the program directory has a language file
// afterwards; false when there was nothing to copy or the copy failed (the engine then creates
// an empty file and the system runs in English).
ORVA_ZRV01_EXPORT bool installLanguageFile(const QString &programDir, const QString &shareDir = QString());
// The same, except that a first start hands the keeping of "ZRVlan.vrx.lastshipped" and the stamp
// to `keepShipped` instead of doing it, so that the caller can let it run while it goes on: the
// copy itself is in place when the call returns. `keepShipped` is left empty when there is
// nothing to keep.
ORVA_ZRV01_EXPORT bool installLanguageFile(const QString &programDir, const QString &shareDir,
                                           std::function<void()> *keepShipped);

// Brings the rows of the shipped language file `shippedPath` into the program's copy
// `copyPath`, in one transaction, never losing a text the user captured or changed: missing
// control types and structures are added (a structure under the copy's next number) and a
// structure's missing translations too, in the languages the copy has. A translation that still
// equals the one of `previousPath` (the shipped file last brought into the copy; empty or
// missing: none known) was never changed by the user and takes the shipped one, corrections
// included; the others are the user's and are kept. Where the program's design of a structure
// changed since the copy was made, the copy takes the new design; each user's translation keeps
// its texts for controls whose design texts did not change and takes the shipped translation
// for the others. False when a file cannot be opened or written (the copy is then unchanged).
ORVA_ZRV01_EXPORT bool mergeShippedRows(const QString &copyPath, const QString &shippedPath,
                                        const QString &previousPath = QString());

} // namespace zrv01::languagesetup
