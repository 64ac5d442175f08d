// The frame's translation; see frametranslation.h.
#include "main/frametranslation.h"

#include "runtime/ui/appframe.h"

namespace orva {

void translateFrameStructure(rt::AppFrame &frame, qint16 language)
{
    Q_UNUSED(frame);
    Q_UNUSED(language);
}

} // namespace orva
