#pragma once
// Draws one strip of a graph: background, grid, curves, limit lines, margins and the axis
// labels, on any painter (the screen's image, a printer, an SVG). The data window's graph,
// the comparison graph and the printouts all draw their strips through it.

#include "data/series_limits.h"
#include "views/graph_axes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <vector>

namespace graph_detail {

// Pixel mapping of a strip, as its last drawing pass set it up.
struct StripMap {
    bool valid = false;
    double moniLeft = 0;   // date at the left edge
    double datePerPix = 1;
    double moniTop = 0;    // value at the top edge
    double valuePerPix = 1;
    double px(double date) const { return (date - moniLeft) / datePerPix; }
    double py(double value) const { return (moniTop - value) / valuePerPix; }
};

struct StripStyle {
    QColor background, text, grid, curve;
};

// Shaping a text costs far more than drawing it, and the labels of one drawing are mostly
// those of the last: keep their layouts.
class LabelCache
{
public:
    explicit LabelCache(const QFont &font) : font_(font) {}
    const QStaticText &Get(const QString &text);
    double Width(const QString &text) { return Get(text).size().width(); }
    // Draws the text with its top left corner at pos (the painter's font must be this one).
    void Draw(QPainter &p, QPointF pos, const QString &text) { p.drawStaticText(pos, Get(text)); }

private:
    QFont font_;
    QHash<QString, QStaticText> map_;
};

// The fonts of the strips: the UI font at a size in points.
QFont StripFont(double points);

// One drawing of one strip. Begin sets up the scales and clears the strip; then the parts
// are drawn in the order the data window draws them: Grid, Curve (any number), Limits,
// Margins, ValueLabels, TimeLabels, Title, TopRightText.
class StripPainter
{
public:
    // `screen` is the strip's own image on screen (grid by XOR on its pixels, the label
    // caches); null for any other device. `screenDpiX` is the screen's resolution, so lines
    // elsewhere are as wide as one screen pixel.
    StripPainter(QPainter &p, QSizeF size, const StripStyle &style, double screenDpiX, QImage *screen,
                 LabelCache *cache8, LabelCache *cache95);
    // Scales, measured in `font` (the surface's current font; set to the 8-point font).
    // False when the range cannot be drawn: the strip is left empty.
    bool Begin(Class_SUB_DATE &d, Class_SUB_DATA &v, StripMap &m, QFont &font);
    void Grid();
    // One series' curve from the caches in `colour` (the style's curve colour when invalid),
    // with the visible range's statistics left in the value axis.
    void Curve(const GraphCaches &caches, int series, QColor colour = QColor());
    // Set limits as dashed lines across the plot.
    void Limits(const SeriesLimits &limits, QColor colour);
    // Everything outside the plot area and a one-pixel band around it is erased.
    void Margins();
    void ValueLabels();
    void TimeLabels();
    // The title at the top left in the 9.5-point font.
    void Title(const QString &text);
    // A text at the top right, ending at the plot's right edge, in the 8-point font.
    void TopRightText(const QString &text);

    const StripMap &Map() const { return *m_; }
    double PlotLeft() const { return xl_; }
    double PlotRight() const { return xr_; }
    double PlotTop() const { return yt_; }
    double PlotBottom() const { return yb_; }

private:
    double TextWidth(LabelCache *cache, const QFontMetricsF &fm, const QString &text) const;
    void DrawText(LabelCache *cache, const QFontMetricsF &fm, QPointF topLeft, const QString &text);

    QPainter &p_;
    double W_, H_;
    StripStyle style_;
    double pixel_;
    QImage *screen_;
    LabelCache *cache8_, *cache95_;
    QFont font8_, font95_;
    QFontMetricsF fm8_, fm95_;
    QFont *font_ = nullptr;
    Class_SUB_DATE *d_ = nullptr;
    Class_SUB_DATA *v_ = nullptr;
    StripMap *m_ = nullptr;
    double xl_ = 0, xr_ = 0, yt_ = 0, yb_ = 0;
    std::vector<double> valueTicks_, dateTicks_;
};

} // namespace graph_detail
