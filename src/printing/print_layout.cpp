#include "printing/print_layout.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "views/ui_metrics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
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

// Column boundaries of the list: left edge, after 番号, after 日時, after each series, after 備考.
// A table wider than the space between the margins (three series on A4) is narrowed in
// proportion, so the remarks column is not cut off at the paper's edge.
std::vector<double> ColumnBounds(int seriesCount, double rightEdge)
{
    const double natural = kNumberColumn + kDateColumn + kValueColumn * seriesCount + kRemarksColumn;
    const double space = rightEdge - kLeftMargin;
    const double scale = space > 0 && natural > space ? space / natural : 1.0;
    std::vector<double> b;
    double x = kLeftMargin;
    b.push_back(x);
    x += kNumberColumn * scale;
    b.push_back(x);
    x += kDateColumn * scale;
    b.push_back(x);
    for (int i = 0; i < seriesCount; ++i) {
        x += kValueColumn * scale;
        b.push_back(x);
    }
    x += kRemarksColumn * scale;
    b.push_back(x);
    return b;
}

// Draws a line of text in runs of Latin letters, of other ASCII (digits, signs, blanks) and of
// the remaining characters. Shaped together with letters or Japanese text, the digits of the
// Japanese font take substituted glyphs that PDF readers cannot map back to characters (they
// vanish from copied or searched text); shaped on their own they keep their plain glyphs.
// The printed result looks the same.
int RunClass(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return 2;
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ? 0 : 1;
}

void DrawTextRuns(QPainter &painter, const QFontMetricsF &metrics, QPointF at, const QString &text)
{
    qsizetype start = 0;
    double x = at.x();
    while (start < text.size()) {
        const int kind = RunClass(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && RunClass(text.at(end)) == kind)
            ++end;
        const QString run = text.mid(start, end - start);
        painter.drawText(QPointF(x, at.y()), run);
        x += metrics.horizontalAdvance(run);
        start = end;
    }
}

void PreparePdfWriter(QPdfWriter &writer)
{
    writer.setResolution(kPdfResolution);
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
    g.lineHeight = metrics.height() * kMmPerInch / dpiY;
    g.rowHeight = 1.3 * g.lineHeight;
    return g;
}

int EstimatePages(const PageGeometry &page, int records, int infoLines)
{
    const int rows = std::max(0, records) + std::max(0, infoLines);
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
        text += QStringLiteral("\n\n\n") + series->SUB_DATA_KIND().title_();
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
        text += u'\n' + lang.LANG_0001() + u' ' + FormatNumber(maxValue, format) + QStringLiteral(" - ") +
                DateText(data.RecDate->ConvertedValue(maxAt)) + u' ';
        text += u'\n' + lang.LANG_0002() + u' ' + FormatNumber(minValue, format) + QStringLiteral(" - ") +
                DateText(data.RecDate->ConvertedValue(minAt)) + u' ';
        text += u'\n' + lang.LANG_0003() + u' ' + FormatNumber(mean, format);
    }
    return text;
}

QString BuildInfoText(const Class_AllData &data, PrintKind kind, int from, int to)
{
    const auto &lang = Lang();
    const Class_HardStatus &status = data.HardStatus;
    QString text = data.GetDataFormCaption() + u'\n';
    text += u'\n' + lang.INFOMATION_RECOGNITION_NAME() + u' ' + status.INFOMATION_RECOGNITION_NAME() + u'\n';
    text += u'\n' + lang.INFOMATION_NAME() + u' ' + status.HARDSTAT_MODEL.HARDSTAT_NAME();
    text += u'\n' + lang.INFOMATION_VERSION() + u' ' + status.INFOMATION_VERSION();
    if (kind == PrintKind::List)
        text += BuildStatisticsText(data, from, to);
    return text;
}

QString FitTextToWidth(const QString &text, double width, const QFontMetricsF &metrics, double unitsPerMm)
{
    const double limit = width * unitsPerMm;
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
    if (painter_.isActive())
        painter_.end();
}

bool PrintJob::Begin()
{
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
    if (callbacks_.progress)
        callbacks_.progress(std::clamp(percent, 0, 100));
}

void PrintJob::Events()
{
    if (callbacks_.pendingEvents)
        callbacks_.pendingEvents();
}

void PrintJob::PrintInfo(const QStringList &lines, bool numberPages)
{
    for (const QString &line : lines) {
        if (failed_)
            return;
        // A block longer than the page continues on the next one.
        if (y_ + geometry_.lineHeight > geometry_.BottomEdge() && y_ > kTopMargin) {
            if (numberPages)
                PageNumber(0);
            if (!NewPage())
                return;
        }
        if (!line.isEmpty())
            DrawTextRuns(painter_, *metrics_, QPointF(X(kLeftMargin), Y(y_) + metrics_->ascent()), line);
        pageHasContent_ = true;
        y_ += geometry_.lineHeight;
    }
}

void PrintJob::RuleAt(double y, double right)
{
    painter_.drawLine(QPointF(X(kLeftMargin), Y(y)), QPointF(X(right), Y(y)));
}

void PrintJob::RowRules(const std::vector<double> &bounds)
{
    for (double b : bounds)
        painter_.drawLine(QPointF(X(b), Y(y_)), QPointF(X(b), Y(y_ + geometry_.rowHeight)));
}

