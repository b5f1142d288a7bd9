#pragma once
// The graph strips the print dialog prints: one per value series, as the graph shows them.

#include "printing/print_layout.h"

#include <vector>

class Control_DataGraph;

// Each series' strip at its size on screen, painted by the graph control itself on the
// printer's painter (an entry without a painter for a hidden series). The entries paint
// nothing once the control is gone.
std::vector<printing::GraphStrip> GraphPrintStrips(const Control_DataGraph &graph);

class Control_CompareGraph;

// The comparison graph's strips at their size on screen, painted on paper by the graph itself.
std::vector<printing::GraphStrip> CompareGraphPrintStrips(const Control_CompareGraph &graph);
