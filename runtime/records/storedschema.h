// A database from outside (a backup's) judged by its schema against what the record driver makes,
// within bounds of time and memory whatever the database holds: the size of its whole schema is
// counted from its pages before SQLite reads it, the connection gets a budget of work, and no row
// is kept beyond what the program itself stores.
#pragma once

#include <vector>

#include <QHash>
#include <QString>

#include "runtime_export.h"

struct sqlite3;

namespace rt {

struct FileDecl;

// A record file that a data set's database may hold, and the version of its current layout (-1:
// none is known).
struct StoredFile
{
    const FileDecl *decl = nullptr;
    int layoutVersion = -1;
};

// What a database is judged against.
struct SchemaJudging
{
    std::vector<StoredFile> files;
    // How many labels the program records layouts for: the table of layout versions holds no
    // more rows than that.
    int layoutLabels = 0;
    // A file's table may be stored in a layout older than its current one, each column and key
    // made as the driver makes them (the conversion brings it up to date): only in a data set of
    // an older version than the program's, which the conversion runs for when it is chosen.
    bool olderLayouts = false;
};

// A budget of work on the connection `db` while the object lives: past it every statement of the
// connection is interrupted. Work is counted in SQLite's virtual machine steps.
class ORVA_RUNTIME_EXPORT JudgingBudget
{
public:
    static constexpr long long DefaultSteps = 20'000'000;
    explicit JudgingBudget(sqlite3 *db, long long steps = DefaultSteps);
    ~JudgingBudget();
    JudgingBudget(const JudgingBudget &) = delete;
    JudgingBudget &operator=(const JudgingBudget &) = delete;

    bool spent() const { return m_left < 0; }
    // The reason a judging past the budget gives, in the user's language.
    static QString spentReason();

private:
    sqlite3 *m_db;
    long long m_left;
};

// Why the schema of the open database `db` is not one that the record driver makes for the files
// (each stored in the database of its directory under its disk name) and for the table of their
// layout versions, in the user's language: an object the driver does not make, named; an object
// twice; text not in UTF-8; a schema larger, or damaged; an older layout where none may be; a
// judging past its budget. Empty when the schema is the program's. Every stored
// object is one that the driver makes, one to one (no name twice); the text is UTF-8; the schema
// is no larger than the program's would be. Only the schema and the layout table are read.
ORVA_RUNTIME_EXPORT QString schemaProblem(sqlite3 *db, const SchemaJudging &judging);

// The layout versions that the layout table of `db` records, by label in lower case, read without
// keeping more than `maxRows` rows: false with the reason in `problem` (in the user's language)
// when it holds more or cannot be read. A database without the table records none.
ORVA_RUNTIME_EXPORT bool recordedLayouts(sqlite3 *db, int maxRows, QHash<QString, int> *versions, QString *problem);

} // namespace rt
