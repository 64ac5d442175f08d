// The transaction reports of the library: agent payments, account and VAT transactions, the
// delivery-note reports per agent and per transporter, the sales detail, and pallet movements.
// Each report window fills the work file MrW50 from the business files and prints its report
// over it; the fills and layouts are reachable here for the structure registry and the tests.
#pragma once

#include <map>
#include <memory>
#include <set>

#include <QString>

#include "base/services/parameterwindow.h"
#include "base/services/workfilereport.h"
#include "lookups/rangemasters.h"
#include "zrv02_export.h"

struct MrDelNHRecord;
struct MrW50Record;

namespace zrv02 {

// ---- Sort texts ---------------------------------------------------------------------------------
// The pieces of a work row's sort text, each of one width so that rows of different numbers or
// codes never interleave and numbers order as numbers: a 32-bit number as 8 hexadecimal digits
// (so that three pieces fit the 30 characters of the sort text), a day number as 7 digits, a
// code padded with blanks to its field's width.
ORVA_ZRV02_EXPORT QString sortNumber(quint32 number);
ORVA_ZRV02_EXPORT QString sortDay(qint32 day);
ORVA_ZRV02_EXPORT QString sortCode(const char *field, int width);
void setSortCodes(MrW50Record &row, const QString &sort);
// A work row with every field cleared.
MrW50Record clearedWorkRow();

// ---- Ranges of the report windows ------------------------------------------------------------
using zrv1a::agentRange;
zrv01::RangeMaster accountRange();
zrv01::RangeMaster vatRange();
zrv01::RangeMaster transporterRange();

// ---- Delivery-note costs ----------------------------------------------------------------------
// The market costs of delivery notes, gathered once per note: the cost lines of every payment
// that pays the note, each payment counted once per note however many lines it has for it; with
// `withVat` each cost line adds its VAT part too. The note's units loaded (held to two places)
// stand beside its costs, for sharing them out over its lines by quantity loaded.
class ORVA_ZRV02_EXPORT NoteCosts
{
public:
    struct Note
    {
        double costs = 0;
        double unitsLoaded = 0;
    };
    explicit NoteCosts(bool withVat) : m_withVat(withVat) {}
    // The note in `note`; MrPayD and MrPayC must be open on this thread.
    const Note &of(const MrDelNHRecord &note);
    // A line's share of the note's costs: costs / units loaded x quantity loaded (0 when the note
    // loaded nothing).
    static double share(const Note &note, double qtyLoaded);

private:
    bool m_withVat;
    std::map<QString, Note> m_notes;   // by folded note number
};

// ---- Agent payments ----------------------------------------------------------------------------
class ORVA_ZRV02_EXPORT PrnPaymentsWindow final : public zrv01::ParameterWindow
{
public:
    PrnPaymentsWindow();
    int summaryBox() const { return m_summary; }

protected:
    bool fillFor() override;
    void printReport() override;

private:
    int m_summary = 0;
};
// Fills the payment rows of the agent in the MrAgent buffer; false when reading failed.
[[nodiscard]] ORVA_ZRV02_EXPORT bool fillAgentPayments(qint32 start, qint32 end, bool summarised,
                                                       zrv01::WorkFileWriter &writer);
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout agentPaymentsLayout(const QString &from = QString(),
                                                            const QString &to = QString(), qint32 start = 0,
                                                            qint32 end = 0, bool summarised = false);

// ---- Account transactions ----------------------------------------------------------------------
class ORVA_ZRV02_EXPORT PrnAccountTransactionsWindow final : public zrv01::ParameterWindow
{
public:
    PrnAccountTransactionsWindow();
    int perAgentBox() const { return m_perAgent; }

protected:
    bool fillFor() override;
    void printReport() override;

private:
    int m_perAgent = 0;
};
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout accountTransactionsLayout(bool perAgent, const QString &from = QString(),
                                                                  const QString &to = QString(), qint32 start = 0,
                                                                  qint32 end = 0);

// ---- VAT transactions ---------------------------------------------------------------------------
class ORVA_ZRV02_EXPORT PrnVatTransactionsWindow final : public zrv01::ParameterWindow
{
public:
    PrnVatTransactionsWindow();

protected:
    void startFill() override;
    bool fillFor() override;
    bool finishFill() override;
    void printReport() override;

private:
    std::set<QString> m_knownCodes;   // folded codes of MrVat
};
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout vatTransactionsLayout(const QString &from = QString(),
                                                              const QString &to = QString(), qint32 start = 0,
                                                              qint32 end = 0);

// ---- Delivery-note reports ----------------------------------------------------------------------
enum class NotesReport : int {
    Agent,         // delivery notes per agent with their costs
    Transporter,   // delivery notes per transporter with their transport costs
    Detail,        // delivery notes per agent with their lines' sales advices
};

class ORVA_ZRV02_EXPORT PrnNotesWindow final : public zrv01::ParameterWindow
{
public:
    explicit PrnNotesWindow(NotesReport report);
    int summaryBox() const { return m_summary; }

protected:
    void startFill() override;
    bool fillFor() override;
    void printReport() override;

private:
    NotesReport m_report;
    int m_summary = 0;
    std::unique_ptr<NoteCosts> m_costs;
};
ORVA_ZRV02_EXPORT QString notesWindowName(NotesReport report);
ORVA_ZRV02_EXPORT QString notesReportName(NotesReport report);
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout notesLayout(NotesReport report, const QString &from = QString(),
                                                    const QString &to = QString(), qint32 start = 0, qint32 end = 0,
                                                    bool summarised = false);
// The sales detail of the delivery notes numbered `from` to `to` (a blank `to`: to the last note).
ORVA_ZRV02_EXPORT void salesDetail(const QString &from, const QString &to);
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout salesDetailLayout(const QString &from = QString(),
                                                          const QString &to = QString());

// ---- Pallet movements -----------------------------------------------------------------------------
// The window: an agent code and a pallet type code, each "ALL" ("ALLE") or one code, and a
// period; Print fills the work file with an opening row and the movements of each pallet type,
// prints, and closes the window.
class ORVA_ZRV02_EXPORT PrnPalletsWindow final : public rt::Window
{
public:
    static constexpr int AgentPrompt = 1;
    static constexpr int Agent = 2;
    static constexpr int PaletPrompt = 3;
    static constexpr int PaletCode = 4;
    static constexpr int FromPrompt = 5;
    static constexpr int FromDate = 6;
    static constexpr int ToPrompt = 7;
    static constexpr int ToDate = 8;
    static constexpr int Percent = 9;
    static constexpr int PrintButton = 10;
    static constexpr int CancelButton = 11;

