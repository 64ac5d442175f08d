// How the engine shows a control's value: through the runtime's pictures (or a formatter the
// report sets), and, for a number, what document writers need to keep it a number. Internal.
#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QVariant>

#include "runtime/core/picture.h"
#include "runtime/report/reportengine.h"

namespace rt {

// A printed text, and the number it shows when it shows one in full.
struct ShownValue
{
    QString text;
    bool isNumber = false;
    double number = 0;      // the value as shown, rounded to `decimals`
    int decimals = 0;       // places shown after the decimal point
};

class ReportValueFormat
{
public:
    // Empty: the runtime's pictures.
    void setFormatter(ValueFormatter formatter) { m_formatter = std::move(formatter); }

    // `value` in `picture` (empty: plain text). `mayBeNumber`: the control shows values, so a
    // number shown in a number picture or plainly is marked as one.
    ShownValue show(const QVariant &value, const QString &picture, bool mayBeNumber);
    // The places a number picture shows; -1 for any other picture or none.
    int places(const QString &picture);

private:
    QString format(const QVariant &value, const QString &picture);
    const std::optional<Picture> &parsed(const QString &picture);

    ValueFormatter m_formatter;
    QHash<QString, std::optional<Picture>> m_pictures;   // parsed once per picture text
};

// A value shown without a picture (a Decimal with the places it carries).
QString plainText(const QVariant &value);

} // namespace rt
