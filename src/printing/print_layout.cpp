/*
 * Lays out and draws printouts in millimetres on a paged device. MeasurePage converts the device's
 * size and font metrics to millimetres, and PlanList fits the record list's columns. PrintJob
 * holds the painter, the current y position and the page number, while PrintInfo, PrintList,
 * PrintTable and PrintGraphs draw down the pages. A job needs Begin first and End last; any
 * failure or cancellation sets a flag that turns later calls into no-ops and makes End return
 * false. PrintDocument and PrintPagesToPdfFile assemble whole documents, the latter on A4 at 600
 * dpi into a save file.
 */
#include "printing/print_layout.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/series_statistics.h"
#include "files/data_file.h"
#include "views/ui_metrics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

constexpr double kMmPerInch = 25.4;
// Resolution of the PDF output: fine enough for hairlines and pictures, small files.
constexpr int kPdfResolution = 600;
// Thin rules: a tenth of a millimetre prints as a visible hairline on any printer.
constexpr double kRuleWidth = 0.1;

QString DateText(double dayNumber)
{
    return FormatDate(dayNumber, u"yyyy/mm/dd hh:nn:ss");
}

void PreparePdfWriter(QPdfWriter &writer)
{
    writer.setResolution(kPdfResolution);
    // Zero margins: the layout places everything itself, measured from the paper edge with its own
    // margin constants.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setCreator(AppName());
}

} // namespace

QFont PrintFont()
{
    return UiFont(kFontPoints);
}

int PageGeometry::RowsPerPage() const
{
    // Counts rows between the top margin and the bottom edge after keeping one row back, never
    // fewer than 1; with 100 mm of height and 6 mm rows that is floor(94 / 6) = 15.
    const int rows = static_cast<int>(std::floor((BottomEdge() - kTopMargin - rowHeight) / rowHeight));
    return std::max(1, rows);
}

PageGeometry MeasurePage(QPaintDevice *device)
{
    PageGeometry g;
    const double dpiX = device->logicalDpiX();
    const double dpiY = device->logicalDpiY();
    g.pageWidth = device->width() * kMmPerInch / dpiX;
    g.pageHeight = device->height() * kMmPerInch / dpiY;
    const QFontMetricsF metrics(PrintFont(), device);
    // Lengths are in millimetres throughout: device units divided by dots per inch, times 25.4.
    // Rows are 1.3 lines tall to leave room around the text.
    g.lineHeight = metrics.height() * kMmPerInch / dpiY;
    g.rowHeight = 1.3 * g.lineHeight;
    // Held in a shared_ptr so the listTextWidth closure keeps the metrics alive after this
    // returns, and copies of the geometry share them.
    const auto list = std::make_shared<QFontMetricsF>(ListFont(), device);
    g.listRowHeight = 1.3 * list->height() * kMmPerInch / dpiY;
    g.listTextWidth = [list, dpiX](const QString &text) { return list->horizontalAdvance(text) * kMmPerInch / dpiX; };
    return g;
}

QFont ListFont()
{
    return UiFont(kListFontPoints);
}

int ListPlan::RowsBelow(double y, const PageGeometry &page) const
{
    // The 1e-9 stops a count that is exact in theory from dropping by one through rounding, e.g.
    // 30 computed as 29.9999999.
    const int rows = static_cast<int>(std::floor((page.BottomEdge() - y - rowHeight) / rowHeight + 1e-9));
    return std::max(1, rows);
}

