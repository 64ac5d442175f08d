// The windows of the market-data imports as they open, controls declared and nothing read: what
// ZRV06 registers for translation and text capture; and the mapping of every staged row that one
// of them shows.
#pragma once

#include <memory>

#include <QString>

#include "zrv06_export.h"

namespace rt {
class Window;
}

namespace zrv06 {

ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> technoFreshImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> agritelImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importVuvuVadWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> tranImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> tranImportAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> updateImportsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> transferDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> importAgritelPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> payImportWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> payImportAgritelWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> updatePaymentsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> editImportPaymentsWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> transferPayDataWindow();
ORVA_ZRV06_EXPORT std::unique_ptr<rt::Window> pallTrackImportWindow();

namespace imports {

// Rows of one transaction in the pass that maps every staged row.
constexpr int MappingBatchRows = 500;

// How the mapping of every staged row ended.
struct MappingRun
{
    bool cancelled = false;
    bool failed = false;
    QString error;
    qint64 lacking = -1;   // rows still without their crop, grade or pack (-1: not counted)
};
// Maps every staged row (UPDATEIMPORTS, see its window there): each row whose combination was
// learned takes its numbers, a batch of rows to a transaction; a new combination opens the form,
// outside any transaction. When the user cancelled, or left a form without mapping its row, the
// rows still without their own codes are counted.
ORVA_ZRV06_EXPORT MappingRun mapStagedRows();
// The staged rows still without their crop, grade or pack (a linking stopped or killed leaves
// them so), counted on a worker thread of its own so that the windows stay live; -1 when they
// could not be counted.
ORVA_ZRV06_EXPORT qint64 stagedRowsLackingCodes();
// What the user is told of a mapping that left rows without their codes; empty when none.
ORVA_ZRV06_EXPORT QString mappingReport(const MappingRun &run);

} // namespace imports

} // namespace zrv06
