// Writing the records of a browse to a file as comma-separated values (RFC 4180), XML or JSON.
// Text is written as UTF-8 in every format, and the XML declaration says so; the CSV doubles
// quotes inside quoted values; JSON escapes every control character. A file that cannot be
// written completely is removed again and the failure is reported.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "zrv01_export.h"

namespace zrv01::browse {

enum class ExportFormat { Csv = 1, Xml = 2, Json = 3 };

// One exported column: its name in the file and how its values are written.
struct ExportColumn
{
    QString name;          // the column's export name ("Code", "Amounts_2")
    bool text = false;     // quoted in CSV, escaped in XML and JSON; otherwise a number
};

struct ExportSpec
{
    ExportFormat format = ExportFormat::Csv;
    QString fileName;
    QString rootName;      // the file's label: the XML root and the JSON object's name
    QString separator = QStringLiteral(",");
    bool header = true;    // CSV: a line of the column names first
    std::vector<ExportColumn> columns;
};

// Writes the records that `next` hands out one by one (false: no more), each as the values of
// the columns in order (already formatted where the user chose so; a formatted number counts as
// text). Returns false with `error` set when the file could not be written; it is then gone.
// `written` receives the number of records written. `keepGoing` is asked between records
// (false stops the export, and the partial file is removed as after a failure).
ORVA_ZRV01_EXPORT bool writeExport(const ExportSpec &spec, const std::function<bool(std::vector<QString> &values)> &next,
                                   int *written, QString *error,
                                   const std::function<bool(int written)> &keepGoing = {});

// The extension's format: "csv" 1, "xml" 2, "json" 3; anything else 1.
ORVA_ZRV01_EXPORT ExportFormat exportFormatOf(const QString &fileName);

} // namespace zrv01::browse