    PrnPalletsWindow();

private:
    void codeAccepted(int entry);
    void print();
    bool keepAlive(int percent);

    bool m_filling = false;
    bool m_cancelled = false;
    qint64 m_sliceStart = 0;
};
// Fills the work rows of the pallet movements; `agentCode` and `paletCode` blank mean all. False
// when reading or writing failed, or `keepAlive` asked to stop.
[[nodiscard]] ORVA_ZRV02_EXPORT bool fillPallets(const QString &agentCode, const QString &paletCode, qint32 from,
                                                 qint32 to, zrv01::WorkFileWriter &writer,
                                                 const std::function<bool(int)> &keepAlive = {});
ORVA_ZRV02_EXPORT zrv01::WorkFileLayout palletsLayout(const QString &paletCode = QString(), qint32 from = 0,
                                                      qint32 to = 0);

} // namespace zrv02

// The report windows, started by the frame's menu, and the reports they call.
extern "C" {
ORVA_ZRV02_EXPORT void PRNPAYMENTS();
ORVA_ZRV02_EXPORT void PRNACCOUNTTRANSACTIONS();
ORVA_ZRV02_EXPORT void PRNVATTRANSACTIONS();
ORVA_ZRV02_EXPORT void PRNAGENTDELIVERYNOTES();
ORVA_ZRV02_EXPORT void PRNTRANSPORTDELIVERIES();
ORVA_ZRV02_EXPORT void PRNDELIVERYDETAIL();
ORVA_ZRV02_EXPORT void PRNSALESDETAIL();
ORVA_ZRV02_EXPORT void PRNPALLETS();
}
ORVA_ZRV02_EXPORT void PRINTAGENTPAYMENTS(const QString &fromAgent, const QString &toAgent, qint32 startDate,
                                          qint32 endDate, bool summarised);
ORVA_ZRV02_EXPORT void PRINTACCOUNTTRANSACTIONS(const QString &fromAccount, const QString &toAccount,
                                                qint32 startDate, qint32 endDate);
ORVA_ZRV02_EXPORT void PRINTACCOUNTTRANSACTIONSPERAGENT(const QString &fromAccount, const QString &toAccount,
                                                        qint32 startDate, qint32 endDate);
ORVA_ZRV02_EXPORT void PRINTVATTRANSACTIONS(const QString &fromCode, const QString &toCode, qint32 startDate,
                                            qint32 endDate);
ORVA_ZRV02_EXPORT void PRINTAGENTDELIVERYNOTES(const QString &fromAgent, const QString &toAgent, qint32 startDate,
                                               qint32 endDate, bool summarised);
ORVA_ZRV02_EXPORT void PRINTTRANSPORTDELIVERYNOTES(const QString &fromTransporter, const QString &toTransporter,
                                                   qint32 startDate, qint32 endDate, bool summarised);
ORVA_ZRV02_EXPORT void PRINTDELIVERYDETAIL(const QString &fromAgent, const QString &toAgent, qint32 startDate,
                                           qint32 endDate);
ORVA_ZRV02_EXPORT void PRINTSALESDETAIL(const QString &fromDeliveryNote, const QString &toDeliveryNote);
ORVA_ZRV02_EXPORT void PRINTPALLETS(const QString &agentCode, const QString &paletCode, qint32 fromDate,
                                    qint32 toDate);
