// The graph selection window: the kind of graph (agents at one market, or markets with their
// published prices), the marked agents or markets to compare, a sales period and the market,
// crop, variety, grade and package filters. OK gathers the rows into the work file and opens the
// graph, after which the window closes.
#pragma once

#include <array>

#include <QString>

#include "runtime/ui/window.h"
#include "zrv03_export.h"

namespace zrv03 {

class ORVA_ZRV03_EXPORT GraphsWindow final : public rt::Window
{
public:
    static constexpr int AgentCheck = 2;
    static constexpr int SelectAgents = 3;
    static constexpr int MarketsCheck = 5;
    static constexpr int SelectMarkets = 6;
    static constexpr int FromDate = 9;
    static constexpr int ToDate = 11;
    // The filters, each a prompt, a look-up button, a clear button and the description.
    enum Filter { Market, Crop, Variety, Grade, Package, FilterCount };
    static constexpr int lookupButton(Filter f) { return 14 + 4 * int(f); }
    static constexpr int clearButton(Filter f) { return 15 + 4 * int(f); }
    static constexpr int description(Filter f) { return 16 + 4 * int(f); }
    static constexpr int OkButton = 34;
    static constexpr int CancelButton = 35;

    GraphsWindow();
    ~GraphsWindow() override;

    const QString &code(Filter f) const { return m_codes[size_t(f)]; }

    void run();

private:
    void checked(bool agent);
    void lookUp(Filter f);
    void clear(Filter f);
    void draw();

    std::array<QString, FilterCount> m_codes;
};

} // namespace zrv03
