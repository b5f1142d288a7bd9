/*
 * Prints the comparison report through one PrintJob: a head of title and limit lines, the loggers'
 * table split into three narrower tables, the summary lines, then the graph strips. The PDF
 * variant hands this same routine to PrintPagesToPdfFile. That function writes into a save file
 * that is committed only when printing succeeds.
 */
#include "printing/comparison_report.h"

namespace printing {

QString ComparisonReportTitle()
{
    return QStringLiteral("ロガー比較報告 (マッピング)");
}

bool PrintComparisonReport(QPagedPaintDevice *device, const std::vector<ComparisonInput> &inputs,
                           const ComparisonResult &result, const SeriesLimits &limits,
                           const std::vector<GraphStrip> &strips)
{
    PrintJob job(device);
    if (!job.Begin())
        return false;
    QStringList head{ComparisonReportTitle(), QString()};
    head << ComparisonHeadLines(result, limits);
    job.PrintInfo(head, false);
    job.Advance(kBlockGap);

    // The table's fifteen columns do not fit across A4: three tables of the same rows, each
    // starting with the logger's number.
    const ComparisonTable table = ComparisonTableText(inputs, result);
    // Copies the chosen columns of every row into a sub-table. The widths are in millimetres, and
    // PrintTable scales them down together when their sum exceeds the printable width.
    auto part = [&](const std::vector<int> &columns, const std::vector<double> &widths) {
        QStringList titles;
        for (int c : columns)
            titles << table.titles.at(c);
        std::vector<QStringList> rows;
        for (const QStringList &row : table.rows) {
            QStringList cells;
            for (int c : columns)
                cells << row.at(c);
            rows.push_back(cells);
        }
        std::vector<bool> right;
        // Numeric columns are right-aligned; every other column reads from the left.
        for (int c : columns)
            right.push_back(c == ComparisonTable::Number || c == ComparisonTable::Count || c == ComparisonTable::Min ||
                            c == ComparisonTable::Max || c == ComparisonTable::Mean || c == ComparisonTable::Mkt ||
                            c == ComparisonTable::Within);
        job.PrintTable(widths, titles, rows, right);
        job.Advance(kBlockGap);
    };
    using T = ComparisonTable;
    // Each part repeats the Number column so rows can be matched across the three tables. Each set
    // of widths sums to 170 mm, e.g. 10 + 24 + 58 + 16 + 20 + 20 + 22.
    part({T::Number, T::Name, T::File, T::Count, T::Mean, T::Mkt, T::Pass}, {10, 24, 58, 16, 20, 20, 22});
    part({T::Number, T::Min, T::MinTime, T::Max, T::MaxTime, T::Spot}, {10, 18, 43, 18, 43, 38});
    part({T::Number, T::Above, T::Below, T::Within}, {10, 55, 55, 50});

    job.PrintInfo(ComparisonSummaryLines(inputs, result), false);
    job.Advance(kBlockGap);
    job.PrintGraphs(strips);
    // A failure in any earlier step is latched inside the job, so End reports it and the
    // individual print calls need no checks.
    return job.End();
}

bool PrintComparisonReportToPdf(const QString &path, const std::vector<ComparisonInput> &inputs,
                                const ComparisonResult &result, const SeriesLimits &limits,
                                const std::vector<GraphStrip> &strips, QString *reason)
{
    // A path without the .pdf ending gets it appended before anything is written.
    return PrintPagesToPdfFile(
        WithPdfExtension(path), ComparisonReportTitle(),
        [&](QPagedPaintDevice *device) { return PrintComparisonReport(device, inputs, result, limits, strips); }, reason);
}

} // namespace printing
