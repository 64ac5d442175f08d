// From report page files to what the Excel and Word writers read: the text items of each page,
// with their boxes, fonts, bands and numbers, pages numbered in the order given.
#pragma once

#include <optional>
#include <vector>

#include "runtime/office/textitem.h"
#include "runtime_export.h"

namespace rt {
class PageQueue;
struct Page;
} // namespace rt

namespace rt::office {

// The text items of `pages`, the first being page 1 of the document. Lines, boxes and images
// are left out, as are texts that are empty. A text whose box has no width or height (an
// anchor: the text starts, ends or is centred at x) gets a box of the text's estimated size
// around that anchor, so that the writers line it up where the page shows it. The paper size
// is the first page's.
ORVA_RUNTIME_EXPORT OfficeDocument pageTextItems(const std::vector<Page> &pages);

// The same for the page files of `queue`, read in order. std::nullopt, with the thread's error
// status set by the page-file reader (which names the file), when a file is missing or damaged.
[[nodiscard]] ORVA_RUNTIME_EXPORT std::optional<OfficeDocument> pageTextItems(const PageQueue &queue);

} // namespace rt::office