ListPlan PlanList(const PageGeometry &page, const Class_AllData &data, int from, int to)
{
    // The range is clamped to the records that exist; an empty range still yields a full column
    // plan sized on the titles.
    from = std::max(from, 1);
    to = std::min(to, data.size());
    const auto &lang = Lang();
    // Room for the text's inset either side, and a little for rounding.
    constexpr double kPad = 2 * kListCellInset + 0.2;
    auto wider = [&page](double width, const QString &text) { return std::max(width, page.ListTextWidth(text)); };
    ListPlan plan;
    plan.rowHeight = page.listRowHeight;
    double x = kLeftMargin;
    plan.bounds.push_back(x);
    // The number column is as wide as its title or the largest record number, plus padding;
    // max(to, 1) measures at least one digit when there are no records.
    x += wider(page.ListTextWidth(lang.Lang_REC_NUMBER_NAME()), QString::number(std::max(to, 1))) + kPad;
    plan.bounds.push_back(x);
    // The date column is sized on a sample text with the shape of the printed date.
    x += wider(page.ListTextWidth(lang.Lang_REC_DATE_NAME()), QStringLiteral("0000/00/00 00:00:00")) + kPad;
    plan.bounds.push_back(x);
    std::vector<QString> remarks;
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const Class_OneData &series = *data.DataValue(i);
        double width = page.ListTextWidth(series.SUB_DATA_KIND().DisplayTitle());
        // The widest printed value is one of the extremes of the range.
        double low = 0, high = 0;
        bool any = false;
        for (int r = from; r <= to; ++r) {
            if (series.IsMissing(r))
                continue;
            const double v = series.ConvertedValue(r);
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
        if (any) {
            const QString format = series.DigitFormat();
            width = wider(wider(width, FormatNumber(low, format)), FormatNumber(high, format));
        }
        // A long title is cut to the column of the fixed layout.
        x += std::min(width + kPad, kValueColumn);
        plan.bounds.push_back(x);
    }
    double remarksWidth = page.ListTextWidth(lang.Lang_REMARKS_NAME());
    for (int r = from; r <= to; ++r) {
        const QString remark = data.Reference(r);
        // Each distinct remark is measured once.
        if (!remark.isEmpty() && std::find(remarks.begin(), remarks.end(), remark) == remarks.end()) {
            remarks.push_back(remark);
            remarksWidth = wider(remarksWidth, remark);
        }
    }
    x += std::min(remarksWidth + kPad, kRemarksColumn);
    plan.bounds.push_back(x);
    const double space = page.RightEdge() - kLeftMargin;
    const double width = plan.Width();
    // A plan wider than the space shrinks about the left margin. With a 200 mm plan and 180 mm of
    // space, every bound moves to 90 % of its distance from kLeftMargin, and only one block fits.
    if (width > space) {
        // Wider than the page: narrowed in proportion, cells cut to fit.
        const double scale = space / width;
        for (double &b : plan.bounds)
            b = kLeftMargin + (b - kLeftMargin) * scale;
        plan.blocks = 1;
    } else {
        // Otherwise copies of the columns sit side by side, as many as fit with kListBlockGap
        // between them, from 1 to 3. With a 5 mm gap, a 55 mm plan on 180 mm gives floor(185 / 60)
        // = 3.
        plan.blocks = std::clamp(static_cast<int>(std::floor((space + kListBlockGap) / (width + kListBlockGap))), 1, 3);
    }
    // The pitch puts the last block flush with the right edge: two 80 mm blocks on 180 mm start
    // 100 mm apart.
    plan.blockPitch = plan.blocks > 1 ? (space - width) / (plan.blocks - 1) : 0;
    return plan;
}

int EstimateListPages(const PageGeometry &page, const ListPlan &plan, int records, int infoLines)
{
    // The first page holds what the information block and its gap leave (the block may run
    // over pages of its own); the table starts on the next page when not two rows fit.
    double y = kTopMargin + std::max(0, infoLines) * page.lineHeight;
    int pages = 1;
    const double perPage = std::max(1.0, std::floor((page.BottomEdge() - kTopMargin) / page.lineHeight));
    // Information lines that overflow are taken off a full page at a time until y lies on the last
    // information page.
    while (y > page.BottomEdge()) {
        y -= perPage * page.lineHeight;
        ++pages;
    }
    y += kBlockGap;
    if (y + 2 * plan.rowHeight >= page.BottomEdge()) {
        ++pages;
        y = kTopMargin;
    }
    // The first table page takes blocks times the rows below y, and each later page takes a full
    // page of rows in every block. RowsBelow already leaves out each block's header row.
    int left = std::max(0, records) - plan.blocks * plan.RowsBelow(y, page);
    const int full = plan.blocks * plan.RowsBelow(kTopMargin, page);
    while (left > 0) {
        ++pages;
        left -= full;
    }
    return pages;
}

