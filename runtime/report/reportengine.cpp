// Laying a report out into page files (the order of work per record and the states are in
// reportengine.h). Field values are read once per record into a snapshot; bands that close
// something (group footers, page footer, report footer) print from the snapshot of the last
// record that printed a detail, so a group footer shows the group that ended, not the next.
#include "runtime/report/reportengine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/core/wholefile.h"
#include "runtime/report/page.h"
#include "runtime/report/pagefile.h"
#include "runtime/report/pagequeue.h"
#include "runtime/report/recordsource.h"
#include "runtime/report/reporterror.h"
#include "runtime/report/reportstructure.h"
#include "runtime/report/reporttotal.h"
#include "runtime/report/reportvalue.h"

namespace rt {

namespace {

// The most a picture file of a report may hold (a letterhead's logo holds some hundreds of
// kilobytes).
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

enum class State : quint8 { New, Open, Closed, Cancelled, Failed };

struct ResolvedFont
{
    QString family;
    double pointSize = 10;
    quint8 style = 0;
    quint32 color = 0xff000000;   // ARGB
};

ResolvedFont resolve(const ReportFont &font, const ResolvedFont &outer)
{
    ResolvedFont result = outer;
    if (!font.family.isEmpty())
        result.family = font.family;
    if (font.pointSize > 0)
        result.pointSize = font.pointSize;
    if (font.style >= 0)
        result.style = quint8(font.style);
    if (font.color >= 0)
        result.color = quint32(font.color);
    return result;
}

// Bands that close something print the values of the last record that printed a detail.
bool isClosing(BandKind kind)
{
    return kind == BandKind::GroupFooter || kind == BandKind::PageFooter || kind == BandKind::ReportFooter;
}

// One line of text in a font, as the layout reserves it when a control gives no height.
qint32 lineHeight(double pointSize)
{
    return qint32(pointSize * 1000.0 / 72.0 * 1.2 + 0.5);
}

} // namespace

struct ReportEngine::Private
{
    ReportStructure rs;
    ReportValueFormat values;                // pictures, or the report's own formatter
    QString folder;
    bool ownFolder = false;                  // the engine made the folder
    std::function<RecordAction()> filter;
    std::function<void()> beforeDetail;
    State state = State::New;
    PageQueue queue;

    // Layout, fixed by open().
    qint32 paperWidth = 0;
    qint32 paperHeight = 0;
    QRect headerArea, bodyArea, footerArea, formArea;
    int formBand = 0, headerBand = 0, footerBand = 0, defaultDetail = 0;
    std::vector<int> reportFooters;
    std::vector<int> groupHeaders, groupFooters;   // per break, index = break id - 1; 0: none
    std::vector<qint32> bandHeights;               // index = band id - 1
    std::vector<ResolvedFont> controlFonts;        // index = control number - 1
    std::vector<int> totalControls;                // control numbers of totals
    QStringList fields;                            // field names any control or break reads

    // Run state.
    QHash<QString, QVariant> current;              // values of the record being taken
    QHash<QString, QVariant> last;                 // values of the record last printed in a detail
    std::vector<QVariant> breakValues;
    bool anyRecord = false;
    int detailBand = 0;
    std::vector<ReportTotal> totals;               // index = control number - 1
    QHash<qint64, int> columns;                    // (total, band): the field printing its column there, 0 none
    std::optional<Page> page;
    int pageNumber = 0;
    qint32 cursor = 0;                             // next free y in the body
    bool bodyUsed = false;                         // the page's body holds a band
    bool closingPage = false;                      // a closing band began the page
    QHash<QString, QByteArray> images;             // picture files read, by name

    bool fail()
    {
        state = State::Failed;
        return false;
    }

