// The previewer object: the report's page queue, the selection of every page, the layout and
// zoom (PreviewLayout), the search, the output buttons and hidden mode. It knows the window only
// through control numbers and the virtual operations below, which the preview window's class
// overrides to draw, ask and press; the base class draws nothing, asks nothing (GETDATA answers
// 0, POPUP chooses nothing) and writes nothing itself, so its logic runs without a window.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/services/previewer/premierepreviewoptions.h"
#include "base/services/previewer/previewlayout.h"
#include "base/services/previewer/previeweroutput.h"
#include "zrv01_export.h"

class QPrinter;

namespace zrv01 {

// A hit of the text search: the page and where on it, on the page image's scroll scale 0..255.
struct SearchHit
{
    int page = 0;
    int position = 0;
};

class ORVA_ZRV01_EXPORT PREMIERE
{
public:
    // Control numbers of the window's controls by role; 0: the window has no such control.
    struct Controls
    {
        int zoomIn = 0, zoomOut = 0, pagesView = 0, selectAll = 0, selectNone = 0;
        int searchEntry = 0, searchButton = 0, imagesGroup = 0, thumbList = 0;
        int pageNumber = 0, outOf = 0, first = 0, previous = 0, next = 0, last = 0;
        int selectPrinter = 0, saveAs = 0, saveAsAdvanced = 0, print = 0, printAdvanced = 0;
        int email = 0, emailAdvanced = 0, close = 0, word = 0, excel = 0, pdf = 0;
        int pagesEntry = 0, upload = 0, uploadAdvanced = 0;
    };

    PREMIERE();
    virtual ~PREMIERE();
    PREMIERE(const PREMIERE &) = delete;
    PREMIERE &operator=(const PREMIERE &) = delete;

    // ---- State ----------------------------------------------------------------------------
    const PRINTPREVIEWFILEQUEUE *WMFQ = nullptr;  // the report's page queue; not owned
    std::vector<qint32> PAGESQ;                   // per page: 1 selected for output, 0 not
    PREMIEREPREVIEWEROPTIONS PREVIEWPARMS;        // the previewer's own copy of the options
    QString EMAILENGINE, CLOUDDRIVEENGINE, OFFICEENGINE, PDFENGINE;  // blank: not available
    qint32 ALLOWEXCEL = 1;
    qint32 ALLOWWORD = 1;
    SaveFormat SAVEFORMAT = SaveFormat::Pdf;
    qint32 CLOUDDRIVE = 0;                        // upload service; always 0 here (inactive)
    qint32 DEFAULTFILEPATH = -1;                  // -2 DEFAULTFILEPATHNAME, -1 current directory
    QString DEFAULTFILEPATHNAME;
    bool ALLOWCOMMAS = false;                     // false: commas in file names become "_"
    bool NEWSEARCH = true;                        // the next search starts at the current page
    qint32 RETURNVALUE = 0;                       // the procedure's result; always 0
    const rt::ReportStructure *REPORTHANDLE = nullptr;  // the report printed; may be null
    PreviewLayout VIEW;                           // layout, zoom, current page
    Controls CONTROLS;

    int pageCount() const;

    // ---- Set-up ---------------------------------------------------------------------------
    // Selects every page, lays out and shows the first screen, sets the button states.
    virtual void INIT();
    // Hidden mode: hides the window and starts the letters of DESTINATION; otherwise shows it.
    virtual void AUTOSTART();
    // Carries out the first letter of DESTINATION; 0 when automatic mode is off or just ended.
    virtual int NEXTAUTO();

    // An accepted event of control `control` (a button pressed, an entry completed): the
    // operation of that control's role. Controls the window handles itself are ignored here.
    virtual void TAKEACCEPTED(int control);

    // ---- Selection ------------------------------------------------------------------------
    // value 1 selects, 0 unselects, -1 toggles.
    virtual void SELECTPAGE(int page, int value);
    virtual void CHANGEALLSELECTION(int value);
    bool isSelected(int page) const;
    PRINTPREVIEWFILEQUEUE SELECTWANTEDPAGES() const;

