// Holding a report's declaration and checking its invariants as it is built.
#include "runtime/report/reportstructure.h"

namespace rt {

// Stores breaks, bands and controls in vectors that only grow, so id n sits at index n - 1 and
// keeps its meaning. addBand() extends bands and bandControls together, and addControl() does the
// same for controls and controlBand; code that extends one must extend its partner. Each add
// checks its ids against what is already there, so breaks come before the bands that name them,
// and bands before their controls.
struct ReportStructure::Private
{
    QString name;
    ReportFont font{QStringLiteral("Arial"), 10, 0, 0xff000000};
    PageSetup pageSetup;
    std::vector<BreakSpec> breaks;             // index = break id - 1
    std::vector<BandSpec> bands;               // index = band id - 1
    std::vector<std::vector<int>> bandControls;
    std::vector<ControlSpec> controls;         // index = control number - 1
    std::vector<int> controlBand;              // band id of each control
};

ReportStructure::ReportStructure()
    : d(std::make_unique<Private>())
{
}

// Copies all vectors, so later text or picture changes in one structure do not show in the other.
// Callbacks are copied too, but whatever they capture by pointer or reference stays shared.
// Declaring the copy operations suppresses the implicit moves, so d is never left null.
ReportStructure::ReportStructure(const ReportStructure &other)
    : d(std::make_unique<Private>(*other.d))
{
}

ReportStructure &ReportStructure::operator=(const ReportStructure &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

ReportStructure::~ReportStructure() = default;

const QString &ReportStructure::name() const { return d->name; }
void ReportStructure::setName(const QString &name) { d->name = name; }
const ReportFont &ReportStructure::font() const { return d->font; }
void ReportStructure::setFont(const ReportFont &font) { d->font = font; }
const PageSetup &ReportStructure::pageSetup() const { return d->pageSetup; }
void ReportStructure::setPageSetup(const PageSetup &setup) { d->pageSetup = setup; }

int ReportStructure::addBreak(const BreakSpec &spec)
{
    d->breaks.push_back(spec);
    return int(d->breaks.size());
}

int ReportStructure::addBand(const BandSpec &spec)
{
    const bool grouped = spec.kind == BandKind::GroupHeader || spec.kind == BandKind::GroupFooter;
    const bool validBreak = spec.breakId >= 1 && spec.breakId <= breakCount();
    Q_ASSERT(grouped ? validBreak : spec.breakId == 0);
    // A band outside a group must carry break 0, because findBand() compares the break id for
    // every kind. With two breaks declared, a group header naming break 3 is refused, and so is a
    // detail band naming break 1.
    if (grouped ? !validBreak : spec.breakId != 0)
        return 0;
    d->bands.push_back(spec);
    // Gives the new band its empty control list at once; addControl() indexes this vector without
    // a bounds check of its own.
    d->bandControls.emplace_back();
    return int(d->bands.size());
}

int ReportStructure::addControl(int bandId, const ControlSpec &spec)
{
    Q_ASSERT(bandId >= 1 && bandId <= bandCount());
    if (bandId < 1 || bandId > bandCount())
        return 0;
    ControlSpec copy = spec;
    // A group total in a group header or footer takes that band's break. In a band without a break
    // the id stays 0 and the check below refuses the control, so there the break must be named.
    if (copy.total != TotalKind::None && copy.reset == TotalReset::Group && copy.resetBreak == 0)
        copy.resetBreak = band(bandId).breakId;
    Q_ASSERT(copy.reset != TotalReset::Group || (copy.resetBreak >= 1 && copy.resetBreak <= breakCount()));
    if (copy.reset == TotalReset::Group && (copy.resetBreak < 1 || copy.resetBreak > breakCount()))
        return 0;
    // Everything that can be refused has been refused by now, so a return of 0 leaves the vectors
    // untouched.
    d->controls.push_back(std::move(copy));
    d->controlBand.push_back(bandId);
    const int number = int(d->controls.size());
    d->bandControls[bandId - 1].push_back(number);
    return number;
}

int ReportStructure::breakCount() const { return int(d->breaks.size()); }
// at() throws std::out_of_range for an id that does not exist, 0 included, whereas control()
// answers a bad number with nullptr.
const BreakSpec &ReportStructure::breakSpec(int breakId) const { return d->breaks.at(breakId - 1); }
int ReportStructure::bandCount() const { return int(d->bands.size()); }
const BandSpec &ReportStructure::band(int bandId) const { return d->bands.at(bandId - 1); }
const std::vector<int> &ReportStructure::bandControls(int bandId) const { return d->bandControls.at(bandId - 1); }

int ReportStructure::findBand(BandKind kind, int breakId) const
{
    for (int id = 1; id <= bandCount(); ++id) {
        const BandSpec &spec = band(id);
        if (spec.kind == kind && spec.breakId == breakId)
            return id;
    }
    return 0;
}

int ReportStructure::lastControlNumber() const { return int(d->controls.size()); }

// The pointer leads into the vector, so a later addControl() may invalidate it.
const ControlSpec *ReportStructure::control(int number) const
{
    return number >= 1 && number <= lastControlNumber() ? &d->controls[number - 1] : nullptr;
}

ControlSpec *ReportStructure::control(int number)
{
    return number >= 1 && number <= lastControlNumber() ? &d->controls[number - 1] : nullptr;
}

int ReportStructure::bandOf(int controlNumber) const
{
    return control(controlNumber) ? d->controlBand[controlNumber - 1] : 0;
}

bool ReportStructure::setText(int controlNumber, const QString &text)
{
    ControlSpec *spec = control(controlNumber);
    if (!spec || spec->kind != ControlKind::Text)
        return false;
    spec->text = text;
    return true;
}

bool ReportStructure::setPicture(int controlNumber, const QString &picture)
{
    ControlSpec *spec = control(controlNumber);
    if (!spec || (spec->kind != ControlKind::Field && spec->kind != ControlKind::PageNumber))
        return false;
    spec->picture = picture;
    return true;
}

} // namespace rt
