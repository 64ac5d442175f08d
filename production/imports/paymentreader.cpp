// The payment readers' staging and the checksums of staged files; see paymentreader.h.
#include "production/imports/paymentreader.h"

#include <vector>

#include "runtime/core/daynumber.h"
#include "runtime/core/inifile.h"
#include "runtime/core/threadcontext.h"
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
