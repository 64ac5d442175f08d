// The declaration of a report: page set-up, group breaks and bands of controls placed in
// 1/1000 inch, with pictures, fonts and totals. It is plain data the procedure builds once; the
// engine (reportengine.h) lays it out over records. Controls are numbered from 1 in the order
// they are added, report-wide, so that translation and procedure code can change their texts
// and pictures by number before or while the report runs.
//
// Invariants:
//  (1) band ids, break ids and control numbers are 1-based and never reused; 0 means none;
//  (2) a group header or footer names an existing break; breaks are added outermost first;
//  (3) every control belongs to exactly one band.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QString>
#include <QVariant>

#include "runtime/report/page.h"
#include "runtime_export.h"

namespace rt {

enum class ControlKind : quint8 {
    Text,        // a fixed caption
    Field,       // a value of the record (by field name) or of a callback, shown in its picture
    PageNumber,  // the number of the page being printed, shown in its picture
    Line,        // from (x, y) to (x + width, y + height)
    Box,
    Image,       // a picture file drawn into the control's box
};

enum class TotalKind : quint8 { None, Sum, Count, Average, Minimum, Maximum };

// When a total starts again from nothing.
enum class TotalReset : quint8 {
    Never,  // a report total
    Group,  // after its break's group footer has printed
    Page,   // after the page footer has printed
};

enum class Orientation : quint8 { Portrait, Landscape };

// A font that inherits what it leaves unset from its band, and a band from the report.
struct ReportFont
{
    QString family;        // design name, e.g. "Arial"; empty: inherited
    double pointSize = 0;  // points; 0: inherited
    int style = -1;        // fontstyle:: bits; -1: inherited
    qint64 color = -1;     // ARGB as QRgb; -1: inherited
};

using ValueCallback = std::function<QVariant()>;
// Chooses the picture for the value about to be printed (for example three decimals only
// when the value has a fraction); an empty result keeps the control's picture.
using PictureRule = std::function<QString(const QVariant &value)>;

struct ControlSpec
{
    ControlKind kind = ControlKind::Text;
    qint32 x = 0;                  // 1/1000 inch from the band's left edge
    qint32 y = 0;                  // 1/1000 inch from the band's top edge
    qint32 width = 0;              // 1/1000 inch; text: 0 means as wide as the text
    qint32 height = 0;             // 1/1000 inch; text: 0 means one line
    QString text;                  // Text: the caption
    QString field;                 // Field: the record's field name (when `value` is not set)
    ValueCallback value;           // Field: the value, read when the control prints
    QString picture;               // Field, PageNumber: e.g. "@n12.2", "@pPage <<<#p"
    PictureRule pictureRule;       // Field: per-print choice of picture, see PictureRule
    TextAlign align = TextAlign::Left;
    ReportFont font;
    TotalKind total = TotalKind::None;   // Field: accumulate the value instead of showing it
    TotalReset reset = TotalReset::Never;
    int resetBreak = 0;            // Group reset: the break; 0 means the band's own break
    std::vector<int> tallyBands;   // bands whose printing adds to the total; empty: every detail band
    qint32 penWidth = 7;           // Line, Box: 1/1000 inch; 0 is a hairline
    quint32 color = 0xff000000;    // Line, Box outline, ARGB (text colour comes from the font)
    bool filled = false;           // Box
    quint32 fillColor = 0xffffffff; // Box, when filled; ARGB
    QString imageFile;             // Image: the picture file; empty prints nothing
};

struct BandSpec
{
    BandKind kind = BandKind::Detail;
    qint32 height = 0;  // 1/1000 inch; 0: as tall as its controls reach
    int breakId = 0;    // GroupHeader, GroupFooter: the break they belong to
    ReportFont font;
};

// A group break: a new group starts whenever the break's value differs from the previous
// record's, and with it every break nested inside.
struct BreakSpec
{
    QString field;        // the record's field name, when `value` is not set
    ValueCallback value;  // the break value, read when a record is taken
};

struct PageSetup
{
    qint32 paperWidth = 8268;    // portrait paper width, 1/1000 inch (A4)
    qint32 paperHeight = 11693;  // portrait paper height, 1/1000 inch (A4)
    Orientation orientation = Orientation::Portrait;
    qint32 margin = 500;         // 1/1000 inch, for the areas left empty below
    // Areas on the page after orientation, 1/1000 inch. Empty: the page header at the top
    // margin as tall as its band, the page footer at the bottom margin, the body between.
    QRect header;
    QRect body;                  // where group, detail and report-footer bands flow
    QRect footer;
    QRect form;                  // the form band's area; empty: the margins' box
};

class ORVA_RUNTIME_EXPORT ReportStructure
{
public:
    ReportStructure();
    ReportStructure(const ReportStructure &other);
    ReportStructure &operator=(const ReportStructure &other);
    ~ReportStructure();

    // The report's own name, e.g. "PrintAgentCropAnalysis" (PDF title, page-file names).
    const QString &name() const;
    void setName(const QString &name);

    // The report font (default "Arial" 10), inherited by bands and controls.
    const ReportFont &font() const;
    void setFont(const ReportFont &font);

    const PageSetup &pageSetup() const;
    void setPageSetup(const PageSetup &setup);

    // Declaring. Each returns the new id or number (1-based), or 0 for a declaration that
    // breaks the invariants above (a programming error, also asserted).
    int addBreak(const BreakSpec &spec);
    int addBand(const BandSpec &spec);
    int addControl(int bandId, const ControlSpec &spec);

    int breakCount() const;
    const BreakSpec &breakSpec(int breakId) const;
    int bandCount() const;
    const BandSpec &band(int bandId) const;
    // Control numbers of the band, in the order added.
    const std::vector<int> &bandControls(int bandId) const;
    // The first band of `kind` (for group bands: of that break), or 0.
    int findBand(BandKind kind, int breakId = 0) const;

    int lastControlNumber() const;
    // nullptr for a number that is not a control.
    const ControlSpec *control(int number) const;
    ControlSpec *control(int number);
    int bandOf(int controlNumber) const;

    // Changes by control number (translation, per-print picture changes). Return false,
    // changing nothing, for a number that is not a control of a kind that has a text/picture.
    bool setText(int controlNumber, const QString &text);
    bool setPicture(int controlNumber, const QString &picture);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
