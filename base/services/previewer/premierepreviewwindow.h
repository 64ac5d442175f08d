// The "Report Preview" window: the previewer object (PREMIERE) on a window of the window runtime.
// Its controls are declared in the order below and numbered from 1, so that translation
// addresses them by number; the six page slots (image, frame, check box) are made at run time
// over the page area and numbered after the declared controls.
#pragma once

#include <memory>

#include "base/services/previewer/premiere.h"
#include "runtime/ui/window.h"
#include "zrv01_export.h"

class QCheckBox;
class QScrollArea;
class QScrollBar;

namespace zrv01 {

namespace previewwindow {
constexpr int String1 = 1;
constexpr int ZoomIn = 2;
constexpr int ZoomOut = 3;
constexpr int PagesButton = 4;
constexpr int SelectAll = 5;
constexpr int SelectNone = 6;
constexpr int Search = 7;
constexpr int SearchButton = 8;
constexpr int ImagesGroup = 9;
constexpr int ThumbList = 10;
constexpr int String1_2 = 11;
constexpr int PageNumberBox = 12;
constexpr int PageNumber = 13;
constexpr int OutOf = 14;
constexpr int FirstPage = 15;
constexpr int PreviousPage = 16;
constexpr int NextPage = 17;
constexpr int LastPage = 18;
constexpr int SelectPrinter = 19;
constexpr int SaveAsButton = 20;
constexpr int SaveAsAdvanced = 21;
constexpr int PrintButton = 22;
constexpr int PrintAdvanced = 23;
constexpr int EmailButton = 24;
constexpr int EmailAdvanced = 25;
constexpr int CloseButton = 26;
constexpr int SaveAsWordButton = 27;
constexpr int SaveAsExcelButton = 28;
constexpr int SaveAsPdfButton = 29;
// Made at run time: the image, frame and check box of slot i (1..6).
constexpr int ViewImage = 29;      // + i
constexpr int ViewBox = 35;        // + i
constexpr int ViewCheckBox = 41;   // + i
} // namespace previewwindow

class ORVA_ZRV01_EXPORT PreviewWindow : public rt::Window, public PREMIERE
{
public:
    // `pages` must outlive the window; `report` may be null.
    PreviewWindow(const PRINTPREVIEWFILEQUEUE &pages, const rt::ReportStructure *report);
    ~PreviewWindow() override;

    // Opens the window where it was last, takes its own copy of `options`, sets the engines and
    // runs INIT and AUTOSTART. False when the window could not open.
    [[nodiscard]] bool open(const PREMIEREPREVIEWEROPTIONS &options);

    // The run-time controls of slot 1..6, for tests and for drawing.
    QScrollArea *slotImage(int slot) const;
    QCheckBox *slotCheckBox(int slot) const;
    QScrollBar *thumbScrollBar() const;
    int highlightedSlot() const;
    // The page drawn in the slot's image, 0 when none.
    int drawnPage(int slot) const;

protected:
    bool takeEvent(const rt::WindowEvent &event) override;

    int GETDATA(const QString &prompt, QString &answer, const QString &filter, const QString &prompt2,
                QString *answer2) override;
    QString CREATEFROMQUEUE(SaveFormat format, const PRINTPREVIEWFILEQUEUE &pages) override;
    int POPUP(const QString &items) override;
    void PRESSBUTTON(int control) override;
    void CLOSEWINDOW() override;
    void HIDEWINDOW(bool hide) override;
    void SHOWERROR(const QString &text) override;
    void DRAWSCREEN() override;
    void CHANGECHECKBOXVALUE(int slot, int value) override;
    void SETSLOTSCROLL(int slot, int position) override;
    QString SEARCHENTRYTEXT() const override;
    void SETSAVEASICON() override;
    void INIT() override;
    QString TRANSLATE(const QString &text) const override;

private:
    void declareControls();
    void CREATECONTROLS();
    void RESIZEWINDOW();
    void highlight(int slot);
    void drawSlot(int slot);
    // After a language switch translated the open window again: the texts made here, again.
    void retranslated();

    struct View;
    std::unique_ptr<View> m_view;
};

} // namespace zrv01