int EstimatePages(const PageGeometry &page, int records, int infoLines)
{
    const int rows = std::max(0, records) + std::max(0, infoLines);
    // A rougher count that treats each information line as one row: 120 records and 10 lines at 50
    // rows per page give 130 / 50 + 1 = 3 pages.
    return rows / page.RowsPerPage() + 1;
}

QString BuildStatisticsText(const Class_AllData &data, int from, int to)
{
    const auto &lang = Lang();
    from = std::max(from, 1);
    to = std::min(to, data.size());
    QString text;
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const auto series = data.DataValue(i);
        text += QStringLiteral("\n\n\n") + series->SUB_DATA_KIND().DisplayTitle();
        // An empty range prints each series' title with no figures.
        if (from > to)
            continue;
        const QString format = series->DigitFormat();
        // Missing values take no part: the first value that is not missing starts the scan.
        int maxAt = 0;
        int minAt = 0;
        double maxValue = 0;
        double minValue = 0;
        double sum = 0;
        int count = 0;
        for (int r = from; r <= to; ++r) {
            const double v = series->ConvertedValue(r);
            if (IsMissingValue(v))
                continue;
            // The first present value seeds both extremes and their record numbers. count includes
            // only present values, so the mean divides by those alone.
            if (count++ == 0) {
                maxValue = minValue = v;
                maxAt = minAt = r;
            }
            // Strict comparisons: a later equal value keeps the earlier record.
            if (v > maxValue) {
                maxValue = v;
                maxAt = r;
            }
            if (v < minValue) {
                minValue = v;
                minAt = r;
            }
            sum += v;
        }
        if (count == 0)
            continue;
        const double mean = sum / count;
        // Each extreme is printed with the date of the record that first reached it.
        text += u'\n' + lang.LANG_0001() + u' ' + FormatNumber(maxValue, format) + QStringLiteral(" - ") +
                DateText(data.RecDate->ConvertedValue(maxAt)) + u' ';
        text += u'\n' + lang.LANG_0002() + u' ' + FormatNumber(minValue, format) + QStringLiteral(" - ") +
                DateText(data.RecDate->ConvertedValue(minAt)) + u' ';
        text += u'\n' + lang.LANG_0003() + u' ' + FormatNumber(mean, format);
        for (const QString &line : LimitStatisticsLines(data, i, from, to))
            text += u'\n' + line;
    }
    return text;
}

QStringList LimitStatisticsLines(const Class_AllData &data, int index, int from, int to)
{
    const auto series = data.DataValue(index);
    if (!series)
        return {};
    const SeriesLimits limits = LoadSeriesLimits(series->SUB_DATA_KIND());
    const bool temperature = IsTemperatureKind(series->SUB_DATA_KIND().value_());
    // A series that is neither of temperature kind nor limited contributes nothing. Otherwise the
    // MKT row is kept, and when any limit is set so are the rows from Upper on, each only when it
    // has a value.
    if (!temperature && !limits.Any())
        return {};
    const SeriesStatistics s = ComputeSeriesStatistics(data, index, limits, LoadActivationEnergy(), from, to);
    QStringList lines;
    for (const StatisticsRow &row : StatisticsRows(s, data, index)) {
        const bool wanted = row.item == StatisticsRow::Mkt || (limits.Any() && row.item >= StatisticsRow::Upper);
        if (wanted && !row.value.isEmpty())
            lines << QStringLiteral("   ") + row.label + u' ' + row.value;
    }
    return lines;
}

