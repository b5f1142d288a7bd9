/*
 * Lays out the data-conversion dialog at fixed twip positions. A check box turns conversion on; a
 * "before" frame shows the measured name and unit as labels beside a value control; an arrow leads
 * to an "after" frame with editable name and unit and a second value control; OK and Cancel sit
 * below. SetData drives the dialog: it loads the kind's scaling, runs the dialog modally, rebuilds
 * a scaling from the fields, and replaces and saves the kind's scaling only after OK with
 * something changed. outcome_ records the closing button; Load resets it to 0, so a title-bar
 * close counts as Cancel.
 */
#include "views/form_scaling.h"

#include "app/lang.h"
#include "data/data_kind.h"
#include "views/control_scaling_value.h"
#include "views/control_value_text.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// Twips the frames' contents move down (and the frames grow) to clear the frame captions.
constexpr double kFrameCaption = 150;

// The arrow from the measured side to the scaled side.
QPixmap ArrowPixmap(QSize size, const QColor &colour)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so the path below can use
    // logical coordinates and still draw sharply on high-DPI screens.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // The shaft fills the middle 40% of the height, and the head starts at 55% of the width with
    // its tip at mid-height on the right. For a 33×25 pixel label, the shaft spans y 7.5 to 17.5
    // and the head starts at x 18.15.
    QPainterPath path;
    path.moveTo(0, h * 0.3);
    path.lineTo(w * 0.55, h * 0.3);
    path.lineTo(w * 0.55, 0);
    path.lineTo(w, h / 2);
    path.lineTo(w * 0.55, h);
    path.lineTo(w * 0.55, h * 0.7);
    path.lineTo(0, h * 0.7);
    path.closeSubpath();
    p.fillPath(path, colour);
    return pixmap;
}

} // namespace

Form_Scaling::Form_Scaling(QWidget *parent) : QDialog(parent)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("Form_Scaling"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(lang.LANG_ConvertData_T());
    setFont(UiFont(9));
    setModal(true);
    // Converts twip coordinates to pixels using this dialog's metrics.
    const auto at = [this](QWidget *w, double x, double y, double width, double height) {
        w->setGeometry(TwipsX(this, x), TwipsY(this, y), TwipsX(this, width), TwipsY(this, height));
    };
    // Inside a frame: below its caption, which this style draws above the frame's border
    // rather than on it.
    const auto inFrame = [this](QWidget *w, double x, double y, double width, double height) {
        // Adds kFrameCaption to y: a field placed at 240 twips lands at 390.
        w->setGeometry(TwipsX(this, x), TwipsY(this, y + kFrameCaption), TwipsX(this, width), TwipsY(this, height));
    };

    checkEnabled_ = new QCheckBox(lang.LANG_ConvertData_D(), this);
    checkEnabled_->setObjectName(QStringLiteral("Check_Enabled"));
    checkEnabled_->setAccessibleName(lang.LANG_ConvertData_D());
    at(checkEnabled_, 240, 120, 1935, 300);

    frameMeasurements_ = new QGroupBox(lang.LANG_Before(), this);
    frameMeasurements_->setObjectName(QStringLiteral("Frame_Measurements"));
    frameMeasurements_->setAccessibleName(lang.LANG_Before());
    // Each frame grows by the same kFrameCaption its contents move down, so the lowest control
    // still fits.
    at(frameMeasurements_, 240, 600, 1815, 3015 + kFrameCaption);
    auto *mNameLabel = new QLabel(lang.LANG_Name(), frameMeasurements_);
    inFrame(mNameLabel, 240, 240, 1275, 240);
    // The measured name and unit are read-only labels, yet BuildScaling reads them back, so they
    // return unchanged.
    mName_ = new QLabel(frameMeasurements_);
    mName_->setObjectName(QStringLiteral("Label_M_Name"));
    mName_->setAccessibleName(lang.LANG_Before() + lang.LANG_Name());
    mName_->setFrameShape(QFrame::Box);
    inFrame(mName_, 240, 480, 1275, 240);
    auto *mUnitLabel = new QLabel(lang.LANG_Unit(), frameMeasurements_);
    inFrame(mUnitLabel, 240, 840, 1275, 240);
    mUnit_ = new QLabel(frameMeasurements_);
    mUnit_->setObjectName(QStringLiteral("Label_M_Unit"));
    mUnit_->setAccessibleName(lang.LANG_Before() + lang.LANG_Unit());
    mUnit_->setFrameShape(QFrame::Box);
    inFrame(mUnit_, 240, 1080, 1275, 240);
    measurements_ = new Control_ScalingValue(frameMeasurements_);
    measurements_->setObjectName(QStringLiteral("Control_Measurements"));
    inFrame(measurements_, 120, 1440, 1575, 1455);

    imageArrow_ = new QLabel(this);
    imageArrow_->setObjectName(QStringLiteral("Image_Arrow"));
    imageArrow_->setAccessibleName(QStringLiteral("→"));
    at(imageArrow_, 2160, 1800, 495, 375);
    // The arrow is drawn after the label has its geometry, so it matches the label's final size;
    // the WindowText colour matches the dialog's text.
    imageArrow_->setPixmap(ArrowPixmap(imageArrow_->size(), palette().color(QPalette::WindowText)));

    frameScaling_ = new QGroupBox(lang.LANG_After(), this);
    frameScaling_->setObjectName(QStringLiteral("Frame_Scaling"));
    frameScaling_->setAccessibleName(lang.LANG_After());
    at(frameScaling_, 2760, 600, 1815, 3015 + kFrameCaption);
    auto *sNameLabel = new QLabel(lang.LANG_Name(), frameScaling_);
    inFrame(sNameLabel, 240, 240, 1335, 240);
    sName_ = new QLineEdit(frameScaling_);
    sName_->setObjectName(QStringLiteral("Text_S_Name"));
    sName_->setAccessibleName(lang.LANG_After() + lang.LANG_Name());
    inFrame(sName_, 240, 480, 1335, 270);
    sNameLabel->setBuddy(sName_);
    auto *sUnitLabel = new QLabel(lang.LANG_Unit(), frameScaling_);
    inFrame(sUnitLabel, 240, 840, 1335, 240);
    sUnit_ = new QLineEdit(frameScaling_);
    sUnit_->setObjectName(QStringLiteral("Text_S_Unit"));
    sUnit_->setAccessibleName(lang.LANG_After() + lang.LANG_Unit());
    inFrame(sUnit_, 240, 1080, 1335, 270);
    sUnitLabel->setBuddy(sUnit_);
    scaling_ = new Control_ScalingValue(frameScaling_);
    scaling_->setObjectName(QStringLiteral("Control_Scaling"));
    inFrame(scaling_, 120, 1440, 1455, 1455);

    okCommand_ = new QPushButton(lang.LANG_OK(), this);
    okCommand_->setObjectName(QStringLiteral("Command_OK"));
    okCommand_->setAccessibleName(lang.LANG_OK());
    okCommand_->setDefault(true);
    at(okCommand_, 2640, 3960, 855, 375);
    cancelCommand_ = new QPushButton(lang.LANG_Cancel(), this);
    cancelCommand_->setObjectName(QStringLiteral("Command_Cancel"));
    cancelCommand_->setAccessibleName(lang.LANG_Cancel());
    at(cancelCommand_, 3720, 3960, 855, 375);

    // Fixed size, so the absolute twip layout never has to stretch.
    setFixedSize(TwipsX(this, 4860), TwipsY(this, 4455));

    // Only clicked is connected, so programmatic setChecked does not update the fields; Load
    // therefore calls EnabledClick itself.
    connect(checkEnabled_, &QCheckBox::clicked, this, &Form_Scaling::EnabledClick);
    // outcome_ is set before the dialog closes so SetData can tell OK from Cancel after exec
    // returns.
    connect(okCommand_, &QPushButton::clicked, this, [this] {
        outcome_ = 1;
        accept();
    });
    connect(cancelCommand_, &QPushButton::clicked, this, [this] {
        outcome_ = 0;
        reject();
    });
}

