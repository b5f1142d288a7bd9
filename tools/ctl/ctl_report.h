#pragma once
// The print dialog's printout of a data set to a PDF file, shared by vn480ctl print and the
// reports of vn480ctl watch.

#include "data/logger_comparison.h"
#include "printing/print_layout.h"

#include <QString>

#include <memory>

class Class_AllData;
class QCoreApplication;

// The application object of a command that draws widgets offscreen: it never opens a window,
// with or without a display.
QCoreApplication *MakeOffscreenWidgetApp(int &argc, char **argv);

// Prints `set` to `pdf` as the print dialog does: the list of records `from`..`to` (1-based),
// or the graph control's strips drawn offscreen at a new data window's size; with `info`, the
// information block comes first. `statistics` puts the list's range statistics into the
// information block of a graph printout too. False with the reason.
bool PrintSetToPdf(const QString &pdf, const std::shared_ptr<Class_AllData> &set, printing::PrintKind kind, bool info,
                   int from, int to, const printing::PrintCallbacks &callbacks, QString *reason,
                   bool statistics = false);

// The mapping report of a comparison to `pdf`, with the comparison graph drawn offscreen at
// the comparison window's size. False with the reason.
bool WriteComparisonPdf(const QString &pdf, const std::vector<ComparisonInput> &inputs, const ComparisonOptions &options,
                        const ComparisonResult &result, QString *reason);
