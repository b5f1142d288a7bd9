#pragma once
// "グラフの書き出し": where the graph goes (clipboard, PNG or SVG file), at which size (as
// shown or chosen) and in which colours (light on dark as on screen, dark on white as printed).

#include <QDialog>
#include <QSize>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QSpinBox;

class GraphExportDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Target { Clipboard, Png, Svg };

    // `shown` is the size the graph has on screen; the chosen size starts there.
    explicit GraphExportDialog(QSize shown, QWidget *parent = nullptr);

    Target ChosenTarget() const;
    // The shown size, or the chosen one.
    QSize ChosenSize() const;
    bool PaperColours() const;

    QRadioButton *TargetOption(Target target) const;
    QRadioButton *ShownSizeOption() const { return shownSize_; }
    QRadioButton *ChosenSizeOption() const { return chosenSize_; }
    QSpinBox *WidthBox() const { return width_; }
    QSpinBox *HeightBox() const { return height_; }
    QRadioButton *ScreenColoursOption() const { return screenColours_; }
    QRadioButton *PaperColoursOption() const { return paperColours_; }
    QPushButton *OKCommand() const { return ok_; }
    QPushButton *CancelCommand() const { return cancel_; }

private:
    QSize shown_;
    QButtonGroup *targets_ = nullptr;
    QRadioButton *shownSize_ = nullptr;
    QRadioButton *chosenSize_ = nullptr;
    QSpinBox *width_ = nullptr;
    QSpinBox *height_ = nullptr;
    QRadioButton *screenColours_ = nullptr;
    QRadioButton *paperColours_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
