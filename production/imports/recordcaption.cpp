// The staging forms' titles; see recordcaption.h.
#include "production/imports/recordcaption.h"

#include "base/dictionary/globals.h"
#include "runtime/core/filedescription.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06::imports {

// Picks the title by request, in Afrikaans or English. Insert and change put the dictionary's
// description of the managed file where %1 stands; view has a fixed text that leaves the
// description out. A request that matches none of the three falls through to a null QString, so a
// caller tests the result with isEmpty.
QString recordCaption(int request, const rt::FileManager &file)
{
    const bool afrikaans = zrv01::inAfrikaans();
    const QString name = rt::descriptionForUser(file.file().decl().description);
    if (request == RequestInsert)
        return (afrikaans ? QStringLiteral("Voeg 'n rekord by (%1)") : QStringLiteral("Adding a Record (%1)")).arg(name);
    if (request == RequestChange)
        return (afrikaans ? QStringLiteral("Verander 'n rekord (%1)") : QStringLiteral("Changing a Record (%1)")).arg(name);
    if (request == RequestView)
        return afrikaans ? QStringLiteral("Bekyk rekord") : QStringLiteral("View Record");
    return {};
}

} // namespace zrv06::imports
