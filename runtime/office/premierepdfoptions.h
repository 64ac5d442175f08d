// The previewer's PDF permission flags turned into the permission bits of a PDF engine. The
// flags are what a report asks for; each engine numbers the same permissions its own way.
#pragma once

#include <cstdint>

#include <QString>

#include "runtime_export.h"

namespace rt::office {

// Permission flags as reports set them (PDFPERMISSIONS): a sum of these values.
namespace pdfflag {
constexpr std::int32_t Print = 2;
constexpr std::int32_t Modify = 4;
constexpr std::int32_t Copy = 8;
constexpr std::int32_t Annotate = 16;
} // namespace pdfflag

// The engine identifier of our own PDF output; its bits are those of the PDF encryption
// dictionary (print 4, modify 8, copy 16, annotate 32), which protectPdf() takes.
inline constexpr char PdfEngineBrindlemarsh[] = "Brindlemarsh";

class ORVA_RUNTIME_EXPORT PREMIEREPDFOPTIONS
{
public:
    // The permission bits of `engine` (compared without case) for `flags`: the engine's start
    // value with the bit of each granted permission or-ed in. An unknown engine gives 0 and
    // the debug line "pdf engine not found"; flags outside the four values are ignored.
    std::int32_t GETPERMISSIONS(const QString &engine, std::int32_t flags) const;
};

} // namespace rt::office
