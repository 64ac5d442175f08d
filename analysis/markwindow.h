// The windows in which the user marks the agents or markets that the price graphs compare. The
// mark is kept in the master record, so it holds for every user and later runs. Each write reads
// the record again inside its own transaction and changes its mark alone, so that an edit another
// user made meanwhile is kept. Like every report, the graphs have no rights of their own: the
// frame's menu decides who opens them.
#pragma once


#include "runtime/ui/window.h"
#include "zrv03_export.h"

namespace zrv03 {

enum class MarkList : quint8 { Agents, Markets };

// Turns the mark of the agent or market `number` over (0 becomes 1, anything else 0). False when
// it could not be written (the user has been told); the mark is then unchanged.
ORVA_ZRV03_EXPORT bool toggleMark(MarkList list, qint64 number);
// Sets the mark of every agent or market to 1 or 0, all or none.
ORVA_ZRV03_EXPORT bool setAllMarks(MarkList list, bool marked);

class ORVA_ZRV03_EXPORT MarkWindow final : public rt::Window
{
public:
    static constexpr int List = 1;
    static constexpr int SelectOne = 2;
    static constexpr int SelectAll = 3;
    static constexpr int ClearAll = 4;
    static constexpr int OkButton = 5;

    explicit MarkWindow(MarkList list);
    ~MarkWindow() override;

    // Opens the window's file and runs it.
    void run();

private:
    void load(qint64 focus = -1);
    void toggleHighlighted();

    MarkList m_list;
    int m_sortColumn = -1;   // the list column whose heading was clicked last; -1: record order
};

} // namespace zrv03

ORVA_ZRV03_EXPORT void MARKAGENTS();
ORVA_ZRV03_EXPORT void MARKMARKETS();
