// The evaluation runs (see evaluations.h). Price rows are those whose target number is 0, target
// rows those with a target number; a run touches only its own kind. A price row is found by
// (agent, date, crop, grade, pack) and a target row by (agent, target), so a price row of grade
// and pack 0 is never mistaken for a target row of the same agent, date and crop.
#include "production/evaluations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/ownrecord.h"
#include "base/dictionary/systemfiles.h"
#include "base/dictionary/tradefiles.h"
#include "runtime/core/decimal.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06 {

// Points for the gap between the two averages, in steps of `units`, rounded to a whole number.
// With averages 12.50 and 10.00, units 0.50 and 2 points a step: 2.50 / 0.50 * 2 = 10. An agent
// below the market gets negative points.
qint32 pricePoints(const rt::Decimal &agentAverage, const rt::Decimal &marketAverage, const rt::Decimal &units,
                   quint32 pointsPerStep)
{
    // Zero units would divide by zero; the answer is then no points.
    if (units.isZero())
        return 0;
    const rt::Decimal points =
        ((agentAverage - marketAverage) / units * rt::Decimal::fromInt(pointsPerStep)).roundedTo(0);
    // scaledTo reports through `ok` whether the value fits 64 bits; if not, the result is 0. A
    // value that fits there but not in 32 bits is held at the nearest limit.
    bool ok = false;
    const qint64 whole = points.scaledTo(0, &ok);
    return ok ? qint32(std::clamp<qint64>(whole, INT32_MIN, INT32_MAX)) : 0;
}

// The same idea for deliveries, in floating point. With 120 delivered against a target of 100,
// units 10 and 3 points a step: 20 / 10 * 3 = 6. With 95 delivered, -1.5 becomes -2, since
// std::round takes halves away from zero.
qint32 targetPoints(double actual, double target, quint32 units, quint32 pointsPerStep)
{
    if (units == 0)
        return 0;
    const double points = std::round((actual - target) / double(units) * double(pointsPerStep));
    // Infinity or not-a-number must be caught before the clamp and cast, because converting such a
    // value to an integer is undefined.
    if (!std::isfinite(points))
        return 0;
    return qint32(std::clamp<double>(points, INT32_MIN, INT32_MAX));
}

// Returns the target both ways, weekly figure first and period figure second. Period 1 means
// `units` is per week, otherwise it covers the whole period. For dates 28 days apart, 100 a week
// gives {100, 400}, and 400 for the period gives the same pair.
TargetUnits targetUnits(qint32 fromDate, qint32 toDate, double units, int evalPeriod)
{
    const double weeks = double(toDate - fromDate) / 7.0;
    if (evalPeriod == 1)
        return {units, weeks * units};
    // Equal dates make zero weeks; the weekly figure is then 0 instead of a division by zero.
    return {weeks != 0 ? units / weeks : 0.0, units};
}

// Three decimals in a fixed-width picture, so the number may carry leading spaces.
QString weeklyText(double weekly)
{
    const QString number = rt::Picture::parse(u"@n11.3")->format(weekly);
    // "per week" reads the same in Afrikaans.
    return number + QStringLiteral(" per week");
}

QString periodText(double period)
{
    const QString number = rt::Picture::parse(u"@n11.3")->format(period);
    return rt::inLanguage("%1 per period", "%1 per periode").arg(number);
}

// Read while a run is counting, so each counter is loaded once and the zero test and the division
// use the same total. 50 of 200 gives 25.
int EvaluationProgress::percent() const
{
    const qint64 t = total.load();
    if (t <= 0)
        return 0;
    // Multiplied before dividing, as whole-number division first would give 0 until the end. The
    // clamp keeps the answer within 0 to 100 if more steps are counted than were expected.
    const qint64 p = done.load() * 100 / t;
    return int(std::clamp<qint64>(p, 0, 100));
}

