// Any bytes as a pallet file: every line is read into its values or refused with a reason;
// nothing may crash or overrun, and a line that is read has a pallet number, a valid date packed,
// cartons of 0 or more, every value within its field's width and no control character.
#include <cstddef>
#include <cstdint>

#include "production/imports/importfile.h"
#include "production/imports/palletline.h"
#include "runtime/core/daynumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = zrv06::imports::importLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &text : lines) {
        zrv06::imports::PalletLine line;
        QString reason;
        if (!zrv06::imports::parsePalletLine(text, &line, &reason))
            continue;
        if (line.palletNumber.trimmed().isEmpty() || line.palletNumber.size() > 18 || !rt::isValidDayNumber(line.datePacked)
            || line.cartons < 0 || line.deliveryNote.size() > 10 || line.palltrackGrade.size() > 10
            || line.palltrackFarm.size() > 10 || line.order.size() > 12 || line.vehicle.size() > 30 || line.land.size() > 4
            || !zrv06::imports::controlCharacterReason(text).isEmpty())
            __builtin_trap();
    }
    return 0;
}
