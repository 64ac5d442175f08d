// The filter-expression builder: a list of filter rows (column, operator, value, connector to the
// next row) becomes one filter text, in the runtime's expression syntax (which a browse's view
// compiles, binding every value) or in SQL. In SQL every value is a "?" placeholder whose value
// is in SQLPARAMETERS, never part of the text; LIKE wildcards inside a value are escaped. A value
// that a number column cannot take, or a date or time that its picture cannot read, makes the
// filter incomplete with a sentence in lastError(); texts are always quoted as literals.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "zrv01_export.h"

struct ORVA_ZRV01_EXPORT FilterRow
{
    QString COLUMN;       // 25
    QString OPERATOR;     // 25
    QString VALUE;        // 128: "a,b" or "a AND b" for two values, "a,b,c" for a set
    QString CONNECTION;   // 25: one of the connectors
};

struct ORVA_ZRV01_EXPORT FilterColumn
{
    QString COLNAME;        // 25: as the user sees it and rows name it
    QString COLNAME_SQL;    // the expression that stands for the column ("Land:Description")
    qint32 COLDATATYPE = 0; // 4 date, 5 time, 18 text, else a number
    QString COLPICTURE;     // 25: may end in a separator and "DATETIME"
    quint8 CASESENSITIVE = 0;
};

struct ORVA_ZRV01_EXPORT FilterOperator
{
    QString OPERATORUSER;   // 25
    QString OPERATOR;       // 100: the template
};

struct ORVA_ZRV01_EXPORT FilterTypedOperator
{
    qint32 COLDATATYPE = 0;
    QString OPERATORUSER;
    QString OPERATOR;
};

class ORVA_ZRV01_EXPORT CFILTERBASE
{
public:
    static constexpr qint32 DateType = 4;
    static constexpr qint32 TimeType = 5;
    static constexpr qint32 TextType = 18;

    CFILTERBASE();
    virtual ~CFILTERBASE();
    CFILTERBASE(const CFILTERBASE &) = delete;
    CFILTERBASE &operator=(const CFILTERBASE &) = delete;

    std::unique_ptr<std::vector<FilterRow>> FILTERQ;
    std::unique_ptr<std::vector<FilterColumn>> COLFILTERQ;
    std::vector<FilterOperator> *COLOPEQREF = nullptr;         // filled by the derived class
    std::vector<FilterTypedOperator> *COLOPEEXQREF = nullptr;
    QString USERID, APPID, PROCID, QUERYNAME;
    quint8 SAVED = 0;
    quint8 ISNEW = 1;
    quint8 USESQL = 0;
    quint8 COPYTOCB = 0;
    QString SQLFILTERSTR;                                      // 1024: the last expression
    std::vector<QVariant> SQLPARAMETERS;                       // SQL: the values of its "?"s, in order

    // Builds SQLFILTERSTR from FILTERQ; true when the filter is complete (not empty, ended by a
    // "DONE" connector, every value fit for its column).
    virtual bool GENERATEFILTER();
    // The condition of one row, given its column and its general operator.
    virtual QString PARSEANDREPLACE(const FilterRow &row, const FilterColumn &column, const FilterOperator &op);
    // The set of values as a list for an "IN" test.
    virtual QString GENERATESET(const QString &values, qint32 dataType, const QString &picture = QString());
    virtual void SETCASESENSITIVE(bool flag);
    virtual void RESET();
    virtual void SAVE(const QString &name);
    virtual void SAVEAS(const QString &name);
    virtual bool LOAD();

    // Why the last GENERATEFILTER was incomplete because of a value; empty otherwise.
    const QString &lastError() const { return m_error; }

    // The connectors, in order: "AND", "AND (...", "...) AND", "OR", "OR (...", "...) OR", "DONE", "...) DONE".
    static const QStringList &connectors();
    // The operator tables of the runtime's syntax (useSql false) or of SQL.
    static std::vector<FilterOperator> generalOperators(bool useSql);
    static std::vector<FilterTypedOperator> typedOperators(bool useSql);

private:
    QString m_error;
    std::vector<QVariant> m_rowParameters;
};
