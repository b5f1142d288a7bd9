#include "views/ui_metrics.h"

#include "app/lang.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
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
        // Qt asks fontconfig for each substitute in turn; the first one installed wins. IPA P
        // Gothic is made with the metrics of the original and maps every glyph to one character,
        // so printed PDFs read back exactly; Noto Sans CJK JP only stands in where it is missing.
        QFont::insertSubstitutions(kUiFontName, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                                 QStringLiteral("Noto Sans JP")});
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

QHBoxLayout *OkCancelRow(const QString &okText, QPushButton **ok, QPushButton **cancel, QWidget *parent)
{
    const auto button = [parent](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        return b;
    };
    *ok = button(okText, QStringLiteral("OKCommand"));
    *cancel = button(Lang().LANG_Cancel(), QStringLiteral("CancelCommand"));
    (*ok)->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}
