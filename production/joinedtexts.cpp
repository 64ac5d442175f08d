// The cells and lookup call of joinedtexts.h.
#include "production/joinedtexts.h"

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "masterdata/rowtexts.h"
#include "runtime/records/browseview.h"

namespace zrv06 {
namespace {

template<typename Record>
const Record *joined(const rt::BrowseRow &row, int join)
{
    // A join outside the row's list, or one holding fewer bytes than the record, counts as no
    // record; without the size check the cast below could read past the end of the bytes.
    if (join < 0 || join >= int(row.joined.size()) || row.joined[size_t(join)].size() < int(sizeof(Record)))
        return nullptr;
    // Points into the row's own bytes without copying, so the result must be used while the row is
    // there and unchanged.
    return reinterpret_cast<const Record *>(row.joined[size_t(join)].constData());
}

// The field sizes come from the array types, so they follow the record's declaration.
template<size_t C, size_t D>
QString cell(const char (&code)[C], const char (&description)[D])
{
    return zrv04::codeAndDescription(code, int(C), description, int(D));
}

} // namespace

QString joinedAgentText(const rt::BrowseRow &row, int join)
{
    const auto *a = joined<MrAgentRecord>(row, join);
    return a ? cell(a->AgentCode, a->Name) : QStringLiteral(" - ");
}

QString joinedCropText(const rt::BrowseRow &row, int join)
{
    const auto *c = joined<MrCropRecord>(row, join);
    return c ? cell(c->CropCode, c->Description) : QStringLiteral(" - ");
}

QString joinedGradeText(const rt::BrowseRow &row, int join)
{
    const auto *g = joined<MrGradeRecord>(row, join);
    return g ? cell(g->GradeCode, g->Description) : QStringLiteral(" - ");
}

QString joinedPackText(const rt::BrowseRow &row, int join)
{
    const auto *p = joined<MrPackRecord>(row, join);
    return p ? cell(p->PackCode, p->Description) : QStringLiteral(" - ");
}

bool lookUp(void (*list)())
{
    // The request is a global, so the caller's value is held here while the list runs; nested
    // lookups each restore their own.
    const int request = GLOBALREQUEST();
    GLOBALREQUEST() = RequestSelect;
    list();
    GLOBALREQUEST() = request;
    return GLOBALRESPONSE() == ResponseCompleted;
}

} // namespace zrv06
