// The generic browse window's state, shared by its commands and feature windows (browsewindow.cpp,
// browsetools.cpp, browseexport.cpp, massupdate.cpp). Internal to ZRV01's support folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/support/probrowseclass.h"
#include "base/support/prorecordeditclass.h"
#include "base/support/recordgroup.h"
#include "runtime/core/language.h"
#include "zrv01_export.h"

class CFILTERLIST;

namespace rt {
class Browse;
class EditInPlace;
class BrowseView;
class RecordFile;
class Window;
struct BrowseRow;
struct KeyBuildProgress;
struct FileDecl;
} // namespace rt

namespace zrv01::browse {

// Control numbers of the browse window.
enum : int {
    OpenButton = 1,
    SortButton,
    InsertButton,
    EditButton,
    DeleteButton,
    FindButton,
    FilterButton,
    ResetButton,
    RelatedButton,
    ExportButton,
    ToolsButton,
    InfoButton,
    CloseButton,
    List,
    QbeGroup,
    FilterList,
    CheckCase,
    ButtonReset,
    ButtonSaveQuery,
    ButtonSaveAs,
    ButtonLoadQuery,
    ButtonApply,
};

constexpr int MaxColumns = 70;
constexpr int WidthMargin = 13;

// One shown field.
struct ColumnName
{
    int COLFIELDNO = 0;          // the field's index in the file's declaration
    QString QUEUECOLNAME;        // "F0003"
    QString RECORDCOLNAME;       // "Land:LandNumber"
    QString RECORDFIELDNAME;     // "LandNumber": the header
    QString EXPORTFIELDNAME;
    QString FIELDPICTURE;
    int DEFAULTWIDTH = 0;        // dialog units
    int width = 0;               // the width now (0: hidden)
    quint8 UPDATECOL = 0;
    quint8 HIDECOL = 0;
    quint8 FORMATCOL = 0;
    quint8 FORMATFOREXPORT = 0;
    quint8 REPLACE = 0;
    quint8 FINDTYPE = 0;
    quint8 FINDCASE = 0;
    QString FINDSTRING;
    QString REPLACESTRING;
    bool numeric = false;        // holds a number (not text, not a date)
    bool isString = false;
};

// One row of the settings file.
struct ColumnSetting
{
    QString COLNAME;
    qint32 COLWIDTH = 0;
    quint8 COLFORMAT = 0;
    quint8 COLREPLACE = 0;
    quint8 COLFINDTYPE = 0;
    quint8 COLFINDCASE = 0;
    QString COLFINDSTRING;
    QString COLREPLACESTRING;
};

struct ORVA_ZRV01_EXPORT Session
{
    ::CFILTERLIST *filterList = nullptr;   // the filter-list panel's rows
    rt::EditInPlace *eip = nullptr;         // records edited in the list itself (edit mode in place)
    std::function<void()> editModeChanged;  // makes the edit mode and its actions take effect
    PROBROWSECLASS *object = nullptr;
    rt::RecordFile *file = nullptr;
    const rt::FileDecl *decl = nullptr;
    rt::Window *window = nullptr;
    rt::Browse *browse = nullptr;
    rt::BrowseView *view = nullptr;
    std::unique_ptr<RecordGroup> record;     // the file's buffer as a record group
    PRORECORDEDITCLASS editor;               // the record form
    std::vector<ColumnName> columns;
    QString filterText;
    int currentKey = -1;
    bool countKnown = false;
    bool fileLoaded = false;
    QString csvSeparator;
    QString startSeparator;
    int filterMethod = 1;
    int askProcedure = 1;
    int arrowAction = 24, deleteAction = 1, enterAction = 0, focusLossAction = 0, tabAction = 0, eipInsert = 0;
    QStringList disableWildcards;
    int searchColumn = 0;                    // 1-based list column being searched; 0: none
    int lastSortKey = 0;                     // 1-based row of the key list chosen last
    int lastOther = 0;                       // 1-based row of the browser list chosen last
    QString baseName;                        // the settings file's base name

    // The list's current widths into the columns (hidden columns 0).
    void takeWidths();
    // The list's format from the columns, and the list shown again.
    void applyFormat();
    QString listFormat() const;
    void refresh();
    // Text of field `field` of a record laid out as the file's.
    QString fieldText(const unsigned char *recordBytes, int field) const;
    // Whether the current column's find settings accept the text.
    static bool findMatches(const ColumnName &column, const QString &value);
    void applyDisableColumns();
};

// Feature windows and commands (browsetools.cpp).
void askFind(Session &s, int column);
void findNext(Session &s, bool skipHighlighted);
void hideColumns(Session &s);
void resetColumnWidths(Session &s);
void chooseSortKey(Session &s);
bool browseOther(Session &s);
void editGlobalSettings(Session &s);
// The edit-in-place actions of the settings windows.
struct EipActions
{
    int arrow = 0, del = 0, enter = 0, focusLoss = 0, tab = 0, insert = 0;
};
void editEipSettings(EipActions &actions);
// Rebuilds every key of the browsed file after asking, with progress and Stop (buildkeys.cpp).
void buildKeys(Session &s);
// Called on the rebuild's worker thread at each of its progress reports (for tests); empty: none.
ORVA_ZRV01_EXPORT void setKeyBuildProgressHook(std::function<void(const rt::KeyBuildProgress &)> hook);
void exportBrowse(Session &s);
void massUpdate(Session &s, bool extended);

// One column's change of a mass update: Basic a value as the field stores it, Extended an
// expression evaluated for each record.
struct MassChange
{
    int field = 0;         // index in the file's declaration
    QString value;
    bool expression = false;
    bool text = false;     // the field holds text
};
struct MassUpdateResult
{
    int updated = 0;
    bool stopped = false;
    bool committed = false; // the changes were kept; otherwise none was
    QString error;          // why the update could not begin or commit, nothing being changed
    std::vector<std::pair<qint64, QString>> refused;   // record position and reason
};
// Changes every record of the session's view in one transaction, on a worker thread with a
// connection of its own (a work file on this thread); `progress` is asked on this thread while
// the worker runs (false stops it). Stopped or failed, nothing is changed, `updated` is 0 and no
// record is listed as refused.
ORVA_ZRV01_EXPORT MassUpdateResult applyMassUpdate(Session &s, const std::vector<MassChange> &changes,
                                 const std::function<bool(int done, int total)> &progress);
// Called on the update's thread after each record it has worked (for tests); empty: none.
ORVA_ZRV01_EXPORT void setMassUpdateRecordHook(std::function<void(int done)> hook);

std::unique_ptr<rt::Window> findWindow();
std::unique_ptr<rt::Window> sortKeyWindow();
std::unique_ptr<rt::Window> otherTableWindow();
std::unique_ptr<rt::Window> settingsWindow();
std::unique_ptr<rt::Window> eipSettingsWindow();
std::unique_ptr<rt::Window> exportWindow();
std::unique_ptr<rt::Window> massUpdateWindow();
std::unique_ptr<rt::Window> massApplyWindow();
std::unique_ptr<rt::Window> buildKeysWindow();

// Texts the program writes itself, in the user's language.
using rt::inLanguage;

} // namespace zrv01::browse