namespace {

using zrv01::FileId;
using zrv01::OwnRecord;
using Outcome = EvaluationResult::Outcome;

// Passed to each transaction begun in this file, so that all three kinds of run wait equally long
// for their locks.
constexpr int LockSeconds = 5;

// The money and quantity fields read through this are packed decimals with two places; the
// toPackedBcd calls that write them back must use the same 2.
rt::Decimal decimalOf(const unsigned char *bytes, int width)
{
    return rt::Decimal::fromPackedBcd(bytes, width, 2);
}

using rt::inLanguage;

// What every run shares: its result, its progress and the reasons it stops.
class Run
{
public:
    Run(EvaluationProgress &progress, EvaluationResult &result) : p(progress), r(result) {}

protected:
    // Records the reason and sets the outcome in one step. Functions that answer true or false
    // call it and then return false, and run() passes on r.outcome, so no failure may return false
    // without an outcome set.
    Outcome failed(const rt::RecordFile &file)
    {
        r.error = QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText());
        return r.outcome = Outcome::Failed;
    }

    Outcome failedText(const QString &text)
    {
        r.error = text;
        return r.outcome = Outcome::Failed;
    }

    // Stops at the first file that will not open, with that file named in the error.
    bool openAll(const std::vector<rt::RecordFile *> &files)
    {
        for (rt::RecordFile *f : files)
            if (!f->open()) {
                failed(*f);
                return false;
            }
        return true;
    }

    // Counts one step; false when the run is to stop.
    bool step()
    {
        // The flag is tested after the callback, so a callback that sets cancel stops the run at
        // this very step.
        const qint64 done = ++p.done;
        if (p.onStep)
            p.onStep(done);
        return !p.cancel;
    }

    // The settings record; false (and NoUnits) when it is missing.
    bool readSettings(OwnRecord<MrSpecRecord> &spec)
    {
        // Reads one record from the start of the file. An empty file is an outcome of its own,
        // NoUnits, and leaves no error text; a read that failed for another reason is reported as
        // Failed.
        spec.file.set(-1);
        if (spec.file.next())
            return true;
        if (spec.file.errorCode() != rt::fileerror::NoRecord) {
            failed(spec.file);
            return false;
        }
        r.outcome = Outcome::NoUnits;
        return false;
    }

    // Finds the delivery note by its fixed ten-byte number, copied as bytes because it need not
    // end in a zero. False covers both a missing note and a failed read; callers tell them apart
    // with endedWell.
    bool noteOf(OwnRecord<MrDelNHRecord> &note, const char (&dnNumber)[10])
    {
        note.file.clearBuffer();
        std::memcpy(note.rec.DNNumber, dnNumber, sizeof note.rec.DNNumber);
        return note.file.get(DELNH_DNNUMBERKEY);
    }

    // A read that ended without a record: true when it ended normally.
    bool endedWell(const rt::RecordFile &f)
    {
        const int code = f.errorCode();
        if (code == rt::fileerror::NoRecord || code == rt::fileerror::NotFound || code == rt::fileerror::NoError)
            return true;
        failed(f);
        return false;
    }

    EvaluationProgress &p;
    EvaluationResult &r;
};

// Rebuilds the price rows of one date and crop: reset() empties the existing ones, then each sales
// advice is added to the row of its agent, grade and pack. All of it happens in one transaction,
// so a run that stops early commits nothing.
class PriceRun : public Run
{
public:
    using Run::Run;

