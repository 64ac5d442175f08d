// The system's reasons in the user's language; see systemreason.h.
#include "runtime/core/systemreason.h"

#include <cerrno>
#include <cstring>

#include "runtime/core/language.h"

namespace rt {

QString systemReason(int error)
{
    const QString english = QString::fromLocal8Bit(std::strerror(error));
    if (!inAfrikaans())
        return english;
    struct Reason
    {
        int error;
        const char *afrikaans;
    };
    static constexpr Reason Reasons[] = {
        {ENOENT, "lêer of gids bestaan nie"},
        {EACCES, "toegang geweier"},
        {EPERM, "bewerking nie toegelaat nie"},
        {ENOSPC, "geen plek oor op die skyf nie"},
        {EDQUOT, "skyfkwota oorskry"},
        {EROFS, "die skyf kan net gelees word"},
        {EFBIG, "lêer te groot"},
        {EIO, "invoer-/afvoerfout"},
        {ENOTDIR, "nie 'n gids nie"},
        {EISDIR, "is 'n gids"},
        {EEXIST, "lêer bestaan reeds"},
        {ENOTEMPTY, "gids is nie leeg nie"},
        {ENAMETOOLONG, "lêernaam te lank"},
        {EXDEV, "kan nie van een skyf na 'n ander hernoem word nie"},
        {EBUSY, "toestel of hulpbron is besig"},
        {EMFILE, "te veel oop lêers"},
        {ENFILE, "te veel oop lêers in die stelsel"},
        {ENODEV, "toestel bestaan nie"},
        {ENXIO, "toestel of adres bestaan nie"},
        {ELOOP, "te veel vlakke van simboliese skakels"},
        {EINVAL, "ongeldige argument"},
    };
    for (const Reason &r : Reasons)
        if (r.error == error)
            return QString::fromUtf8(r.afrikaans);
    return QStringLiteral("stelselfout %1 (%2)").arg(error).arg(english);
}

} // namespace rt
