// The master codes a delivery line names by number (land, pack store, crop, variety, grade, pack
// and count), joined to a list of lines so that the list shows the codes.
#pragma once

#include <span>

namespace rt {
class Browse;
class BrowseView;
}

namespace zrv05 {

enum class LineCode { Land, Store, Crop, Variety, Grade, Pack, Count };

inline constexpr LineCode AllLineCodes[] = {LineCode::Land,  LineCode::Store, LineCode::Crop, LineCode::Variety,
                                            LineCode::Grade, LineCode::Pack,  LineCode::Count};

// Joins the master file of each code to `lines`, a view over MrDelND, by the line's number: the
// first join the view gets is codes[0], and so on.
void joinLineCodes(rt::BrowseView &lines, std::span<const LineCode> codes);

// The codes joined by joinLineCodes, in the same order, as the list's next columns.
void showLineCodes(rt::Browse &list, std::span<const LineCode> codes);

} // namespace zrv05
