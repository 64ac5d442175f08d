// Payments being entered, as locks on byte ranges of one lock file: the payment's number is the
// offset of its byte. Open file description locks (not process locks) are used, so two windows of
// one program exclude each other as two programs do, and the kernel drops them when the file's
// last descriptor closes, also when the program is killed.
#include "base/trade/paymententry.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "runtime/records/recordfile.h"

namespace zrv01::trade {
namespace {

int openLockFile(const rt::RecordFile &payments)
{
    const QString database = payments.databasePath();
    if (database.isEmpty())
        return -1;
    const QString path = QFileInfo(database).absolutePath() + QStringLiteral("/orva-payments.lock");
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

struct flock rangeOf(qint32 payment, short type)
{
    struct flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(quint32(payment));
    range.l_len = 1;
    return range;
}

} // namespace

PaymentEntry::~PaymentEntry()
{
    release();
}

bool PaymentEntry::hold(const rt::RecordFile &payments, qint32 payment)
{
    release();
    m_fd = openLockFile(payments);
    if (m_fd < 0)
        return false;
    // Shared: two windows on one payment both hold it; the export's test meets either.
    struct flock range = rangeOf(payment, F_RDLCK);
    if (::fcntl(m_fd, F_OFD_SETLK, &range) != 0) {
        release();
        return false;
    }
    return true;
}

void PaymentEntry::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool paymentBeingEntered(const rt::RecordFile &payments, qint32 payment)
{
    const int fd = openLockFile(payments);
    if (fd < 0)
        return false;
    struct flock range = rangeOf(payment, F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace zrv01::trade
