// The land action analysis: a window that asks for a range of land codes and a period, and the
// report it calls, which lists the actions recorded on those lands in that period (both codes and
// both dates included) land by land in date order, each land under a header with its description
// and area, each action with its date, the description of its action and its remarks. The report
// reads the land actions itself; no work file is used.
#pragma once

#include <QString>

#include "base/services/parameterwindow.h"
#include "base/services/workfilereport.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnActionAnalysisWindow final : public zrv01::ParameterWindow
{
public:
    PrnActionAnalysisWindow();

protected:
    bool fillFor() override { return true; }
    bool fillsWorkFile() const override { return false; }
    void printReport() override;
};

// Whether an action of land `code` dated `day` lies in the range: codes compared as 4-character
// texts regardless of case, exactly as typed (no character has a special meaning), dates as day
// numbers; all four bounds included.
ORVA_ZRV03_EXPORT bool landActionInRange(const QString &code, qint32 day, const QString &from, const QString &to,
                                         qint32 start, qint32 end);
ORVA_ZRV03_EXPORT zrv01::WorkFileLayout landActionReport(const QString &from = QString(), const QString &to = QString(),
                                                       qint32 start = 0, qint32 end = 0);

} // namespace zrv03

// The report, exported by name; the window calls it with its ranges.
ORVA_ZRV03_EXPORT void PRINTLANDACTIONANALYSIS(const QString &from, const QString &to, qint32 start, qint32 end);