QString BuildInfoText(const Class_AllData &data, PrintKind kind, int from, int to)
{
    const auto &lang = Lang();
    const Class_HardStatus &status = data.HardStatus;
    QString text = data.GetDataFormCaption() + u'\n';
    text += u'\n' + lang.INFOMATION_RECOGNITION_NAME() + u' ' + status.INFOMATION_RECOGNITION_NAME() + u'\n';
    // The period the data covers, as the data window's information panel gives it.
    text += u'\n' + lang.INFOMATION_REC_HEAD_DATE() + u' ' + data.INFOMATION_REC_HEAD_DATE();
    text += u'\n' + lang.INFOMATION_REC_END_DATE() + u' ' + data.INFOMATION_REC_END_DATE();
    text += u'\n' + lang.INFOMATION_REC_INTERVAL() + u' ' + status.INFOMATION_REC_INTERVAL();
    text += u'\n' + lang.INFOMATION_REC_POINT() + u' ' + data.INFOMATION_REC_POINT();
    if (kind == PrintKind::List) {
        // The part of it the list prints.
        const int first = std::max(from, 1);
        const int last = std::min(to, data.size());
        // The range line appears only for a non-empty clamped range and gives both ends' numbers
        // and dates and the count; records 5 to 14 give 10.
        if (first <= last)
            text += u'\n' + lang.INFOMATION_PRINT_RANGE() + u' ' + QString::number(first) + QStringLiteral(" - ") +
                    DateText(data.RecDate->ConvertedValue(first)) + u' ' + lang.Lang_RANGE_TO() + u' '  + QString::number(last) +
                    QStringLiteral(" - ") + DateText(data.RecDate->ConvertedValue(last)) + QStringLiteral(" (") +
                    QString::number(last - first + 1) + lang.Lang_POINT() + u')';
    }
    text += u'\n';
    text += u'\n' + lang.INFOMATION_NAME() + u' ' + status.HARDSTAT_MODEL.HARDSTAT_NAME();
    text += u'\n' + lang.INFOMATION_VERSION() + u' ' + status.INFOMATION_VERSION();
    // The scaling in force, as the saved file notes it: the printed values are scaled ones.
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const auto series = data.DataValue(i);
        const QString note = ScalingNoteText(series->SUB_DATA_KIND().ScalingValue.get());
        if (!note.isEmpty())
            text += u'\n' + series->SUB_DATA_KIND().DisplayTitle() + u' ' + note;
    }
    if (kind == PrintKind::List) {
        text += BuildStatisticsText(data, from, to);
    } else {
        // The graph printout has no per-series statistics; the limits and the MKT of the
        // whole set still belong to its information.
        for (int i = 1; i <= data.DataValueCount(); ++i) {
            // The graph printout's limit lines always cover records 1 to data.size(), whatever
            // range was asked for.
            const QStringList lines = LimitStatisticsLines(data, i, 1, data.size());
            if (!lines.isEmpty())
                text += QStringLiteral("\n\n") + data.DataValue(i)->SUB_DATA_KIND().DisplayTitle() + u'\n' + lines.join(u'\n');
        }
    }
    return text;
}

QString FitTextToWidth(const QString &text, double width, const QFontMetricsF &metrics, double unitsPerMm)
{
    const double limit = width * unitsPerMm;
    // Text already narrower than the limit is returned whole; the limit is compared in device
    // units.
    if (text.isEmpty() || metrics.horizontalAdvance(text) < limit)
        return text;
    // Binary search for the longest prefix below the limit; at least one character.
    int lo = 1;
    int hi = static_cast<int>(text.size()) - 1;
    int best = 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) < limit) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Never split a surrogate pair.
    if (best < text.size() && text.at(best).isLowSurrogate() && best > 1)
        --best;
    return text.left(best);
}

// ---- PrintJob ---------------------------------------------------------------------

PrintJob::PrintJob(QPagedPaintDevice *device, PrintCallbacks callbacks)
    : device_(device), callbacks_(std::move(callbacks))
{
}

PrintJob::~PrintJob()
{
    // A job abandoned before End leaves no painter active on the device.
    if (painter_.isActive())
        painter_.end();
}

