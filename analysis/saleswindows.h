// The windows of the sales reports: sales between dates and the sales and payments sent to the
// accounting package (an agent range, a crop range and a period), payments per crop (a crop range
// and a period), and the agent sales analysis (an agent range, a period and a crop, variety and
// grade filter; it stays open after printing).
#pragma once

#include "analysis/salesfills.h"
#include "base/services/parameterwindow.h"
#include "zrv03_export.h"

namespace zrv03 {

// The agent range, the dates and a crop range below them.
class ORVA_ZRV03_EXPORT SalesRangeWindow : public zrv01::ParameterWindow
{
public:
    static constexpr int FromCrop = 14;
    static constexpr int FromCropLookup = 15;
    static constexpr int FromCropDesc = 16;
    static constexpr int ToCrop = 18;
    static constexpr int ToCropLookup = 19;
    static constexpr int ToCropDesc = 20;

    // `accounting`: the transferred sales and payments, else every sale.
    explicit SalesRangeWindow(bool accounting);

    SalesRange range() const;

protected:
    bool fillFor() override { return true; }
    bool finishFill() override;
    void printReport() override;

private:
    void lookUpCrop(bool from);
    void fillCrops();

    bool m_accounting;
};

class ORVA_ZRV03_EXPORT PrnPaymentsPerCropWindow final : public zrv01::ParameterWindow
{
public:
    PrnPaymentsPerCropWindow();

protected:
    bool fillFor() override { return true; }
    bool finishFill() override;
    void printReport() override;
};

class ORVA_ZRV03_EXPORT PrnSalesAnalysisWindow final : public zrv01::ParameterWindow
{
public:
    static constexpr int CropButton = 14;
    static constexpr int CropDesc = 15;
    static constexpr int VarietyButton = 17;
    static constexpr int VarietyDesc = 18;
    static constexpr int GradeButton = 20;
    static constexpr int GradeDesc = 21;

    PrnSalesAnalysisWindow();

    const SalesAnalysisFilter &filter() const { return m_filter; }

protected:
    bool fillFor() override;
    void printReport() override;

private:
    void choose(int button);

    SalesAnalysisFilter m_filter;
};

} // namespace zrv03
