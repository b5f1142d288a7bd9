#pragma once
// The page layout of the printouts (information block, record list, graph pictures) on any
// paged paint device: a printer, or a PDF writer. No widget code here: the print dialog and
// vn480ctl both print through this one module.
//
// Every length is in millimetres; positions are converted to device units only when drawn,
// so the 10.5-point text keeps its physical size on every resolution.

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Class_AllData;
class QPagedPaintDevice;
class QPaintDevice;

namespace printing {

// Layout constants (millimetres).
inline constexpr double kLeftMargin = 20;
inline constexpr double kRightMargin = 20;
inline constexpr double kTopMargin = 20;
inline constexpr double kBottomMargin = 20;
inline constexpr double kNumberColumn = 20;
inline constexpr double kDateColumn = 45;
inline constexpr double kValueColumn = 27;
inline constexpr double kRemarksColumn = 45;
inline constexpr double kBlockGap = 5;
inline constexpr double kFontPoints = 10.5;

// Which printout: the graph pictures or the record list.
enum class PrintKind { Graph = 1, List = 2 };

// The printed text font: the user-interface font at 10.5 points.
QFont PrintFont();

// The record list's text: smaller than the information block, so that a page holds two
// blocks of rows side by side and about 70 rows in each.
inline constexpr double kListFontPoints = 7;
// The space between two blocks of list columns on a page.
inline constexpr double kListBlockGap = 4;
// The space between a list cell's text and its column's rules.
inline constexpr double kListCellInset = 0.7;
QFont ListFont();

// The page geometry of one device: its printable area and the text's line and row heights.
struct PageGeometry {
    double pageWidth = 210;   // printable width
    double pageHeight = 297;  // printable height
    double lineHeight = 5;    // printed height of "A"
    double rowHeight = 6.5;   // 1.3 x lineHeight
    double listRowHeight = 4.6; // 1.3 x the list text's height
    // The printed width (mm) of a text in the list's font; without a device, 2 mm a character.
    std::function<double(const QString &)> listTextWidth;
    double RightEdge() const { return pageWidth - kRightMargin; }
    double BottomEdge() const { return pageHeight - kBottomMargin; }
    // Whole table rows between the margins, less one for the header (at least 1).
    int RowsPerPage() const;
    double ListTextWidth(const QString &text) const
    {
        return listTextWidth ? listTextWidth(text) : 2.0 * static_cast<double>(text.size());
    }
};
PageGeometry MeasurePage(QPaintDevice *device);

// The estimate of the single-column table at the information block's size: records plus
// information lines, per page, + 1.
int EstimatePages(const PageGeometry &page, int records, int infoLines);

// How the record list is laid out: the column boundaries of its first block (from the left
// margin) and how many blocks stand side by side, rows running down the first block, then
// down the next, before the page turns.
struct ListPlan {
    std::vector<double> bounds;
    int blocks = 1;
    double blockPitch = 0; // from one block's left edge to the next one's
    double rowHeight = 4.6;
    double Width() const { return bounds.empty() ? 0 : bounds.back() - bounds.front(); }
    // Record rows of one block whose header starts at y (at least 1).
    int RowsBelow(double y, const PageGeometry &page) const;
};
// Columns as wide as the titles and the widest values of records from..to need; as many
// blocks as fit between the margins (at most three).
ListPlan PlanList(const PageGeometry &page, const Class_AllData &data, int from, int to);
// The pages the list printout of `records` records takes after `infoLines` lines of
// information (the dialog's estimate).
int EstimateListPages(const PageGeometry &page, const ListPlan &plan, int records, int infoLines);

// The information block: caption, recognition name, model and firmware; for the list
// printout followed by each series' statistics over records from..to (1-based, inclusive).
QString BuildInfoText(const Class_AllData &data, PrintKind kind, int from, int to);
QString BuildStatisticsText(const Class_AllData &data, int from, int to);
// The printed lines of series `index` beyond the highest, lowest and mean: its MKT (a
// temperature) and, where its kind has limits, the limits with the records beyond them and
// the share within, over records from..to, in the texts of the window's statistics tab.
QStringList LimitStatisticsLines(const Class_AllData &data, int index, int from, int to);

// The longest prefix of `text` narrower than `width` mm in the metrics; never empty when the
// text is not.
QString FitTextToWidth(const QString &text, double width, const QFontMetricsF &metrics, double unitsPerMm);

// A graph strip the printout draws: its size on paper, and how to paint it into a rectangle
// of the device (in the device's pixels). An entry without `paint` is a hidden series.
struct GraphStrip {
    QSizeF sizeMm;
    std::function<void(QPainter &, const QRectF &)> paint;
};

// What to print.
struct PrintRequest {
    PrintKind kind = PrintKind::List;
    bool printInfo = true;
    QString infoText;
    int from = 1; // list range, 1-based, inclusive
    int to = 0;
    // One strip per value series, in series order.
    std::vector<GraphStrip> graphStrips;
};

// Callbacks while printing: the progress in percent, and a chance to run pending events
// (every 100 records, before each picture). `cancelled` is asked right after them: true ends
// the run as a failure, and a printer's job is aborted rather than sent.
struct PrintCallbacks {
    std::function<void(int percent)> progress;
    std::function<void()> pendingEvents;
    std::function<bool()> cancelled;
};

// One print run on a paged device. Begin() does the test print; every later step checks
// the device and the run stops at the first failure.
class PrintJob
{
public:
    explicit PrintJob(QPagedPaintDevice *device, PrintCallbacks callbacks = {});
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // Starts the document and prints one blank; false when the device refuses it.
    bool Begin();
    // Information lines from the current position, continuing on new pages as needed
    // (numbered pages for the list printout, whose pages all carry numbers once it has two).
    void PrintInfo(const QStringList &lines, bool numberPages);
    // Moves the current position down.
    void Advance(double mm) { y_ += mm; }
    // The ruled table of records from..to, with page numbers when it takes more than a page.
    void PrintList(const Class_AllData &data, int from, int to, int estimatedPages);
    // The strips one below the other, framed; a strip that would pass the bottom edge
    // starts a new page, one larger than the page is scaled down.
    void PrintGraphs(const std::vector<GraphStrip> &strips);
    // A ruled table of text with columns `widthsMm` wide from the left margin (scaled down to
    // the page when wider), its header repeated on every page it continues on.
    void PrintTable(const std::vector<double> &widthsMm, const QStringList &titles, const std::vector<QStringList> &rows,
                    const std::vector<bool> &rightAligned = {});
    // Ends the document; false when any step failed.
    bool End();