bool PrintJob::Begin()
{
    // A null device, or one the painter cannot open, marks the job failed from the start, so every
    // later call does nothing.
    if (!device_ || !painter_.begin(device_)) {
        failed_ = true;
        return false;
    }
    geometry_ = MeasurePage(device_);
    unitsX_ = device_->logicalDpiX() / kMmPerInch;
    unitsY_ = device_->logicalDpiY() / kMmPerInch;
    font_ = PrintFont();
    painter_.setFont(font_);
    metrics_ = std::make_unique<QFontMetricsF>(font_, device_);
    QPen pen(Qt::black);
    // The pen width is converted from millimetres through the Y scale.
    pen.setWidthF(Y(kRuleWidth));
    painter_.setPen(pen);
    // The test print: one blank at the top margin.
    painter_.drawText(QPointF(X(kLeftMargin), Y(kTopMargin) + metrics_->ascent()), QStringLiteral(" "));
    y_ = kTopMargin;
    page_ = 1;
    return true;
}

bool PrintJob::NewPage()
{
    if (failed_)
        return false;
    // A page the device refuses fails the whole job; y and the content flag are reset only on
    // success.
    if (!device_->newPage()) {
        failed_ = true;
        return false;
    }
    ++page_;
    y_ = kTopMargin;
    pageHasContent_ = false;
    return true;
}

void PrintJob::Progress(int percent)
{
    // Percentages outside 0 to 100, as from a low page estimate, are clamped.
    if (callbacks_.progress)
        callbacks_.progress(std::clamp(percent, 0, 100));
}

void PrintJob::Events()
{
    if (callbacks_.pendingEvents)
        callbacks_.pendingEvents();
    // Cancellation is asked only while the job still runs, and it counts as failure so every later
    // step stops; End then withdraws a printer job.
    if (!failed_ && callbacks_.cancelled && callbacks_.cancelled()) {
        cancelled_ = true;
        failed_ = true;
    }
}

void PrintJob::PrintInfo(const QStringList &lines, bool numberPages)
{
    for (const QString &line : lines) {
        if (failed_)
            return;
        // A block longer than the page continues on the next one.
        if (y_ + geometry_.lineHeight > geometry_.BottomEdge() && y_ > kTopMargin) {
            // PageNumber(0) stamps the page without moving the progress.
            if (numberPages)
                PageNumber(0);
            if (!NewPage())
                return;
        }
        // Empty lines take their height but draw nothing.
        if (!line.isEmpty())
            painter_.drawText(QPointF(X(kLeftMargin), Y(y_) + metrics_->ascent()), line);
        pageHasContent_ = true;
        y_ += geometry_.lineHeight;
    }
}

void PrintJob::RuleAt(double y, double left, double right)
{
    painter_.drawLine(QPointF(X(left), Y(y)), QPointF(X(right), Y(y)));
}

void PrintJob::RowRules(const std::vector<double> &bounds, double top, double height)
{
    for (double b : bounds)
        painter_.drawLine(QPointF(X(b), Y(top)), QPointF(X(b), Y(top + height)));
}

void PrintJob::Cells(const std::vector<double> &bounds, const QStringList &cells, double top, double height,
                     const QFontMetricsF &metrics, const std::vector<bool> &rightAligned)
{
    // Text centred vertically in the row, just inside its column: from the left boundary, or
    // for numbers (as in the list on screen) up to the right one.
    const double baseline = Y(top) + (Y(height) - metrics.height()) / 2 + metrics.ascent();
    // Cells beyond the last column boundary are dropped, and a row with fewer cells leaves the
    // remaining columns blank.
    for (int c = 0; c < cells.size() && c + 1 < static_cast<int>(bounds.size()); ++c) {
        const double left = bounds[static_cast<std::size_t>(c)] + kListCellInset;
        const double right = bounds[static_cast<std::size_t>(c) + 1] - kListCellInset;
        const QString text = FitTextToWidth(cells.at(c), right - left, metrics, unitsX_);
        if (text.isEmpty())
            continue;
        // A missing rightAligned entry means left alignment, as for header rows, which pass none.
        const bool alignRight = static_cast<std::size_t>(c) < rightAligned.size() && rightAligned[static_cast<std::size_t>(c)];
        const double x = alignRight ? X(right) - metrics.horizontalAdvance(text) : X(left);
        painter_.drawText(QPointF(x, baseline), text);
    }
}

