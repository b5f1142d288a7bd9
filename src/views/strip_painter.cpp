#include "views/strip_painter.h"

#include "app/lang.h"
#include "data/one_data.h"

#include <QList>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <functional>

namespace graph_detail {

namespace {

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing is left.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

// Draws the curve pass's visits as cyan lines, clipped to the surface (a point far
// outside, such as the record before the left edge of a deep zoom, stays harmless).
class PainterSink : public ICurveSink
{
public:
    PainterSink(QPainter &painter, const std::function<QPointF(double, double)> &map, QRectF clip)
        : painter_(painter), map_(map), clip_(clip)
    {
        lines_.reserve(4096);
    }
    void MoveTo(int, double date, double value) override
    {
        gap_ = IsMissingValue(value);
        if (gap_)
            return;
        const QPointF pt = map_(date, value);
        // A line from elsewhere would not cover the last trace start.
        if (pt != pen_)
            startPushed_ = false;
        pen_ = pt;
    }
    void Visit(int, double date, double value, bool startsTrace) override
    {
        // A missing value is not drawn and breaks the line: the next value starts afresh.
        if (IsMissingValue(value)) {
            gap_ = true;
            return;
        }
        const QPointF pt = map_(date, value);
        if (startsTrace || gap_) {
            // A column visits its extremes, which may be the same start twice: one point.
            if (!(startPushed_ && pt == pen_)) {
                startPushed_ = clip_.contains(pt);
                if (startPushed_)
                    points_.push_back(pt);
            }
        } else if (pt != pen_) {
            QPointF a = pen_, b = pt;
            if (ClipSegment(a, b, clip_)) {
                lines_.push_back(QLineF(a, b));
                // The line starts at the trace's first point and covers it.
                if (startPushed_)
                    points_.pop_back();
                startPushed_ = false;
            }
        }
        pen_ = pt;
        gap_ = false;
    }
    void Finish()
    {
        if (!lines_.isEmpty())
            painter_.drawLines(lines_);
        if (!points_.isEmpty()) {
            // What is left are lone readings (one record, a value between gaps): a dot five
            // pen widths across, where a one-pixel point would hardly be seen.
            const QPen before = painter_.pen();
            QPen dot = before;
            dot.setWidthF(5 * std::max(1.0, dot.widthF()));
            dot.setCapStyle(Qt::RoundCap);
            painter_.setPen(dot);
            painter_.drawPoints(points_.constData(), static_cast<int>(points_.size()));
            painter_.setPen(before);
        }
    }

private:
    QPainter &painter_;
    std::function<QPointF(double, double)> map_;
    QRectF clip_;
    QPointF pen_;
    bool gap_ = false;
    bool startPushed_ = false; // the last trace start is the last of points_
    QList<QLineF> lines_;
    QList<QPointF> points_;
};

} // namespace

StripPainter::StripPainter(QPainter &p, QSizeF size, const StripStyle &style, double screenDpiX, QImage *screen,
                           LabelCache *cache8, LabelCache *cache95)
    : p_(p), W_(size.width()), H_(size.height()), style_(style),
      // One screen pixel in the device's pixels: the width of lines, so they print as seen.
      pixel_(screen ? 0 : p.device()->logicalDpiX() / screenDpiX), screen_(screen),
      // Texts: the laid-out labels on screen, the device's own metrics elsewhere.
      cache8_(screen ? cache8 : nullptr), cache95_(screen ? cache95 : nullptr), font8_(StripFont(8)),
      font95_(StripFont(9.5)), fm8_(font8_, p.device()), fm95_(font95_, p.device())
{
}

bool StripPainter::Begin(Class_SUB_DATE &d, Class_SUB_DATA &v, StripMap &m, QFont &font)
{
    d_ = &d;
    v_ = &v;
    m_ = &m;
    font_ = &font;
    // Scales, measured in the surface's current font, then the 8-point ticks.
    {
        const QFontMetricsF fm(font, p_.device());
        SetBaseDate(d);
        DateScaleSet(d, W_, fm.horizontalAdvance(QStringLiteral("A")));
        DateLevelSet(d, W_, fm.horizontalAdvance(Lang().LANG_0004()));
        ValueScaleSet(v, H_, fm.height());
    }
    ValueLevelSet(v, H_, fm8_.height());
    ValueLabelLevelSet(v, H_, fm8_.height());
    font = font8_;

    m.moniLeft = d.SUB_DATE_MONI_LEFT;
    m.datePerPix = d.SUB_DATE_DATE_PAR_PIX;
    m.moniTop = v.SUB_DATA_MONI_TOP;
    m.valuePerPix = v.SUB_DATA_VAL_PAR_PIX;
    m.valid = std::isfinite(m.datePerPix) && m.datePerPix > 0 && std::isfinite(m.valuePerPix) && m.valuePerPix > 0 &&
              std::isfinite(m.moniLeft) && std::isfinite(m.moniTop);

    p_.fillRect(QRectF(0, 0, W_, H_), style_.background);
    // A range that cannot be drawn (a surface too small for its margins): an empty strip.
    if (!m.valid)
        return false;

    xl_ = m.px(d.SUB_DATE_DISP_LEFT);
    xr_ = m.px(d.SUB_DATE_DISP_RIGHT());
    yt_ = m.py(v.SUB_DATA_DISP_TOP);
    yb_ = m.py(v.SUB_DATA_DISP_BOTTOM);
    valueTicks_ = ValueTicks(v);
    dateTicks_ = DateTicks(d);
    return true;
}

void StripPainter::Grid()
{
    const StripMap &m = *m_;
    if (screen_) {
        // Grid with the XOR pen: where the two grids cross, the background returns. Done on the
        // pixels themselves (colour bits only), which is exact and cheap for one-pixel lines.
        const int w = screen_->width(), h = screen_->height();
        const QRgb grid = style_.grid.rgb() & 0x00ffffff;
        const int topRow = std::clamp(static_cast<int>(std::floor(yt_)), 0, h - 1);
        const int bottomRow = std::clamp(static_cast<int>(std::floor(yb_)), 0, h - 1);
        const int x0 = std::clamp(static_cast<int>(std::floor(xl_)), 0, w - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor(xr_)), 0, w - 1);
        for (double t : valueTicks_) {
            const double y = std::floor(m.py(RoundTenth(t)));
            if (y < 0 || y >= h)
                continue;
            auto *line = reinterpret_cast<QRgb *>(screen_->scanLine(static_cast<int>(y)));
            for (int x = x0; x <= x1; ++x)
                line[x] ^= grid;
        }
        for (double t : dateTicks_) {
            const double x = std::floor(m.px(t));
            if (x < 0 || x >= w)
                continue;
            for (int y = topRow; y <= bottomRow; ++y)
                reinterpret_cast<QRgb *>(screen_->scanLine(y))[static_cast<int>(x)] ^= grid;
        }
    } else {
        // Elsewhere the grid is lines, one screen pixel wide.
        p_.setPen(QPen(style_.grid, pixel_));
        for (double t : valueTicks_) {
            const double y = m.py(RoundTenth(t));
            if (y >= 0 && y < H_)
                p_.drawLine(QPointF(xl_, y), QPointF(xr_, y));
        }
        for (double t : dateTicks_) {
            const double x = m.px(t);
            if (x >= 0 && x < W_)
                p_.drawLine(QPointF(x, yt_), QPointF(x, yb_));
        }
    }
}

