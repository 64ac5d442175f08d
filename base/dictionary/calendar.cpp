// The date picker. Its state is the working date; every move builds a new one through the
// runtime's carrying date function (31 February is 3 March) and then draws the month again. A move
// that would leave 1 January 1801 .. 31 December 9999 is not made. Positions are dialog units, so
// the grid, the marker and the mouse's hit boxes scale together with the font.
#include "base/dictionary/calendar.h"

#include <deque>

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "base/dictionary/globals.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/dialogunits.h"
#include "runtime/ui/window.h"

namespace {

using namespace calendarcontrol;
namespace du = rt::dialogunits;

// The list takes 100 steps of 365 days on either side of the starting date, so it holds at most
// 201 entries.
constexpr int YearListSpan = 36500;   // days either side of the start that the year list covers
constexpr int YearListStep = 365;
constexpr int GridLeft = 8, GridTop = 42, ColumnStep = 16, RowStep = 12;   // dialog units
constexpr int CellWidth = 8, CellHeight = 8;
// A click hits a cell when it lies within x .. x+11 and y .. y+9 of the cell's corner.
constexpr int HitWidth = 12, HitHeight = 10;
// The marker is a ring of 12 by 12 whose corner lies 2 units left of and above the cell's.
constexpr int MarkerOffset = 2, MarkerSize = 12;

// The month must be 1 to 12, because it indexes both tables as month - 1 with no range check.
QString monthName(int month)
{
    static const char *const english[] = {"January", "February", "March", "April", "May", "June",
                                          "July", "August", "September", "October", "November", "December"};
    static const char *const afrikaans[] = {"Januarie", "Februarie", "Maart", "April", "Mei", "Junie",
                                            "Julie", "Augustus", "September", "Oktober", "November", "Desember"};
    return rt::inLanguage(english[month - 1], afrikaans[month - 1]);
}

// The long date: month name, day and year ("July 1, 2023"; in Afrikaans "1 Julie 2023").
QString longDate(int dayNumber)
{
    const rt::Ymd d = rt::fromDayNumber(dayNumber);
    // The numbered places let the translation reorder the parts: %1 is the month name, %2 the day
    // and %3 the year in both forms, so the arg() calls below keep one order.
    const QString form = rt::inLanguage("%1 %2, %3", "%2 %1 %3");
    return form.arg(monthName(d.month)).arg(d.day).arg(d.year);
}

struct Click
{
    QPoint at;       // in the window's pixels
    bool twice = false;
};

// Turns the left mouse button on the dates region into a click for the window's thread.
class RegionMouse : public QObject
{
public:
    // The region becomes the QObject parent and deletes this filter along with itself, so the
    // creator keeps no pointer to it.
    RegionMouse(QWidget *region, std::function<void(const Click &)> onClick)
        : QObject(region)
        , m_onClick(std::move(onClick))
    {
        region->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends a double click as an ordinary press first and then a MouseButtonDblClick, so
        // one double click produces two Click entries: the first selects the cell, the second
        // accepts.
        const bool twice = event->type() == QEvent::MouseButtonDblClick;
        if (!twice && event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        auto *region = static_cast<QWidget *>(watched);
        // The position is converted from the region's own coordinates to its parent's, since
        // takeClick() compares it with cell positions, which are also taken relative to their
        // parent.
        m_onClick({region->mapToParent(mouse->position().toPoint()), twice});
        return true;
    }

private:
    std::function<void(const Click &)> m_onClick;
};

// The modal picker behind CALENDAR(). Buttons and lists go through moveTo() or moveBy(), which
// redraw the whole month; a click on the grid goes through takeClick() to selectCell(), which
// changes only the day. Both paths end in selectCell(), which brings the date text, the status bar
// and the two lists into line with the working date.
class CalendarWindow : public rt::Window
{
public:
    explicit CalendarWindow(int date);

