// The frame's structure "AppFrame" (library key "orva", procedure "Main", controls -1 to -174)
// handed to the translation engine: translated into `language` (0: the current one), or its
// design texts recorded while the engine saves texts for translation.
#pragma once

#include <QtGlobal>

namespace rt {
class AppFrame;
}

namespace orva {

void translateFrameStructure(rt::AppFrame &frame, qint16 language);

} // namespace orva
