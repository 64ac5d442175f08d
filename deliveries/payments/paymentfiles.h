// What the payment rules (paymentrules.cpp) and a payment's totals and market costs
// (paymentcosts.cpp) share: reading a payment's records into the thread's buffers and the texts
// of their fields.
#pragma once

#include <cstring>
#include <initializer_list>
#include <set>

#include <QString>

#include "base/dictionary/tradefiles.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv05::paymentfiles {

template<size_t N>
QString textOf(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

template<size_t N>
void putText(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(int(N));
    std::memset(field, ' ', N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

inline bool useFiles(std::initializer_list<rt::FileManager *> files)
{
    for (rt::FileManager *f : files)
        if (!f->useFile())
            return false;
    return true;
}

inline bool fetchNote(const QString &number)
{
    ACCESS_MrDelNH().file().clearBuffer();
    putText(DELNH().DNNumber, number);
    return ACCESS_MrDelNH().tryFetch(DELNH_DNNUMBERKEY);
}

// Reads payment `payment`'s header into PAYH(); false when it is not on file or cannot be read.
inline bool fetchHeader(qint32 payment)
{
    ACCESS_MrPayH().file().clearBuffer();
    PAYH().PayAutoNumber = payment;
    return ACCESS_MrPayH().tryFetch(PAYH_PAYAUTONUMBERKEY);
}

// Visits the costs of payment `payment` (PAYC:PAYAUTOKEY order) while `visit` answers true.
template<typename Visit>
bool eachCost(qint32 payment, Visit visit)
{
    rt::RecordFile &file = ACCESS_MrPayC().file();
    file.clearBuffer();
    PAYC().PayAutoNumber = payment;
    file.setFromBuffer(PAYC_PAYAUTOKEY);
    while (ACCESS_MrPayC().next() && PAYC().PayAutoNumber == payment)
        if (!visit())
            return false;
    return true;
}

template<typename Visit>
bool eachLine(qint32 payment, Visit visit)
{
    rt::RecordFile &file = ACCESS_MrPayD().file();
    file.clearBuffer();
    PAYD().PayAutoNumber = payment;
    file.setFromBuffer(PAYD_KEYAUTONUMBER);
    while (ACCESS_MrPayD().next() && PAYD().PayAutoNumber == payment)
        if (!visit())
            return false;
    return true;
}

// Whether the last read of `file` failed rather than ran past the end.
inline bool readFailed(const rt::RecordFile &file)
{
    const int code = file.errorCode();
    return code != 0 && code != rt::fileerror::NoRecord && code != rt::fileerror::NotFound;
}

inline bool sameCostLine(const MrPayCRecord &cost, qint32 payment, const char (&dn)[10], qint32 link)
{
    return cost.PayAutoNumber == payment && cost.DetailCostNumber == link
           && textOf(cost.DnNumber).compare(textOf(dn), Qt::CaseInsensitive) == 0;
}

// The positions of payment `payment`'s lines that keep the nett their agent's payment file gave,
// known by their marks (zrv01::trade::PaymentFileMarks). A rule that changes a line or its costs
// reads them before its change and hands them to totalHeader. The thread's buffers and what its
// files last read are kept.
bool linesFromPaymentFile(qint32 payment, std::set<qint64> *positions);

// The totals of payment `payment` from its lines and costs on file (see paymentcosts.cpp); the
// lines that keep their file's nett are `fromFile`, or, without it, those their marks tell.
bool totalHeader(qint32 payment, const std::set<qint64> *fromFile = nullptr);

} // namespace zrv05::paymentfiles
