#pragma once
// The mapping report of a comparison of loggers: the period and settle time, the limits, the
// table of the loggers' figures, hot spot, cold spot and spread, then the overlaid graph.
// Printed by the comparison window and by vn480ctl compare --pdf.

#include "data/logger_comparison.h"
#include "printing/print_layout.h"

#include <vector>

class QPagedPaintDevice;

namespace printing {

// The report's title line.
QString ComparisonReportTitle();

// The whole report on a device; false when the device refused it or failed.
bool PrintComparisonReport(QPagedPaintDevice *device, const std::vector<ComparisonInput> &inputs,
                           const ComparisonResult &result, const SeriesLimits &limits,
                           const std::vector<GraphStrip> &strips);
// The same to a PDF file on A4 paper (nothing is left on failure); false with the reason.
bool PrintComparisonReportToPdf(const QString &path, const std::vector<ComparisonInput> &inputs,
                                const ComparisonResult &result, const SeriesLimits &limits,
                                const std::vector<GraphStrip> &strips, QString *reason);

} // namespace printing
