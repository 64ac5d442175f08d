// The record buffers' layout as the compiler gives it (offsetof, sizeof), one entry per file.
#pragma once

#include <cstddef>
#include <vector>

#include "base/dictionary/dictionary.h"

namespace dicttest {

struct MemberLayout
{
    const char *name;   // the member's name, as the field is named after its prefix
    std::size_t offset;
    std::size_t size;
};

struct RecordLayout
{
    zrv01::FileId file;
    std::size_t size;
    std::vector<MemberLayout> members;   // in member order
};

const std::vector<RecordLayout> &recordLayouts();

} // namespace dicttest