    // ---- Screen -------------------------------------------------------------------------------
    // Lays the screen out again after a change of layout, zoom or page, and shows it.
    virtual void PAGESLAYOUTCHANGED();
    virtual void SHOWPAGE(int page);
    virtual void CHANGEZOOM(int direction);
    // Right-click menu and double click of the page in `slot`.
    virtual void CHANGEIMAGESELECTED(int slot, bool rightClick);
    virtual void TAKEPAGESVIEWBUTTON();
    virtual void TAKESCROLLTRACK(int position);

    // ---- Search -------------------------------------------------------------------------------
    // The first page, in the order of `direction` from the current page, whose text contains
    // `text` (no case); a page file that cannot be read contains nothing.
    std::optional<SearchHit> findText(const QString &text, int direction) const;
    // The search button: a new search once after the entry changed, the next one after that.
    virtual void TAKESEARCHBUTTON(int direction);
    void takeSearch();

    // ---- Output -----------------------------------------------------------------------------
    QString CLEANFILENAME(const QString &name) const;
    QString GETUNIQUEREPORTNAME() const;
    virtual void TAKEPRINTBUTTON();
    virtual void TAKEPRINTADVANCEDBUTTON();
    virtual int CHOOSEFORMAT();
    // The formats the engines allow, in the order of the format menu: Excel, Word, PDF.
    std::vector<SaveFormat> offeredFormats() const;
    virtual void SETSAVEASICON() {}
    virtual void TAKESAVEASBUTTON();
    virtual void TAKESAVEASADVANCEDBUTTON();
    virtual void TAKEPDFBUTTON();
    virtual void TAKEEXCELBUTTON();
    virtual void TAKEWORDBUTTON();
    // Asks for a file name and password, then writes the selected pages in the format the name
    // says: `format` unless the name ends in another offered format's extension (SAVEFORMAT
    // then follows the name). True when the file was written whole.
    bool MAKEFILE(SaveFormat format);
    // Prints `pages` `copies` times on this previewer's printer; failures are shown.
    virtual qint32 PRINTREPORTTOPAPER(const PRINTPREVIEWFILEQUEUE &pages, qint32 copies);
    // The printer this previewer prints on; "Select Printer" changes it, and it stays with
    // this previewer (the options' PRINTER, when given, names it first).
    QPrinter &printer();

    // E-mail and upload are not part of this system: the hooks stay and do nothing.
    virtual qint32 SENDEMAIL() { return 0; }
    virtual qint32 UPLOADFILETOCLOUD() { return 0; }

    // Texts the class builds itself stay in English in every language.
    virtual QString TRANSLATE(const QString &text) const { return text; }

protected:
    // ---- What the window supplies -------------------------------------------------------
    // Asks for a value (and a second one when `prompt2` is not empty); 1 when confirmed.
    virtual int GETDATA(const QString &prompt, QString &answer, const QString &filter,
                        const QString &prompt2 = QString(), QString *answer2 = nullptr);
    // Writes `pages` in `format` and returns the full name written; empty when nothing was.
    virtual QString CREATEFROMQUEUE(SaveFormat format, const PRINTPREVIEWFILEQUEUE &pages);
    // A pop-up menu of "|"-separated items; the 1-based choice, 0 for none.
    virtual int POPUP(const QString &items);
    // The search entry's text; blank without one.
    virtual QString SEARCHENTRYTEXT() const { return QString(); }
    // Presses the button `control` (hidden mode chains its actions this way). The base class
    // runs the button's operation at once; the window posts the press to its event queue.
    virtual void PRESSBUTTON(int control);
    virtual void CLOSEWINDOW() {}
    virtual void HIDEWINDOW(bool hide) { (void)hide; }
    // Shows a failure to the user (a whole sentence).
    virtual void SHOWERROR(const QString &text) { (void)text; }
    // Draws the screen: page slots, the page number, buttons and the scroll list.
    virtual void DRAWSCREEN() {}
    virtual void CHANGECHECKBOXVALUE(int slot, int value) { (void)slot; (void)value; }
    // Puts slot 1's vertical scroll position (0..255).
    virtual void SETSLOTSCROLL(int slot, int position) { (void)slot; (void)position; }

    // After print, save and the rest: the next letter of hidden mode, and closing when it is done.
    void afterAction(bool printing);
    // The PDF, Excel and Word buttons: the format chosen, the file made, then the after-action rule.
    void takeFileButton(SaveFormat format);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv01
