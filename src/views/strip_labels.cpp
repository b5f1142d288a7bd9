// The axis labels, title and texts of a strip.

#include "views/strip_painter.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "views/ui_metrics.h"

#include <algorithm>

namespace graph_detail {

namespace {

// The date and the time line of a time label: the two halves of "yyyy/mm/dd hh:nn:ss".
QString DatePattern()
{
    return Lang().LANG_0025().section(u' ', 0, 0);
}
QString TimePattern()
{
    return Lang().LANG_0025().section(u' ', 1, 1);
}

} // namespace

QFont StripFont(double points)
{
    return UiFont(points);
}

const QStaticText &LabelCache::Get(const QString &text)
{
    auto it = map_.find(text);
    if (it == map_.end()) {
        if (map_.size() > 4096)
            map_.clear();
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font_);
        it = map_.insert(text, st);
    }
    return *it;
}

double StripPainter::TextWidth(LabelCache *cache, const QFontMetricsF &fm, const QString &text) const
{
    return cache ? cache->Width(text) : fm.horizontalAdvance(text);
}

void StripPainter::DrawText(LabelCache *cache, const QFontMetricsF &fm, QPointF topLeft, const QString &text)
{
    if (cache)
        cache->Draw(p_, topLeft, text);
    else
        p_.drawText(topLeft + QPointF(0, fm.ascent()), text);
}

void StripPainter::ValueLabels()
{
    // Ending at the plot's left edge, centred on their lines.
    p_.setFont(font8_);
    p_.setPen(style_.text);
    const QString valuePattern = v_->SUB_DATA_LABEL_LEVEL < 1 ? Lang().LANG_0012() : Lang().LANG_0011();
    const double lineH = fm8_.height();
    for (double t : ValueLabelTicks(*v_)) {
        const QString text = FormatNumber(RoundTenth(t), valuePattern) + QStringLiteral(" ");
        DrawText(cache8_, fm8_, QPointF(xl_ - TextWidth(cache8_, fm8_, text), m_->py(RoundTenth(t)) - lineH / 2), text);
    }
}

void StripPainter::TimeLabels()
{
    // The date, and the time below it, centred on the tick; the time's row ends inside the
    // strip, so no frame around it cuts the row off.
    p_.setFont(font8_);
    p_.setPen(style_.text);
    const double lineH = fm8_.height();
    const QString datePattern = DatePattern();
    const QString timePattern = TimePattern();
    const double timeTop = std::min(yb_ + 1.2 * lineH, H_ - lineH);
    const double dateTop = timeTop - lineH;
    for (double t : dateTicks_) {
        const double x = m_->px(t);
        const QString dateText = FormatDate(t, datePattern);
        const QString timeText = FormatDate(t, timePattern);
        DrawText(cache8_, fm8_, QPointF(x - TextWidth(cache8_, fm8_, dateText) / 2, dateTop), dateText);
        DrawText(cache8_, fm8_, QPointF(x - TextWidth(cache8_, fm8_, timeText) / 2, timeTop), timeText);
    }
}

void StripPainter::Title(const QString &text)
{
    p_.setFont(font95_);
    p_.setPen(style_.text);
    DrawText(cache95_, fm95_, QPointF(TextWidth(cache95_, fm95_, QStringLiteral("A")), 0), text);
    *font_ = font95_;
}

void StripPainter::TopRightText(const QString &text)
{
    p_.setFont(font8_);
    p_.setPen(style_.text);
    DrawText(cache8_, fm8_, QPointF(xr_ - TextWidth(cache8_, fm8_, text), 0), text);
    *font_ = font8_;
}

} // namespace graph_detail