void PrintJob::HeaderRow(const std::vector<double> &bounds, const QStringList &titles, double top, double height)
{
    // Measures with the painter's current font, which is the list font while PrintList runs.
    const QFontMetricsF metrics(painter_.font(), device_);
    RuleAt(top, bounds.front(), bounds.back());
    Cells(bounds, titles, top, height, metrics);
    RowRules(bounds, top, height);
    RuleAt(top + height, bounds.front(), bounds.back());
}

void PrintJob::PageNumber(int estimatedPages)
{
    const QString text = QString::number(page_);
    const double width = metrics_->horizontalAdvance(text);
    // Centred across the printable width and in the band between the bottom edge and the foot of
    // the page.
    const double centreX = X((kLeftMargin + geometry_.RightEdge()) / 2);
    const double centreY = Y((geometry_.BottomEdge() + geometry_.pageHeight) / 2);
    // Drawn in the main print font, after which the caller's font is put back.
    const QFont current = painter_.font();
    painter_.setFont(font_);
    painter_.drawText(QPointF(centreX - width / 2, centreY - metrics_->height() / 2 + metrics_->ascent()), text);
    painter_.setFont(current);
    // Progress is pages done over the estimate: page 3 of 8 gives 37.5 + 0.5, truncated to 38.
    if (estimatedPages > 0)
        Progress(static_cast<int>(100.0 * page_ / estimatedPages + 0.5));
}

void PrintJob::PrintList(const Class_AllData &data, int from, int to, int estimatedPages)
{
    if (failed_)
        return;
    from = std::max(from, 1);
    to = std::min(to, data.size());
    const int seriesCount = data.DataValueCount();
    const ListPlan plan = PlanList(geometry_, data, from, to);
    const double rowH = plan.rowHeight;
    const auto &lang = Lang();
    QStringList titles{lang.Lang_REC_NUMBER_NAME(), lang.Lang_REC_DATE_NAME()};
    std::vector<QString> formats;
    for (int i = 1; i <= seriesCount; ++i) {
        titles << data.DataValue(i)->SUB_DATA_KIND().DisplayTitle();
        formats.push_back(data.DataValue(i)->DigitFormat());
    }
    titles << lang.Lang_REMARKS_NAME();
    // The record number and the values are right-aligned; the titles, dates and remarks not.
    std::vector<bool> numbers(static_cast<std::size_t>(seriesCount) + 3, true);
    numbers[1] = false;
    numbers.back() = false;

    const QFont listFont = ListFont();
    painter_.setFont(listFont);
    const QFontMetricsF metrics(listFont, device_);

    // The header and at least one record go together: a table that would start too near the
    // bottom edge (after a long information block) starts on the next page.
    if (y_ + 2 * rowH >= geometry_.BottomEdge() && y_ > kTopMargin) {
        PageNumber(estimatedPages);
        if (!NewPage())
            return;
    }
    // Rows run down one block, then down the next beside it, from the same top.
    double top = y_;
    int block = 0;
    std::vector<double> bounds = plan.bounds;
    // Each block takes the plan's bounds shifted by its pitch and starts with its own header at
    // the shared top.
    auto startBlock = [&] {
        bounds = plan.bounds;
        for (double &b : bounds)
            b += block * plan.blockPitch;
        HeaderRow(bounds, titles, top, rowH);
        y_ = top + rowH;
    };
    startBlock();
    QStringList cells;
    for (int r = from; r <= to; ++r) {
        // A row that would reach the bottom edge moves to the next block; after the last block a
        // new page starts, with block 0 at the top margin.
        if (y_ + rowH >= geometry_.BottomEdge() + 1e-9) {
            if (++block >= plan.blocks) {
                PageNumber(estimatedPages);
                if (!NewPage())
                    return;
                block = 0;
                top = kTopMargin;
            }
            startBlock();
        }
        cells.clear();
        cells << QString::number(r) << DateText(data.RecDate->ConvertedValue(r));
        for (int i = 1; i <= seriesCount; ++i) {
            const Class_OneData &series = *data.DataValue(i);
            // Missing values print as blank cells.
            cells << (series.IsMissing(r) ? QString()
                                          : FormatNumber(series.ConvertedValue(r), formats[static_cast<std::size_t>(i - 1)]));
        }
        cells << data.Reference(r);
        Cells(bounds, cells, y_, rowH, metrics, numbers);
        RowRules(bounds, y_, rowH);
        y_ += rowH;
        RuleAt(y_, bounds.front(), bounds.back());
        // Every 100 records the caller's event hook runs and cancellation is checked; a cancelled
        // job stops in the middle of a page.
        if ((r - from + 1) % 100 == 0) {
            Events();
            if (failed_)
                return;
        }
    }
    painter_.setFont(font_);
    // A one-page printout carries no page number.
    if (page_ > 1)
        PageNumber(estimatedPages);
    Progress(100);
}

