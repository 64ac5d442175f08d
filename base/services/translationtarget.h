// What the translation engine reads and writes of an open window, report or application frame:
// per control number its type code (as stored in the language file), its text, status-bar
// message, tool tip and, for controls with columns, its column format. Adapters over the
// runtime's window, frame and report structure live here so the engine never depends on how a
// structure numbers its controls.
#pragma once

#include <memory>

#include <QString>

#include "zrv01_export.h"

namespace rt {
class AppFrame;
class ReportStructure;
class Window;
}

namespace zrv01 {

// Type codes of report controls (a report has no toolkit codes of its own; these stand beside
// the window codes and never collide with them).
namespace reportcode {
constexpr int Report = 26;      // control 0 of a report
constexpr int Text = 2;         // a fixed caption: translated
constexpr int Field = 8;        // a value in its picture: not translated
constexpr int PageNumber = 8;
constexpr int Image = 3;
constexpr int Line = 30;
constexpr int Box = 31;
} // namespace reportcode

class ORVA_ZRV01_EXPORT TranslationTarget
{
public:
    virtual ~TranslationTarget() = default;

    // The number of the structure's last control: highest number, or the lowest (negative) one
    // for a structure numbered downward.
    virtual int lastField() const = 0;
    // 0 where the structure has no control with that number.
    virtual int typeCode(int control) const = 0;
    virtual QString text(int control) const = 0;
    virtual QString message(int control) const { Q_UNUSED(control); return QString(); }
    virtual QString tip(int control) const { Q_UNUSED(control); return QString(); }
    virtual QString format(int control) const { Q_UNUSED(control); return QString(); }
    virtual void setText(int control, const QString &text) = 0;
    virtual void setMessage(int control, const QString &message) { Q_UNUSED(control); Q_UNUSED(message); }
    virtual void setTip(int control, const QString &tip) { Q_UNUSED(control); Q_UNUSED(tip); }
    // False when the structure refuses the format (it then keeps its own).
    virtual bool setFormat(int control, const QString &format) { Q_UNUSED(control); Q_UNUSED(format); return false; }

    // Adapters; the structure must outlive the adapter.
    static std::unique_ptr<TranslationTarget> of(rt::Window &window);
    static std::unique_ptr<TranslationTarget> of(rt::AppFrame &frame);
    static std::unique_ptr<TranslationTarget> of(rt::ReportStructure &report);
};

} // namespace zrv01
