// Any bytes as a sales file of either service: every line is checked and either staged into a
// record buffer or refused with a reason; nothing may crash, overrun, or stage a bad date or a
// control character.
#include <cstddef>
#include <cstdint>

#include "production/imports/importfile.h"
#include "production/imports/salesreader.h"
#include "runtime/core/daynumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = zrv06::imports::importLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const auto service : {zrv06::imports::MarketService::TechnoFresh, zrv06::imports::MarketService::Agritel})
        for (const QString &line : lines) {
            QzA91Record row;
            QString reason;
            // A line that is read holds no control character, and its date is valid or blank.
            const bool read = zrv06::imports::parseSalesLine(service, line, &row, &reason);
            const qint32 date = row.StdDateSold;
            if (read && ((date != 0 && !rt::isValidDayNumber(date)) || !zrv06::imports::controlCharacterReason(line).isEmpty()))
                __builtin_trap();
        }
    return 0;
}
