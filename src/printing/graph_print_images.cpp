/*
 * Copies each value series' cached graph image from the graph control, in series order from index
 * 1. Each image is stamped with the control's logical DPI, converted to dots per metre, so it
 * prints at its on-screen size.
 */
#include "printing/graph_print_images.h"

#include "data/all_data.h"
#include "views/control_data_graph.h"

#include <cmath>

std::vector<QImage> GraphPrintImages(const Control_DataGraph &graph)
{
    std::vector<QImage> images;
    const auto &data = graph.BaseData();
    if (!data || !graph.GraphValueSub)
        return images;
    // There are 0.0254 m per inch, so 96 dpi gives lround(96 / 0.0254) = 3780 dots per metre.
    const int dpmX = static_cast<int>(std::lround(graph.logicalDpiX() / 0.0254));
    const int dpmY = static_cast<int>(std::lround(graph.logicalDpiY() / 0.0254));
    for (int i = 1; i <= data->DataValueCount(); ++i) {
        const Class_SUB_DATA *sub = graph.GraphValueSub->Items(i);
        QImage image = sub ? sub->SUB_DATA_GRAPH_IMAGE : QImage();
        if (!image.isNull()) {
            image.setDotsPerMeterX(dpmX);
            image.setDotsPerMeterY(dpmY);
        }
        images.push_back(image);
    }
    return images;
}
