// Code mapping of staged sales rows; see salesmapping.h.
#include "production/imports/salesmapping.h"

#include <cstring>

#include "base/dictionary/importfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06::imports {
namespace {

// Carries own numbers between staged QzA91 rows and the mappings learned in QzA92, through the two
// files' record buffers. The caller has the row in the QzA91 buffer; the QzA92 buffer is
// overwritten along the way. learnMapping stores the row's numbers under its combination of codes,
// applyLearnedMapping and LearnedMappings::apply give them back for the same combination, and
// fillSingleFieldDefaults settles for a match on one code. The row changes in its buffer only, and
// writing it is left to the caller.
bool blank(const char *field, int width)
{
    for (int i = 0; i < width; ++i)
        if (field[i] != ' ' && field[i] != '\0')
            return false;
    return true;
}

// The QzA92 buffer holding the combination of the row in the QzA91 buffer.
void combinationOfRow()
{
    const QzA91Record &row = A91();
    // Clears what an earlier mapping left, its numbers included, before the codes go in.
    ACCESS_QzA92().file().clearBuffer();
    QzA92Record &m = A92();
    std::memcpy(m.MarketCode, row.MarketCode, sizeof m.MarketCode);
    std::memcpy(m.Product, row.Product, sizeof m.Product);
    std::memcpy(m.Variety, row.Variety, sizeof m.Variety);
    std::memcpy(m.Class, row.Grade, sizeof m.Class);
    std::memcpy(m.ContainerCode, row.Packaging, sizeof m.ContainerCode);
    std::memcpy(m.AgentCode, row.Agent, sizeof m.AgentCode);
    std::memcpy(m.Count, row.Count, sizeof m.Count);
}

bool findCombination()
{
    // A file that cannot be used looks the same to the callers as a combination not found.
    if (!ACCESS_QzA92().useFile())
        return false;
    combinationOfRow();
    return ACCESS_QzA92().fetch(A92_FULLCODEKEY);
}

// The own number of the first learned mapping whose field for one kind equals `text`.
template<size_t N>
bool firstWith(int key, char (QzA92Record::*field)[N], const char *text)
{
    // Replaces the whole QzA92 buffer, so the number found must be taken before the next call.
    // `text` must have N bytes, as the full width is copied whatever it holds.
    ACCESS_QzA92().file().clearBuffer();
    std::memcpy(A92().*field, text, N);
    return ACCESS_QzA92().fetch(key);
}

// The row in the QzA91 buffer takes the numbers of the learned mapping `m`.
void takeMapping(const QzA92Record &m)
{
    QzA91Record &row = A91();
    row.MarketNumber = m.MarketNumber;
    row.CropNumber = m.CropNumber;
    row.VarietyNumber = m.VarietyNumber;
    row.GradeNumber = m.GradeNumber;
    row.PackNumber = m.PackNumber;
    row.AgentNumber = m.AgentNumber;
    std::memcpy(row.Count, m.Count, sizeof row.Count);
}

} // namespace

bool applyLearnedMapping()
{
    if (!findCombination())
        return false;
    takeMapping(A92());
    return true;
}

bool LearnedMappings::apply()
{
    combinationOfRow();
    // c refers to the live buffer, which findCombination fills anew, so the key is built in full
    // before the lookup.
    const QzA92Record &c = A92();
    QByteArray key;
    // Fields go in at full width, so no separator is needed: a code cannot run over into the next
    // one.
    for (const auto &[field, size] : {std::pair{c.MarketCode, sizeof c.MarketCode}, {c.Product, sizeof c.Product},
                                       {c.Variety, sizeof c.Variety}, {c.Class, sizeof c.Class},
                                       {c.ContainerCode, sizeof c.ContainerCode}, {c.AgentCode, sizeof c.AgentCode}})
        key.append(field, qsizetype(size));
    key.append(reinterpret_cast<const char *>(c.Count), sizeof c.Count);
    auto it = m_known.find(key);
    // A miss is remembered as well, as nullopt, so each combination is looked up once. A mapping
    // learned after that is not seen by this object.
    if (it == m_known.end())
        it = m_known.emplace(key, findCombination() ? std::optional<QzA92Record>(A92()) : std::nullopt).first;
    if (!it->second)
        return false;
    takeMapping(*it->second);
    return true;
}

bool learnMapping()
{
    const bool known = findCombination();
    // Sets the buffer up again after the failed lookup, so that the insert starts from the row's
    // codes alone.
    if (!known)
        combinationOfRow();
    const QzA91Record &row = A91();
    QzA92Record &m = A92();
    m.MarketNumber = row.MarketNumber;
    m.CropNumber = row.CropNumber;
    m.VarietyNumber = row.VarietyNumber;
    m.GradeNumber = row.GradeNumber;
    m.PackNumber = row.PackNumber;
    m.AgentNumber = row.AgentNumber;
    std::memcpy(m.Count, row.Count, sizeof m.Count);
    return known ? ACCESS_QzA92().tryUpdate() : ACCESS_QzA92().tryInsert();
}

void fillSingleFieldDefaults()
{
    if (!ACCESS_QzA92().useFile())
        return;
    QzA91Record &row = A91();
    // Only a number still 0 is filled, so running this after a full match does not undo it. The
    // blank test keeps a row without a code from matching a mapping that has none either. The same
    // three steps serve the other five codes, each with its own key and width.
    if (row.MarketNumber == 0 && !blank(row.MarketCode, 5) && firstWith(A92_MARKETCODEKEY, &QzA92Record::MarketCode, row.MarketCode))
        row.MarketNumber = A92().MarketNumber;
    if (row.AgentNumber == 0 && !blank(row.Agent, 28) && firstWith(A92_AGENTCODEKEY, &QzA92Record::AgentCode, row.Agent))
        row.AgentNumber = A92().AgentNumber;
    if (row.CropNumber == 0 && !blank(row.Product, 10) && firstWith(A92_PRODUCTKEY, &QzA92Record::Product, row.Product))
        row.CropNumber = A92().CropNumber;
    if (row.VarietyNumber == 0 && !blank(row.Variety, 42) && firstWith(A92_VARIETYKEY, &QzA92Record::Variety, row.Variety))
        row.VarietyNumber = A92().VarietyNumber;
    if (row.GradeNumber == 0 && !blank(row.Grade, 42) && firstWith(A92_CLASSKEY, &QzA92Record::Class, row.Grade))
        row.GradeNumber = A92().GradeNumber;
    if (row.PackNumber == 0 && !blank(row.Packaging, 42)
        && firstWith(A92_CONTAINERCODEKEY, &QzA92Record::ContainerCode, row.Packaging))
        row.PackNumber = A92().PackNumber;
}

} // namespace zrv06::imports
