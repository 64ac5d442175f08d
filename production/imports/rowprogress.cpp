// The progress window of a pass over a staging file; see rowprogress.h.
#include "production/imports/rowprogress.h"

#include <vector>

#include "runtime/core/yield.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv06::imports {

std::unique_ptr<rt::Window> declareRowProgress(const QString &procedure, const QString &caption)
{
    auto window = std::make_unique<rt::Window>(QStringLiteral("QuickWindow"), caption);
    window->setProcedureName(procedure);
    window->add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?LOC:PERCENT")});
    window->add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("Cancel")});
    return window;
}

bool walkRows(const QString &procedure, const QString &caption, rt::RecordFile &file, const std::function<bool()> &row)
{
    const std::unique_ptr<rt::Window> window = declareRowProgress(procedure, caption);
    rt::Window &w = *window;
    bool cancelled = false;
    w.on(rt::Event::Accepted, 2, [&cancelled] { cancelled = true; });
    w.on(rt::Event::CloseWindow, 0, [&cancelled] { cancelled = true; });
    if (!w.init())
        return false;
    std::vector<qint64> positions;
    file.set(-1);
    while (file.next())
        positions.push_back(file.position());
    size_t done = 0;
    for (const qint64 position : positions) {
        if (cancelled || !w.handlePending()) {
            cancelled = true;
            break;
        }
        ++done;
        w.setValue(1, int(done * 100 / positions.size()));
        if (file.getPosition(position) && !row())
            break;
        rt::yieldProcedureThread();
    }
    w.kill();
    return !cancelled;
}

} // namespace zrv06::imports