void PrintJob::PrintGraphs(const std::vector<GraphStrip> &strips)
{
    if (failed_)
        return;
    Progress(0);
    int total = 0;
    // total counts the strips that have a painter and is the denominator of the progress.
    for (const GraphStrip &strip : strips)
        total += strip.paint ? 1 : 0;
    int done = 0;
    const double areaWidth = geometry_.RightEdge() - kLeftMargin;
    for (const GraphStrip &strip : strips) {
        if (!strip.paint || strip.sizeMm.isEmpty())
            continue;
        Events();
        if (failed_)
            return;
        // The strip's physical size on screen.
        double w = strip.sizeMm.width();
        double h = strip.sizeMm.height();
        // A strip that would pass the bottom edge starts a new page, unless nothing is on
        // this page yet; one larger than the space left then is scaled down, proportions kept.
        if (y_ + h > geometry_.BottomEdge() + 1e-9 && pageHasContent_ && !NewPage())
            return;
        // The scale never enlarges: a strip 250 mm wide on 180 mm is drawn at 0.72, and its height
        // is scaled alike.
        const double scale = std::min({1.0, areaWidth / w, (geometry_.BottomEdge() - y_) / h});
        w *= scale;
        h *= scale;
        // X and Y convert millimetres to device units, here for the size as well as the position.
        const QRectF target(X(kLeftMargin), Y(y_), X(w), Y(h));
        strip.paint(painter_, target);
        painter_.save();
        painter_.setBrush(Qt::NoBrush);
        // A frame is drawn around each strip after it is painted, with no fill so the graph stays
        // visible.
        painter_.drawRect(target);
        painter_.restore();
        y_ += h + kBlockGap;
        pageHasContent_ = true;
        ++done;
        Progress(static_cast<int>(100.0 * done / total + 0.5));
    }
}

bool PrintJob::End()
{
    // A cancelled job is withdrawn from the printer, not sent half-printed.
    if (cancelled_ && painter_.isActive())
        if (auto *printer = dynamic_cast<QPrinter *>(device_))
            printer->abort();
    // A painter that fails to end fails the job.
    if (painter_.isActive() && !painter_.end())
        failed_ = true;
    return !failed_;
}

// ---- Whole documents ------------------------------------------------------------------

bool PrintDocument(QPagedPaintDevice *device, const Class_AllData &data, const PrintRequest &request,
                   const PrintCallbacks &callbacks)
{
    PrintJob job(device, callbacks);
    if (!job.Begin())
        return false;
    QStringList lines;
    if (request.printInfo)
        lines = request.infoText.split(u'\n');
    if (request.printInfo)
        job.PrintInfo(lines, request.kind == PrintKind::List);
    // The gap is added even when no information is printed.
    job.Advance(kBlockGap);
    if (request.kind == PrintKind::List) {
        // Records in the clamped range, 0 for an empty one: from 5 to 14 gives 10.
        const int records = std::max(0, std::min(request.to, data.size()) - std::max(request.from, 1) + 1);
        const ListPlan plan = PlanList(job.Geometry(), data, request.from, request.to);
        job.PrintList(data, request.from, request.to,
                      EstimateListPages(job.Geometry(), plan, records, request.printInfo ? static_cast<int>(lines.size()) : 0));
    } else {
        job.PrintGraphs(request.graphStrips);
    }
    return job.End();
}

