// The payment readers' staging and the checksums of staged files; see paymentreader.h.
#include "production/imports/paymentreader.h"

#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "base/dictionary/tradefiles.h"
#include "production/imports/openedfiles.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

const QString checksumSection = QStringLiteral("StagedPaymentFiles");

} // namespace

StagedPayments stagePaymentLines(MarketService service, const ImportLines &lines, const std::atomic<bool> *cancel,
                                 std::atomic<qint64> *done, const StagedFile *remember)
{
    return stageLines(
        lines, ACCESS_QzA93(),
        [service](const QString &line, QString *reason) { return parsePaymentLine(service, line, &A93(), reason); }, MaxLineLength + 1, cancel,
        done, remember);
}

KnownLines paymentLinesImportedBefore(MarketService service, const ImportLines &lines, std::atomic<qint64> *done)
{
    KnownLines known;
    // Every line is read twice, to count them and to look each up, rather than held as a record.
    {
        ImportLines::Reader reader(lines);
        QString text;
        QzA93Record line;
        QString reason;
        while (reader.next(&text, MaxLineLength + 1))
            if (parsePaymentLine(service, text, &line, &reason))
                ++known.readable;
            else if (!reason.isEmpty())
                return {};
    }
    if (known.readable == 0)
        return known;
    const OpenedFiles files{&ACCESS_QzA93(), &ACCESS_MrPayH(), &ACCESS_MrDelNH()};
    if (!files.ok()) {
        known.error = rt::ThreadContext::current().errorText();
        return known;
    }
    rt::RecordFile &staged = ACCESS_QzA93().file();
    rt::RecordFile &headers = ACCESS_MrPayH().file();
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    // A search cut short by a read error would let a line sent again pass unasked: it fails.
    auto failed = [&known](const rt::RecordFile &file) {
        const int code = file.errorCode();
        if (code == 0 || code == rt::fileerror::NoRecord || code == rt::fileerror::NotFound)
            return false;
        known.lines.clear();
        known.repeated.clear();
        known.error = rt::inLanguage("The lines imported before could not be looked up (%1).",
                                     "Die reëls wat voorheen ingevoer is, kon nie opgesoek word nie (%1).")
                          .arg(file.errorText());
        return true;
    };
    // The lines met so far in this file, by note, date and nett amount.
    std::set<std::tuple<QByteArray, qint32, qint64>> earlier;
    ImportLines::Reader reader(lines);
    QString text;
    QzA93Record line;
    while (reader.next(&text, MaxLineLength + 1)) {
        QString reason;
        if (!parsePaymentLine(service, text, &line, &reason))
            continue;
        const int number = int(reader.number());
        if (done)
            ++*done;
        const rt::Decimal nett = rt::Decimal::fromPackedBcd(line.NettSales, 6, 2);
        const auto sameLine = [&] {
            return std::memcmp(A93().OrvaDeliveryNo, line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo) == 0
                   && A93().StdDatePay == line.StdDatePay;
        };
        bool before = false;
        staged.clearBuffer();
        std::memcpy(A93().OrvaDeliveryNo, line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo);
        A93().StdDatePay = line.StdDatePay;
        staged.setFromBuffer(A93_DELNOTEDATE);
        while (!before && staged.next() && sameLine())
            before = rt::Decimal::fromPackedBcd(A93().NettSales, 6, 2) == nett;
        if (!before && failed(staged))
            return known;
        if (!before) {
            // A transferred line is a payment whose reference is the note's number.
            const QString note = rt::fromStringField(line.OrvaDeliveryNo, int(sizeof line.OrvaDeliveryNo)).trimmed();
            notes.clearBuffer();
            std::memcpy(DELNH().DNNumber, line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo);
            const std::optional<quint32> agent =
                notes.get(DELNH_DNNUMBERKEY) ? std::optional<quint32>(quint32(DELNH().AgentNumber)) : std::nullopt;
            if (!agent && failed(notes))
                return known;
            headers.clearBuffer();
            rt::toStringField(note, PAYH().Reference, int(sizeof PAYH().Reference));
            const QByteArray reference(PAYH().Reference, sizeof PAYH().Reference);
            // The transfer gave it the file's nett as its total paid and its nett income; the
            // deduction-date update and the season close-off set its total paid to its gross,
            // while every re-total keeps the nett income the file gave.
            headers.setFromBuffer(PAYH_KEYREFERENCE);
            while (!before && headers.next() && QByteArray(PAYH().Reference, sizeof PAYH().Reference) == reference)
                before = PAYH().DatePaid == line.StdDatePay && (!agent || PAYH().AgentNumber == *agent)
                         && (rt::Decimal::fromDouble(PAYH().TotalPaid, 2) == nett
                             || rt::Decimal::fromDouble(PAYH().NettIncome, 2) == nett);
            if (!before && failed(headers))
                return known;
        }
        if (before) {
            known.lines.append(number);
            continue;
        }
        // The same line earlier in this file.
        if (!earlier.emplace(QByteArray(line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo), qint32(line.StdDatePay), nett.scaledTo(2))
                 .second)
            known.repeated.append(number);
    }
    return known;
}

bool paymentFileStagedBefore(const QByteArray &checksum)
{
    return rt::IniFile(QStringLiteral("imports.INI")).find(checksumSection, QString::fromLatin1(checksum)).has_value();
}

} // namespace zrv06::imports