void StripPainter::Curve(const GraphCaches &caches, int series, QColor colour)
{
    // The curve, with the statistics of the visible range: the extremes of each pixel
    // column of this device.
    p_.setPen(QPen(colour.isValid() ? colour : style_.curve, pixel_));
    const double reach = 4 * std::max(1.0, pixel_);
    const StripMap &m = *m_;
    PainterSink sink(p_, [&m](double date, double value) { return QPointF(m.px(date), m.py(value)); },
                     QRectF(-reach, -reach, W_ + 2 * reach, H_ + 2 * reach));
    CurvePass(caches, series, *d_, *v_, sink);
    sink.Finish();
}

void StripPainter::Limits(const SeriesLimits &limits, QColor colour)
{
    // Dashed lines across the plot (the curve keeps its own colour). On paper a line of one and
    // a half screen pixels, dashes twice their gaps: plain in any print.
    const bool paper = style_.background.lightness() > 128;
    QPen pen(colour, paper ? 1.5 * pixel_ : 1);
    if (paper)
        pen.setDashPattern({4, 2});
    else
        pen.setStyle(Qt::DashLine);
    p_.setPen(pen);
    for (const std::optional<double> &limit : {limits.high, limits.low}) {
        if (!limit)
            continue;
        const double y = paper ? m_->py(*limit) : std::floor(m_->py(*limit)) + 0.5;
        if (y >= yt_ - 0.5 && y <= yb_ + 0.5)
            p_.drawLine(QPointF(xl_, y), QPointF(xr_, y));
    }
}

void StripPainter::Margins()
{
    const double band = std::max(1.0, pixel_);
    p_.fillRect(QRectF(0, 0, W_, std::max(0.0, yt_ - band)), style_.background);
    p_.fillRect(QRectF(0, yb_ + 2 * band, W_, std::max(0.0, H_ - (yb_ + 2 * band))), style_.background);
    p_.fillRect(QRectF(0, 0, std::max(0.0, xl_ - band), H_), style_.background);
    p_.fillRect(QRectF(xr_ + 2 * band, 0, std::max(0.0, W_ - (xr_ + 2 * band)), H_), style_.background);
}

} // namespace graph_detail
