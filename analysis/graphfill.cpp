// The price graphs' rows; see graphfill.h. A blank filter code filters nothing; a code that is no
// longer on file keeps its filter with the number 0, so that only sales without that attribute
// match. A package code is unique only within its crop, so it is looked up within the chosen
// crop when there is one. The markets' mean published price covers the chosen crop, or every
// crop when none is chosen.
#include "analysis/graphfill.h"

#include <cstring>
#include <optional>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/farmfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/pricingrules.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv03 {

namespace {

// The length comes from the array type, so the whole fixed-width field is read. Trailing blanks
// are clipped, which makes an all-blank field an empty string; markedRows() relies on that to spot
// records without a code.
template<size_t N>
QString text(const char (&field)[N])
{
    return rt::clipString(rt::fromStringField(field, int(N)));
}

// The field's own size limits the write, so a buffer field can be filled without a length kept by
// hand at each call.
template<size_t N>
void put(char (&field)[N], const QString &value)
{
    rt::toStringField(value, field, int(N));
}

bool blank(const QString &code)
{
    return rt::clipString(code).isEmpty();
}

// The numbers the sales are held to; nullopt: no filter.
struct Numbers
{
    std::optional<qint32> market;
    std::optional<quint32> crop;
    std::optional<quint16> variety;
    std::optional<quint32> grade;
    std::optional<quint32> package;
};

// The descriptions found go into `titles` as a side effect. Each look-up also moves the shared
// buffer of its file (MARK, CROP, CROPV, GRADE, PACK), so a caller must not count on what those
// held before the call.
Numbers resolve(const GraphFilter &f, GraphTitles &titles)
{
    Numbers n;
    if (!blank(f.market)) {
        ACCESS_MrMark().file().clearBuffer();
        put(MARK().MarketCode, f.market);
        const bool found = ACCESS_MrMark().fetch(MARK_MARKETCODEKEY);
        n.market = found ? MARK().MarketNumber : 0;
        titles.market = found ? text(MARK().Description) : QString();
    }
    QString cropCode;
    if (!blank(f.crop)) {
        ACCESS_MrCrop().file().clearBuffer();
        put(CROP().CropCode, f.crop);
        const bool found = ACCESS_MrCrop().fetch(CROP_CROPCODEKEY);
        n.crop = found ? CROP().CropNumber : 0;
        titles.crop = found ? text(CROP().Description) : QString();
        // The crop code is kept only when the crop is on file. With an unknown crop it stays
        // empty, and the package below is looked up by its code alone, just as when no crop is
        // chosen.
        if (found)
            cropCode = rt::fromStringField(CROP().CropCode, int(sizeof CROP().CropCode));
    }
    if (!blank(f.variety)) {
        ACCESS_MrCropV().file().clearBuffer();
        put(CROPV().VarietyCode, f.variety);
        const bool found = ACCESS_MrCropV().fetch(CROPV_VARIETYCODEKEY);
        n.variety = found ? CROPV().VarietyNumber : 0;
        titles.variety = found ? text(CROPV().Description) : QString();
    }
    if (!blank(f.grade)) {
        ACCESS_MrGrade().file().clearBuffer();
        put(GRADE().GradeCode, f.grade);
        const bool found = ACCESS_MrGrade().fetch(GRADE_GRADECODEKEY);
        n.grade = found ? GRADE().GradeNumber : 0;
        titles.grade = found ? text(GRADE().Description) : QString();
    }
    if (!blank(f.package)) {
        ACCESS_MrPack().file().clearBuffer();
        put(PACK().PackCode, f.package);
        bool found = false;
        if (!cropCode.isEmpty()) {
            put(PACK().CropCode, cropCode);
            found = ACCESS_MrPack().fetch(PACK_KEYCROPPACK);
        } else {
            // Without a crop the first package with the code stands for it.
            rt::RecordFile &packs = ACCESS_MrPack().file();
            // The read may land on the next higher code when the wanted one is missing, so the
            // record is compared before it counts as found. For example, a search for "BOX" that
            // lands on "BOXA" must fail. next() has to come first because it fills the PACK
            // buffer.
            packs.setFromBuffer(PACK_PACKCODEKEY);
            found = packs.next() && text(PACK().PackCode).compare(rt::clipString(f.package), Qt::CaseInsensitive) == 0;
        }
        n.package = found ? PACK().PackNumber : 0;
        titles.package = found ? text(PACK().Description) : QString();
    }
    return n;
}

// Whether the advice in the SADV buffer counts.
bool counts(const GraphFilter &f, const Numbers &n)
{
    // Both ends of the period are inclusive, and a date of 0 does not mean open: 0 to 0 matches
    // only sales dated 0. The market is not tested here, as the agent graph checks it on the note.
    return SADV().SalesDate >= f.from && SADV().SalesDate <= f.to && (!n.crop || SADV().CropNumber == *n.crop)
           && (!n.variety || SADV().VarietyNumber == *n.variety) && (!n.grade || SADV().GradeNumber == *n.grade)
           && (!n.package || SADV().PackNumber == *n.package);
}

// Adds the counted sales of the note in the DELNH buffer to `row`.
void addSalesOfNote(const GraphFilter &f, const Numbers &n, MrW50Record &row)
{
    // The number is copied so that the loop's end test does not depend on the DELNH buffer while
    // advices are read.
    char note[sizeof DELNH().DNNumber];
    std::memcpy(note, DELNH().DNNumber, sizeof note);
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    advices.clearBuffer();
    std::memcpy(SADV().DNNumber, note, sizeof note);
    // The scan starts at the note's number and stops at the first advice with another one, so it
    // needs a key that keeps a note's advices together.
    advices.setFromBuffer(SADV_FULLCODEKEY, 1);
    while (advices.next() && std::memcmp(SADV().DNNumber, note, sizeof note) == 0) {
        if (!counts(f, n))
            continue;
        row.SalesIncome = zrv01::trade::cents(row.SalesIncome + zrv01::trade::cents(SADV().SalesIncome));
        row.QtySold += SADV().QtySold;
        // The average is worked out again from the running sums, which weights it by quantity:
        // 100.00 for 10 and 60.00 for 30 give 160 / 40 = 4, not the 6 midway between 10 and 2. The
        // test avoids a division by zero.
        row.AveIncome = row.QtySold != 0 ? row.SalesIncome / row.QtySold : 0;
    }
}

// The first 20 marked records with a code, in number order, as rows labelled with the code.
std::vector<MrW50Record> markedRows(bool agents)
{
    std::vector<MrW50Record> rows;
    rt::RecordFile &file = agents ? ACCESS_MrAgent().file() : ACCESS_MrMark().file();
    file.clearBuffer();
    file.set(agents ? AGENT_AGENTNUMBERKEY : MARK_MARKETNUMBERKEY);
    file.readAhead(MaxGraphRows);
    while (int(rows.size()) < MaxGraphRows && file.next()) {
        const QString code = agents ? text(AGENT().AgentCode) : text(MARK().MarketCode);
        const quint8 mark = agents ? AGENT().Mark : MARK().Mark;
        // Skipped records do not use up one of the 20 places, so the scan goes on until 20 rows
        // are filled or the file ends.
        if (code.isEmpty() || mark == 0)
            continue;
        // The row starts as a copy of a cleared record, so that no totals left in the W50 buffer
        // get into the sums.
        ACCESS_MrW50().file().clearBuffer();
        MrW50Record row = W50();
        if (agents) {
            // This is the row's place in the graph, not the agent's number: marked agents 4 and 9
            // become rows 1 and 2. The callers therefore find the real number again through the
            // code.
            row.AgentNumber = quint32(rows.size() + 1);
            put(row.AgentCode, code);
        } else {
            row.MarketNumber = qint32(rows.size() + 1);
            put(row.MarketCode, code);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

GraphRows agentGraphRows(const GraphFilter &filter)
{
    GraphRows g;
    g.rows = markedRows(true);
    // The filters are resolved once, before the loop, and hold for each row.
    const Numbers n = resolve(filter, g.titles);
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    for (MrW50Record &row : g.rows) {
        ACCESS_MrAgent().file().clearBuffer();
        std::memcpy(AGENT().AgentCode, row.AgentCode, sizeof row.AgentCode);
        // The row stays in the graph with zero sums when its agent cannot be fetched.
        if (!ACCESS_MrAgent().fetch(AGENT_AGENTCODEKEY))
            continue;
        const quint32 agent = AGENT().AgentNumber;
        notes.clearBuffer();
        DELNH().AgentNumber = agent;
        notes.setFromBuffer(DELNH_AGENTNUMBERKEY, 1);
        while (notes.next() && DELNH().AgentNumber == agent) {
            // The note is skipped rather than ending the loop, since the scan follows the agent's
            // number and a note for the wanted market may still come.
            if (n.market && DELNH().MarketNumber != *n.market)
                continue;
            addSalesOfNote(filter, n, row);
        }
    }
    return g;
}

GraphRows marketsGraphRows(const GraphFilter &filter)
{
    GraphRows g;
    g.rows = markedRows(false);
    GraphFilter f = filter;
    // Each row is a market of its own, so a market filter left in the request must neither
    // restrict the sales nor set a title.
    f.market.clear();
    const Numbers n = resolve(f, g.titles);
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &prices = ACCESS_MrAvePr().file();
    for (MrW50Record &row : g.rows) {
        ACCESS_MrMark().file().clearBuffer();
        std::memcpy(MARK().MarketCode, row.MarketCode, sizeof row.MarketCode);
        if (!ACCESS_MrMark().fetch(MARK_MARKETCODEKEY))
            continue;
        const qint32 market = MARK().MarketNumber;
        notes.clearBuffer();
        DELNH().MarketNumber = market;
        notes.setFromBuffer(DELNH_MARKETDELDATENOKEY, 1);
        while (notes.next() && DELNH().MarketNumber == market)
            addSalesOfNote(f, n, row);

        double sum = 0;
        int counted = 0;
        prices.clearBuffer();
        AVEPR().MarketNumber = market;
        prices.setFromBuffer(AVEPR_MARKETNUMBERKEY, 1);
        while (prices.next() && AVEPR().MarketNumber == market) {
            // The variety plays no part in the mean of the published prices, though it does
            // restrict the sales above.
            if ((n.crop && AVEPR().CropNumber != *n.crop) || (n.grade && AVEPR().GradeNumber != *n.grade)
                || (n.package && AVEPR().PackNumber != *n.package) || AVEPR().SalesDate < f.from
                || AVEPR().SalesDate > f.to)
                continue;
            // Each published price counts once, whatever quantity was sold: prices of 4.00 and
            // 6.00 give 5.00. The price is stored as packed BCD and has to be decoded before it
            // can be added.
            sum += rt::Decimal::fromPackedBcd(AVEPR().AvePrice, 7, 2).toDouble();
            ++counted;
        }
        // A market without a matching price gets 0, which also avoids dividing by zero.
        row.AveYield = counted > 0 ? sum / counted : 0;
    }
    return g;
}

} // namespace zrv03
