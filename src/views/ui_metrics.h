#pragma once
// Layout sizes of the windows are given in twips (1/1440 inch). They become pixels here,
// on the logical DPI of the widget's screen, so layouts hold on high-DPI screens. Every
// window and dialog goes through these helpers; none divides by 1440 itself.

#include <QFont>

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// Twips to pixels across (X) and down (Y), rounded to the nearest pixel.
int TwipsX(const QWidget *widget, double twips);
int TwipsY(const QWidget *widget, double twips);
// Pixels back to twips (for layout rules that compare with twip limits).
double PixelsToTwipsX(const QWidget *widget, int pixels);
double PixelsToTwipsY(const QWidget *widget, int pixels);

// The user-interface font "ＭＳ Ｐゴシック" at the given point size. Where that font is not
// installed, its name is mapped once to IPA P Gothic (Noto Sans CJK JP where that is missing),
// so Japanese texts never show as empty boxes.
QFont UiFont(double points, bool bold = false);
// Maps the font name; UiFont does it on first use, the program's start-up does it early.
void InstallUiFontSubstitutes();

// The OK and cancel buttons of a dialog, right-aligned, OK the default ("OKCommand" and
// "CancelCommand"; the cancel button's text is "ｷｬﾝｾﾙ").
QHBoxLayout *OkCancelRow(const QString &okText, QPushButton **ok, QPushButton **cancel, QWidget *parent);
