// The conversion program's work without windows; see conversion.h.
#include "companions/conversion/conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/dictionary.h"
#include "base/dictionary/stockfiles.h"
#include "base/dictionary/tradefiles.h"
#include "base/trade/paymenttotals.h"
#include "base/trade/pricingrules.h"
#include "companions/conversion/layoutversions.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/layoutupgrade.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/transaction.h"

namespace orvaconv {

namespace {

// Fields that a stored file may hold under another name: declared field, other name.
constexpr const char *AlternateNames[][2] = {
    {"AcSale:AccNumber", "Accs:AccNumber"},           {"AcSale:AccCode", "Accs:AccCode"},
    {"AcSale:Description", "Accs:Description"},       {"AcSale:TypeOfDeduction", "Accs:TypeOfDeduction"},
    {"AcSale:Commission", "Accs:Commission"},         {"AcSale:Amount", "Accs:Amount"},
    {"AcSale:VatCode", "Accs:VatCode"},               {"AcSale:VatStatus", "Accs:VatStatus"},
    {"ItBUp:ItemNumber", "Item:ItemNumber"},          {"ItBUp:Description", "Item:Description"},
    {"ItBUp:StockOnHand", "Item:StockOnHand"},        {"ItBUp:AvePrice", "Item:AvePrice"},
    {"ItBUp:MinimumLevel", "Item:MinimumLevel"},      {"ItBUp:MaximumLevel", "Item:MaximumLevel"},
    {"ItBUp:SuppNumber", "Item:SuppNumber"},          {"ItBUp:BreakUpNumber", "Item:BreakUpNumber"},
    {"ItBUp:BreakUpItem", "Item:BreakUpItem"},        {"ItBUp:BreakUpQuantity", "Item:BreakUpQuantity"},
    {"PayDA:PayAutoNumber", "PayD:PayAutoNumber"},    {"PayDA:DnNumber", "PayD:DnNumber"},
    {"PayDA:ItemAutoNumber", "PayD:ItemAutoNumber"},  {"PayDA:DetailCostNumber", "PayD:DetailCostNumber"},
    {"PayDA:AccNumber", "PayD:AccNumber"},            {"PayDA:QtyPaid", "PayD:QtyPaid"},
    {"PayDA:UnitPrice", "PayD:UnitPrice"},            {"PayDA:AmountPaid", "PayD:AmountPaid"},
    {"PayDA:IsExport", "PayD:IsExport"},              {"PayDA:VatAmount", "PayD:VatAmount"},
    {"PayDA:NettAmount", "PayD:NettAmount"},          {"Season:ManagementNotes", "ManagementNotes"},
};

QString trimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

ConversionSettings readSettings(const QString &currentDir)
{
    ConversionSettings settings;
    const rt::IniFile dataSet(QDir(currentDir).filePath(QStringLiteral("Bramb.Ini")));
    settings.unreadable = dataSet.unreadable();
    // Without a program directory the shared settings and account types are those beside the
    // data set: the conversion goes on rather than leave the set in an older layout.
    const QString path = trimmedRight(dataSet.value(u"Specs", u"Path", QString()));
    settings.programDir = path.isEmpty() ? currentDir : path;
    const rt::IniFile shared(QDir(settings.programDir).filePath(QStringLiteral("Bramb.Ini")));
    settings.dataDir = trimmedRight(shared.value(u"USER", u"Datadrive", currentDir));
    // The version stored where the main program keeps it: the data set's own settings file.
    const std::optional<QString> version = dataSet.find(u"SPECS", u"Version");
    settings.oldVersion = version ? std::optional<QString>(trimmedRight(*version).left(5)) : std::nullopt;
    return settings;
}

bool holdsDataSet(const QString &dir)
{
    if (QFileInfo::exists(rt::findFileNoCase(QDir(dir).filePath(rt::dataSetDatabaseName()))))
        return true;
    const rt::IniFile dataSet(QDir(dir).filePath(QStringLiteral("Bramb.Ini")));
    return !dataSet.value(u"SPECS", u"Version").trimmed().isEmpty();
}

RepairPlan repairPlan(const std::optional<QString> &oldVersion)
{
    // Versions compare as versions, not as text: "10.0a" is newer than "5.0d", and running the
    // repairs of older versions on its data would overwrite sound figures.
    const QString version = oldVersion.value_or(QStringLiteral("1"));
    RepairPlan plan;
    plan.paymentNettAmounts = compareVersions(version, QStringLiteral("5.0m")) < 0;
    plan.detailCostNumbers = compareVersions(version, QStringLiteral("5.0d")) < 0;
    return plan;
}

bool convertFiles(const ConversionSettings &settings, QString *error, const Progress &progress, QStringList *rebuilt)
{
    rt::LayoutUpgrade upgrade;
    for (const LayoutVersion &l : layoutVersions()) {
        zrv01::FileId id;
        if (!zrv01::findFile(l.label, &id))
            continue;
        const QString label = QString::fromLatin1(l.label);
        // The shared data-set files of the program directory are not converted here.
        if (label == QLatin1String("QzS90") || label == QLatin1String("QzS92"))
            continue;
        const rt::FileDecl &decl = zrv01::fileDecl(id);
        if (label == QLatin1String("MrA01")) {
            // Both languages' account types.
            upgrade.addFile(decl, l.version, QDir(settings.programDir).filePath(QStringLiteral("MrA01a")));
            upgrade.addFile(decl, l.version, QDir(settings.programDir).filePath(QStringLiteral("MrA01e")));
            continue;
        }
        upgrade.addFile(decl, l.version);
    }
    for (const auto &pair : AlternateNames)
        upgrade.addAlternateName(QString::fromLatin1(pair[1]), QString::fromLatin1(pair[0]));
    const bool ok = upgrade.run(error, progress);
    if (rebuilt)
        *rebuilt = upgrade.rebuilt();
    return ok;
}

namespace {

// Opens the files of one pass and runs `work` in a transaction over them; rolled back and
// reported when anything fails.
bool inTransaction(std::initializer_list<rt::FileManager *> files, const QString &pass, QString *error,
                   const std::function<bool()> &work)
{
    std::vector<rt::RecordFile *> records;
    bool opened = true;
    for (rt::FileManager *f : files) {
        opened = opened && f->open();
        records.push_back(&f->file());
    }
    bool ok = opened;
    if (ok) {
        // An older data set is carried as it stands: its children may name records long gone.
        const rt::ReferencesNotChecked asStored;
        rt::Transaction t;
        ok = t.begin(1, records) && work() && t.commit();
    }
    for (rt::FileManager *f : files)
        if (f->openCount() > 0)
            f->close();
    if (!ok)
        *error = rt::inLanguage("The repair of %1 could not be completed; nothing of it was changed.",
                                "Die herstel van %1 kon nie voltooi word nie; niks daarvan is verander nie.")
                     .arg(pass);
    return ok;
}

bool repairPaymentNettAmounts()
{
    rt::RecordFile &heads = ACCESS_MrPayH().file();
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    heads.clearBuffer();
    heads.set(PAYH_PAYAUTONUMBERKEY);
    while (heads.next()) {
        const qint32 payment = PAYH().PayAutoNumber;
        const double nett = PAYH().NettIncome;
        lines.clearBuffer();
        PAYD().PayAutoNumber = payment;
        lines.setFromBuffer(PAYD_PAYAUTONUMBERKEY, 1);
        while (lines.next() && PAYD().PayAutoNumber == payment) {
            PAYD().NettAmount = nett;
            if (!ACCESS_MrPayD().tryUpdate())
                return false;
        }
    }
    return true;
}

bool repairPalletAgents()
{
    rt::RecordFile &moves = ACCESS_MrPalT().file();
    moves.clearBuffer();
    moves.set(PALT_HAUTONUMBERKEY);
    while (moves.next()) {
        if (PALT().AgentNumber != 0)
            continue;
        ACCESS_MrDelNH().file().clearBuffer();
        DELNH().HAutoNumber = PALT().HAutoNumber;
        if (ACCESS_MrDelNH().tryFetch(DELNH_HAUTONUMBERKEY)) {
            PALT().AgentNumber = DELNH().AgentNumber;
            if (!ACCESS_MrPalT().tryUpdate())
                return false;
        }
    }
    return true;
}

bool repairTransportDates()
{
    rt::RecordFile &tariffs = ACCESS_MrTranCo().file();
    tariffs.clearBuffer();
    tariffs.set(TRCO_TRANSPORTNUMBERKEY);
    while (tariffs.next()) {
        // Tariffs stored before their validity was kept take the whole span of the old tariffs.
        if (TRCO().FromDate == 0) {
            TRCO().FromDate = rt::dayNumber(1997, 1, 1);
            if (!ACCESS_MrTranCo().tryUpdate())
                return false;
        }
        if (TRCO().ToDate == 0) {
            TRCO().ToDate = rt::dayNumber(2020, 12, 31);
            if (!ACCESS_MrTranCo().tryUpdate())
                return false;
        }
    }
    return true;
}

bool repairDetailCostNumbers()
{
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    qint32 lastPayment = 0;
    qint32 running = 0;
    lines.clearBuffer();
    lines.set(PAYD_KEYAUTONUMBER);
    while (lines.next()) {
        if (PAYD().PayAutoNumber == lastPayment) {
            PAYD().DetailCostNumber = ++running;
        } else {
            PAYD().DetailCostNumber = 1;
            lastPayment = PAYD().PayAutoNumber;
            running = 1;
        }
        costs.clearBuffer();
        PAYC().PayAutoNumber = PAYD().PayAutoNumber;
        std::memcpy(PAYC().DnNumber, PAYD().DnNumber, sizeof PAYC().DnNumber);
        costs.setFromBuffer(PAYC_PAYAUTONUMBERKEY, 2);
        while (costs.next() && PAYC().PayAutoNumber == PAYD().PayAutoNumber
               && std::memcmp(PAYC().DnNumber, PAYD().DnNumber, sizeof PAYC().DnNumber) == 0) {
            if (PAYC().DetailCostNumber == 0) {
                PAYC().DetailCostNumber = PAYD().DetailCostNumber;
                if (!ACCESS_MrPayC().tryUpdate())
                    return false;
            }
        }
        if (!ACCESS_MrPayD().tryUpdate())
            return false;
    }
    return true;
}

// Cents, as whole numbers, of a figure already held in cents.
qint64 wholeCents(double amount)
{
    return std::llround(zrv01::trade::cents(amount) * 100.0);
}

// The parts of `total` (cents) in proportion to `weights`, in whole cents that add up to it: each
// part is the rounded running share less the parts before it. Weights that are all 0 share alike.
std::vector<qint64> sharedOut(qint64 total, std::vector<qint64> weights)
{
    qint64 sum = 0;
    for (const qint64 w : weights)
        sum += w;
    if (sum == 0) {
        std::fill(weights.begin(), weights.end(), 1);
        sum = qint64(weights.size());
    }
    std::vector<qint64> parts;
    qint64 running = 0, given = 0;
    for (const qint64 w : weights) {
        running += w;
        const qint64 upTo = std::llround(static_cast<long double>(total) * running / sum);
        parts.push_back(upTo - given);
        given = upTo;
    }
    return parts;
}

// The lines of every payment after repairs A and D, so that totalling the payment again, as the
// form and the deduction-date update do, gives the figures its header holds. Repair A gave each
// line the whole payment's nett, which totals to the nett times the number of lines. A line takes
// its own amount less its own costs and their VAT; what the header deducts beyond its cost rows
// (an agent's payment file deducts more than it itemises) is shared over the lines that may have
// come from such a file, in proportion to their amounts, and those lines keep the nett so
// worked out. Below 5.0d every line was linked 0, a line typed in the form like a line of a file,
// so every line of such a payment may be a file's (`allUnnumbered`); its mark is kept only when
// the header deducts more than its cost rows, and a payment whose header its cost rows explain
// totals as the form's payments do. From 5.0d on, the lines linked 0 (or marked) are the files'.
bool repairLineNetts(bool allUnnumbered)
{
    using zrv01::trade::cents;
    zrv01::trade::PaymentFileMarks marks;
    rt::RecordFile &heads = ACCESS_MrPayH().file();
    rt::RecordFile &lines = ACCESS_MrPayD().file();
    rt::RecordFile &costs = ACCESS_MrPayC().file();
    heads.clearBuffer();
    heads.set(PAYH_PAYAUTONUMBERKEY);
    while (heads.next()) {
        const qint32 payment = PAYH().PayAutoNumber;
        const double headerNett = PAYH().NettIncome;
        zrv01::trade::PaymentTotals totals;
        costs.clearBuffer();
        PAYC().PayAutoNumber = payment;
        costs.setFromBuffer(PAYC_PAYAUTONUMBERKEY, 1);
        while (costs.next() && PAYC().PayAutoNumber == payment)
            totals.addCost(PAYC());
        struct Line
        {
            qint64 position;
            qint32 link;
            double own;        // its amount less its own costs and their VAT, in cents
            qint64 weight;     // its amount in cents, when it may be a file's; else -1
        };
        std::vector<Line> read;
        lines.clearBuffer();
        PAYD().PayAutoNumber = payment;
        lines.setFromBuffer(PAYD_KEYAUTONUMBER, 1);
        while (lines.next() && PAYD().PayAutoNumber == payment) {
            bool marked = false;
            if (!allUnnumbered && !marks.fromFile(PAYD(), &marked))
                return false;
            const bool mayBeFiles = allUnnumbered || marked;
            read.push_back({lines.position(), qint32(PAYD().DetailCostNumber), totals.addLine(PAYD(), false),
                            mayBeFiles ? std::llabs(wholeCents(PAYD().AmountPaid)) : -1});
        }
        std::vector<qint64> weights;
        for (const Line &l : read)
            if (l.weight >= 0)
                weights.push_back(l.weight);
        const qint64 beyond = wholeCents(totals.nett()) - wholeCents(headerNett);
        const bool files = beyond != 0 && !weights.empty();
        const std::vector<qint64> parts = files ? sharedOut(beyond, weights) : std::vector<qint64>(weights.size(), 0);
        size_t part = 0;
        for (const Line &l : read) {
            const double nett = l.weight >= 0 ? cents(l.own - double(parts[part++]) / 100.0) : l.own;
            if (!lines.getPosition(l.position))
                return false;
            if (PAYD().NettAmount != nett) {
                PAYD().NettAmount = nett;
                if (!ACCESS_MrPayD().tryUpdate())
                    return false;
            }
            if (allUnnumbered && !(files ? marks.mark(payment, l.link) : marks.forget(payment, l.link)))
                return false;
        }
    }
    return true;
}

} // namespace

bool runRepairs(const RepairPlan &plan, QString *error)
{
    const bool first = inTransaction({&ACCESS_MrPalT(), &ACCESS_MrDelNH(), &ACCESS_MrTranCo(), &ACCESS_MrPayH(), &ACCESS_MrPayD()},
                                     rt::inLanguage("payments, pallet movements and transport tariffs",
                                                    "betalings, paletbewegings en vervoertariewe"),
                                     error, [&] {
                                         return (!plan.paymentNettAmounts || repairPaymentNettAmounts())
                                                && (!plan.palletAgents || repairPalletAgents())
                                                && (!plan.transportDates || repairTransportDates());
                                     });
    if (!first)
        return false;
    if (!plan.detailCostNumbers && !plan.paymentNettAmounts)
        return true;
    return inTransaction({&ACCESS_MrPayH(), &ACCESS_MrPayD(), &ACCESS_MrPayC()},
                         rt::inLanguage("the payments' lines", "die betalings se reëls"), error, [&] {
                             return (!plan.detailCostNumbers || repairDetailCostNumbers())
                                    && repairLineNetts(plan.detailCostNumbers);
                         });
}

} // namespace orvaconv
