// The filter list: rows edited one by one, the insert routine, drops, and the named queries.
#include "base/support/cfilterlist.h"

#include <algorithm>

#include "base/dictionary/globals.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picturetext.h"
#include "runtime/ui/window.h"

namespace {

using rt::inLanguage;

QString clip(const QString &s)
{
    return rt::clipString(s);
}

bool holdsDone(const QString &connector)
{
    return connector.toUpper().contains(QLatin1String("DONE"));
}

// The last row's "DONE" becomes "AND" ("...) DONE" becomes "...) AND") before a row is added.
void openLast(std::vector<FilterRow> &rows)
{
    if (rows.empty())
        return;
    // GENERATEFILTER writes nothing for a "DONE", so one left in the middle would put two
    // conditions side by side with no connector between them. The other connectors stay as they
    // are.
    QString &c = rows.back().CONNECTION;
    if (clip(c) == QLatin1String("DONE"))
        c = QStringLiteral("AND");
    else if (clip(c) == QLatin1String("...) DONE"))
        c = QStringLiteral("...) AND");
}

// One row of a query as the settings file keeps it: the four fields joined by commas, a field
// that holds a comma between "[" and "]".
QString joinRow(const FilterRow &row)
{
    QStringList parts;
    for (const QString &f : {row.COLUMN, row.OPERATOR, row.VALUE, row.CONNECTION}) {
        const QString v = clip(f);
        // The brackets keep the commas of a set from being read as field ends: the fields Land,
        // IN, "a,b" and DONE are stored as Land,IN,[a,b],DONE.
        parts << (v.contains(QLatin1Char(',')) ? QLatin1Char('[') + v + QLatin1Char(']') : v);
    }
    return parts.join(QLatin1Char(','));
}

// Undoes joinRow and gives four fields whatever it reads; fields that are not there come out
// empty. Land,IN,[a,b],DONE gives Land, then IN, then a,b from between the brackets, then DONE.
FilterRow splitRow(const QString &text)
{
    QStringList parts;
    qsizetype i = 0;
    // An index equal to the size is still a field: after the last comma of "a,b,c," there is an
    // empty fourth one.
    while (i <= text.size() && parts.size() < 4) {
        QString part;
        if (i < text.size() && text.at(i) == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QStringLiteral("],"), i);
            // A bracketed field ends at "],", or at the last character when it closes the text;
            // stepping on by two then skips the bracket and the comma.
            const qsizetype end = close >= 0 ? close : (text.endsWith(QLatin1Char(']')) ? text.size() - 1 : -1);
            if (end > i) {
                part = text.mid(i + 1, end - i - 1);
                i = end + 2;
                parts << part;
                continue;
            }
        }
        qsizetype comma = parts.size() == 3 ? -1 : text.indexOf(QLatin1Char(','), i);
        if (comma < 0)
            comma = text.size();
        parts << text.mid(i, comma - i);
        i = comma + 1;
    }
    while (parts.size() < 4)
        parts << QString();
    return {parts[0], parts[1], parts[2], parts[3]};
}

// ---- windows ----------------------------------------------------------------------------------

enum : int { RowColumnPrompt = 1, RowColumn, RowOperatorPrompt, RowOperator, RowValuePrompt, RowValue,
             RowConnectorPrompt, RowConnector, RowOk, RowCancel };

