// Saving a finished Office package, encrypted or not, without ever leaving a partial or
// unprotected file under the target name.
#include "runtime/office/officefile.h"

#include <optional>

#include <QCoreApplication>
#include <QSaveFile>

#include "runtime/core/threadcontext.h"
#include "runtime/office/officeencryption.h"

namespace rt::office {

bool officeFailure(OfficeError code, const QString &text)
{
    ThreadContext::current().setError(static_cast<int>(code), text);
    return false;
}

bool saveOfficeFile(const QByteArray &package, const QString &fileName, const QString &openPassword)
{
    QByteArray bytes = package;
    if (!openPassword.isEmpty()) {
        std::optional<QByteArray> encrypted = encryptOfficePackage(package, openPassword);
        if (!encrypted) {
            return officeFailure(OfficeError::ProtectionFailed,
                                 QCoreApplication::translate("rt::office",
                                                             "The password could not be applied "
                                                             "to %1, so the file was not written.")
                                     .arg(fileName));
        }
        bytes = std::move(*encrypted);
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        return officeFailure(OfficeError::WriteFailed,
                             QCoreApplication::translate("rt::office",
                                                         "The file %1 could not be written (%2).")
                                 .arg(fileName, out.errorString()));
    }
    return true;
}

} // namespace rt::office