    int run(const QString &caption);
    int workingDate() const { return m_working; }

private:
    void declare();
    void dress();
    void fillYearList();
    void drawMonth();
    void selectCell(int cell);
    void setHighlight(int cell, bool on);
    void moveTo(int year, int month, int day);
    void moveBy(int days);
    void takeClick();
    void accept();
    QRect cellUnits(int cell) const;   // a cell's current place in dialog units

    // The working date has to stay a valid day number: the constructor replaces an invalid start
    // with today, and moveTo() and moveBy() test a new date before storing it.
    int m_working = 0;
    int m_selected = 0;                // 1 .. 42; 0 before the first draw
    // Clicks wait here in order of arrival. Each one is pushed together with one posted Accepted
    // event, and takeClick() removes one per event.
    std::deque<Click> m_clicks;
};

CalendarWindow::CalendarWindow(int date)
    : rt::Window(QStringLiteral("CalWindow"), QStringLiteral("Calendar"), QSize(170, 122))
    , m_working(rt::isValidDayNumber(date) ? date : rt::today())
{
    setProcedureName(QStringLiteral("Calendar"));
    setDialog(true);
    declare();
}

// add() is given no control number, so the order of the calls has to agree with the
// calendarcontrol constants used by the handlers, dress() and drawMonth(). Inserting or moving a
// control means changing those constants too.
void CalendarWindow::declare()
{
    using rt::ControlType;
    const struct
    {
        const char *icon;
        const char *tip;
    } buttons[] = {
        {"Check.ico", "Accept date."},      {"XSMALL.ICO", "Exit without date."},
        {"YRMINUS.ICO", "Previous year."},  {"YRPLUS.ICO", "Next year."},
        {"MOMINUS.ICO", "Previous month."}, {"MOPLUS.ICO", "Next month."},
        {"WKMINUS.ICO", "Previous week."},  {"WKPLUS.ICO", "Next week."},
        {"DYMINUS.ICO", "Previous Day."},   {"DYPLUS.ICO", "Next day."},
        {"TODAY.ICO", "Today's date."},
    };
    // Buttons are 14 units wide with a gap of 1, so the eleven start at 2, 17 and so on up to 152,
    // and the last ends at 166 in a window 170 wide.
    int x = 2;
    for (const auto &b : buttons) {
        add({.type = ControlType::Button, .icon = QString::fromLatin1(b.icon), .tip = QString::fromLatin1(b.tip),
             .at = QRect(x, 2, 14, 12)});
        x += 15;
    }
    const char *const headings[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int k = 0; k < 7; ++k)
        add({.type = ControlType::String, .text = QString::fromLatin1(headings[k]),
             .at = QRect(GridLeft + k * ColumnStep, GridTop - 12, CellWidth + 2, CellHeight)});
    // The cells run row by row, seven to a week. Index 9, for example, is column 2 of row 1 and
    // lies at x = 8 + 2 * 16 = 40, y = 42 + 12 = 54.
    for (int c = 0; c < CellCount; ++c)
        add({.type = ControlType::String, .picture = QStringLiteral("@s2"),
             .at = QRect(GridLeft + (c % 7) * ColumnStep, GridTop + (c / 7) * RowStep, CellWidth, CellHeight)});
    add({.type = ControlType::DropList, .at = QRect(2, 16, 34, 12)});
    add({.type = ControlType::DropList, .at = QRect(40, 16, 24, 12)});
    add({.type = ControlType::Image, .at = QRect(GridLeft - MarkerOffset, GridTop - MarkerOffset, MarkerSize, MarkerSize)});
    add({.type = ControlType::String, .at = QRect(70, 16, 96, 12)});
    // The region reaches 2 units beyond the outermost hit boxes on every side: 6 * 16 + 12 + 4 =
    // 112 wide and 5 * 12 + 10 + 4 = 74 high.
    add({.type = ControlType::Image,
         .at = QRect(GridLeft - 2, GridTop - 2, 6 * ColumnStep + HitWidth + 4, 5 * RowStep + HitHeight + 4)});

    on(rt::Event::Accepted, OK, [this] { accept(); });
    on(rt::Event::Accepted, Cancel, [this] { close(rt::response::Cancelled); });
    auto ymd = [this] { return rt::fromDayNumber(m_working); };
    on(rt::Event::Accepted, PreviousYear, [this, ymd] { const auto d = ymd(); moveTo(d.year - 1, d.month, d.day); });
    on(rt::Event::Accepted, NextYear, [this, ymd] { const auto d = ymd(); moveTo(d.year + 1, d.month, d.day); });
    // In January this passes month 0, and NextMonth passes 13 in December; the carrying in
    // moveTo() has to turn these into a month of the neighbouring year. A day the new month lacks
    // carries as well, so the next month after 31 January 2023 is 3 March.
    on(rt::Event::Accepted, PreviousMonth, [this, ymd] { const auto d = ymd(); moveTo(d.year, d.month - 1, d.day); });
    on(rt::Event::Accepted, NextMonth, [this, ymd] { const auto d = ymd(); moveTo(d.year, d.month + 1, d.day); });
    on(rt::Event::Accepted, PreviousWeek, [this] { moveBy(-7); });
    on(rt::Event::Accepted, NextWeek, [this] { moveBy(7); });
    on(rt::Event::Accepted, PreviousDay, [this] { moveBy(-1); });
    on(rt::Event::Accepted, NextDay, [this] { moveBy(1); });
    // Going to today as a difference in days reuses the range check and redraw of moveBy().
    on(rt::Event::Accepted, Today, [this] { moveBy(rt::today() - m_working); });
    on(rt::Event::Accepted, YearList, [this, ymd] {
        const auto d = ymd();
        moveTo(value(YearList).toString().toInt(), d.month, d.day);
    });
    on(rt::Event::Accepted, MonthList, [this, ymd] {
        const auto d = ymd();
        moveTo(d.year, value(MonthList).toString().toInt(), d.day);
    });
    on(rt::Event::Accepted, DatesRegion, [this] { takeClick(); });
}

// What the declaration cannot say: fonts, the buttons' pictures where their icon files are
// missing, the marker's ring, the language of the day headings, and the mouse on the region.
void CalendarWindow::dress()
{
    // Indexed by b - OK below, so the pictures must stay in the order of the buttons from OK to
    // Today.
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_MediaSkipBackward,
        QStyle::SP_MediaSkipForward,  QStyle::SP_MediaSeekBackward,  QStyle::SP_MediaSeekForward,
        QStyle::SP_ArrowUp,           QStyle::SP_ArrowDown,          QStyle::SP_ArrowLeft,
        QStyle::SP_ArrowRight,        QStyle::SP_BrowserReload,
    };
    for (int b = OK; b <= Today; ++b) {
        auto *button = qobject_cast<QPushButton *>(controlWidget(b));
        if (!button)
            continue;
        button->setFont(QFont(QStringLiteral("Liberation Sans"), button->font().pointSize()));
        if (button->icon().isNull())
            button->setIcon(button->style()->standardIcon(pictures[b - OK]));
    }
    static const char *const afrikaans[] = {"So", "Ma", "Di", "Wo", "Do", "Vr", "Sa"};
    for (int k = 0; k < 7; ++k) {
        if (zrv01::inAfrikaans())
            setText(FirstHeading + k, QString::fromLatin1(afrikaans[k]));
        if (QWidget *heading = controlWidget(FirstHeading + k))
            heading->setFont(QFont(QStringLiteral("Liberation Mono"), heading->font().pointSize()));
    }
    for (int c = 0; c < CellCount; ++c)
        if (auto *cell = qobject_cast<QLabel *>(controlWidget(FirstCell + c)))
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (QWidget *marker = controlWidget(Marker)) {
        // The marker lies over the selected cell, so it must let the mouse through for clicks
        // there to reach the region.
        marker->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A radius of half the height turns the square's border into a circle.
        marker->setStyleSheet(QStringLiteral("border: 1px solid palette(highlight); border-radius: %1px;")
                                  .arg(marker->height() / 2));
    }
    if (QWidget *region = controlWidget(DatesRegion))
        new RegionMouse(region, [this](const Click &click) {
            m_clicks.push_back(click);
            post(rt::Event::Accepted, DatesRegion);
        });
    // The grid, marker and hit boxes are laid out for the designed size.
    if (QWidget *w = widget())
        w->setFixedSize(w->size());
}

void CalendarWindow::fillYearList()
{
    QStringList years;
    // Days outside the valid range are skipped, so the list is shorter near either end of the
    // calendar. It is filled once per run, around the starting date, and later moves do not
    // rebuild it.
    for (int day = m_working - YearListSpan; day <= m_working + YearListSpan; day += YearListStep)
        if (rt::isValidDayNumber(day))
            years << QStringLiteral("%1").arg(rt::fromDayNumber(day).year, 4, 10, QLatin1Char('0'));
    setChoices(YearList, years);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    setChoices(MonthList, months);
}

// Returns 1 only when the date was accepted, and 0 on cancel or when the window cannot be opened.
// In the latter case the global request and response are left as they were.
int CalendarWindow::run(const QString &caption)
{
    fillYearList();
    if (!init())
        return 0;
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = 0;
    // Has to follow init(), since it works on the controls' widgets and skips any that do not
    // exist.
    dress();
    if (!caption.isEmpty())
        setCaption(caption);
    drawMonth();
    const int response = ask();
    GLOBALRESPONSE() = response;
    return response == rt::response::Completed ? 1 : 0;
}

void CalendarWindow::drawMonth()
{
    const rt::Ymd d = rt::fromDayNumber(m_working);
    // The 1st's weekday gives the cell it falls in. 1 July 2023 is a Saturday, so offset is 7,
    // cell 7 shows day 1 and cell 37 shows day 31. That is also the largest cell ever needed,
    // hence six rows are enough.
    const int first = rt::dayNumber(d.year, d.month, 1);
    const int offset = rt::dayOfWeek(first) + 1;   // 1 = Sunday .. 7 = Saturday
    const int days = rt::daysInMonth(d.year, d.month);
    for (int c = 1; c <= CellCount; ++c) {
        const int day = c - offset + 1;
        setText(FirstCell + c - 1, day >= 1 && day <= days ? QStringLiteral("%1").arg(day, 2) : QString());
    }
    // The old highlight must go before selectCell() overwrites m_selected, or two cells would stay
    // coloured. The 15th of July 2023 then selects cell 7 + 15 - 1 = 21.
    if (m_selected)
        setHighlight(m_selected, false);
    selectCell(offset + d.day - 1);
}

void CalendarWindow::selectCell(int cell)
{
    setHidden(Marker, true);
    // The day is read back from the cell's text, so the cells must be filled before this runs.
    // Callers pass only cells with a day in them; a blank one would count as day 1.
    const int day = std::max(1, text(FirstCell + cell - 1).trimmed().toInt());
    m_selected = cell;
    setHighlight(cell, true);
    if (QWidget *marker = controlWidget(Marker)) {
        const QFont font = widget()->font();
        const QRect c = cellUnits(cell);
        // The ring is placed from the cell's current position rather than the grid constants: a
        // cell at 8, 42 puts its corner at 6, 40.
        marker->setGeometry(du::toPixels(QRect(c.x() - MarkerOffset, c.y() - MarkerOffset, MarkerSize, MarkerSize), font));
    }
    setHidden(Marker, false);

    const rt::Ymd d = rt::fromDayNumber(m_working);
    // Year and month stay as they are and only the day comes from the cell. After drawMonth() this
    // gives the same date again; after a click it is what changes the working date.
    m_working = rt::dayNumber(d.year, d.month, day);
    const QString shown = longDate(m_working);
    setText(DateDisplay, shown);
    if (rt::AppFrame *frame = rt::AppFrame::instance())
        frame->setStatusText(1, shown);
    setValue(YearList, QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0')));
    setValue(MonthList, QStringLiteral("%1").arg(d.month, 2, 10, QLatin1Char('0')));
}

// The selected cell shows its text in the inverse colour, on its normal text colour so it stays
// readable.
void CalendarWindow::setHighlight(int cell, bool on)
{
    auto *label = qobject_cast<QLabel *>(controlWidget(FirstCell + cell - 1));
    if (!label)
        return;
    if (!on) {
        label->setStyleSheet(QString());
        return;
    }
    const QColor normal = label->palette().color(QPalette::WindowText);
    // Each channel is subtracted from 255, so black text becomes white on a black background.
    const QColor inverse(255 - normal.red(), 255 - normal.green(), 255 - normal.blue());
    label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(inverse.name(), normal.name()));
}

void CalendarWindow::moveTo(int year, int month, int day)
{
    const int date = rt::dayNumberCarrying(year, month, day);
    // A date out of range leaves both the working date and the drawn month unchanged.
    if (!rt::isValidDayNumber(date))
        return;
    m_working = date;
    drawMonth();
}

void CalendarWindow::moveBy(int days)
{
    if (!rt::isValidDayNumber(m_working + days))
        return;
    m_working += days;
    drawMonth();
}

// Needs the window's widgets, so it may be called only after init(). The corner is measured from
// the label, but the size is that of the hit box, not of the label.
QRect CalendarWindow::cellUnits(int cell) const
{
    const QFont font = widget()->font();
    const QRect px = controlWidget(FirstCell + cell - 1)->geometry();
    return QRect(du::fromPixelsX(px.x(), font), du::fromPixelsY(px.y(), font), HitWidth, HitHeight);
}

void CalendarWindow::takeClick()
{
    if (m_clicks.empty())
        return;
    const Click click = m_clicks.front();
    m_clicks.pop_front();
    // The position is not tested here: the press before it has already selected a cell if it hit
    // one, so a double click accepts the working date wherever it lands.
    if (click.twice) {
        accept();
        return;
    }
    const QFont font = widget()->font();
    const QPoint at(du::fromPixelsX(click.at.x(), font), du::fromPixelsY(click.at.y(), font));
    // Boxes are 12 by 10 units on a step of 16 by 12, so they never overlap and the first hit ends
    // the search. The first column covers x 8 to 19 and the next starts at 24; a click between
    // them selects nothing.
    for (int c = 1; c <= CellCount; ++c) {
        const QRect box = cellUnits(c);
        if (at.x() < box.x() || at.x() > box.x() + HitWidth - 1 || at.y() < box.y() || at.y() > box.y() + HitHeight - 1)
            continue;
        // Blank cells before the 1st and after the last day ignore the click.
        if (text(FirstCell + c - 1).trimmed().toInt() > 0) {
            setHighlight(m_selected, false);
            selectCell(c);
        }
        return;
    }
}

void CalendarWindow::accept()
{
    close(rt::response::Completed);
}

} // namespace

std::unique_ptr<rt::Window> zrv01::calendarWindow()
{
    // The window is only constructed: run() fills the lists and draws the month, so neither has
    // happened when the caller receives ownership.
    return std::make_unique<CalendarWindow>(0);
}

// date is both the starting point and the result. It is written only on acceptance, so after a
// cancel or a failed opening the caller still has its own value, even an invalid one.
qint32 CALENDAR(const QString &caption, qint32 &date)
{
    CalendarWindow window(date);
    const int accepted = window.run(caption);
    if (accepted)
        date = window.workingDate();
    return accepted;
}

qint32 CALENDAR(qint32 &date)
{
    // An empty caption makes run() keep the title given in the constructor.
    return CALENDAR(QString(), date);
}