// The add() calls get no control number, so the enumerators above stand for their order. A control
// put in between needs its enumerator at the same place, or the handlers in editRow address the
// wrong one.
class RowWindow final : public rt::Window
{
public:
    RowWindow() : rt::Window(QStringLiteral("Window"), QStringLiteral("Filter Row"), QSize(240, 96))
    {
        setProcedureName(QStringLiteral("ProFilterRow"));
        setDialog(true);
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Co&lumn:"), .at = QRect(6, 8, 80, 10)});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?COLEDITVAR"), .picture = QStringLiteral("@s25"),
             .at = QRect(90, 6, 140, 12)});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Operator:"), .at = QRect(6, 24, 80, 10)});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?COLOPEVAR"), .picture = QStringLiteral("@s25"),
             .at = QRect(90, 22, 140, 12)});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Value/Expression:"), .at = QRect(6, 40, 80, 10)});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?COLVALUEVAR"), .picture = QStringLiteral("@s128"),
             .at = QRect(90, 38, 140, 12)});
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Co&nnecting Operator:"), .at = QRect(6, 56, 80, 10)});
        add({.type = rt::ControlType::DropList, .useName = QStringLiteral("?CONEDITVAR"), .picture = QStringLiteral("@s25"),
             .at = QRect(90, 54, 140, 12)});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("O&K"),
             .at = QRect(130, 76, 48, 14), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("&Cancel"),
             .at = QRect(182, 76, 48, 14)});
    }
};

enum : int { NamePrompt = 1, NameEntry, NameOk, NameCancel };

class QueryNameWindow final : public rt::Window
{
public:
    QueryNameWindow() : rt::Window(QStringLiteral("Window"), QStringLiteral("Query Name"), QSize(220, 50))
    {
        setProcedureName(QStringLiteral("ProQueryName"));
        setDialog(true);
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("&Query Name:"), .at = QRect(6, 8, 60, 10)});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?QUERYNAME"), .picture = QStringLiteral("@s50"),
             .at = QRect(70, 6, 144, 12)});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&Ok"),
             .at = QRect(112, 28, 48, 14), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel"),
             .at = QRect(166, 28, 48, 14)});
    }
};

enum : int { QueryList = 1, QuerySelect, QueryDelete, QueryCancel };

class QueryListWindow final : public rt::Window
{
public:
    QueryListWindow() : rt::Window(QStringLiteral("Window"), QStringLiteral("Query List"), QSize(200, 140))
    {
        setProcedureName(QStringLiteral("ProQueryList"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?QUERYLIST"),
             .format = QStringLiteral("180L(2)|M~Query Name~@s50@"), .at = QRect(6, 6, 188, 108)});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SELECT"), .text = QStringLiteral("Select"),
             .at = QRect(40, 120, 48, 14), .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?DELETE"), .text = QStringLiteral("Delete"),
             .at = QRect(92, 120, 48, 14)});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CANCEL"), .text = QStringLiteral("Cancel"),
             .at = QRect(146, 120, 48, 14)});
    }
};

} // namespace

// Hands out the same window that editRow builds for itself; the caller owns it. The two methods
// below do so for askName and chooseQuery.
std::unique_ptr<rt::Window> CFILTERLIST::rowWindow()
{
    return std::make_unique<RowWindow>();
}

std::unique_ptr<rt::Window> CFILTERLIST::queryNameWindow()
{
    return std::make_unique<QueryNameWindow>();
}

std::unique_ptr<rt::Window> CFILTERLIST::queryListWindow()
{
    return std::make_unique<QueryListWindow>();
}

// ---- the filter list --------------------------------------------------------------------------

CFILTERLIST::CFILTERLIST()
{
    // The base class finds its operator tables through these pointers. They point into this
    // object; INIT fills the tables.
    COLOPEQREF = &COLOPEQ;
    COLOPEEXQREF = &COLOPEEXQ;
    ISNEW = 1;
}

CFILTERLIST::~CFILTERLIST()
{
    // DISPOSEINI says that INITINI made the settings object from a file name. One that was passed
    // in belongs to the caller and must not be deleted here.
    if (DISPOSEINI)
        delete INIMGR;
}

// The name given is not used: SAVE works with CURRENTQUERY or asks, SAVEAS asks, and LOAD lets the
// user choose from a list.
void CFILTERLIST::SAVE_(const QString &) { SAVE(); }
void CFILTERLIST::SAVEAS_(const QString &) { SAVEAS(); }
void CFILTERLIST::LOAD_(const QString &) { (void)LOAD(); }

// An empty text means that the filter is empty, unfinished or has a refused value; only in the
// last case does lastError() say why. In SQL the placeholders' values are in SQLPARAMETERS.
QString CFILTERLIST::GETFILTER_()
{
    return GENERATEFILTER() ? SQLFILTERSTR : QString();
}

