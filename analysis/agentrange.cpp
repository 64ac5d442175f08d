// The agent range of the report windows; see agentrange.h.
#include "analysis/agentrange.h"

#include "base/dictionary/agentfiles.h"
#include "lookups/rangemasters.h"
#include "base/dictionary/farmfiles.h"
#include "lookups/lookupprocedures.h"
#include "masterdata/masterprocedures.h"
#include "runtime/core/fixedstring.h"

namespace zrv03 {

// Describes, for the parameter windows, how a from and to code is asked for in a master file. Each
// function returns a RangeMaster by value whose callbacks work on that file's global record
// buffer: code and name read the record loaded at the time of the call, and setCode puts a code
// into the buffer for a read by codeKey. The agents' range takes a shared one and changes its tip;
// the other five are spelled out here.
zrv01::RangeMaster agentRange()
{
    zrv01::RangeMaster range = zrv1a::agentRange();
    range.fromTip = QStringLiteral("Look up the Agents tables");
    return range;
}

// File, key and buffer must belong together, as setCode fills the very field that codeKey
// searches. When copying this block for another master, change all of them, or the read would use
// a field nobody has set.
zrv01::RangeMaster cropRange()
{
    return {.file = &ACCESS_MrCrop(),
            .codeKey = CROP_CROPCODEKEY,
            .code = [] { return rt::fromStringField(CROP().CropCode, int(sizeof CROP().CropCode)); },
            .name = [] { return rt::fromStringField(CROP().Description, int(sizeof CROP().Description)); },
            .setCode = [](const QString &code) {
                // The field has a fixed length, so its size goes along with each read and write
                // instead of relying on a terminator.
                rt::toStringField(code, CROP().CropCode, int(sizeof CROP().CropCode));
            },
            .lookup = [] { SELECTCROPS(); },
            .fromPrompt = QStringLiteral("&From Crop .:"),
            .toPrompt = QStringLiteral("&To Crop .:")};
}

zrv01::RangeMaster marketRange()
{
    return {.file = &ACCESS_MrMark(),
            .codeKey = MARK_MARKETCODEKEY,
            .code = [] { return rt::fromStringField(MARK().MarketCode, int(sizeof MARK().MarketCode)); },
            .name = [] { return rt::fromStringField(MARK().Description, int(sizeof MARK().Description)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, MARK().MarketCode, int(sizeof MARK().MarketCode));
            },
            .lookup = [] { MARKETS(); },
            .fromPrompt = QStringLiteral("&From Market .:"),
            .toPrompt = QStringLiteral("&To Market .:")};
}

// The callbacks capture nothing and fetch the buffer anew on each call, so a returned range holds
// no land of its own and follows whatever record is loaded.
zrv01::RangeMaster landRange()
{
    return {.file = &ACCESS_MrLand(),
            .codeKey = LAND_LANDCODEKEY,
            .code = [] { return rt::fromStringField(LAND().LandCode, int(sizeof LAND().LandCode)); },
            .name = [] { return rt::fromStringField(LAND().Description, int(sizeof LAND().Description)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, LAND().LandCode, int(sizeof LAND().LandCode));
            },
            .lookup = [] { SELECTALLLANDS(); },
            .fromPrompt = QStringLiteral("&From Land .:"),
            .toPrompt = QStringLiteral("&To Land .:")};
}

// The one range here that sets a prompt width: its From prompt has 26 characters, against 13 for
// the crops'.
zrv01::RangeMaster storeRange()
{
    return {.file = &ACCESS_MrPStore(),
            .codeKey = PSTORE_STORECODEKEY,
            .code = [] { return rt::fromStringField(PSTORE().StoreCode, int(sizeof PSTORE().StoreCode)); },
            .name = [] { return rt::fromStringField(PSTORE().Description, int(sizeof PSTORE().Description)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, PSTORE().StoreCode, int(sizeof PSTORE().StoreCode));
            },
            .lookup = [] { SELECTPSTORES(); },
            .fromPrompt = QStringLiteral("&From Pack Store / Silo .:"),
            .toPrompt = QStringLiteral("&To Pack Store / Silo .:"),
            .promptWidth = 90};
}

// The file is reached as MrPick, but its buffer and key are named RPICK. Ending the reading after
// the To code is sound only while records come in code order, since a later one could otherwise
// still be in range.
zrv01::RangeMaster harvesterRange()
{
    return {.file = &ACCESS_MrPick(),
            .codeKey = RPICK_PICKCODEKEY,
            .code = [] { return rt::fromStringField(RPICK().PickCode, int(sizeof RPICK().PickCode)); },
            .name = [] { return rt::fromStringField(RPICK().Name, int(sizeof RPICK().Name)); },
            .setCode = [](const QString &code) {
                rt::toStringField(code, RPICK().PickCode, int(sizeof RPICK().PickCode));
            },
            .lookup = [] { SELECTPICKERS(); },
            .fromPrompt = QStringLiteral("&From Harvester .:"),
            .toPrompt = QStringLiteral("&To Harvester .:"),
            .stopAfterTo = true};
}

} // namespace zrv03
