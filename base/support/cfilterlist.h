// The filter list: the rows of a filter-expression builder shown in a list of the owner's window,
// where the user adds, changes and deletes rows (column, operator, value, connector) one by one
// and drops a column heading with a value on it; the filter is saved and loaded under a name (a
// named query) in a settings file, in the sections "<app>_<proc>_QUERIES" (the index of names)
// and "<app>_<proc>_<name>" (the rows of one query).
//
// A row is edited in a small window of its own (drop lists for the column, the operator and the
// connector, an entry for the value) that opens over the list; the insert routine opens it once
// per new row until a "DONE" connector ends the filter or the user cancels.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/support/cfilterbase.h"
#include "zrv01_export.h"

namespace rt {
class IniFile;
class Window;
} // namespace rt

// What the owner calls.
class ORVA_ZRV01_EXPORT IFILTER
{
public:
    virtual ~IFILTER() = default;
    virtual void SAVE_(const QString &name) = 0;
    virtual void SAVEAS_(const QString &name) = 0;
    virtual void LOAD_(const QString &name) = 0;
    virtual QString GETFILTER_() = 0;
    virtual void ADDCOL_(const QString &name, const QString &expression, qint32 dataType, const QString &picture,
                         bool caseSensitive) = 0;
};

class ORVA_ZRV01_EXPORT CFILTERLIST : public CFILTERBASE, public IFILTER
{
public:
    // The alerted "key" that stands for a double-click (or Enter) on the list.
    static constexpr int DoubleClick = -1;

    CFILTERLIST();
    ~CFILTERLIST() override;

    IFILTER &filter() { return *this; }

    QString COLEDITVAR, COLOPEVAR, COLVALUEVAR, CONEDITVAR;
    QString DEFAULTOPEONDROP;
    rt::IniFile *INIMGR = nullptr;
    quint8 DISPOSEINI = 0;
    QString APPNAME;        // 50
    QString PROCNAME;       // 50
    QString CURRENTQUERY;   // 50
    QString ASCINDICATOR, DESCINDICATOR;
    int LISTCTRL = 0;
    QStringList COLQ;                        // column names, in the order added
    QStringList CONNECTOPEQ;                 // the connectors
    std::vector<FilterOperator> COLOPEQ;     // general operators, by name
    std::vector<FilterTypedOperator> COLOPEEXQ;
    int CONNECTOPE = 0, COLUMNOPE = 0, VALUEENTRY = 0;
    rt::Window *W = nullptr;

    // IFILTER
    void SAVE_(const QString &name) override;
    void SAVEAS_(const QString &name) override;
    void LOAD_(const QString &name) override;
    QString GETFILTER_() override;
    void ADDCOL_(const QString &name, const QString &expression, qint32 dataType, const QString &picture,
                 bool caseSensitive) override;

    // Set-up: the list control of `window` that shows the rows; then APPNAME and PROCNAME; then
    // one of the INITINI; then ADDCOL_ for every column.
    void INIT(int listControl, rt::Window *window);
    void INITINI(rt::IniFile *settings);
    bool INITINI(const QString &fileName, int kind);

    void FILLCONNECTOPE();
    void FILLCOLOPE(const std::vector<FilterOperator> &table);
    void FILLCOLOPEEX(const std::vector<FilterTypedOperator> &table);

    // Double-click (DoubleClick), Insert and Delete on the list; other keys are left alone.
    void ONALERTKEY(int key);
    // A dragged text "column;value" dropped on the list.
    void ONDROP(const QString &text);
    // The owner's own operator, value or connector control was completed: the row goes back.
    void ONACCEPTED(int control);

    void RESET() override;
    bool LOAD() override;
    void SAVE();
    void SAVEAS();
    // Asks for a new query name into CURRENTQUERY (empty when cancelled).
    void ASKQUERYNAME();

    // The names of the saved queries in slot order, empty slots left out.
    QStringList savedQueries() const;
    // The sections of the settings file.
    QString indexSection() const;
    QString querySection(const QString &name) const;

    // The list control shows the rows again.
    void refreshList();
    // The highlighted row of the list (1-based; 0 none). Tests set it without a window.
    int selectedRow() const;
    void setSelectedRow(int row);

    // The operator names, in the order the operator drop list shows them.
    QStringList operatorNames() const;

protected:
    // Lets the user change `row` (the edit buffers hold it); false when cancelled.
    virtual bool editRow(FilterRow &row);
    // Asks for a query name over the saved names; empty when cancelled.
    virtual QString askName(const QStringList &existing);
    // Shows the saved queries; the name chosen, or empty.
    virtual QString chooseQuery();

    // The window that edits one row, and the two windows of the named queries (exported for
    // the language tools and tests).
public:
    static std::unique_ptr<rt::Window> rowWindow();
    static std::unique_ptr<rt::Window> queryNameWindow();
    static std::unique_ptr<rt::Window> queryListWindow();

private:
    void insertRows();
    void deleteQuery(const QString &name);
    std::vector<FilterRow> readRows(const QString &section) const;
    void writeRows(const QString &section, const std::vector<FilterRow> &rows);
    void clearSection(const QString &section);
    int m_selected = 0;
};