    Outcome run(qint32 date, quint32 crop)
    {
        if (!openAll({&spec.file, &advices.file, &notes.file, &averages.file, &rows.file, &scan.file}))
            return r.outcome;
        if (!readSettings(spec))
            return r.outcome;
        units = decimalOf(spec.rec.PriceEvalUnits, sizeof spec.rec.PriceEvalUnits);
        if (units.isZero())
            return r.outcome = Outcome::NoUnits;
        const qint64 total = advices.file.records();
        if (total < 0)
            return failed(advices.file);
        // The total counts all advices on file, while only those of the date and crop are stepped
        // through, so it is an upper bound.
        p.total = total;

        rt::Transaction transaction;
        // Begun before the reset, so that the emptied rows and their new figures are committed
        // together.
        if (!transaction.begin(LockSeconds, {&rows.file}))
            return failedText(rows.file.databaseErrorText());
        // Has to come before the loop: add() accumulates onto what a row holds, so without it a
        // second run would double the sales.
        if (!reset(date, crop))
            return r.outcome;
        advices.file.clearBuffer();
        advices.rec.SalesDate = date;
        advices.rec.CropNumber = crop;
        advices.file.setFromBuffer(SADV_SALESDATECROPKEY);
        // The key orders advices by date and crop, so the first one that differs in either ends
        // the range.
        while (advices.file.next()) {
            if (advices.rec.SalesDate != date || advices.rec.CropNumber != crop)
                break;
            if (!step())
                return r.outcome = Outcome::Cancelled;
            if (!add(advices.rec, date, crop))
                return r.outcome;
        }
        if (!endedWell(advices.file))
            return r.outcome;
        // A cancel that arrives after the last step would otherwise go unnoticed and be committed.
        if (p.cancel)
            return r.outcome = Outcome::Cancelled;
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        return r.outcome = Outcome::Completed;
    }

private:
    // Every price row of the date and crop starts again from nothing; its key stays.
    bool reset(qint32 date, quint32 crop)
    {
        std::vector<qint64> found;
        scan.file.clearBuffer();
        scan.rec.CropNumber = crop;
        scan.rec.EvalDate = date;
        // Positions on the first two parts of the key, crop and date, so rows of all agents are
        // walked.
        scan.file.setFromBuffer(AEVAL_CROPNUMBERKEY, 2);
        // Positions are collected first and the rows rewritten afterwards through the second
        // buffer, so that writing cannot disturb the walk. Target rows of the same crop and date
        // are passed over.
        while (scan.file.next() && scan.rec.CropNumber == crop && scan.rec.EvalDate == date)
            if (scan.rec.TargetNumber == 0)
                found.push_back(scan.file.position());
        if (!endedWell(scan.file))
            return false;
        for (const qint64 at : found) {
            if (!rows.file.getPosition(at)) {
                failed(rows.file);
                return false;
            }
            const rt::Decimal zero;
            (void)zero.toPackedBcd(rows.rec.AgentAvePrice, sizeof rows.rec.AgentAvePrice, 2);
            (void)zero.toPackedBcd(rows.rec.MarketAvePrice, sizeof rows.rec.MarketAvePrice, 2);
            (void)zero.toPackedBcd(rows.rec.TotalIncome, sizeof rows.rec.TotalIncome, 2);
            rows.rec.PriceEvalPoint = 0;
            rows.rec.TotalSold = 0;
            if (!rows.file.put()) {
                failed(rows.file);
                return false;
            }
        }
        return true;
    }

    // The price row of the key now in `rows`' buffer; false when there is none (buffer cleared
    // and keyed again for a new row).
    bool findRow(quint32 agent, qint32 date, quint32 crop, quint32 grade, quint32 pack, bool *ok)
    {
        // Used twice: to start the search, and to prepare a new row once the search has read some
        // other record into the buffer.
        const auto key = [&] {
            rows.file.clearBuffer();
            rows.rec.AgentNumber = agent;
            rows.rec.EvalDate = date;
            rows.rec.CropNumber = crop;
            rows.rec.GradeNumber = grade;
            rows.rec.PackNumber = pack;
        };
        key();
        rows.file.setFromBuffer(AEVAL_AGENTNUMBERKEY);
        *ok = true;
        // Several rows can share these five key values, differing in target number, so the walk
        // goes on past target rows until a row with target 0 appears or the key changes. When
        // found, the row stays in the buffer, ready for put().
        while (rows.file.next()) {
            const MrAEvalRecord &e = rows.rec;
            if (e.AgentNumber != agent || e.EvalDate != date || e.CropNumber != crop || e.GradeNumber != grade
                || e.PackNumber != pack)
                break;
            if (e.TargetNumber == 0)
                return true;
        }
        *ok = endedWell(rows.file);
        key();
        return false;
    }