void CFILTERLIST::ADDCOL_(const QString &name, const QString &expression, qint32 dataType, const QString &picture,
                          bool caseSensitive)
{
    // The name is cut the same way in both lists, because the row editor offers COLQ and
    // GENERATEFILTER looks the chosen text up among the COLNAMEs. Two names therefore have to
    // differ within their first 25 characters.
    COLFILTERQ->push_back({name.left(25), expression, dataType, picture.left(25), quint8(caseSensitive ? 1 : 0)});
    COLQ << name.left(25);
}

// USESQL has to be set before this, since it decides which operator tables are loaded. The tables
// are added to what the lists already hold and do not replace it.
void CFILTERLIST::INIT(int listControl, rt::Window *window)
{
    LISTCTRL = listControl;
    W = window;
    FILLCONNECTOPE();
    FILLCOLOPE(generalOperators(USESQL));
    FILLCOLOPEEX(typedOperators(USESQL));
    ASCINDICATOR = QStringLiteral("[+]");
    DESCINDICATOR = QStringLiteral("[-]");
    refreshList();
}

void CFILTERLIST::INITINI(rt::IniFile *settings)
{
    // The old object goes before the pointer is overwritten. The new one stays the caller's, who
    // has to keep it alive for as long as queries are read or written.
    if (DISPOSEINI)
        delete INIMGR;
    INIMGR = settings;
    DISPOSEINI = 0;
}

bool CFILTERLIST::INITINI(const QString &fileName, int)
{
    if (DISPOSEINI)
        delete INIMGR;
    INIMGR = new rt::IniFile(fileName);
    DISPOSEINI = 1;
    return true;
}

void CFILTERLIST::FILLCONNECTOPE()
{
    CONNECTOPEQ = connectors();
}

void CFILTERLIST::FILLCOLOPE(const std::vector<FilterOperator> &table)
{
    for (const FilterOperator &op : table) {
        // The plain equality operator becomes the one a drop uses, whatever its name. The SQL
        // table spells the template [Col] = [Val], which this exact test passes by; with an empty
        // name ONDROP and editRow fall back to "Equal".
        if (clip(op.OPERATOR) == QLatin1String("[COL] = [VAL]"))
            DEFAULTOPEONDROP = op.OPERATORUSER;
        // A new entry goes behind those of the same name, so the list stays sorted for the drop
        // list and the operator added later comes last, which is the one GENERATEFILTER uses.
        const auto at = std::upper_bound(COLOPEQ.begin(), COLOPEQ.end(), op, [](const FilterOperator &a, const FilterOperator &b) {
            return a.OPERATORUSER < b.OPERATORUSER;
        });
        COLOPEQ.insert(at, op);
    }
}

void CFILTERLIST::FILLCOLOPEEX(const std::vector<FilterTypedOperator> &table)
{
    COLOPEEXQ.insert(COLOPEEXQ.end(), table.begin(), table.end());
}

QStringList CFILTERLIST::operatorNames() const
{
    QStringList names;
    for (const FilterOperator &op : COLOPEQ)
        names << op.OPERATORUSER;
    return names;
}

void CFILTERLIST::RESET()
{
    CFILTERBASE::RESET();
    COLEDITVAR.clear();
    COLOPEVAR.clear();
    COLVALUEVAR.clear();
    CONEDITVAR = QStringLiteral("DONE");
    CURRENTQUERY.clear();
    refreshList();
}

void CFILTERLIST::refreshList()
{
    // Until the list's window is open there is nothing to fill, so INIT and RESET may call this
    // before that.
    if (!W || !LISTCTRL || !W->isOpen())
        return;
    std::vector<QVariantList> rows;
    for (const FilterRow &r : *FILTERQ)
        rows.push_back({clip(r.COLUMN), clip(r.OPERATOR), clip(r.VALUE), clip(r.CONNECTION)});
    W->setRows(LISTCTRL, rows);
    if (m_selected > int(rows.size()))
        m_selected = int(rows.size());
    if (m_selected > 0)
        W->setValue(LISTCTRL, m_selected);
}

