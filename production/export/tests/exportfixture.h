// What the accounting-export tests share: records written straight into the test's data set
// (notes, lines, advices as the export reads them) and the export marks read back.
#pragma once

#include <vector>

#include "base/dictionary/agentfiles.h"
#include "base/dictionary/tradefiles.h"
#include "ownrecords.h"
#include "runtime/records/filedecl.h"

namespace exptest {

using prodtest::FileId;

// Starts from a blank record, lets the callback set the fields a test cares about, then stores the
// result. Fields the callback leaves alone keep what blank gave them. Nothing here ties Record to
// id, so each caller must name a matching pair.
template<typename Record, typename Fill>
inline void add(FileId id, Fill fill)
{
    Record r = prodtest::blank<Record>(id);
    fill(r);
    prodtest::add(id, r);
}

// Agent 1, "A1", "Fresh Market Agents".
inline void addFreshMarketAgents()
{
    add<MrAgentRecord>(FileId::MrAgent, [](MrAgentRecord &a) {
        a.AgentNumber = 1;
        prodtest::putText(a.AgentCode, "A1");
        prodtest::putText(a.Name, "Fresh Market Agents");
    });
}

// Transporter 5, "T5", "Swift Haulage".
inline void addSwiftHaulage()
{
    add<MrTransRecord>(FileId::MrTrans, [](MrTransRecord &t) {
        t.TransportNumber = 5;
        prodtest::putText(t.TransportCode, "T5");
        prodtest::putText(t.Name, "Swift Haulage");
    });
}

// The header number is what addLine repeats to place a line under this note. Leaving out the
// transporter stores 0.
inline void addNote(quint32 header, const char *number, qint32 date, quint32 agent, quint32 transporter = 0)
{
    add<MrDelNHRecord>(FileId::MrDelNH, [&](MrDelNHRecord &n) {
        n.HAutoNumber = header;
        prodtest::putText(n.DNNumber, number);
        n.DNDate = date;
        n.AgentNumber = agent;
        n.TransportNumber = transporter;
    });
}

// Pass the same header and number as to addNote; nothing here checks that they agree.
inline void addLine(quint32 header, qint32 item, const char *number, quint32 crop, double transport = 0,
             double transportVat = 0, const char *vatCode = "")
{
    add<MrDelNDRecord>(FileId::MrDelND, [&](MrDelNDRecord &l) {
        l.HAutoNumber = header;
        l.ItemAutoNumber = item;
        prodtest::putText(l.DNNumber, number);
        l.CropNumber = crop;
        l.LandNumber = 1;
        l.TransportCosts = transport;
        l.TransportVAT = transportVat;
        prodtest::putText(l.VatCode, vatCode);
    });
}

// There is no header parameter: an advice carries only the item and note numbers. VAT comes in as
// text and goes through putMoney, unlike the plain double quantity and income.
inline void addAdvice(qint32 item, const char *number, qint32 date, quint32 crop, double quantity, double income,
               const char *vatCode = "", const char *vat = "0")
{
    add<MrSAdvRecord>(FileId::MrSAdv, [&](MrSAdvRecord &a) {
        a.ItemAutoNumber = item;
        prodtest::putText(a.DNNumber, number);
        a.SalesDate = date;
        a.CropNumber = crop;
        a.PackNumber = 1;
        a.QtySold = quantity;
        a.SalesIncome = income;
        prodtest::putText(a.VatCode, vatCode);
        prodtest::putMoney(a.VatAmount, vat);
    });
}

inline void emptyFile(FileId id)
{
    const rt::FileDecl &decl = zrv01::fileDecl(id);
    // Declared before f, which is given a raw pointer into it, so the buffer outlives the file
    // object.
    QByteArray buffer(decl.recordSize, '\0');
    rt::RecordFile f(decl, buffer.data());
    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.empty());
}

// The marks of every advice, payment and delivery line, in record order.
inline std::vector<int> marks()
{
    // The three files share one flat list, so positions depend on the counts before them: with two
    // advices and one payment, the payment is at index 2 and the first line at 3.
    std::vector<int> out;
    for (const MrSAdvRecord &a : prodtest::all<MrSAdvRecord>(FileId::MrSAdv))
        out.push_back(a.Transferred);
    for (const MrPayHRecord &h : prodtest::all<MrPayHRecord>(FileId::MrPayH))
        out.push_back(h.Transferred);
    for (const MrDelNDRecord &l : prodtest::all<MrDelNDRecord>(FileId::MrDelND))
        out.push_back(l.TransportTransferred);
    return out;
}

} // namespace exptest