    // Adds one advice to its price row. An advice whose note, or whose market average for that
    // date, crop, grade and pack, is not on file is skipped and the run goes on; a read error
    // stops it.
    bool add(const MrSAdvRecord &advice, qint32 date, quint32 crop)
    {
        if (!noteOf(notes, advice.DNNumber))
            return endedWell(notes.file);
        averages.file.clearBuffer();
        averages.rec.MarketNumber = notes.rec.MarketNumber;
        averages.rec.SalesDate = date;
        averages.rec.CropNumber = crop;
        averages.rec.GradeNumber = advice.GradeNumber;
        averages.rec.PackNumber = advice.PackNumber;
        if (!averages.file.get(AVEPR_MARKETNUMBERKEY))
            return endedWell(averages.file);

        // `found` alone cannot tell a new row from a failed read, hence the separate flag.
        bool ok = true;
        const bool found = findRow(notes.rec.AgentNumber, date, advice.CropNumber, advice.GradeNumber,
                                   advice.PackNumber, &ok);
        if (!ok)
            return false;
        MrAEvalRecord &e = rows.rec;
        rt::Decimal income = rt::Decimal::fromDouble(advice.SalesIncome, 2);
        // The average comes from running totals, not from averaging averages. A row holding 20
        // sold for 200.00 that takes 10 more for 130.00 has 330.00 / 30 = 11.00.
        if (found) {
            e.TotalSold += advice.QtySold;
            income = (decimalOf(e.TotalIncome, sizeof e.TotalIncome) + income).roundedTo(2);
        } else {
            e.TargetNumber = 0;
            e.TotalSold = advice.QtySold;
        }
        // An average of nothing sold is 0, never a division by zero.
        const rt::Decimal agentAverage =
            e.TotalSold != 0 ? rt::Decimal::fromDouble(income.toDouble() / e.TotalSold, 2) : rt::Decimal();
        const rt::Decimal marketAverage = decimalOf(averages.rec.AvePrice, sizeof averages.rec.AvePrice);
        // Packing fails when a figure needs more digits than its field has. The run then stops and
        // names the agent and note, instead of storing a cut-off amount.
        if (!income.toPackedBcd(e.TotalIncome, sizeof e.TotalIncome, 2)
            || !agentAverage.toPackedBcd(e.AgentAvePrice, sizeof e.AgentAvePrice, 2)
            || !marketAverage.toPackedBcd(e.MarketAvePrice, sizeof e.MarketAvePrice, 2)) {
            failedText(inLanguage("The totals of agent %1 on delivery note %2 are too large to keep.",
                                    "Die totale van agent %1 op afleweringsbrief %2 is te groot om te hou.")
                           .arg(notes.rec.AgentNumber)
                           .arg(QString::fromLatin1(advice.DNNumber, sizeof advice.DNNumber).trimmed()));
            return false;
        }
        // Worked out again after each advice from the totals so far, so the value left by the last
        // one covers them all.
        e.PriceEvalPoint = pricePoints(agentAverage, marketAverage, units, spec.rec.PointsPerPrice);
        if (!(found ? rows.file.put() : rows.file.add())) {
            failed(rows.file);
            return false;
        }
        // Counts rows added; rows that were emptied and filled again are not included.
        if (!found)
            ++r.rows;
        return true;
    }

    OwnRecord<MrSpecRecord> spec{FileId::MrSpec};
    OwnRecord<MrSAdvRecord> advices{FileId::MrSAdv};
    OwnRecord<MrDelNHRecord> notes{FileId::MrDelNH};
    OwnRecord<MrAvePrRecord> averages{FileId::MrAvePr};
    OwnRecord<MrAEvalRecord> rows{FileId::MrAEval};
    // A second handle on the same file, so that reset() can walk it while `rows` serves for
    // writing.
    OwnRecord<MrAEvalRecord> scan{FileId::MrAEval};
    rt::Decimal units;
};

