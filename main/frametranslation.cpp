// The frame's translation; see frametranslation.h.
#include "main/frametranslation.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include "base/services/structureregistry.h"
#include "main/commandtable.h"
#include "runtime/ui/appframe.h"

namespace orva {

void translateFrameStructure(rt::AppFrame &frame, qint16 language)
{
    zrv01::translateFrame(frame, QStringLiteral("orva"), language, LastFrameControl);
    // A toolbar button's text is its tip: the tip follows the translated text.
    if (QToolBar *toolbar = frame.widget()->findChild<QToolBar *>())
        for (QAction *action : toolbar->actions())
            if (!action->isSeparator())
                action->setToolTip(action->text());
}

} // namespace orva
