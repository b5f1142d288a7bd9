/*
 * Builds one GraphStrip for each series of a data graph or each strip of a comparison graph. Each
 * holds the strip's on-screen size in millimetres and a callback that asks the control to draw
 * that strip on the print device's painter. An empty size leaves the callback unset, and
 * PrintJob::PrintGraphs skips such entries.
 */
#include "printing/graph_print_strips.h"

#include "data/all_data.h"
#include "views/control_compare_graph.h"
#include "views/control_data_graph.h"

#include <QPointer>

std::vector<printing::GraphStrip> GraphPrintStrips(const Control_DataGraph &graph)
{
    std::vector<printing::GraphStrip> strips;
    const auto &data = graph.BaseData();
    if (!data || !graph.GraphValueSub)
        return strips;
    // The QPointer follows the control's lifetime, so a callback run after the control is
    // destroyed draws nothing.
    const QPointer<Control_DataGraph> control(const_cast<Control_DataGraph *>(&graph));
    // Data graph series are numbered from 1, while the comparison graph's strips below are
    // numbered from 0.
    for (int i = 1; i <= data->DataValueCount(); ++i) {
        printing::GraphStrip strip;
        strip.sizeMm = graph.StripSizeMm(i);
        if (!strip.sizeMm.isEmpty()) {
            strip.paint = [control, i](QPainter &painter, const QRectF &target) {
                if (control)
                    control->PaintStrip(painter, i, target, Control_DataGraph::GraphLook::Paper);
            };
        }
        strips.push_back(std::move(strip));
    }
    return strips;
}

std::vector<printing::GraphStrip> CompareGraphPrintStrips(const Control_CompareGraph &graph)
{
    std::vector<printing::GraphStrip> strips;
    const QPointer<Control_CompareGraph> control(const_cast<Control_CompareGraph *>(&graph));
    // The comparison strips are painted in their paper look by passing true.
    for (int i = 0; i < graph.StripCount(); ++i) {
        printing::GraphStrip strip;
        strip.sizeMm = graph.StripSizeMm(i);
        if (!strip.sizeMm.isEmpty()) {
            strip.paint = [control, i](QPainter &painter, const QRectF &target) {
                if (control)
                    control->PaintStrip(painter, i, target, true);
            };
        }
        strips.push_back(std::move(strip));
    }
    return strips;
}
