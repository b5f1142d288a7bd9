// The data window's graph: drawing its strips on screen, into images and files, and for printing.

#include "views/control_data_graph.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "views/strip_painter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridColour(80, 80, 80);
const QColor kCurveColour(0, 255, 255);

} // namespace

// Redraws each ticked series, counting series from 1 so entry i-1 of series_ belongs to series i;
// an unticked series has its stored image emptied so no old picture stays with it.
void Control_DataGraph::AllGraphDraw()
{
    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        if (series_[i - 1]->check->isChecked()) {
            GraphDraw(i);
        } else if (auto *v = GraphValueSub ? GraphValueSub->Items(i) : nullptr) {
            v->SUB_DATA_GRAPH_IMAGE = QImage();
        }
    }
}

// Renders series `index` into a new image of the strip's pixel size, stores it both in the value
// state and on the strip widget, then schedules a repaint. Returns without drawing when data,
// caches or axis state are missing, the index lies beyond the cached series, or the strip has no
// area yet.
void Control_DataGraph::GraphDraw(int index)
{
    SeriesControls *c = Controls(index);
    if (!c || !baseData_ || caches_.size() == 0 || !GraphValueSub || !GraphDateTimeSub)
        return;
    Class_SUB_DATA *v = GraphValueSub->Items(index);
    if (!v || index > caches_.seriesCount())
        return;
    const int W = c->strip->width();
    const int H = c->strip->height();
    if (W <= 0 || H <= 0)
        return;

    QImage img(W, H, QImage::Format_RGB32);
    // Dots per metre from the logical DPI: at 96 dpi, 96 / 0.0254 ≈ 3779.5, rounded to 3780, so
    // the image carries the screen's resolution.
    img.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    {
        // Scoped so the painter ends before the image is copied out below.
        QPainter p(&img);
        // Passing the image as `screen` enables the XOR grid and label caches; c->map and c->font
        // are written back, so the strip keeps this pass's mapping and font.
        DrawStrip(p, index, QSizeF(W, H), *GraphDateTimeSub, *v, c->map, c->font, StripColours(GraphLook::Screen), &img);
    }
    v->SUB_DATA_GRAPH_IMAGE = img;
    c->strip->canvas = img;
    c->strip->update();
}

Control_DataGraph::StripStyle Control_DataGraph::StripColours(GraphLook look) const
{
    // Background and text come from GraphColors entries 0 and 1, grid and curve from the file's
    // constants.
    StripStyle style{GraphColors[0], GraphColors[1], kGridColour, kCurveColour};
    if (look == GraphLook::Paper) {
        // Printed dark on white: every colour inverted, as the printed screen picture was.
        for (QColor *colour : {&style.background, &style.text, &style.grid, &style.curve})
            *colour = QColor(255 - colour->red(), 255 - colour->green(), 255 - colour->blue());
    }
    return style;
}

void Control_DataGraph::DrawStrip(QPainter &p, int index, QSizeF size, Class_SUB_DATE &d, Class_SUB_DATA &v, StripMap &m,
                                  QFont &font, const StripStyle &style, QImage *screen) const
{
    graph_detail::StripPainter painter(p, size, style, logicalDpiX(), screen, labels8_.get(), labels95_.get());
    if (!painter.Begin(d, v, m, font))
        return;
    painter.Grid();
    // Each kind in its own colour, inverted on paper like the rest of the strip; limits dark on paper.
    const bool paper = style.background.lightness() > 128;
    const QColor own = QColor::fromRgb(CurveColourOfKind(baseData_->DataValue(index)->SUB_DATA_KIND().value_()));
    // The curve takes its series kind's colour, inverted on paper like the other colours.
    painter.Curve(caches_, index, paper ? QColor(255 - own.red(), 255 - own.green(), 255 - own.blue()) : own);
    // Limits are a fixed dark grey on paper and LimitColour() on screen.
    painter.Limits(Limits(index), paper ? QColor(40, 40, 40) : LimitColour());
    painter.Margins();
    painter.ValueLabels();
    painter.TimeLabels();
    const Class_OneData &series = *baseData_->DataValue(index);
    painter.Title(series.SUB_DATA_KIND().DisplayTitle());
    // Statistics of the visible range.
    if (v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT != 0) {
        const QString digits = series.DigitFormat();
        const ConvertedValueReader values = caches_.values(index);
        const QString text = Lang().LANG_0088() + QStringLiteral(" ") +
                             FormatNumber(values[v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT], digits) +
                             QStringLiteral("    ") + Lang().LANG_0090() + QStringLiteral(" ") +
                             FormatNumber(values[v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT], digits) +
                             QStringLiteral("    ") + Lang().LANG_0114() + QStringLiteral(" ") +
                             FormatNumber(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, digits);
        painter.TopRightText(text);
    }
}

