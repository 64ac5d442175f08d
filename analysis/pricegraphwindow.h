// The agent and market price graphs: a window that draws the rows the graph selection left in
// the work file as a bar, line or Pareto graph (its context menu switches the type, copies the
// graph, saves it as a PNG or bitmap file and prints it through the previewer), and empties the
// work file when it closes.
#pragma once

#include <vector>

#include <QString>

#include "base/dictionary/workfile.h"
#include "runtime/ui/window.h"
#include "zrv03_export.h"

class QChart;
class QChartView;
class QImage;

namespace zrv03 {

enum class GraphType : quint8 { Line, Bar, Pareto };

class ORVA_ZRV03_EXPORT PriceGraphWindow final : public rt::Window
{
public:
    static constexpr int Region = 1;
    static constexpr int CloseButton = 2;

    struct Point
    {
        int row = 0;          // the row number, the order of the points
        double own = 0;       // the average price of the own sales
        double market = 0;    // the markets graph: the mean published price
        QString label;        // the agent's or market's code
    };

    // `markets`: the markets graph (own and market price per market), else the agent graph.
    PriceGraphWindow(bool markets, const QString &title);

    bool isMarkets() const { return m_markets; }
    const QString &graphTitle() const { return m_title; }
    QString xAxisName() const;
    QString yAxisName() const;
    // The names of the two series of the markets graph, in the user's language.
    static QString ownSeriesName();
    static QString marketSeriesName();

    const std::vector<Point> &points() const { return m_points; }
    GraphType graphType() const { return m_type; }
    void setGraphType(GraphType type);
    QChart *chart() const;
    QChartView *chartView() const { return m_view; }

    // The graph as drawn, at `width` x `height` pixels.
    QImage image(int width = 1200, int height = 800) const;
    // Saves the graph: a name ending in ".bmp" as a Windows bitmap, any other as PNG. False when
    // the file cannot be written; the user has then been told.
    bool saveAs(const QString &path);
    // The context menu's actions.
    void copyToClipboard();
    void askAndSave();
    void print();

    // The graph's context menu, at the mouse.
    void showMenu();
    // The key code of the AlertKey event by which the graph asks for its menu.
    static constexpr int MenuKey = 0x00C0FFFE;

private:
    void readPoints();
    void build();

    bool m_markets;
    QString m_title;
    std::vector<Point> m_points;
    GraphType m_type = GraphType::Bar;
    QChartView *m_view = nullptr;
};

} // namespace zrv03

// The graph windows, called by the graph selection with its period and the descriptions of its
// filters (blank when not set); both return when the user closes the graph.
ORVA_ZRV03_EXPORT void AGENTGRAPH(qint32 fromDate, qint32 toDate, const QString &market, const QString &crop,
                                  const QString &variety, const QString &grade, const QString &package);
ORVA_ZRV03_EXPORT void MARKETSGRAPH(qint32 fromDate, qint32 toDate, const QString &crop, const QString &variety,
                                    const QString &grade, const QString &package);
// The title of each graph: the filters' descriptions joined by "/", then two blanks and the
// period in "@d6".
ORVA_ZRV03_EXPORT QString agentGraphTitle(qint32 fromDate, qint32 toDate, const QString &market, const QString &crop,
                                          const QString &variety, const QString &grade, const QString &package);
ORVA_ZRV03_EXPORT QString marketsGraphTitle(qint32 fromDate, qint32 toDate, const QString &crop,
                                            const QString &variety, const QString &grade, const QString &package);