    void computeLayout();
    qint32 measureBand(int bandId) const;
    QVariant fieldValue(const ControlSpec &spec, const QHash<QString, QVariant> &values) const;
    ShownValue show(int number, const ControlSpec &spec, BandKind kind);
    void layoutBand(int bandId, qint32 originX, qint32 originY);
    void tally(int bandId);
    int printedPlaces(int number, const ControlSpec &total, int bandId, const QVariant &value);
    void resetTotals(TotalReset reset, int breakId);
    void startPage(bool byClosingBand);
    bool endPage();
    bool printBody(int bandId);
    bool endGroups(int outermostBreak);
};

void ReportEngine::Private::computeLayout()
{
    const PageSetup &setup = rs.pageSetup();
    const bool landscape = setup.orientation == Orientation::Landscape;
    paperWidth = landscape ? setup.paperHeight : setup.paperWidth;
    paperHeight = landscape ? setup.paperWidth : setup.paperHeight;

    const ResolvedFont reportFont = resolve(rs.font(), ResolvedFont{QStringLiteral("Arial")});
    controlFonts.assign(rs.lastControlNumber(), reportFont);
    groupHeaders.assign(rs.breakCount(), 0);
    groupFooters.assign(rs.breakCount(), 0);
    bandHeights.assign(rs.bandCount(), 0);
    for (int id = 1; id <= rs.bandCount(); ++id) {
        const BandSpec &band = rs.band(id);
        const ResolvedFont bandFont = resolve(band.font, reportFont);
        for (int number : rs.bandControls(id))
            controlFonts[number - 1] = resolve(rs.control(number)->font, bandFont);
        int *slot = nullptr;
        switch (band.kind) {
        case BandKind::Form: slot = &formBand; break;
        case BandKind::PageHeader: slot = &headerBand; break;
        case BandKind::PageFooter: slot = &footerBand; break;
        case BandKind::Detail: slot = &defaultDetail; break;
        case BandKind::GroupHeader: slot = &groupHeaders[band.breakId - 1]; break;
        case BandKind::GroupFooter: slot = &groupFooters[band.breakId - 1]; break;
        case BandKind::ReportFooter: reportFooters.push_back(id); break;
        }
        if (slot && *slot == 0)
            *slot = id;
    }
    for (int id = 1; id <= rs.bandCount(); ++id)
        bandHeights[id - 1] = measureBand(id);

    const qint32 m = setup.margin;
    const qint32 width = paperWidth - 2 * m;
    const qint32 headerHeight = headerBand ? bandHeights[headerBand - 1] : 0;
    const qint32 footerHeight = footerBand ? bandHeights[footerBand - 1] : 0;
    headerArea = setup.header.isEmpty() ? QRect(m, m, width, headerHeight) : setup.header;
    footerArea = setup.footer.isEmpty() ? QRect(m, paperHeight - m - footerHeight, width, footerHeight) : setup.footer;
    if (setup.body.isEmpty()) {
        const qint32 top = headerArea.y() + headerArea.height();
        bodyArea = QRect(m, top, width, footerArea.y() - top);
    } else {
        bodyArea = setup.body;
    }
    formArea = setup.form.isEmpty() ? QRect(m, m, width, paperHeight - 2 * m) : setup.form;

    for (int number = 1; number <= rs.lastControlNumber(); ++number) {
        const ControlSpec &spec = *rs.control(number);
        if (spec.kind == ControlKind::Field && !spec.value && !spec.field.isEmpty() && !fields.contains(spec.field))
            fields.append(spec.field);
        if (spec.kind == ControlKind::Field && spec.total != TotalKind::None)
            totalControls.push_back(number);
    }
    for (int id = 1; id <= rs.breakCount(); ++id) {
        const BreakSpec &spec = rs.breakSpec(id);
        if (!spec.value && !spec.field.isEmpty() && !fields.contains(spec.field))
            fields.append(spec.field);
    }
    totals.assign(rs.lastControlNumber(), ReportTotal());
    breakValues.assign(rs.breakCount(), QVariant());
}

qint32 ReportEngine::Private::measureBand(int bandId) const
{
    const BandSpec &band = rs.band(bandId);
    if (band.height > 0)
        return band.height;
    qint32 bottom = 0;
    for (int number : rs.bandControls(bandId)) {
        const ControlSpec &spec = *rs.control(number);
        qint32 height = spec.height;
        if (height <= 0) {
            const bool text = spec.kind == ControlKind::Text || spec.kind == ControlKind::Field
                              || spec.kind == ControlKind::PageNumber;
            height = text ? lineHeight(controlFonts[number - 1].pointSize) : 0;
        }
        if (spec.kind == ControlKind::Line || spec.kind == ControlKind::Box)
            height += spec.penWidth;
        bottom = qMax(bottom, spec.y + height);
    }
    return bottom;
}

QVariant ReportEngine::Private::fieldValue(const ControlSpec &spec, const QHash<QString, QVariant> &values) const
{
    return spec.value ? spec.value() : values.value(spec.field);
}

ShownValue ReportEngine::Private::show(int number, const ControlSpec &spec, BandKind kind)
{
    QVariant value;
    switch (spec.kind) {
    case ControlKind::Text:
        return {spec.text};
    case ControlKind::PageNumber:
        value = pageNumber;
        break;
    case ControlKind::Field: {
        const bool closing = isClosing(kind) || (kind == BandKind::PageHeader && closingPage);
        value = spec.total != TotalKind::None ? totals[number - 1].result(spec.total)
                                              : fieldValue(spec, closing ? last : current);
        break;
    }
    default:
        return {};
    }
    QString picture = spec.pictureRule ? spec.pictureRule(value) : QString();
    if (picture.isEmpty())
        picture = spec.picture;
    return values.show(value, picture, spec.kind == ControlKind::Field);
}

void ReportEngine::Private::layoutBand(int bandId, qint32 originX, qint32 originY)
{
    Q_ASSERT(page);
    const BandKind kind = rs.band(bandId).kind;
    for (int number : rs.bandControls(bandId)) {
        const ControlSpec &spec = *rs.control(number);
        PageItem item;
        item.band = kind;
        item.controlNumber = number;
        item.x = originX + spec.x;
        item.y = originY + spec.y;
        item.width = spec.width;
        item.height = spec.height;
        switch (spec.kind) {
        case ControlKind::Text:
        case ControlKind::Field:
        case ControlKind::PageNumber: {
            item.kind = PageItemKind::Text;
            ShownValue shown = show(number, spec, kind);
            // Blank text (a zero in a blank-when-zero picture) draws nothing; leave it out.
            if (shown.text.trimmed().isEmpty())
                continue;
            item.text = std::move(shown.text);
            item.isNumber = shown.isNumber;
            item.number = shown.number;
            item.decimals = quint8(shown.decimals);
            item.grouped = shown.isNumber && item.text.contains(QLatin1Char(','));
            const ResolvedFont &font = controlFonts[number - 1];
            item.fontFamily = font.family;
            item.pointSize = font.pointSize;
            item.fontStyle = font.style;
            item.color = font.color;
            item.align = spec.align;
            break;
        }
        case ControlKind::Line:
        case ControlKind::Box:
            item.kind = spec.kind == ControlKind::Line ? PageItemKind::Line : PageItemKind::Box;
            item.penWidth = spec.penWidth;
            item.color = spec.color;
            item.filled = spec.filled;
            item.fillColor = spec.fillColor;
            break;
        case ControlKind::Image: {
            if (spec.imageFile.isEmpty())
                continue;
            auto it = images.find(spec.imageFile);
            if (it == images.end()) {
                // Read as every file the program is named: a picture that cannot be read (a pipe,
                // a device, one beyond the limit) prints nothing, as an empty picture control does.
                it = images.insert(spec.imageFile, readWholeFile(spec.imageFile, MaxPictureBytes).bytes);
            }
            if (it->isEmpty())
                continue;
            item.kind = PageItemKind::Image;
            item.imageData = *it;
            break;
        }
        }
        page->items.push_back(std::move(item));
    }
}

void ReportEngine::Private::tally(int bandId)
{
    const BandKind kind = rs.band(bandId).kind;
    for (int number : totalControls) {
        const ControlSpec &spec = *rs.control(number);
        const bool counts = spec.tallyBands.empty()
                                ? kind == BandKind::Detail
                                : std::find(spec.tallyBands.begin(), spec.tallyBands.end(), bandId) != spec.tallyBands.end();
        if (counts) {
            const QVariant value = fieldValue(spec, current);
            totals[number - 1].add(value, printedPlaces(number, spec, bandId, value));
        }
    }
}

// A column adds up to what it prints: a tallied value counts as the places its column shows
// it with, the field of the tallied band in the total's column (its left edge and width), or,
// without one, the total's own picture. -1: no number picture, the value counts whole.
int ReportEngine::Private::printedPlaces(int number, const ControlSpec &total, int bandId, const QVariant &value)
{
    const qint64 key = (qint64(number) << 32) | quint32(bandId);
    auto column = columns.find(key);
    if (column == columns.end()) {
        int found = 0;
        for (int n : rs.bandControls(bandId)) {
            const ControlSpec &c = *rs.control(n);
            if (c.kind == ControlKind::Field && c.total == TotalKind::None && c.x == total.x && c.width == total.width) {
                found = n;
                break;
            }
        }
        column = columns.insert(key, found);
    }
    const ControlSpec &shown = *column ? *rs.control(*column) : total;
    QString picture = shown.pictureRule ? shown.pictureRule(value) : QString();
    if (picture.isEmpty())
        picture = shown.picture;
    return values.places(picture);
}

void ReportEngine::Private::resetTotals(TotalReset reset, int breakId)
{
    for (int number : totalControls) {
        const ControlSpec &spec = *rs.control(number);
        if (spec.reset == reset && (reset != TotalReset::Group || spec.resetBreak == breakId))
            totals[number - 1].reset();
    }
}

// `byClosingBand`: the page begins with a group footer or the report footer, so its header
// shows the record those close, not the one about to come.
void ReportEngine::Private::startPage(bool byClosingBand)
{
    closingPage = byClosingBand;
    ++pageNumber;
    page.emplace();
    page->number = pageNumber;
    page->width = paperWidth;
    page->height = paperHeight;
    cursor = bodyArea.y();
    bodyUsed = false;
    if (formBand)
        layoutBand(formBand, formArea.x(), formArea.y());
    if (headerBand)
        layoutBand(headerBand, headerArea.x(), headerArea.y());
}

bool ReportEngine::Private::endPage()
{
    Q_ASSERT(page);
    if (footerBand)
        layoutBand(footerBand, footerArea.x(), footerArea.y());
    resetTotals(TotalReset::Page, 0);
    const QString fileName = folder + QStringLiteral("/page%1.opg").arg(pageNumber, 5, 10, QLatin1Char('0'));
    const bool written = PageFile::write(fileName, *page);
    page.reset();
    if (!written)
        return fail();
    queue.append(fileName);
    return true;
}

bool ReportEngine::Private::printBody(int bandId)
{
    const qint32 height = bandHeights[bandId - 1];
    const bool closing = isClosing(rs.band(bandId).kind);
    if (!page) {
        startPage(closing);
    } else if (bodyUsed && cursor + height > bodyArea.y() + bodyArea.height()) {
        // A band taller than the whole body prints alone on its page rather than never.
        if (!endPage())
            return false;
        startPage(closing);
    }
    layoutBand(bandId, bodyArea.x(), cursor);
    cursor += height;
    bodyUsed = true;
    return true;
}

// Ends the groups of `outermostBreak` and every break inside it: footers innermost first, each
// followed by the reset of its group totals.
bool ReportEngine::Private::endGroups(int outermostBreak)
{
    for (int id = rs.breakCount(); id >= outermostBreak; --id) {
        if (groupFooters[id - 1] && !printBody(groupFooters[id - 1]))
            return false;
        resetTotals(TotalReset::Group, id);
    }
    return true;
}

ReportEngine::ReportEngine(const ReportStructure &structure)
    : d(std::make_unique<Private>())
{
    d->rs = structure;
}

ReportEngine::~ReportEngine()
{
    // Pages of a report that never closed belong to nobody else: they go with the engine.
    if (d->state == State::Open || d->state == State::Failed)
        cancel();
}

ReportStructure &ReportEngine::structure() { return d->rs; }
void ReportEngine::setFormatter(ValueFormatter formatter) { d->values.setFormatter(std::move(formatter)); }
void ReportEngine::setPageFolder(const QString &folder) { d->folder = folder; }
void ReportEngine::setRecordFilter(std::function<RecordAction()> filter) { d->filter = std::move(filter); }
void ReportEngine::setBeforeDetail(std::function<void()> hook) { d->beforeDetail = std::move(hook); }
void ReportEngine::setDetailBand(int bandId) { d->detailBand = bandId; }
const PageQueue &ReportEngine::pageQueue() const { return d->queue; }
int ReportEngine::pageNumber() const { return d->pageNumber; }

bool ReportEngine::open()
{
    Q_ASSERT(d->state == State::New);
    if (d->state != State::New)
        return false;
    if (d->folder.isEmpty()) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orva-report-XXXXXX"));
        dir.setAutoRemove(false);
        d->folder = dir.path();
        d->ownFolder = dir.isValid();
        if (d->ownFolder)
            d->queue.setFolder(d->folder);
    }
    if (!QDir(d->folder).exists() && !QDir().mkpath(d->folder)) {
        ThreadContext::current().setError(
            int(ReportError::AccessDenied),
            inLanguage("The folder %1 for the report's pages could not be made.",
                       "Die vouer %1 vir die verslag se bladsye kon nie gemaak word nie.")
                .arg(d->folder),
            d->folder);
        return d->fail();
    }
    d->computeLayout();
    d->state = State::Open;
    return true;
}

