/*
 * Paints each icon at 12, 16, 24 and 32 pixels in a dark colour for the normal state and a grey
 * one for the disabled state, so QIcon can pick the size closest to what it needs. Close is two
 * round-capped diagonals. The four arrows share one upward triangle, turned about the centre.
 */
#include "views/graph_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Paint(GraphIconKind kind, int size, const QColor &colour)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (kind == GraphIconKind::Close) {
        QPen pen(colour, s * 0.14, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        return pm;
    }
    // A filled triangle pointing up, turned to the wanted direction.
    QPainterPath tri;
    tri.moveTo(s * 0.5, s * 0.22);
    tri.lineTo(s * 0.82, s * 0.72);
    tri.lineTo(s * 0.18, s * 0.72);
    tri.closeSubpath();
    // Left is the only kind left at this point, so it takes 270 degrees.
    const int angle = kind == GraphIconKind::Up ? 0 : kind == GraphIconKind::Right ? 90 : kind == GraphIconKind::Down ? 180 : 270;
    // Moving to the centre, rotating, then moving back turns the triangle about the pixmap's
    // middle, so it stays inside the square.
    p.translate(s / 2, s / 2);
    p.rotate(angle);
    p.translate(-s / 2, -s / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(tri);
    return pm;
}

} // namespace

QIcon GraphIcon(GraphIconKind kind)
{
    QIcon icon;
    for (int size : {12, 16, 24, 32}) {
        icon.addPixmap(Paint(kind, size, QColor(40, 40, 40)), QIcon::Normal);
        icon.addPixmap(Paint(kind, size, QColor(160, 160, 160)), QIcon::Disabled);
    }
    return icon;
}
