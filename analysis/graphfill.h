// What the price graphs compare: one row per marked agent or market (at most 20, in the order of
// their own numbers), with the income, quantity and average price of the sales of the period
// that pass the filters, and for a market the mean of the average prices it published. The rows
// are numbered 1..20 in W50:AgentNumber or W50:MarketNumber and labelled with the code.
#pragma once

#include <vector>

#include <QString>

#include "base/dictionary/workfile.h"
#include "zrv03_export.h"

namespace zrv03 {

constexpr int MaxGraphRows = 20;

// The filters of the graph window: codes as chosen, blank for no filter.
struct GraphFilter
{
    qint32 from = 0;
    qint32 to = 0;
    QString market;    // the agent graph only
    QString crop;
    QString variety;
    QString grade;
    QString package;
};

// The descriptions of the filters that were found, for the graph's title.
struct GraphTitles
{
    QString market;
    QString crop;
    QString variety;
    QString grade;
    QString package;
};

struct GraphRows
{
    std::vector<MrW50Record> rows;
    GraphTitles titles;
};

ORVA_ZRV03_EXPORT GraphRows agentGraphRows(const GraphFilter &filter);
ORVA_ZRV03_EXPORT GraphRows marketsGraphRows(const GraphFilter &filter);

} // namespace zrv03
