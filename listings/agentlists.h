// PRNAGENTS' window: two boxes for the order of the agent list (ticking one greys out the other)
// and Print, which runs the list of the ticked box and leaves the window open to print again.
#pragma once

#include "runtime/ui/window.h"
#include "zrv02_export.h"

namespace zrv02 {

class ORVA_ZRV02_EXPORT PrnAgentsWindow final : public rt::Window
{
public:
    static constexpr int Panel = 1;
    static constexpr int AgentCode = 2;
    static constexpr int AgentName = 3;
    static constexpr int OkButton = 4;
    static constexpr int CancelButton = 5;

    PrnAgentsWindow();

private:
    void applyChoice(int box);
    void print();
};

} // namespace zrv02