void PrintJob::Cells(const std::vector<double> &bounds, const QStringList &cells)
{
    // Text centred vertically in the row, 1 mm right of its column's left boundary.
    const double baseline =
        Y(y_) + (Y(geometry_.rowHeight) - metrics_->height()) / 2 + metrics_->ascent();
    for (int c = 0; c < cells.size() && c + 1 < static_cast<int>(bounds.size()); ++c) {
        const double left = bounds[static_cast<std::size_t>(c)] + 1;
        const double space = bounds[static_cast<std::size_t>(c) + 1] - left - 1;
        const QString text = FitTextToWidth(cells.at(c), space, *metrics_, unitsX_);
        if (!text.isEmpty())
            DrawTextRuns(painter_, *metrics_, QPointF(X(left), baseline), text);
    }
}

void PrintJob::HeaderRow(const std::vector<double> &bounds, const QStringList &titles)
{
    RuleAt(y_, bounds.back());
    Cells(bounds, titles);
    RowRules(bounds);
    y_ += geometry_.rowHeight;
    RuleAt(y_, bounds.back());
}

void PrintJob::PageNumber(int estimatedPages)
{
    const QString text = QString::number(page_);
    const double width = metrics_->horizontalAdvance(text);
    const double centreX = X((kLeftMargin + geometry_.RightEdge()) / 2);
    const double centreY = Y((geometry_.BottomEdge() + geometry_.pageHeight) / 2);
    painter_.drawText(QPointF(centreX - width / 2, centreY - metrics_->height() / 2 + metrics_->ascent()), text);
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
    const std::vector<double> bounds = ColumnBounds(seriesCount, geometry_.RightEdge());
    const auto &lang = Lang();
    QStringList titles{lang.Lang_REC_NUMBER_NAME(), lang.Lang_REC_DATE_NAME()};
    std::vector<QString> formats;
    for (int i = 1; i <= seriesCount; ++i) {
        titles << data.DataValue(i)->SUB_DATA_KIND().title_();
        formats.push_back(data.DataValue(i)->DigitFormat());
    }
    titles << lang.Lang_REMARKS_NAME();

    HeaderRow(bounds, titles);
    QStringList cells;
    for (int r = from; r <= to; ++r) {
        if (y_ + geometry_.rowHeight >= geometry_.BottomEdge()) {
            PageNumber(estimatedPages);
            if (!NewPage())
                return;
            HeaderRow(bounds, titles);
        }
        cells.clear();
        cells << QString::number(r) << DateText(data.RecDate->ConvertedValue(r));
        for (int i = 1; i <= seriesCount; ++i) {
            const Class_OneData &series = *data.DataValue(i);
            cells << (series.IsMissing(r) ? QString()
                                          : FormatNumber(series.ConvertedValue(r), formats[static_cast<std::size_t>(i - 1)]));
        }
        cells << data.Reference(r);
        Cells(bounds, cells);
        RowRules(bounds);
        y_ += geometry_.rowHeight;
        RuleAt(y_, bounds.back());
        if ((r - from + 1) % 100 == 0)
            Events();
    }
    // A one-page printout carries no page number.
    if (page_ > 1)
        PageNumber(estimatedPages);
    Progress(100);
}

void PrintJob::PrintGraphs(const std::vector<QImage> &images)
{
    if (failed_)
        return;
    Progress(0);
    int total = 0;
    for (const QImage &img : images)
        total += img.isNull() ? 0 : 1;
    int done = 0;
    const double areaWidth = geometry_.RightEdge() - kLeftMargin;
    for (const QImage &image : images) {
        if (image.isNull())
            continue;
        Events();
        if (failed_)
            return;
        // The picture's physical size on the screen it was taken from.
        const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
        const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
        double w = image.width() * 1000.0 / dpmX;
        double h = image.height() * 1000.0 / dpmY;
        // A picture that would pass the bottom edge starts a new page, unless nothing is on
        // this page yet; one larger than the space left then is scaled down, proportions kept.
        if (y_ + h > geometry_.BottomEdge() + 1e-9 && pageHasContent_ && !NewPage())
            return;
        const double scale = std::min({1.0, areaWidth / w, (geometry_.BottomEdge() - y_) / h});
        w *= scale;
        h *= scale;
        QImage inverted = image.convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        const QRectF target(X(kLeftMargin), Y(y_), X(w), Y(h));
        painter_.drawImage(target, inverted);
        painter_.save();
        painter_.setBrush(Qt::NoBrush);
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
    job.Advance(kBlockGap);
    if (request.kind == PrintKind::List) {
        const int records = std::max(0, std::min(request.to, data.size()) - std::max(request.from, 1) + 1);
        job.PrintList(data, request.from, request.to,
                      EstimatePages(job.Geometry(), records, request.printInfo ? static_cast<int>(lines.size()) : 0));
    } else {
        job.PrintGraphs(request.graphImages);
    }
    return job.End();
}

bool PrintToPdfFile(const QString &path, const Class_AllData &data, const PrintRequest &request,
                    const PrintCallbacks &callbacks)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool printed = false;
    {
        QPdfWriter writer(&file);
        PreparePdfWriter(writer);
        writer.setTitle(data.GetDataFormCaption());
        printed = PrintDocument(&writer, data, request, callbacks);
    }
    if (!printed) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

PageGeometry PdfPageGeometry()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    PreparePdfWriter(writer);
    return MeasurePage(&writer);
}

} // namespace printing
