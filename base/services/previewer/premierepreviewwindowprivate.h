// Internal to the preview window: the state of its run-time page slots, shared by
// premierepreviewwindow.cpp (controls and events) and premierepreviewslots.cpp (drawing).
#pragma once

#include <array>

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "base/services/previewer/premierepreviewwindow.h"

class QFrame;
class QLabel;

namespace zrv01 {

// Event numbers of what is not a declared control.
constexpr int ScrollTrack = 48;         // the page scroll list's thumb moved
constexpr int ResizeCompleted = 7869;   // the window's size changed
// Alert keys of the page images.
constexpr int MouseRight = -1;
constexpr int MouseLeftDouble = -2;
constexpr int ScrollStep = 25;          // Up and Down, on the 0..255 scale

struct PreviewWindow::View
{
    std::array<QPointer<QScrollArea>, PreviewLayout::Slots> image;
    std::array<QPointer<QLabel>, PreviewLayout::Slots> picture;
    std::array<QPointer<QFrame>, PreviewLayout::Slots> box;
    std::array<QPointer<QCheckBox>, PreviewLayout::Slots> check;
    std::array<int, PreviewLayout::Slots> drawnPage{};     // page shown in the slot's image
    std::array<QSize, PreviewLayout::Slots> drawnSize;     // the size it was drawn at
    QPointer<QScrollBar> thumb;
    bool searchKeyPending = false;   // the search entry was completed with Enter or Tab
    bool settingThumb = false;   // the program moves the thumb: no track event
    int thumbValue = 0;
    int checkBoxHeight = 0;
    int pageSelected = 0;        // highlighted slot, 0 none
    QString saveAsCaption;       // the Save As button's caption as translated, before its format
    QSize designSize;
    std::array<QRect, previewwindow::SaveAsPdfButton + 1> design;   // each control's place at the designed size
};

} // namespace zrv01
