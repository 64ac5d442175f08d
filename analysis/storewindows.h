// The windows of the pack store, harvester and packaging-used analyses. The pack store window
// asks for a range of pack stores, a period and one of five analyses (sales per crop, sales per
// crop and grade, received per crop, per harvester, per land and crop); the harvester window for a
// range of harvesters, a period and the order (by crop or by harvester); the packaging window for
// a period only. Print gathers the delivery lines of the period into the work file and prints the
// chosen report; nothing gathered closes the window without one.
#pragma once

#include <memory>

#include "analysis/receivedanalysis.h"
#include "base/services/parameterwindow.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT PrnStoreAnalysisWindow final : public zrv01::ParameterWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // the option group; its five radios follow

    PrnStoreAnalysisWindow();
    ~PrnStoreAnalysisWindow() override;

protected:
    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;
    void printReport() override;

private:
    int choice() const;
    std::unique_ptr<StoreAnalysis> m_analysis;
};

class ORVA_ZRV03_EXPORT PrnPickAnalysisWindow final : public zrv01::ParameterWindow
{
public:
    static constexpr int WhichAnalysis = 13;   // 1 by crop, 2 by harvester

    PrnPickAnalysisWindow();
    ~PrnPickAnalysisWindow() override;

protected:
    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;
    void printReport() override;

private:
    bool byCrop() const;
    std::unique_ptr<HarvesterAnalysis> m_analysis;
};

class ORVA_ZRV03_EXPORT PrnPackagingUsedWindow final : public zrv01::ParameterWindow
{
public:
    PrnPackagingUsedWindow();
    ~PrnPackagingUsedWindow() override;

protected:
    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;
    void printReport() override;

private:
    std::unique_ptr<PackagingUsed> m_analysis;
};

} // namespace zrv03
