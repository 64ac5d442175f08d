// The conversion program's work without windows: its settings, the layout version of every
// record file, bringing a data set's files (and the program directory's account types) to the
// current layouts, and the repairs of data left by older versions.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "companions/conversion/layoutversions.h"

namespace orvaconv {

struct ConversionSettings
{
    QString programDir;                 // [Specs] Path of the data set's "Bramb.Ini"
    QString dataDir;                    // [USER] Datadrive of the shared "Bramb.Ini"
    std::optional<QString> oldVersion;  // [SPECS] Version of the data set's "Bramb.Ini"; none stored
    // Why the data set's "Bramb.Ini" is there but cannot be read (see rt::IniFile::unreadable);
    // empty when it was read or is missing. The version of the set's data is then unknown: nothing
    // may be converted or repaired.
    QString unreadable;
};
// Reads the settings of the data set in `currentDir`. A data set that does not name the program
// directory is converted all the same: its account-type files are then looked for beside it.
ConversionSettings readSettings(const QString &currentDir);

// Whether `dir` holds a data set: its record database, or its settings file with the version of
// the data the set held. The main program runs the conversion only for such a folder.
bool holdsDataSet(const QString &dir);

// Which repairs apply to a data set last used by `oldVersion`; a data set that stored no version
// counts as version "1", older than every repair.
struct RepairPlan
{
    bool paymentNettAmounts = false;   // A: below 5.0m
    bool palletAgents = true;          // B: always
    bool transportDates = true;        // C: always
    bool detailCostNumbers = false;    // D: below 5.0d
};
RepairPlan repairPlan(const std::optional<QString> &oldVersion);

// Brings every record file of the data set in the current directory, and both account-type files
// of the program directory, to the current layouts in one transaction per database. `progress`
// is told before each file.
using Progress = std::function<void(int index, int count, const QString &label)>;
bool convertFiles(const ConversionSettings &settings, QString *error, const Progress &progress = {},
                  QStringList *rebuilt = nullptr);

// The repairs that `plan` names, each pass in its own transaction; a failure rolls that pass back
// and is reported.
bool runRepairs(const RepairPlan &plan, QString *error);

} // namespace orvaconv
