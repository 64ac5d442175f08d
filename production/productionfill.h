// The fill of the production views: one work row (MrW50) per group of the delivery lines that
// are not posted, with the loaded, sold, destroyed and short units, the sales income, the
// produced mass and their ratios.
//
//   crop view:       per crop, the note's agent and grade; lines of a missing note or of an
//                    internal delivery are left out; destroyed counts the export rejects too,
//                    the average is over sold plus destroyed units;
//   land view:       per land, crop and grade; every line counts whatever its note; destroyed
//                    only, the average over loaded units, the yield per unit of the land's area;
//   pack-store view: per store, crop and grade, with destroyed and export rejects, the average
//                    over sold units and the sold mass; besides, the mass received by the store
//                    through the lines of the notes that name it.
//
// A ratio whose divisor is zero is 0. The fill runs on the calling procedure thread (the work
// file is the thread's own); it sums the groups of one crop, land or store in memory and writes
// their rows when that record is done, then calls `keepAlive` with the percentage of the crops,
// lands or stores done: a false answer stops the fill.
#pragma once

#include <functional>

#include <QtGlobal>

#include "zrv06_export.h"

namespace zrv06 {

enum class ProductionView : quint8 { Crop, Land, PackStore };
enum class FillOutcome : quint8 { Completed, Cancelled, Failed };

// Adds the view's rows to the work file (which the caller has emptied and opened).
ORVA_ZRV06_EXPORT FillOutcome fillProduction(ProductionView view, const std::function<bool(int percent)> &keepAlive);

// The totals beside a view's list of work rows: the sums of the rows it holds.
struct ProductionTotals
{
    double loaded = 0, sold = 0, destroyed = 0, shortQty = 0, income = 0;
    double mass = 0;        // produced (sold in the pack-store view) mass
    double yield = 0;       // land view: the rows' yields added up
    double received = 0;    // pack-store view
    qint64 produced = 0;    // the mass truncated toward zero (a negative sum keeps its sign)
};

// The totals of the work rows whose number on work-file key `key` (W50_GRADENUMBERKEY,
// W50_CROPNUMBERKEY, W50_LANDNUMBERKEY or W50_STORENUMBERKEY) is `value`.
ORVA_ZRV06_EXPORT ProductionTotals sumWorkRows(int key, quint32 value);

} // namespace zrv06