// Measures each agent's deliveries of one crop against a target. accumulate() gathers sales per
// agent in memory, then evaluate() goes through the agents and writes; both stages share one
// transaction and one progress count.
class TargetRun : public Run
{
public:
    using Run::Run;

    Outcome run(qint32 from, qint32 to, quint32 crop)
    {
        if (!openAll({&spec.file, &advices.file, &notes.file, &agents.file, &targets.file, &rows.file}))
            return r.outcome;
        if (!readSettings(spec))
            return r.outcome;
        if (spec.rec.TargetEvalUnits == 0)
            return r.outcome = Outcome::NoUnits;
        const qint64 adviceCount = advices.file.records();
        const qint64 agentCount = agents.file.records();
        if (adviceCount < 0)
            return failed(advices.file);
        if (agentCount < 0)
            return failed(agents.file);
        // Both stages call step(), so the total is the sum of the two files.
        p.total = adviceCount + agentCount;

        rt::Transaction transaction;
        // Both files are written: the agents' own figures and the evaluation rows.
        if (!transaction.begin(LockSeconds, {&agents.file, &rows.file}))
            return failedText(rows.file.databaseErrorText());
        // The second stage reads the map the first one fills, and each sets the outcome before it
        // returns false.
        if (!accumulate(from, to, crop) || !evaluate(to, crop))
            return r.outcome;
        if (p.cancel)
            return r.outcome = Outcome::Cancelled;
        if (!transaction.commit())
            return failedText(rt::ThreadContext::current().errorText());
        return r.outcome = Outcome::Completed;
    }

private:
    // One agent's sales in the range. Date 0 means no sale yet, so a default entry also stands for
    // an agent without sales.
    struct Sales
    {
        rt::Decimal sold;     // sold and destroyed, two places
        qint32 earliest = 0;
        qint32 last = 0;
    };

    // Starts at the first date and reads forward. The key runs by date and then crop, so other
    // crops lie between the wanted advices and are skipped; only a date past `to` ends the walk.
    bool accumulate(qint32 from, qint32 to, quint32 crop)
    {
        advices.file.clearBuffer();
        advices.rec.SalesDate = from;
        advices.rec.CropNumber = crop;
        advices.file.setFromBuffer(SADV_SALESDATECROPKEY);
        while (advices.file.next()) {
            const MrSAdvRecord &a = advices.rec;
            if (a.SalesDate > to)
                break;
            if (a.CropNumber != crop)
                continue;
            if (!step()) {
                r.outcome = Outcome::Cancelled;
                return false;
            }
            if (!noteOf(notes, a.DNNumber)) {
                if (!endedWell(notes.file))
                    return false;
                // A missing note is reported as a notice and its advice left out of the totals;
                // the run continues.
                r.notices << inLanguage("Unable to find Delivery Note # %1", "Kan nie afleweringsbrief # %1 vind nie")
                                 .arg(QString::fromLatin1(a.DNNumber, sizeof a.DNNumber).trimmed());
                continue;
            }
            agents.file.clearBuffer();
            agents.rec.AgentNumber = notes.rec.AgentNumber;
            // The agent must be on file, since evaluate() goes through the agent file and would
            // silently pass over sales kept for an unknown number.
            if (!agents.file.get(AGENT_AGENTNUMBERKEY)) {
                if (!endedWell(agents.file))
                    return false;
                r.notices << inLanguage("Unable to find Agent # %1", "Kan nie agent # %1 vind nie")
                                 .arg(notes.rec.AgentNumber);
                continue;
            }
            Sales &s = sales[quint32(notes.rec.AgentNumber)];
            // Destroyed quantities count as delivered. The sum is rounded to two places at each
            // advice, which is what the packed field can hold: 10.50 sold and 1.25 destroyed add
            // 11.75.
            s.sold = (s.sold + rt::Decimal::fromDouble(a.QtySold + a.Destroyed, 6)).roundedTo(2);
            // Zero has to be tested apart, because it is below all real dates and would otherwise
            // never be replaced.
            if (s.earliest == 0 || s.earliest > a.SalesDate)
                s.earliest = a.SalesDate;
            if (s.last < a.SalesDate)
                s.last = a.SalesDate;
        }
        return endedWell(advices.file);
    }

