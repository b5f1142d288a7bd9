#include "views/ui_metrics.h"

#include <QFontDatabase>
#include <QWidget>

#include <cmath>

namespace {

const QString kUiFontName = QStringLiteral("ＭＳ Ｐゴシック");

int ToPixels(double twips, int dpi)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

} // namespace

int TwipsX(const QWidget *widget, double twips)
{
    return ToPixels(twips, widget->logicalDpiX());
}

int TwipsY(const QWidget *widget, double twips)
{
    return ToPixels(twips, widget->logicalDpiY());
}

double PixelsToTwipsX(const QWidget *widget, int pixels)
{
    return pixels * 1440.0 / widget->logicalDpiX();
}

double PixelsToTwipsY(const QWidget *widget, int pixels)
{
    return pixels * 1440.0 / widget->logicalDpiY();
}

void InstallUiFontSubstitutes()
{
    static const bool installed = [] {
        // Qt asks fontconfig for each substitute in turn; the first one installed wins.
        QFont::insertSubstitutions(kUiFontName, {QStringLiteral("MS PGothic"), QStringLiteral("Noto Sans CJK JP"),
                                                 QStringLiteral("Noto Sans JP"), QStringLiteral("IPAPGothic")});
        return true;
    }();
    (void)installed;
}

QFont UiFont(double points, bool bold)
{
    InstallUiFontSubstitutes();
    QFont f(kUiFontName);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
