/*
 * Builds a modal dialog with three radio groups (target, size, colours) and OK and Cancel buttons,
 * then reads the user's choices back from those widgets. The target buttons get ids 0 to 2 in the
 * order of the Target enum, so the checked id converts straight to a Target. The width and height
 * boxes start at the shown size, kept inside kMinSide..kMaxSide, and are usable only while the
 * chosen-size option is checked. The getters in the header hand out the widgets themselves.
 */
#include "views/graph_export_dialog.h"

#include "app/lang.h"
#include "views/ui_metrics.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes a user may ask for: from a thumbnail to a large poster.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 16000;

// Uses the visible text as the accessible name, so assistive tools announce the same words the
// user sees.
QRadioButton *Option(const QString &text, QWidget *parent)
{
    auto *option = new QRadioButton(text, parent);
    option->setAccessibleName(text);
    return option;
}

QGroupBox *Group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setAccessibleName(title);
    return box;
}

} // namespace

GraphExportDialog::GraphExportDialog(QSize shown, QWidget *parent) : QDialog(parent), shown_(shown)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("GraphExportDialog"));
    setWindowTitle(lang.LANG_GraphExportTitle());
    setFont(UiFont(9));
    setModal(true);

    auto *targetBox = Group(lang.LANG_GraphExportTarget(), this);
    auto *targetLayout = new QVBoxLayout(targetBox);
    targets_ = new QButtonGroup(this);
    const QString targetTexts[] = {lang.LANG_GraphExportClipboard(), lang.LANG_GraphExportPng(), lang.LANG_GraphExportSvg()};
    // The id i follows the Target enum order (Clipboard 0, Png 1, Svg 2). ChosenTarget and
    // TargetOption depend on this when they cast between ids and Target.
    for (int i = 0; i < 3; ++i) {
        QRadioButton *option = Option(targetTexts[i], targetBox);
        targets_->addButton(option, i);
        targetLayout->addWidget(option);
    }
    targets_->button(static_cast<int>(Target::Png))->setChecked(true);

    auto *sizeBox = Group(lang.LANG_GraphExportSize(), this);
    auto *sizeLayout = new QGridLayout(sizeBox);
    shownSize_ = Option(lang.LANG_GraphExportShownSize() + QStringLiteral(" (%1 × %2)").arg(shown.width()).arg(shown.height()),
                        sizeBox);
    chosenSize_ = Option(lang.LANG_GraphExportChosenSize(), sizeBox);
    shownSize_->setChecked(true);
    auto spin = [&](int value, const QString &name) {
        auto *box = new QSpinBox(sizeBox);
        box->setRange(kMinSide, kMaxSide);
        // Example: a shown width of 3000 starts at 3000, while a shown height of 10 starts at 16.
        box->setValue(std::clamp(value, kMinSide, kMaxSide));
        box->setSuffix(u' ' + lang.LANG_GraphExportPixels());
        box->setAccessibleName(name);
        // Starts disabled because the shown-size option is checked first, and toggled fires only
        // on a later change of state.
        box->setEnabled(false);
        // toggled(true) enables the box and toggled(false) disables it again when the shown-size
        // option is picked.
        connect(chosenSize_, &QRadioButton::toggled, box, &QWidget::setEnabled);
        return box;
    };
    width_ = spin(shown.width(), lang.LANG_GraphExportWidth());
    height_ = spin(shown.height(), lang.LANG_GraphExportHeight());
    auto *widthLabel = new QLabel(lang.LANG_GraphExportWidth(), sizeBox);
    auto *heightLabel = new QLabel(lang.LANG_GraphExportHeight(), sizeBox);
    widthLabel->setBuddy(width_);
    heightLabel->setBuddy(height_);
    sizeLayout->addWidget(shownSize_, 0, 0, 1, 3);
    sizeLayout->addWidget(chosenSize_, 1, 0, 1, 3);
    sizeLayout->addWidget(widthLabel, 2, 1);
    sizeLayout->addWidget(width_, 2, 2);
    sizeLayout->addWidget(heightLabel, 3, 1);
    sizeLayout->addWidget(height_, 3, 2);
    // Column 0 holds nothing in the label rows, so this width indents the width and height fields
    // under the two options.
    sizeLayout->setColumnMinimumWidth(0, TwipsX(this, 240));

    auto *colourBox = Group(lang.LANG_GraphExportColours(), this);
    auto *colourLayout = new QVBoxLayout(colourBox);
    screenColours_ = Option(lang.LANG_GraphExportScreenColours(), colourBox);
    paperColours_ = Option(lang.LANG_GraphExportPaperColours(), colourBox);
    screenColours_->setChecked(true);
    colourLayout->addWidget(screenColours_);
    colourLayout->addWidget(paperColours_);

    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(lang.LANG_OK(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(lang.LANG_Cancel(), QDialogButtonBox::RejectRole);
    ok_->setObjectName(QStringLiteral("OKCommand"));
    cancel_->setObjectName(QStringLiteral("CancelCommand"));
    ok_->setAccessibleName(lang.LANG_OK());
    cancel_->setAccessibleName(lang.LANG_Cancel());
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(targetBox);
    layout->addWidget(sizeBox);
    layout->addWidget(colourBox);
    layout->addWidget(buttons);
    setLayout(layout);
}

GraphExportDialog::Target GraphExportDialog::ChosenTarget() const
{
    // checkedId is -1 when no button is checked. max turns that into 0, which is Clipboard.
    return static_cast<Target>(std::max(0, targets_->checkedId()));
}

QSize GraphExportDialog::ChosenSize() const
{
    // The shown size is returned as given and is not clamped, unlike the spin box values.
    return chosenSize_->isChecked() ? QSize(width_->value(), height_->value()) : shown_;
}

bool GraphExportDialog::PaperColours() const
{
    return paperColours_->isChecked();
}

QRadioButton *GraphExportDialog::TargetOption(Target target) const
{
    return qobject_cast<QRadioButton *>(targets_->button(static_cast<int>(target)));
}