    bool Failed() const { return failed_; }
    int PageCount() const { return page_; }
    double CurrentY() const { return y_; }
    const PageGeometry &Geometry() const { return geometry_; }

private:
    double X(double mm) const { return mm * unitsX_; }
    double Y(double mm) const { return mm * unitsY_; }
    bool NewPage();
    void RuleAt(double y, double left, double right);
    void RowRules(const std::vector<double> &bounds, double top, double height);
    void HeaderRow(const std::vector<double> &bounds, const QStringList &titles, double top, double height);
    void Cells(const std::vector<double> &bounds, const QStringList &cells, double top, double height,
               const QFontMetricsF &metrics, const std::vector<bool> &rightAligned = {});
    void PageNumber(int estimatedPages);
    void Progress(int percent);
    void Events();

    QPagedPaintDevice *device_;
    PrintCallbacks callbacks_;
    QPainter painter_;
    PageGeometry geometry_;
    QFont font_;
    std::unique_ptr<QFontMetricsF> metrics_;
    double unitsX_ = 1;
    double unitsY_ = 1;
    double y_ = kTopMargin;
    int page_ = 1;
    bool pageHasContent_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
};

// The whole printout on a device: information block (when asked), the gap, then the list or
// the pictures. False when the device refused the test print or failed later.
bool PrintDocument(QPagedPaintDevice *device, const Class_AllData &data, const PrintRequest &request,
                   const PrintCallbacks &callbacks = {});

// The name a PDF file is written under: ".pdf" (in any case) is appended when the name lacks
// it; a folder stays what it is, for the writer to refuse.
QString WithPdfExtension(const QString &path);
// The same to a PDF file on A4 paper. The document is written to a temporary file in the
// target's folder and renamed over `path` only when complete; on failure (a cancel included)
// nothing is left, and `reason` says why: the folder is missing, permission denied, the disk
// is full, "cancelled".
bool PrintToPdfFile(const QString &path, const Class_AllData &data, const PrintRequest &request,
                    const PrintCallbacks &callbacks = {}, QString *reason = nullptr);
// The reason PrintToPdfFile gives for a cancelled run.
QString PrintCancelledReason();

// Any printout to a PDF file on A4 paper, written as PrintToPdfFile writes: `print` draws on
// the writer and says whether it succeeded.
bool PrintPagesToPdfFile(const QString &path, const QString &title, const std::function<bool(QPagedPaintDevice *)> &print,
                         QString *reason = nullptr);

// The geometry a PDF printout on A4 paper would have (for the dialog's page estimate).
PageGeometry PdfPageGeometry();

} // namespace printing
