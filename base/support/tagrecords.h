// The browse window's small routines: the "Tag records" window in which the user ticks rows of a
// list (columns to update, hide or export formatted), a copy of one queue into another, the
// splitting of a delimited text into a queue, and two file-name helpers.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "zrv01_export.h"

namespace rt {
class Window;
}
namespace zrv01 {
class FieldQueue;
}

// One row the caller offers for tagging.
struct ORVA_ZRV01_EXPORT TagItem
{
    QString NAME;             // 64
    QString PICTURE;          // 40: the description, when the caller gives one
    quint8 TAG = 0;           // 1 tagged
    bool offered = true;      // false: the caller's filter keeps the row out (its tag stays)
};

// Where the tag window stood when it last closed; 0 values leave the window's own.
struct ORVA_ZRV01_EXPORT TagWindowPlace
{
    qint32 x = 0, y = 0, width = 0, height = 0;
};

// Lets the user tick rows; true after OK, which writes every offered row's tag back. Cancel
// changes no tag. `place`, when given, positions the window and receives its place on closing.
ORVA_ZRV01_EXPORT bool TagRecords(const QString &title, std::vector<TagItem> &items, bool withDescription,
                                  TagWindowPlace *place = nullptr);
ORVA_ZRV01_EXPORT std::unique_ptr<rt::Window> tagRecordsWindow();

// Copies every entry of `source` into `target` (emptied first) when both have the same layout;
// otherwise shows "Different length queue buffers" and leaves the target as it was.
ORVA_ZRV01_EXPORT bool CopyQueue(const zrv01::FieldQueue &source, zrv01::FieldQueue &target);
// Adds one entry per piece of `text` between separators (blank pieces kept) to `queue`'s first field.
ORVA_ZRV01_EXPORT void SplitIntoQueue(const QString &text, const QString &separator, zrv01::FieldQueue &queue);
// Removes the last "." after the first character and what follows it.
ORVA_ZRV01_EXPORT void StripExtension(QString &name);
// The text after the last "." after the first character, in lower case, at most 20 characters.
ORVA_ZRV01_EXPORT QString ExtensionOf(const QString &fileName);
