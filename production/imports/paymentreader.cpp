// The payment readers' staging and the checksums of staged files; see paymentreader.h.
#include "production/imports/paymentreader.h"

#include <cstring>
#include <optional>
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

StagedPayments stagePaymentLines(MarketService service, const QStringList &lines, const std::atomic<bool> *cancel,
                                 std::atomic<int> *done)
{
    StagedPayments result;
    std::vector<QzA93Record> staged;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QzA93Record line;
        QString reason;
        if (parsePaymentLine(service, lines.at(i), &line, &reason))
            staged.push_back(line);
        else if (!reason.isEmpty())
            result.rejected.append({int(i + 1), reason});
    }
    // A file is read whole or not at all: one line that cannot be read stages nothing.
    if (staged.empty() || !result.rejected.isEmpty()) {
        result.ok = true;
        return result;
    }
    rt::FileManager &file = ACCESS_QzA93();
    // Opened without the file manager's messages: this may run on a worker thread, which shows
    // nothing; the caller tells the user.
    if (!file.file().isOpen() && !file.file().open()) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    rt::Transaction transaction;
    if (!transaction.begin(1, {&file.file()})) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    for (const QzA93Record &line : staged) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        if (done)
            ++*done;
        A93() = line;
        if (!file.file().add()) {
            result.error = rt::ThreadContext::current().errorText();
            return result;
        }
    }
    if (!transaction.commit()) {
        result.error = rt::ThreadContext::current().errorText();
        return result;
    }
    result.staged = int(staged.size());
    result.ok = true;
    return result;
}

KnownLines paymentLinesImportedBefore(MarketService service, const QStringList &lines)
{
    KnownLines known;
    std::vector<std::pair<int, QzA93Record>> read;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QzA93Record line;
        QString reason;
        if (parsePaymentLine(service, lines.at(i), &line, &reason))
            read.emplace_back(int(i + 1), line);
        else if (!reason.isEmpty())
            return {};
    }
    known.readable = int(read.size());
    if (read.empty())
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
    for (qsizetype at = 0; at < qsizetype(read.size()); ++at) {
        const auto &[number, line] = read[size_t(at)];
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
            headers.setFromBuffer(PAYH_KEYREFERENCE);
            while (!before && headers.next() && QByteArray(PAYH().Reference, sizeof PAYH().Reference) == reference)
                before = PAYH().DatePaid == line.StdDatePay && (!agent || PAYH().AgentNumber == *agent)
                         && rt::Decimal::fromDouble(PAYH().TotalPaid, 2) == nett;
            if (!before && failed(headers))
                return known;
        }
        if (before) {
            known.lines.append(number);
            continue;
        }
        // The same line earlier in this file.
        for (qsizetype earlier = 0; earlier < at; ++earlier) {
            const QzA93Record &e = read[size_t(earlier)].second;
            if (std::memcmp(e.OrvaDeliveryNo, line.OrvaDeliveryNo, sizeof line.OrvaDeliveryNo) == 0
                && e.StdDatePay == line.StdDatePay && rt::Decimal::fromPackedBcd(e.NettSales, 6, 2) == nett) {
                known.repeated.append(number);
                break;
            }
        }
    }
    return known;
}

bool paymentFileStagedBefore(const QByteArray &checksum)
{
    return rt::IniFile(QStringLiteral("imports.INI")).find(checksumSection, QString::fromLatin1(checksum)).has_value();
}

bool rememberStagedPaymentFile(const QByteArray &checksum)
{
    return rt::IniFile(QStringLiteral("imports.INI"))
        .setValue(checksumSection, QString::fromLatin1(checksum), qint64(rt::today()));
}

} // namespace zrv06::imports
