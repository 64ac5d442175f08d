// What the evaluation and target lists show of a row's joined records, and the lookup call that
// their select buttons and forms make.
#pragma once

#include <QString>

namespace rt {
struct BrowseRow;
}

namespace zrv06 {

// "CODE - Name" of the row's joined agent, crop, grade or pack (join `join` of the view);
// " - " when the row has none.
QString joinedAgentText(const rt::BrowseRow &row, int join);
QString joinedCropText(const rt::BrowseRow &row, int join);
QString joinedGradeText(const rt::BrowseRow &row, int join);
QString joinedPackText(const rt::BrowseRow &row, int join);

// Calls `list` with RequestSelect and puts the request back; true when a record was chosen (it
// is in the list's file's buffer).
bool lookUp(void (*list)());

} // namespace zrv06
