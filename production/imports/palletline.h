// The pallet file's reader core: one comma-separated line of a PallTrack pallet file (one content
// of one pallet) read into its values, without record files, so that the fuzz target links it
// alone. Text columns come between double quotes; the splitter knows nothing of quotes, so a
// comma inside a quoted value shifts the columns after it, and the checks here catch what that
// breaks (the pallet number, the date packed, the cartons).
#pragma once

#include <QString>
#include <QStringView>

#include "zrv06_export.h"

namespace zrv06::imports {

// The most characters of one line that are read; the rest of a longer line is dropped.
constexpr int MaxPalletLineLength = 62000;

// The columns of a pallet line that the import reads (1-based); the others are passed over.
enum PalletColumn : int {
    PalletNumberColumn = 1,
    MixedColumn = 3,
    DeliveryNoteColumn = 4,
    DatePackedColumn = 5,
    AgentColumn = 9,
    CropColumn = 12,
    VarietyColumn = 13,
    PackColumn = 14,
    GradeColumn = 15,
    CountColumn = 16,
    MarketColumn = 17,
    CartonsColumn = 24,
    FarmColumn = 28,
    OrderColumn = 41,
    TransporterColumn = 44,
    VehicleColumn = 45,
    LandColumn = 67,
};

// One line as read. Codes are cut to the widths of the pallet file's fields; grade and farm are
// still the pallet-tracking service's own codes, translated by the import.
struct PalletLine
{
    int columns = 0;          // how many columns the line has: a later column is not on it
    QString palletNumber;     // up to 18 characters, never blank
    bool mixed = false;       // column 3 holds a value
    QString deliveryNote;     // 10
    qint32 datePacked = 0;    // day number, always a valid date
    QString agent;            // 4
    QString crop;             // 4
    QString variety;          // 4
    QString pack;             // 4
    QString palltrackGrade;   // 10, the service's grade code
    QString count;            // 4
    QString market;           // 4
    qint32 cartons = 0;       // 0 or more
    QString palltrackFarm;    // 10, the service's farm code
    QString order;            // 12
    QString transporter;      // 4
    QString vehicle;          // 30
    QString land;             // 4

    bool has(PalletColumn column) const { return column <= columns; }
};

// The value of a quoted column: from its second character up to the next double quote; empty
// when there is no second double quote.
ORVA_ZRV06_EXPORT QStringView quotedValue(QStringView column);

// Reads one line into `line`. A line with no columns gives false without a reason (a blank line
// between lines); a line with a control character, or without a pallet number, a date packed or
// a whole number of cartons, gives false with the reason, in the user's language. Columns after
// the last one read are ignored. Without `codes` the line's codes (agent to land) are left
// blank: a line only checked gives the same answer and reason.
ORVA_ZRV06_EXPORT bool parsePalletLine(const QString &text, PalletLine *line, QString *reason, bool codes = true);

} // namespace zrv06::imports