RecordAction ReportEngine::takeRecord(const RecordSource &source)
{
    if (d->state != State::Open)
        return RecordAction::Abort;
    if (d->filter) {
        const RecordAction action = d->filter();
        if (action != RecordAction::Take)
            return action;
    }
    QHash<QString, QVariant> values;
    values.reserve(d->fields.size());
    for (const QString &field : std::as_const(d->fields))
        values.insert(field, source.value(field));
    d->current = std::move(values);

    // The outermost break whose value changed (1-based); every break begins with the first record.
    int changed = d->anyRecord ? 0 : 1;
    for (int id = 1; id <= d->rs.breakCount(); ++id) {
        const BreakSpec &spec = d->rs.breakSpec(id);
        QVariant key = spec.value ? spec.value() : d->current.value(spec.field);
        if (changed == 0 && key != d->breakValues[id - 1])
            changed = id;
        d->breakValues[id - 1] = std::move(key);
    }
    if (d->rs.breakCount() == 0)
        changed = 0;
    if (changed > 0) {
        if (d->anyRecord && !d->endGroups(changed))
            return RecordAction::Abort;
        for (int id = changed; id <= d->rs.breakCount(); ++id) {
            if (d->groupHeaders[id - 1] && !d->printBody(d->groupHeaders[id - 1]))
                return RecordAction::Abort;
        }
    }
    d->anyRecord = true;

    d->detailBand = d->defaultDetail;
    if (d->beforeDetail)
        d->beforeDetail();
    if (d->state != State::Open)
        return RecordAction::Abort;
    if (d->detailBand && !print(d->detailBand))
        return RecordAction::Abort;
    return RecordAction::Take;
}

