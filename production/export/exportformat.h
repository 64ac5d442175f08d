// The lines of the export file made from its rows: each row's account line and transaction line,
// naming the master records that a run reads once. Widget-free; the export run
// (accountingexport.cpp) writes them.
#pragma once

#include <unordered_map>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "production/export/accountingexport.h"
#include "production/export/exportlines.h"
#include "production/export/exportrows.h"

namespace zrv06::accounting {

struct CodeAndName
{
    QByteArray code, name;
};

// The master records the lines name, read once: a number not found gives blanks.
struct Masters
{
    std::unordered_map<quint32, CodeAndName> agents, transporters, crops;
    std::unordered_map<qint32, CodeAndName> accounts;
    std::unordered_map<quint32, QByteArray> lands, packs;
    std::unordered_map<QString, float> vatRates;   // by code folded, without trailing blanks

    static CodeAndName blank(int codeWidth) { return {padded({}, codeWidth), padded({}, 25)}; }
    template<typename Map, typename Number>
    static const CodeAndName &find(const Map &map, Number n)
    {
        static const CodeAndName none = blank(4);
        const auto it = map.find(n);
        return it == map.end() ? none : it->second;
    }
    // The rate of a VAT code as a record stores it; 0 for a code not on file.
    float rate(const QByteArray &code) const;
};

class LineFormat
{
public:
    // `afrikaans`: the descriptions' prefixes in Afrikaans; `invoiceDetail`: a sale described by
    // its advice's text rather than by its crop's name.
    LineFormat(const Masters &masters, bool afrikaans, bool invoiceDetail)
        : m_masters(masters), m_afrikaans(afrikaans), m_invoiceDetail(invoiceDetail)
    {
    }

    QByteArray accountLine(const Row &row) const;
    // The row's transaction line; false (with `tooWide` filled) when a number does not fit its
    // columns.
    bool transactionLine(const Row &row, QByteArray &out, ExportResult::TooWide &tooWide);

private:
    const char *prefix(const char *english, const char *afrikaans) const;
    // `prefix` and `name` as one text of `width` columns from `column`.
    static void putJoined(FixedLine &line, int column, int width, QByteArrayView prefix, QByteArrayView name);
    // The text of a VAT rate, made once per rate in a run.
    const QByteArray &rateTextOf(float rate);

    const Masters &m_masters;
    bool m_afrikaans;
    bool m_invoiceDetail;
    std::unordered_map<quint32, QByteArray> m_rateTexts;   // by the rate's bits
};

} // namespace zrv06::accounting