    // The agent's target of the run's crop whose period holds its earliest sale.
    bool targetOf(quint32 agent, quint32 crop, qint32 earliest, bool *found)
    {
        *found = false;
        // On a match the target stays in the buffer of `targets`, where evaluate() reads its
        // period and number. The first match in key order wins. The return value is false for a
        // read error only; no target is true with `found` false.
        targets.file.clearBuffer();
        targets.rec.AgentNumber = agent;
        targets.file.setFromBuffer(ATRGT_AGENTNUMBERKEY, 1);
        while (targets.file.next()) {
            const MrATrgtRecord &t = targets.rec;
            if (t.AgentNumber != agent)
                return true;
            if (t.CropNumber == crop && t.FromDate <= earliest && earliest <= t.ToDate) {
                *found = true;
                return true;
            }
        }
        return endedWell(targets.file);
    }

    // Every agent's evaluation fields take this run's figures; an agent with sales and a target
    // gets its target row.
    bool evaluate(qint32 to, quint32 crop)
    {
        agents.file.set(AGENT_AGENTNUMBERKEY);
        // Positions are gathered before the agents are rewritten, so the updates cannot affect the
        // walk.
        std::vector<qint64> positions;
        while (agents.file.next())
            positions.push_back(agents.file.position());
        if (!endedWell(agents.file))
            return false;
        for (const qint64 at : positions) {
            if (!step()) {
                r.outcome = Outcome::Cancelled;
                return false;
            }
            if (!agents.file.getPosition(at))
                return failed(agents.file), false;
            MrAgentRecord &a = agents.rec;
            const auto it = sales.find(quint32(a.AgentNumber));
            // Agents without sales get an empty entry, so figures left from an earlier run are
            // overwritten with zeros.
            const Sales s = it != sales.end() ? it->second : Sales{};
            a.TargetQty = 0;
            a.EarliestDate = s.earliest;
            a.LastDate = s.last;
            if (!s.sold.toPackedBcd(a.TargetSales, sizeof a.TargetSales, 2))
                return failedText(inLanguage("The sales of agent %1 are too large to keep.",
                                               "Die verkope van agent %1 is te groot om te hou.")
                                      .arg(a.AgentNumber)),
                       false;
            double target = 0;
            bool found = false;
            // An agent without sales in the range has no selling days to hold a target against.
            if (s.earliest != 0 && !targetOf(a.AgentNumber, crop, s.earliest, &found))
                return false;
            if (found) {
                const MrATrgtRecord &t = targets.rec;
                // Both ends count: sales on one day only make 1 day, not 0.
                const double days = double(s.last - s.earliest + 1);
                const double periodDays = double(t.ToDate - t.FromDate + 1);
                // The target is scaled to the days actually sold on. Over 14 days, 70 a week gives
                // 70 / 7 * 14 = 140, and so does 300 for a period of 30 days.
                if (t.EvalPeriod == 1)
                    target = t.TagetUnits / 7.0 * days;
                else if (periodDays != 0)
                    target = t.TagetUnits / periodDays * days;
            }
            // The agent's record keeps whole units with the fraction dropped, 142.9 becoming 142,
            // while writeRow gets the unrounded target. The clamp keeps the conversion within 32
            // bits.
            if (target != 0)
                a.TargetQty = qint32(std::trunc(std::clamp<double>(target, INT32_MIN, INT32_MAX)));
            if (!agents.file.put())
                return failed(agents.file), false;
            // Relies on targets.rec still holding the record targetOf found, so nothing between
            // may read that file. A target of 0 writes no row.
            if (target != 0 && !writeRow(a.AgentNumber, targets.rec.TargetNumber, to, crop, target, s.sold))
                return false;
        }
        return true;
    }

