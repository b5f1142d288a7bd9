/*
 * Draws the program's pictures with QPainter onto transparent pixmaps. Every shape is placed by
 * fractions of the requested width and height, so a picture keeps its proportions at any size. The
 * icon is laid out on a fixed 256 grid and scaled to each requested size. AppIcon prefers the SVG
 * resource and otherwise falls back to pixmaps drawn here; either way it builds the icon once and
 * caches it.
 */
#include "shell/app_pictures.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The case, screen and trace colours are shared by the product picture and the icon, so both show
// the same device.
const QColor kCase(0x1f, 0x5f, 0x9f);
const QColor kCaseDark(0x12, 0x3d, 0x6b);
const QColor kScreen(0xe8, 0xf4, 0xe0);
const QColor kTrace(0xd0, 0x30, 0x30);

QPixmap Transparent(int w, int h)
{
    // Clamping to 1 turns a zero or negative size into a 1 x 1 pixmap instead of a null one, which
    // a QPainter could not draw on.
    QPixmap pixmap(std::max(w, 1), std::max(h, 1));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A degree ring at the upper left and the letter to its right.
void DrawUnitSign(QPainter &p, const QRectF &r, QChar letter, const QColor &colour)
{
    // For a 32-pixel sign, the ring is 7.04 pixels across and the pen is 2.24 wide; the pen never
    // goes below one pixel.
    const double ring = r.width() * 0.22;
    QPen pen(colour, std::max(1.0, r.width() * 0.07));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.left() + r.width() * 0.06, r.top() + r.height() * 0.12, ring, ring));
    QFont f(QStringLiteral("DejaVu Sans"));
    // The letter is 78% of the height with a floor of 6 pixels, so a 32-pixel sign gets a 24-pixel
    // letter.
    f.setPixelSize(std::max(6, static_cast<int>(r.height() * 0.78)));
    f.setBold(true);
    p.setFont(f);
    // The text box starts at 30% of the width, just past the ring's right edge at 6% + 22% = 28%,
    // so the letter and the ring do not overlap.
    p.drawText(QRectF(r.left() + r.width() * 0.30, r.top(), r.width() * 0.70, r.height()), Qt::AlignCenter, QString(letter));
}

} // namespace

QPixmap TempUnitPicture(int mode, int size)
{
    QPixmap pixmap = Transparent(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any mode other than 1 gives the blue Celsius sign.
    const QColor colour = mode == 1 ? QColor(0xb0, 0x40, 0x10) : QColor(0x10, 0x50, 0xa0);
    DrawUnitSign(p, QRectF(0, 0, size, size), mode == 1 ? QLatin1Char('F') : QLatin1Char('C'), colour);
    return pixmap;
}

QPixmap ProductPicture(int width, int height)
{
    QPixmap pixmap = Transparent(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    // The case: a rounded box on the left two thirds.
    const QRectF body(w * 0.06, h * 0.10, w * 0.56, h * 0.80);
    // The shading runs from a lighter case colour at the top left to the dark edge colour at the
    // bottom right.
    QLinearGradient shade(body.topLeft(), body.bottomRight());
    shade.setColorAt(0, kCase.lighter(130));
    shade.setColorAt(1, kCaseDark);
    p.setPen(QPen(kCaseDark, std::max(1.0, w * 0.01)));
    p.setBrush(shade);
    p.drawRoundedRect(body, w * 0.06, w * 0.06);
    // Its display with a small curve.
    const QRectF screen(body.left() + body.width() * 0.12, body.top() + body.height() * 0.14, body.width() * 0.76,
                        body.height() * 0.42);
    p.setPen(QPen(kCaseDark, 1));
    p.setBrush(kScreen);
    p.drawRect(screen);
    QPainterPath trace;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        // The curve has 25 points that span 88% of the screen's width, starting 6% in from its
        // left edge.
        const double x = screen.left() + screen.width() * (0.06 + 0.88 * i / steps);
        // The comparison (i % 3 == 0) becomes 0 or 1, so every third point swings the full 30% of
        // the screen height around the centre and the others swing 60% of that. For example, i = 3
        // gives sin(1.35) ≈ 0.976 at full swing.
        const double y = screen.center().y() - screen.height() * 0.30 * std::sin(i * 0.45) * (0.6 + 0.4 * (i % 3 == 0));
        // The first point starts the path; each later point adds a straight segment to it.
        if (i == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.setPen(QPen(kTrace, std::max(1.0, w * 0.012)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    // A status lamp and the USB socket.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xd0, 0x40));
    p.drawEllipse(QPointF(body.left() + body.width() * 0.22, body.top() + body.height() * 0.72), w * 0.025, w * 0.025);
    p.setBrush(QColor(0xc0, 0xc0, 0xc8));
    p.drawRect(QRectF(body.left() + body.width() * 0.55, body.bottom() - body.height() * 0.02, body.width() * 0.25,
                      h * 0.05));
    // The probe on its cable.
    QPainterPath cable;
    cable.moveTo(body.right(), body.center().y());
    // The cable runs from the middle of the case's right edge to the point where the probe line
    // below begins.
    cable.cubicTo(w * 0.78, h * 0.35, w * 0.72, h * 0.80, w * 0.86, h * 0.70);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(1.5, w * 0.018), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), std::max(2.0, w * 0.04), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.86, h * 0.70), QPointF(w * 0.94, h * 0.40));
    return pixmap;
}

namespace {

// The icon's design on its 256 x 256 grid, the same shapes as packaging/vn480-controller.svg.
QPixmap AppIconPixmap(int size)
{
    QPixmap pixmap = Transparent(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling maps the 256 grid onto the pixmap; for a 16-pixel icon the factor is 0.0625.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient back(0, 8, 0, 248);
    back.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    back.setColorAt(1, QColor(0xd5, 0xdd, 0xe8));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xba), 4));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient shade(30, 40, 166, 216);
    shade.setColorAt(0, QColor(0x3d, 0x82, 0xc6));
    shade.setColorAt(1, kCaseDark);
    p.setPen(QPen(kCaseDark, 4));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(30, 40, 136, 176), 20, 20);
    p.setPen(QPen(kCaseDark, 3));
    p.setBrush(kScreen);
    p.drawRect(QRectF(46, 62, 104, 72));
    const QPointF curve[] = {{52, 112}, {64, 96}, {76, 104}, {88, 80}, {100, 92}, {112, 74}, {124, 88}, {136, 78}, {144, 84}};
    p.setPen(QPen(kTrace, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curve, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xd0, 0x40));
    p.drawEllipse(QPointF(62, 170), 9, 9);
    p.setBrush(QColor(0xc0, 0xc0, 0xc8));
    p.drawRect(QRectF(104, 206, 40, 14));
    QPainterPath cable(QPointF(166, 128));
    cable.cubicTo(200, 100, 186, 200, 214, 184);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(214, 184), QPointF(232, 112));
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    // The static lambda runs only on the first call, and every later call returns the same icon.
    static const QIcon icon = [] {
        // The resource sits in a static library: nothing else would pull it into the program.
        Q_INIT_RESOURCE(shell);
        // The SVG when Qt can read it (its SVG module installed), else the same design drawn here.
        QIcon i(QStringLiteral(":/vn480/vn480-controller.svg"));
        // A non-null icon is not enough here; it must also produce a real 32 x 32 pixmap before
        // the resource is used.
        if (!i.isNull() && !i.pixmap(32, 32).isNull())
            return i;
        QIcon drawn;
        // Seven drawn sizes let Qt pick the closest one for each place the icon appears.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            drawn.addPixmap(AppIconPixmap(size));
        return drawn;
    }();
    return icon;
}