int CFILTERLIST::selectedRow() const
{
    // The open list knows what the user picked; m_selected stands in while there is no open
    // window. Rows count from 1.
    if (W && LISTCTRL && W->isOpen())
        return W->value(LISTCTRL).toInt();
    return m_selected;
}

void CFILTERLIST::setSelectedRow(int row)
{
    m_selected = row;
    if (W && LISTCTRL && W->isOpen() && row > 0)
        W->setValue(LISTCTRL, row);
}

// `row` is only an output: the window starts from COLEDITVAR, COLOPEVAR, COLVALUEVAR and
// CONEDITVAR, which the caller fills first. OK writes the choice to those fields and to `row`;
// after Cancel both are unchanged and the result is false.
bool CFILTERLIST::editRow(FilterRow &row)
{
    RowWindow w;
    w.setCaption(inLanguage("Filter Row", "Filterry"));
    bool ok = false;
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setChoices(RowColumn, COLQ);
        w.setChoices(RowOperator, operatorNames());
        w.setChoices(RowConnector, CONNECTOPEQ);
        // A new row starts on the first column and the drop's operator, as the lists show them.
        w.setValue(RowColumn, clip(COLEDITVAR).isEmpty() ? COLQ.value(0) : clip(COLEDITVAR));
        w.setValue(RowOperator, clip(COLOPEVAR).isEmpty() ? (DEFAULTOPEONDROP.isEmpty() ? QStringLiteral("Equal") : DEFAULTOPEONDROP)
                                                          : clip(COLOPEVAR));
        w.setValue(RowValue, clip(COLVALUEVAR));
        w.setValue(RowConnector, clip(CONEDITVAR).isEmpty() ? QStringLiteral("DONE") : clip(CONEDITVAR));
        w.select(clip(COLEDITVAR).isEmpty() ? RowColumn : RowValue);
    });
    w.on(rt::Event::Accepted, RowOk, [&] {
        const QString column = w.value(RowColumn).toString();
        const QString op = w.value(RowOperator).toString();
        // Rows refer to column and operator by name, and GENERATEFILTER looks both names up, so a
        // text outside the lists is not let in and the window stays open.
        if (!COLQ.contains(column) || !operatorNames().contains(op)) {
            rt::message(inLanguage("Choose a column and an operator.", "Kies 'n kolom en 'n operateur."),
                        inLanguage("Filter Row", "Filterry"), rt::MessageIcon::Exclamation);
            w.select(COLQ.contains(column) ? RowOperator : RowColumn);
            return;
        }
        COLEDITVAR = column;
        COLOPEVAR = op;
        COLVALUEVAR = w.value(RowValue).toString().left(128);
        CONEDITVAR = w.value(RowConnector).toString();
        if (!CONNECTOPEQ.contains(CONEDITVAR))
            CONEDITVAR = QStringLiteral("DONE");
        row = {COLEDITVAR, COLOPEVAR, COLVALUEVAR, CONEDITVAR};
        ok = true;
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, RowCancel, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
    return ok;
}

// Adds rows until one ends with DONE or the user cancels. Each turn opens the last row's connector
// first, shows the list that way, and starts the editor with empty fields: an old last row with
// "DONE" becomes "AND", and a row entered with "OR" leads straight to the next.
void CFILTERLIST::insertRows()
{
    std::vector<FilterRow> &rows = *FILTERQ;
    for (;;) {
        openLast(rows);
        COLEDITVAR.clear();
        COLOPEVAR.clear();
        COLVALUEVAR.clear();
        CONEDITVAR = QStringLiteral("DONE");
        FilterRow row{QString(), QString(), QString(), QStringLiteral("DONE")};
        refreshList();
        if (!editRow(row)) {
            // Cancel takes back what openLast did, so the rows still form a finished filter: "AND"
            // is "DONE" again and "...) AND" is "...) DONE". The parenthesis in the connector
            // tells the two apart.
            if (!rows.empty() && !holdsDone(rows.back().CONNECTION))
                rows.back().CONNECTION = rows.back().CONNECTION.contains(QLatin1Char(')')) ? QStringLiteral("...) DONE")
                                                                                           : QStringLiteral("DONE");
            refreshList();
            return;
        }
        rows.push_back(row);
        SAVED = 0;
        m_selected = int(rows.size());
        refreshList();
        if (holdsDone(row.CONNECTION))
            return;
    }
}

void CFILTERLIST::ONALERTKEY(int key)
{
    std::vector<FilterRow> &rows = *FILTERQ;
    if (key == DoubleClick) {
        if (rows.empty()) {
            insertRows();
        } else {
            int at = selectedRow();
            if (at < 1 || at > int(rows.size()))
                at = 1;
            FilterRow row = rows[size_t(at - 1)];
            // editRow reads its start values from these fields; the row in the list changes only
            // after OK.
            COLEDITVAR = row.COLUMN;
            COLOPEVAR = row.OPERATOR;
            COLVALUEVAR = row.VALUE;
            CONEDITVAR = row.CONNECTION;
            m_selected = at;
            if (editRow(row))
                rows[size_t(at - 1)] = row;
            // The connector decides what follows an edit. A last row without DONE needs another
            // row, so the insert loop goes on; a DONE in the middle ends the filter there. `at`
            // counts from 1, so begin() + at is the row after it: with row 2 of 4, rows 3 and 4
            // are removed.
            const bool last = at == int(rows.size());
            if (last && !holdsDone(rows.back().CONNECTION))
                insertRows();
            else if (!last && holdsDone(rows[size_t(at - 1)].CONNECTION))
                rows.erase(rows.begin() + at, rows.end());
        }
        SAVED = 0;
        refreshList();
    } else if (key == Qt::Key_Insert) {
        insertRows();
    } else if (key == Qt::Key_Delete) {
        const int at = selectedRow();
        if (at < 1 || at > int(rows.size()))
            return;
        const QString connector = rows[size_t(at - 1)].CONNECTION;
        rows.erase(rows.begin() + (at - 1));
        // When the closing row goes, the row before it takes over its connector, or the filter
        // would count as unfinished.
        if (holdsDone(connector) && !rows.empty())
            rows.back().CONNECTION = connector;
        SAVED = 0;
        // The row that moves up is selected: after deleting row 1 of 3 it is row 1, after deleting
        // row 3 it is row 2, and zero when the list is empty.
        m_selected = std::min(at, int(rows.size()));
        refreshList();
    }
}

// Takes a text of the form "name;value", with a sort mark allowed in the name, and adds it as a
// finished last row: "Fruit[+];Plums" gives the row Fruit, Equal, Plums, DONE. A text without a
// semicolon or with an unknown column is ignored.
void CFILTERLIST::ONDROP(const QString &dropped)
{
    if (dropped.isEmpty())
        return;
    QString text = dropped;
    if (!ASCINDICATOR.isEmpty())
        if (const qsizetype at = text.indexOf(ASCINDICATOR); at >= 0)
            text.remove(at, ASCINDICATOR.size());
    if (!DESCINDICATOR.isEmpty())
        if (const qsizetype at = text.indexOf(DESCINDICATOR); at >= 0)
            text.remove(at, DESCINDICATOR.size());
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return;
    const QString name = clip(text.left(semicolon)).trimmed();
    const FilterColumn *column = nullptr;
    for (const FilterColumn &c : *COLFILTERQ)
        if (clip(c.COLNAME) == name)
            column = &c;
    if (!column)
        return;
    QString value = text.mid(semicolon + 1);
    const QString picture = clip(column->COLPICTURE);
    if (column->COLDATATYPE == DateType || column->COLDATATYPE == TimeType) {
        QString read = value.trimmed();
        if (USESQL) {
            // The dragged text is a date in @d17 or a time in @t4.
            const auto v = rt::picturetext::parse(column->COLDATATYPE == DateType ? QStringLiteral("@d17")
                                                                                    : QStringLiteral("@t4"),
                                                  read);
            if (v)
                read = QString::number(v->toLongLong());
        }
        // A date or time that is now a whole number is written with the column's picture, because
        // PARSEANDREPLACE reads the value that way. Text that is not a number is taken over as
        // dropped.
        bool ok = false;
        const qint64 stored = read.toLongLong(&ok);
        if (ok)
            value = rt::picturetext::format(picture, QVariant(stored)).trimmed();
    }
    openLast(*FILTERQ);
    FILTERQ->push_back({name, clip(DEFAULTOPEONDROP).isEmpty() ? QStringLiteral("Equal") : DEFAULTOPEONDROP,
                        value.left(128), QStringLiteral("DONE")});
    SAVED = 0;
    m_selected = int(FILTERQ->size());
    refreshList();
}

void CFILTERLIST::ONACCEPTED(int control)
{
    if (control == 0 || !W || (control != COLUMNOPE && control != VALUEENTRY && control != CONNECTOPE))
        return;
    const int at = selectedRow();
    if (at < 1 || at > int(FILTERQ->size()))
        return;
    FilterRow &row = (*FILTERQ)[size_t(at - 1)];
    if (control == COLUMNOPE)
        row.OPERATOR = W->value(control).toString();
    else if (control == VALUEENTRY)
        row.VALUE = W->value(control).toString().left(128);
    else
        row.CONNECTION = W->value(control).toString();
    refreshList();
    W->select(LISTCTRL);
}

// ---- named queries ----------------------------------------------------------------------------

QString CFILTERLIST::indexSection() const
{
    // With application Shop and procedure Browse, the section Shop_Browse_QUERIES lists the names,
    // and the rows of the query Plums stand in Shop_Browse_Plums.
    return clip(APPNAME) + QLatin1Char('_') + clip(PROCNAME) + QStringLiteral("_QUERIES");
}

QString CFILTERLIST::querySection(const QString &name) const
{
    return clip(APPNAME) + QLatin1Char('_') + clip(PROCNAME) + QLatin1Char('_') + clip(name);
}

QStringList CFILTERLIST::savedQueries() const
{
    QStringList names;
    if (!INIMGR)
        return names;
    const qint64 entries = INIMGR->intValue(indexSection(), u"ENTRIES");
    // ENTRIES counts slots, not names: deleteQuery empties a slot and leaves the count, so empty
    // ones are passed over here.
    for (qint64 n = 1; n <= entries; ++n) {
        const QString name = INIMGR->value(indexSection(), QStringLiteral("ENTRY_%1").arg(n)).section(QLatin1Char(','), 0, 0);
        if (!clip(name).isEmpty())
            names << clip(name);
    }
    return names;
}

std::vector<FilterRow> CFILTERLIST::readRows(const QString &section) const
{
    std::vector<FilterRow> rows;
    // The key is spelled Entries here and in writeRows but ENTRIES in SAVE and clearSection, so
    // the settings file must find keys without regard to case. LOAD makes sure that INIMGR is set.
    const qint64 count = INIMGR->intValue(section, u"Entries");
    for (qint64 n = 1; n <= count; ++n)
        rows.push_back(splitRow(INIMGR->value(section, QStringLiteral("Entry_%1").arg(n))));
    return rows;
}

void CFILTERLIST::writeRows(const QString &section, const std::vector<FilterRow> &rows)
{
    bool ok = INIMGR->setValue(section, u"Entries", qint64(rows.size()));
    // setValue stands before ok in the test, so the remaining rows are still written after one
    // fails, and the user gets one message for the lot.
    for (size_t i = 0; i < rows.size(); ++i)
        ok = INIMGR->setValue(section, QStringLiteral("Entry_%1").arg(i + 1), joinRow(rows[i])) && ok;
    if (!ok)
        rt::message(inLanguage("The query could not be written to ", "Die navraag kon nie geskryf word na ")
                        + INIMGR->path(),
                    inLanguage("Error!", "Fout!"), rt::MessageIcon::Hand);
}

void CFILTERLIST::clearSection(const QString &section)
{
    const qint64 count = INIMGR->intValue(section, u"ENTRIES");
    for (qint64 n = 1; n <= count; ++n)
        (void)INIMGR->setValue(section, QStringLiteral("ENTRY_%1").arg(n), QString());
    (void)INIMGR->setValue(section, u"ENTRIES", QString());
}

namespace {

// Whether the filter `rows` (not empty) can be read back; when not, the user is told why.
bool readable(const std::vector<FilterRow> &rows)
{
    if (holdsDone(rows.back().CONNECTION))
        return true;
    rt::message(inLanguage("Query is not terminated by 'DONE' or '...) DONE'",
                           "Navraag eindig nie met 'DONE' of '...) DONE' nie"),
                inLanguage("Error!", "Fout!"), rt::MessageIcon::Exclamation);
    return false;
}

} // namespace

// Only a finished filter is stored. It goes under CURRENTQUERY, and the user is asked for a name
// only when there is none; without a name or a settings file nothing is written. An empty filter
// only forgets the current name.
void CFILTERLIST::SAVE()
{
    if (FILTERQ->empty()) {
        CURRENTQUERY.clear();
        return;
    }
    if (!readable(*FILTERQ))
        return;
    if (clip(CURRENTQUERY).isEmpty())
        ASKQUERYNAME();
    if (clip(CURRENTQUERY).isEmpty() || !INIMGR)
        return;
    const QString section = querySection(CURRENTQUERY);
    const qint64 entries = INIMGR->intValue(section, u"ENTRIES");
    // Entries in the section mean that the query was stored before. Its old rows are emptied
    // first, as the new filter may be shorter: with 5 old rows and 3 new ones, rows 4 and 5 would
    // stay behind.
    if (entries > 0) {
        for (qint64 n = 1; n <= entries; ++n)
            (void)INIMGR->setValue(section, QStringLiteral("ENTRY_%1").arg(n), QString());
        (void)INIMGR->setValue(section, u"ENTRIES", qint64(0));
    } else {
        // A new name takes the slot after the last one, also when earlier slots were emptied:
        // after ENTRIES 3 it is ENTRY_4.
        const qint64 slot = INIMGR->intValue(indexSection(), u"ENTRIES") + 1;
        (void)INIMGR->setValue(indexSection(), u"ENTRIES", slot);
        (void)INIMGR->setValue(indexSection(), QStringLiteral("ENTRY_%1").arg(slot), clip(CURRENTQUERY));
    }
    writeRows(section, *FILTERQ);
    SAVED = 1;
    ISNEW = 0;
}

void CFILTERLIST::SAVEAS()
{
    // Refused before a name is asked for.
    if (FILTERQ->empty() || !readable(*FILTERQ))
        return;
    // ASKQUERYNAME overwrites the name and leaves it empty on Cancel, so the old one is kept to be
    // put back. With a name set, SAVE does not ask again.
    const QString remembered = CURRENTQUERY;
    ASKQUERYNAME();
    if (!clip(CURRENTQUERY).isEmpty())
        SAVE();
    else
        CURRENTQUERY = remembered;
}

void CFILTERLIST::ASKQUERYNAME()
{
    CURRENTQUERY = askName(savedQueries()).left(50);
}

// Returns the name to save under, or an empty text after Cancel. The window stays open for an
// empty name and when replacing is not confirmed.
QString CFILTERLIST::askName(const QStringList &existing)
{
    QueryNameWindow w;
    w.setCaption(inLanguage("Query Name", "Navraagnaam"));
    QString name;
    w.on(rt::Event::OpenWindow, 0, [&] { w.select(NameEntry); });
    w.on(rt::Event::Accepted, NameOk, [&] {
        const QString typed = clip(w.value(NameEntry).toString()).trimmed();
        if (typed.isEmpty()) {
            w.select(NameEntry);
            return;
        }
        // Query sections are found without regard to case, so "PLUMS" is the query "plums": it
        // is replaced only when the user says so, and keeps its listed name.
        const auto same = std::find_if(existing.begin(), existing.end(), [&typed](const QString &e) {
            return e.compare(typed, Qt::CaseInsensitive) == 0;
        });
        if (same != existing.end()) {
            if (rt::message(inLanguage("This Query name already exists!|Replace the query %1?",
                                       "Hierdie navraagnaam bestaan reeds!|Vervang die navraag %1?")
                                .arg(*same),
                            inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Question,
                            inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
                != 1) {
                w.select(NameEntry);
                return;
            }
            name = *same;
            w.close(rt::response::Completed);
            return;
        }
        name = typed;
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, NameCancel, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
    return name;
}

// The slot is emptied and not closed up, so the other queries keep their numbers. With the current
// name forgotten, the next SAVE of a finished filter asks for one.
void CFILTERLIST::deleteQuery(const QString &name)
{
    const qint64 entries = INIMGR->intValue(indexSection(), u"ENTRIES");
    for (qint64 n = 1; n <= entries; ++n) {
        const QString key = QStringLiteral("ENTRY_%1").arg(n);
        if (clip(INIMGR->value(indexSection(), key).section(QLatin1Char(','), 0, 0)) == name)
            (void)INIMGR->setValue(indexSection(), key, QString());
    }
    clearSection(querySection(name));
    if (clip(CURRENTQUERY) == name)
        CURRENTQUERY.clear();
}

// Returns the chosen name, or an empty text after Cancel. Queries deleted in the window are gone
// at once, also when the choice is then cancelled.
QString CFILTERLIST::chooseQuery()
{
    QStringList names = savedQueries();
    QueryListWindow w;
    w.setCaption(inLanguage("Query List", "Navraaglys"));
    QString chosen;
    // Runs on opening and again after each deletion, so the list and `names` keep the same order;
    // the handlers depend on that when they turn the list position into names[at - 1].
    auto show = [&] {
        std::vector<QVariantList> rows;
        for (const QString &n : names)
            rows.push_back({n});
        w.setRows(QueryList, rows);
        if (!names.isEmpty())
            w.setValue(QueryList, 1);
        w.setEnabled(QueryDelete, !names.isEmpty());
        w.setEnabled(QuerySelect, !names.isEmpty());
    };
    w.on(rt::Event::OpenWindow, 0, show);
    auto select = [&] {
        const int at = w.value(QueryList).toInt();
        if (at < 1 || at > names.size())
            return;
        chosen = names[at - 1];
        w.close(rt::response::Completed);
    };
    w.on(rt::Event::Accepted, QueryList, select);
    w.on(rt::Event::Accepted, QuerySelect, select);
    w.on(rt::Event::Accepted, QueryDelete, [&] {
        const int at = w.value(QueryList).toInt();
        if (at < 1 || at > names.size())
            return;
        if (rt::message(inLanguage("Please confirm!", "Bevestig asseblief!"),
                        inLanguage("Ok to delete this query?", "Mag hierdie navraag geskrap word?"),
                        rt::MessageIcon::Question, inLanguage("&Yes|&No", "&Ja|&Nee"), 2)
            != 1)
            return;
        deleteQuery(names[at - 1]);
        names.removeAt(at - 1);
        show();
    });
    w.on(rt::Event::Accepted, QueryCancel, [&] { w.close(rt::response::Cancelled); });
    (void)w.ask();
    w.kill();
    return chosen;
}

bool CFILTERLIST::LOAD()
{
    if (!INIMGR || savedQueries().isEmpty())
        return false;
    const QString name = chooseQuery();
    // The filter's rows have not been touched up to here, so Cancel keeps those being edited.
    if (name.isEmpty())
        return false;
    *FILTERQ = readRows(querySection(name));
    CURRENTQUERY = name;
    SAVED = 1;
    ISNEW = 0;
    m_selected = FILTERQ->empty() ? 0 : 1;
    refreshList();
    return false;
}
