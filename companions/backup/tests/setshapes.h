// Data sets of the shapes the program itself leaves, made through its own code for the backup
// program's tests and benchmarks: a season's lines with figures that vary from line to line, most
// of them closed off, and files first used once the set had grown.
#pragma once

#include <vector>

#include <QByteArray>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/keepingfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace okabacktest {

// Sets line `l`'s figures in DELND() and its sales advice's in SADV(), as a season gives them.
inline void seasonFigures(qint64 l)
{
    DELND().QtyLoaded = double(l % 97);
    DELND().QtySold = double(l % 89);
    DELND().SalesIncome = double(l % 8191) / 4;
    SADV().SalesDate = 80001 + qint32(l % 365);
    SADV().QtySold = double(l % 89);
    SADV().PriceSold = double(l % 127);
    SADV().SalesIncome = double(l % 8191) / 4;
}

// Takes all but one in `kept` records of the open file `file` out, in the caller's transaction:
// the file is emptied and the records kept added again, as a close-off leaves the few of a season
// that stay. The pages freed are zeros. False when a read or write failed.
inline bool closeOff(rt::RecordFile &file, int kept)
{
    const size_t size = file.decl().recordSize;
    std::vector<unsigned char> stays;
    file.set(-1);
    for (qint64 n = 0; file.next(); ++n)
        if (n % kept == 0)
            stays.insert(stays.end(), file.buffer(), file.buffer() + size);
    return file.empty() && file.addRecords(stays.data(), stays.size() / size);
}

// Opens, and so makes, the files that a set's farms, agents, imports and exports use: once the set
// has grown, their tables, indexes and rows of the schema lie at the end of its database. False
// when one cannot be opened.
inline bool openFilesFirstUsedLate()
{
    for (rt::FileManager *file : {&ACCESS_MrFarm(), &ACCESS_MrAgent()}) {
        if (!file->open())
            return false;
        file->close();
    }
    for (const rt::FileDecl *decl : zrv01::keepingFiles()) {
        QByteArray buffer(int(decl->recordSize), '\0');
        rt::RecordFile file(*decl, buffer.data());
        if (!file.open())
            return false;
        file.close();
    }
    return true;
}

} // namespace okabacktest
