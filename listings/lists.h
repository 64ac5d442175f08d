// The list reports of the library: each one's report structure as it opens (for the runs, the
// translation build and the tests) and the name under which it is translated and previewed.
#pragma once

#include <vector>

#include <QString>

#include "listings/listreport.h"

namespace zrv02 {

struct ListEntry
{
    const char *name;             // "PrintFarms": translation, settings, previewer, output files
    ListLayout (*layout)();
};

// Every list report, in the order of the frame's General reports menu where it has an entry.
const std::vector<ListEntry> &listReports();

ListLayout accountsList();
ListLayout suppliersList();
ListLayout itemsList();
ListLayout vatRatesList();
ListLayout transportersList();
ListLayout farmsList();
ListLayout cropsList();
ListLayout packagingList();
ListLayout marketsList();
ListLayout actionsList();
ListLayout agentsList(bool byName);

} // namespace zrv02