bool ReportEngine::print(int bandId)
{
    if (d->state != State::Open || bandId < 1 || bandId > d->rs.bandCount())
        return false;
    const BandKind kind = d->rs.band(bandId).kind;
    Q_ASSERT(kind != BandKind::Form && kind != BandKind::PageHeader && kind != BandKind::PageFooter);
    if (kind == BandKind::Form || kind == BandKind::PageHeader || kind == BandKind::PageFooter)
        return false;
    d->tally(bandId);
    if (!d->printBody(bandId))
        return false;
    if (kind == BandKind::Detail)
        d->last = d->current;
    return true;
}

bool ReportEngine::close()
{
    if (d->state != State::Open)
        return false;
    if (d->anyRecord) {
        if (d->rs.breakCount() > 0 && !d->endGroups(1))
            return false;
        for (int id : d->reportFooters) {
            if (!d->printBody(id))
                return false;
        }
    }
    if (d->page && !d->endPage())
        return false;
    d->state = State::Closed;
    return true;
}

void ReportEngine::cancel()
{
    d->page.reset();
    deletePageFiles(d->queue);
    if (d->ownFolder)
        QDir().rmdir(d->folder);
    d->queue.clear();
    d->state = State::Cancelled;
}

ProcessResult ReportEngine::run(RecordSource &source, ProcessManager *process)
{
    std::optional<ProcessManager> local;
    if (!process)
        process = &local.emplace(source);
    process->setRecordHook([this, &source] { return takeRecord(source); });
    if (!open())
        return ProcessResult::Failed;
    ProcessResult result = process->run();
    if (result == ProcessResult::Completed && !close())
        result = ProcessResult::Failed;
    if (result != ProcessResult::Completed)
        cancel();
    return result;
}

} // namespace rt
