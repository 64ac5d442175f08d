// Permission bits per PDF engine; pure table look-up.
#include "runtime/office/premierepdfoptions.h"

#include <QDebug>

namespace rt::office {

namespace {

struct EngineBits
{
    const char *name;     // engine identifier in lower case
    std::int32_t print;
    std::int32_t modify;
    std::int32_t copy;
    std::int32_t annotate;
    std::int32_t start;   // bits that are set whatever the flags
};

// 0xFFFFF0C0 and 0xFFFFFFFC as signed 32-bit values.
constexpr std::int32_t PdfToolsStart = -3904;
constexpr std::int32_t PdfToolsAllFlags = -4;

constexpr EngineBits Engines[] = {
    {"brindlemarsh", 4, 8, 16, 32, 0},
    {"tarnu", 8, 1, 4, 2, 0},
    {"pdf-tools", 4, 8, 16, 32, PdfToolsStart},
    {"wpdf", 2, 4, 8, 16, 1},
};

} // namespace

std::int32_t PREMIEREPDFOPTIONS::GETPERMISSIONS(const QString &engine, std::int32_t flags) const
{
    const QString name = engine.trimmed().toLower();
    for (const EngineBits &e : Engines) {
        if (name != QLatin1String(e.name))
            continue;
        std::int32_t bits = e.start;
        // This engine's reader wants every bit set when all four permissions are granted.
        if (e.start == PdfToolsStart && flags == 30)
            bits = PdfToolsAllFlags;
        if (flags & pdfflag::Print)
            bits |= e.print;
        if (flags & pdfflag::Modify)
            bits |= e.modify;
        if (flags & pdfflag::Copy)
            bits |= e.copy;
        if (flags & pdfflag::Annotate)
            bits |= e.annotate;
        return bits;
    }
    qDebug("pdf engine not found");
    return 0;
}

} // namespace rt::office