QString PrintCancelledReason()
{
    return QStringLiteral("cancelled");
}

QString WithPdfExtension(const QString &path)
{
    // A path naming a directory is returned unchanged.
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) || QFileInfo(path).isDir()
               ? path
               : path + QStringLiteral(".pdf");
}

bool PrintToPdfFile(const QString &path, const Class_AllData &data, const PrintRequest &request,
                    const PrintCallbacks &callbacks, QString *reason)
{
    bool cancelled = false;
    PrintCallbacks watched = callbacks;
    const auto asked = callbacks.cancelled;
    // Wraps the caller's cancel test to remember whether it answered yes, so a failure caused by
    // cancelling reports PrintCancelledReason instead of the writer's reason.
    watched.cancelled = [&cancelled, asked] { return cancelled = asked && asked(); };
    QString why;
    const bool printed = PrintPagesToPdfFile(
        path, data.GetDataFormCaption(),
        [&](QPagedPaintDevice *device) { return PrintDocument(device, data, request, watched); }, &why);
    if (!printed && reason)
        *reason = cancelled ? PrintCancelledReason() : why;
    return printed;
}

PageGeometry PdfPageGeometry()
{
    // Measures a PDF writer over an in-memory buffer, set up exactly as for the PDF output,
    // without touching any file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    PreparePdfWriter(writer);
    return MeasurePage(&writer);
}

void PrintJob::PrintTable(const std::vector<double> &widthsMm, const QStringList &titles,
                          const std::vector<QStringList> &rows, const std::vector<bool> &rightAligned)
{
    if (failed_)
        return;
    double total = 0;
    for (double w : widthsMm)
        total += w;
    const double space = geometry_.RightEdge() - kLeftMargin;
    // Widths shrink together only when their sum exceeds the space; a narrower table keeps its
    // millimetres.
    const double scale = total > space && total > 0 ? space / total : 1.0;
    std::vector<double> bounds{kLeftMargin};
    for (double w : widthsMm)
        bounds.push_back(bounds.back() + w * scale);
    // The header and at least one row go together.
    if (y_ + 2 * geometry_.rowHeight >= geometry_.BottomEdge() && y_ > kTopMargin && !NewPage())
        return;
    const double rowH = geometry_.rowHeight;
    const QFontMetricsF metrics(painter_.font(), device_);
    HeaderRow(bounds, titles, y_, rowH);
    y_ += rowH;
    for (const QStringList &row : rows) {
        // Each new page repeats the header row before the next row is drawn.
        if (y_ + rowH >= geometry_.BottomEdge()) {
            if (!NewPage())
                return;
            HeaderRow(bounds, titles, y_, rowH);
            y_ += rowH;
        }
        Cells(bounds, row, y_, rowH, metrics, rightAligned);
        RowRules(bounds, y_, rowH);
        y_ += rowH;
        RuleAt(y_, bounds.front(), bounds.back());
    }
    pageHasContent_ = true;
}

bool PrintPagesToPdfFile(const QString &path, const QString &title, const std::function<bool(QPagedPaintDevice *)> &print,
                         QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Problems with the path are reported before any file is opened.
    const QString problem = DataFileWriteProblem(path);
    if (!problem.isEmpty())
        return fail(problem);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    bool printed = false;
    {
        // The writer goes out of scope before the file's error state is checked or committed.
        QPdfWriter writer(&file);
        PreparePdfWriter(writer);
        writer.setTitle(title);
        printed = print(&writer);
    }
    if (!printed || file.error() != QFileDevice::NoError) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                                  : QStringLiteral("the document could not be drawn");
        // Nothing is committed, so a failed print leaves the target path untouched and no partial
        // PDF.
        file.cancelWriting();
        return fail(why);
    }
    // The commit moves the finished file into place, and its failure is reported like any other.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace printing
