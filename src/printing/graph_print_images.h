#pragma once
// The graph pictures the print dialog prints: one per value series, as the graph shows them.

#include <QImage>

#include <vector>

class Control_DataGraph;

// Each series' strip snapshot (a null image for a hidden series), tagged with the screen's
// resolution so that it prints at the size it had on screen.
std::vector<QImage> GraphPrintImages(const Control_DataGraph &graph);
