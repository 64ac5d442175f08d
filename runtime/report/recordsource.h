// Where a process or report takes its records from: a small interface that a view over record
// files implements, and ListSource, rows held in memory (working lists of a report, tests).
#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT RecordSource
{
public:
    virtual ~RecordSource();

    // Moves to the next record (the first on the first call). False at the end, or when
    // reading failed: then failed() is true and the thread's error status says why.
    [[nodiscard]] virtual bool next() = 0;
    virtual bool failed() const { return false; }

    // The current record's value of `field`; a null QVariant for a name the source lacks.
    virtual QVariant value(const QString &field) const = 0;

    // The number of records next() will give, for progress by count; -1 when not known.
    virtual qint64 recordCount() const { return -1; }
};

// Rows in memory, each a list of values in the order of the field names given.
class ORVA_RUNTIME_EXPORT ListSource : public RecordSource
{
public:
    explicit ListSource(const QStringList &fieldNames);
    ~ListSource() override;
    ListSource(ListSource &&other) noexcept;
    ListSource &operator=(ListSource &&other) noexcept;

    // Appends a row; missing trailing values read as null.
    void addRow(const QVariantList &values);
    // Starts again before the first row.
    void rewind();

    [[nodiscard]] bool next() override;
    QVariant value(const QString &field) const override;
    qint64 recordCount() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