QSizeF Control_DataGraph::StripSizeMm(int index) const
{
    const SeriesControls *c = Controls(index);
    if (!c || !c->check->isChecked() || c->strip->width() <= 0 || c->strip->height() <= 0)
        return {};
    // 25.4 mm per inch: a strip 960 px wide at 96 dpi is 254 mm.
    return QSizeF(c->strip->width() * 25.4 / logicalDpiX(), c->strip->height() * 25.4 / logicalDpiY());
}

bool Control_DataGraph::PaintStrip(QPainter &painter, int index, const QRectF &target, GraphLook look) const
{
    const SeriesControls *c = Controls(index);
    if (!c || !c->check->isChecked() || !baseData_ || caches_.size() == 0 || !GraphValueSub || !GraphDateTimeSub ||
        index > caches_.seriesCount() || !GraphValueSub->Items(index) || target.width() < 1 || target.height() < 1)
        return false;
    // Working copies: the range shown, the screen's own state left as it is.
    Class_SUB_DATE d = *GraphDateTimeSub;
    Class_SUB_DATA v = *GraphValueSub->Items(index);
    StripMap m;
    QFont font = c->font;
    // save/restore hands the painter back unchanged; the translation puts the strip's origin at
    // the target's corner and the clip keeps it inside its share.
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), target.size()));
    DrawStrip(painter, index, target.size(), d, v, m, font, StripColours(look), nullptr);
    painter.restore();
    return true;
}

// Width of the widest shown strip, height of all shown strips added up.
QSize Control_DataGraph::ShownStripsSize() const
{
    int width = 0, height = 0;
    for (const auto &c : series_) {
        if (c->check->isChecked()) {
            width = std::max(width, c->strip->width());
            height += c->strip->height();
        }
    }
    return QSize(width, height);
}

QImage Control_DataGraph::GraphImage(QSize size, GraphLook look) const
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    // Filled first so any area no strip covers shows the background colour.
    image.fill(StripColours(look).background);
    QPainter painter(&image);
    PaintStrips(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
    return image;
}

void Control_DataGraph::PaintStrips(QPainter &painter, const QRectF &target, GraphLook look) const
{
    const int shown = ShownGraphCount();
    if (shown == 0)
        return;
    // Example: a 600-pixel target with 3 shown strips gives each 200 pixels, at y 0, 200 and 400;
    // y advances only after a strip was painted.
    const double height = target.height() / shown;
    double y = target.top();
    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        if (PaintStrip(painter, i, QRectF(target.left(), y, target.width(), height), look))
            y += height;
    }
}

bool Control_DataGraph::SaveGraph(const QString &path, QSize size, GraphLook look) const
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit; cancelWriting
    // discards a failed attempt.
    if (size.isEmpty() || path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // The view box equals the size, so one SVG unit is one pixel of the requested size.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The screen's resolution: texts keep the size they have on screen.
        svg.setResolution(logicalDpiX());
        svg.setTitle(baseData_ ? baseData_->GetDataFormCaption() : QString());
        svg.setDescription(AppName());
        QPainter painter;
        if (painter.begin(&svg)) {
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), StripColours(look).background);
            PaintStrips(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
            written = painter.end();
        }
    } else {
        const QImage image = GraphImage(size, look);
        written = !image.isNull() && image.save(&file, "PNG");
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    // The commit's own result decides: a failure there also returns false.
    return file.commit();
}

void Control_DataGraph::CopyGraph(QSize size, GraphLook look) const
{
    const QImage image = GraphImage(size, look);
    // An empty size gives a null image, and the clipboard is then left as it was.
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

QColor Control_DataGraph::LimitColour()
{
    // Amber on the black strip; the printout inverts it to a strong blue on white paper.
    return QColor(255, 190, 0);
}

void Control_DataGraph::SetLimits(std::vector<SeriesLimits> limits)
{
    // Equal limits return early, sparing a redraw of every strip.
    if (limits == limits_)
        return;
    limits_ = std::move(limits);
    AllGraphDraw();
}

const SeriesLimits &Control_DataGraph::Limits(int index) const
{
    // Static fallback, so an index outside the list still gets a reference that stays valid.
    static const SeriesLimits none;
    return index >= 1 && index <= static_cast<int>(limits_.size()) ? limits_[static_cast<std::size_t>(index - 1)] : none;
}
