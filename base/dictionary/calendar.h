// The date picker that the base library offers every deliverable: one month as a grid of 42 day
// cells, buttons that move by year, month, week and day, year and month drop lists and Today.
// It runs on the caller's procedure thread and waits there like every window.
#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class Window;
}

// Shows the picker on `date` (a day number; 0 or any day outside 1 January 1801 .. 31 December
// 9999 opens on today) under `caption` (empty: the window's own caption). Returns 1 with the
// chosen day in `date` when the user accepts (OK or a double click on a day); otherwise 0 with
// `date` unchanged. GLOBALRESPONSE holds the window's response afterwards.
ORVA_ZRV01_EXPORT qint32 CALENDAR(const QString &caption, qint32 &date);
ORVA_ZRV01_EXPORT qint32 CALENDAR(qint32 &date);

namespace zrv01 {
// The picker's window as it opens on today, before its lists are filled: the translation build
// opens it so.
std::unique_ptr<rt::Window> calendarWindow();
} // namespace zrv01

// The picker's controls, numbered in declaration order (translation and tests address them so).
namespace calendarcontrol {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int PreviousYear = 3;
constexpr int NextYear = 4;
constexpr int PreviousMonth = 5;
constexpr int NextMonth = 6;
constexpr int PreviousWeek = 7;
constexpr int NextWeek = 8;
constexpr int PreviousDay = 9;
constexpr int NextDay = 10;
constexpr int Today = 11;
constexpr int FirstHeading = 12;   // "Su" .. "Sa": 12 .. 18
constexpr int FirstCell = 19;      // day cells 1 .. 42: 19 .. 60, seven to a row, Sunday first
constexpr int CellCount = 42;
constexpr int YearList = 61;
constexpr int MonthList = 62;
constexpr int Marker = 63;         // the ring drawn around the selected cell
constexpr int DateDisplay = 64;
constexpr int DatesRegion = 65;    // invisible, over the cells: takes the mouse
} // namespace calendarcontrol