void Form_Scaling::Load(const ClassScalingValue &scaling)
{
    // Resets the outcome so that any close other than OK reads as Cancel.
    outcome_ = 0;
    measurements_->SetValue(scaling.Measurements);
    mUnit_->setText(scaling.Measurements.Unit);
    mName_->setText(scaling.Measurements.Name);
    scaling_->SetValue(scaling.Scaling);
    sUnit_->setText(scaling.Scaling.Unit);
    sName_->setText(scaling.Scaling.Name);
    checkEnabled_->setChecked(scaling.Enabled);
    EnabledClick();
}

void Form_Scaling::EnabledClick()
{
    const bool e = checkEnabled_->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(imageArrow_), static_cast<QWidget *>(frameMeasurements_),
                       static_cast<QWidget *>(frameScaling_), static_cast<QWidget *>(mName_),
                       static_cast<QWidget *>(mUnit_), static_cast<QWidget *>(sName_), static_cast<QWidget *>(sUnit_)})
        w->setEnabled(e);
    measurements_->Enabled(e);
    scaling_->Enabled(e);
}

ClassScalingValue Form_Scaling::BuildScaling()
{
    Class_ScalingValueOne measured = measurements_->GetValue();
    measured.Name = mName_->text();
    measured.Unit = mUnit_->text();
    Class_ScalingValueOne scaled = scaling_->GetValue();
    scaled.Name = sName_->text();
    scaled.Unit = sUnit_->text();
    ClassScalingValue result;
    // A partially checked box counts as enabled.
    result.SetData(measured, scaled, checkEnabled_->checkState() != Qt::Unchecked);
    return result;
}

bool Form_Scaling::SetData(Class_DataKind &kind)
{
    // Without a scaling, the dialog is never shown and the kind is left alone.
    if (!kind.ScalingValue)
        return false; // this kind has no user scaling
    // The same copy is loaded into the fields and kept as the baseline for spotting changes.
    const ClassScalingValue before = kind.ScalingValue->GetDeepCopy();
    Load(before);
    exec();
    // Built whatever way the dialog closed, as its fields stand.
    const ClassScalingValue built = BuildScaling();
    if (outcome_ == 0)
        return false;
    // With nothing changed, the kind is untouched and nothing is saved, even after OK.
    if (built.Enabled == before.Enabled && built.Measurements == before.Measurements &&
        built.Scaling == before.Scaling)
        return false;
    // A new object replaces the pointer rather than the old one being edited, so anything still
    // holding the old shared_ptr keeps the old values. ScalingValueSave_ runs only in this changed
    // case, and true reports the change.
    kind.ScalingValue = std::make_shared<ClassScalingValue>(built);
    kind.ScalingValueSave_();
    return true;
}
