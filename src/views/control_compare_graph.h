#pragma once
// The comparison window's graph: one strip per kind of series (temperature, humidity, dew
// point, any other title), one curve per logger in its own colour, on one shared time axis;
// navigation as in the data window (buttons, wheel, zoom box) and the time under the pointer.

#include "data/logger_comparison.h"
#include "views/graph_axes.h"
#include "views/strip_painter.h"

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Control_CompareGraph;

namespace compare_detail {

// A strip's drawing surface: shows its image and hands mouse events to the graph.
class CompareStrip : public QWidget
{
    Q_OBJECT
public:
    CompareStrip(Control_CompareGraph *owner, int index, QWidget *parent);
    QImage canvas;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    Control_CompareGraph *owner_;
    int index_;
};

} // namespace compare_detail

class Control_CompareGraph : public QWidget
{
    Q_OBJECT
public:
    explicit Control_CompareGraph(QWidget *parent = nullptr);
    ~Control_CompareGraph() override;

    // The loggers, in order; `compared` is the kind whose strip shows `limits`.
    void SetLoggers(const std::vector<ComparisonInput> &loggers, const ComparisonSeries &compared,
                    const SeriesLimits &limits);
    void SetLimits(const SeriesLimits &limits);
    int LoggerCount() const { return static_cast<int>(loggers_.size()); }
    // The legend's switch: a hidden logger's curves are not drawn.
    void SetLoggerShown(int logger, bool shown);
    bool LoggerShown(int logger) const;
    // The colour of logger i (0-based): distinct for every logger.
    static QColor LoggerColour(int logger, int count);

    int StripCount() const { return static_cast<int>(strips_.size()); }
    QString StripTitle(int strip) const;
    // How many curves strip `strip` draws (loggers shown that have its series).
    int CurveCount(int strip) const;
    compare_detail::CompareStrip *StripWidget(int strip) const;

    // Places the strips over the graph's height and redraws them.
    void GraphLayout();
    // Redraws every strip; the benchmark's full redraw.
    void AllDraw();

    // Navigation, as the data window's.
    void DateZoomInOperation();
    void DateZoomOutOperation();
    void DateLeftOperation();
    void DateRightOperation();
    void FitOperation();
    // Sets the shown time range (day numbers), e.g. to the comparison's period.
    void ShowPeriod(double from, double to);
    void WheelOperation(double anchor, int steps, bool pan);
    const Class_SUB_DATE &DateAxis() const { return date_; }

    // The time at x (pixels of the strips), none while nothing is drawn.
    std::optional<double> TimeAt(double x) const;
    // Marks the read-out's time on the strips (none removes the mark).
    void SetCursorTime(std::optional<double> time);

    // Printing: strip `strip`'s size on screen in mm, and painted into `target` on paper.
    QSizeF StripSizeMm(int strip) const;
    bool PaintStrip(QPainter &painter, int strip, const QRectF &target, bool paper) const;

signals:
    // The pointer is over the strips at this time (none when it left them).
    void PointerTime(std::optional<double> time);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class compare_detail::CompareStrip;

    struct Strip {
        ComparisonSeries key;
        QString title;
        int kindCode = 0;
        Class_SUB_DATA value;
        // One cache per logger; null for a logger without this series.
        std::vector<std::unique_ptr<GraphCaches>> caches;
        double min = 0, max = 0;
        bool any = false;
        graph_detail::StripMap map;
        QFont font;
        compare_detail::CompareStrip *widget = nullptr;
        QImage image;
    };

    void BuildStrips();
    void Draw(int strip);
    void DrawStrip(QPainter &p, Strip &s, QSizeF size, Class_SUB_DATE &d, Class_SUB_DATA &v, graph_detail::StripMap &m,
                   QFont &font, const graph_detail::StripStyle &style, QImage *screen) const;
    void ShowCanvas(int strip);
    void Press(int strip, QPointF pos);
    void Move(int strip, QPointF pos);
    void Release(int strip, QPointF pos);
    void Wheel(int strip, QPointF pos, QPoint angleDelta, bool pan);
    void Guarded(const std::function<void()> &change);

    std::vector<ComparisonInput> loggers_;
    std::vector<bool> shown_;
    ComparisonSeries compared_;
    SeriesLimits limits_;
    std::vector<std::unique_ptr<Strip>> strips_;
    Class_SUB_DATE date_;
    double firstDate_ = 0, lastDate_ = 0;
    std::optional<double> cursor_;
    bool busy_ = false;
    int wheelRest_ = 0;
    // Zoom box: the strip, its corners in (date, value), while dragging.
    int dragStrip_ = -1;
    QPointF dragStart_, dragEnd_;
    std::unique_ptr<graph_detail::LabelCache> labels8_;
    std::unique_ptr<graph_detail::LabelCache> labels95_;
};
