// The seven code entries that the pallet windows share (land, store, crop, variety, grade, pack,
// count), each with its description in the control after it, checked as CodeEntries checks them:
//   - a land code clears the store code and disables the store entry; a blank land enables it;
//   - a variety or grade must be one of the crop typed (a warning, and the entry is blanked);
//   - a pack is read under the crop typed, a count under the crop and pack typed;
//   - the lists offer all lands, the pack stores, the crops, the varieties and grades and packs
//     of the crop typed, and the counts of the pack typed.
#pragma once

#include <vector>

namespace rt {
class FileManager;
class Window;
} // namespace rt

namespace zrv06 {

class CodeEntries;

struct PalletCodeEntries
{
    int land = 0, store = 0, crop = 0, variety = 0, grade = 0, pack = 0, count = 0;   // entry controls
    // True: a chosen pack also sets the crop entry, a chosen count the crop and pack entries
    // (the content-row forms); false: only the pack or count code (the adding windows).
    bool copyParents = false;
};

void addPalletCodes(CodeEntries &codes, rt::Window &window, const PalletCodeEntries &entries);

// The files the code entries read, open while it lives.
class PalletCodeFiles
{
public:
    PalletCodeFiles();
    ~PalletCodeFiles();
    PalletCodeFiles(const PalletCodeFiles &) = delete;
    PalletCodeFiles &operator=(const PalletCodeFiles &) = delete;

private:
    std::vector<rt::FileManager *> m_opened;
};

} // namespace zrv06