    // One row is kept per agent and target: a later run for the same target overwrites it,
    // evaluation date included, instead of adding another.
    bool writeRow(quint32 agent, quint32 target, qint32 to, quint32 crop, double targetDelivery,
                  const rt::Decimal &sold)
    {
        rows.file.clearBuffer();
        rows.rec.AgentNumber = agent;
        rows.rec.TargetNumber = target;
        const bool found = rows.file.get(AEVAL_AGENTTARGETKEY);
        if (!found) {
            if (!endedWell(rows.file))
                return false;
            // A failed read may leave the buffer altered, so it is cleared and keyed again before
            // the new row is filled.
            rows.file.clearBuffer();
            rows.rec.AgentNumber = agent;
            rows.rec.TargetNumber = target;
        }
        MrAEvalRecord &e = rows.rec;
        e.EvalDate = to;
        e.CropNumber = crop;
        e.TargetDelivery = targetDelivery;
        e.ActualDelivery = sold.toDouble();
        e.TargetEvalPoint = targetPoints(e.ActualDelivery, e.TargetDelivery, spec.rec.TargetEvalUnits,
                                         spec.rec.PointsPerTarget);
        if (!(found ? rows.file.put() : rows.file.add()))
            return failed(rows.file), false;
        // Counts rewritten rows as well as new ones.
        ++r.rows;
        return true;
    }

    OwnRecord<MrSpecRecord> spec{FileId::MrSpec};
    OwnRecord<MrSAdvRecord> advices{FileId::MrSAdv};
    OwnRecord<MrDelNHRecord> notes{FileId::MrDelNH};
    OwnRecord<MrAgentRecord> agents{FileId::MrAgent};
    OwnRecord<MrATrgtRecord> targets{FileId::MrATrgt};
    OwnRecord<MrAEvalRecord> rows{FileId::MrAEval};
    // Keyed by agent number; filled by accumulate() and only read afterwards.
    std::map<quint32, Sales> sales;
};

} // namespace

// The run object and its open files last for this one call. The outcome, and any error text, are
// in the result.
EvaluationResult rebuildPriceEvaluations(qint32 evalDate, quint32 cropNumber, EvaluationProgress &progress)
{
    EvaluationResult result;
    PriceRun(progress, result).run(evalDate, cropNumber);
    return result;
}

// Both dates are included in the range, and the last one becomes the evaluation date of the rows
// written.
EvaluationResult evaluateTargets(qint32 fromDate, qint32 toDate, quint32 cropNumber, EvaluationProgress &progress)
{
    EvaluationResult result;
    TargetRun(progress, result).run(fromDate, toDate, cropNumber);
    return result;
}

// Deletes all price rows, or all target rows when `priceRows` is false, for every agent, date and
// crop. It is done in one transaction, so a failure part of the way commits nothing. `error` may
// be null.
bool zapEvaluations(bool priceRows, QString *error)
{
    OwnRecord<MrAEvalRecord> rows(FileId::MrAEval);
    const auto failed = [&] {
        if (error)
            *error = QStringLiteral("%1: %2").arg(rows.file.decl().description, rows.file.databaseErrorText());
        return false;
    };
    if (!rows.file.open())
        return failed();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&rows.file}))
        return failed();
    std::vector<qint64> doomed;
    rows.file.set(AEVAL_AGENTNUMBERKEY);
    // The two kinds differ only in whether the target number is 0. Positions are listed first, so
    // that deleting does not upset the walk.
    while (rows.file.next())
        if ((rows.rec.TargetNumber == 0) == priceRows)
            doomed.push_back(rows.file.position());
    // Running out of records is the normal end; any other code means the list may be incomplete,
    // so nothing is deleted.
    if (rows.file.errorCode() != rt::fileerror::NoRecord)
        return failed();
    for (const qint64 at : doomed)
        if (!rows.file.getPosition(at) || !rows.file.remove())
            return failed();
    if (!transaction.commit())
        return failed();
    return true;
}

} // namespace zrv06
