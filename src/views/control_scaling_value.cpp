/*
 * Pairs two Control_ValueText inputs, a maximum above a minimum, and keeps the maximum at least 1
 * above the minimum whenever the user changes either one. Each input's ChangeValue reaches
 * TopChanged or BottomChanged. These push the other input through the quiet SetValue_, so a
 * correction raises no further ChangeValue and cannot loop. SetValue and GetValue move a
 * Class_ScalingValueOne's Top and Bottom in and out.
 */
#include "views/control_scaling_value.h"

#include "app/lang.h"
#include "views/control_value_text.h"
#include "views/ui_metrics.h"

#include <QLabel>
#include <QLineEdit>

Control_ScalingValue::Control_ScalingValue(QWidget *parent) : QWidget(parent)
{
    setFont(UiFont(9));
    const auto &lang = Lang();
    labelT_ = new QLabel(lang.LANG_Max(), this);
    labelB_ = new QLabel(lang.LANG_Min(), this);
    top_ = new Control_ValueText(this);
    bottom_ = new Control_ValueText(this);
    top_->setObjectName(QStringLiteral("Control_Top"));
    bottom_->setObjectName(QStringLiteral("Control_Bottom"));
    top_->Text1()->setAccessibleName(lang.LANG_Max());
    bottom_->Text1()->setAccessibleName(lang.LANG_Min());
    // The buddies let each label's mnemonic move focus into its line edit.
    labelT_->setBuddy(top_->Text1());
    labelB_->setBuddy(bottom_->Text1());
    labelT_->setGeometry(TwipsX(this, 120), TwipsY(this, 120), TwipsX(this, 1335), TwipsY(this, 240));
    top_->setGeometry(TwipsX(this, 120), TwipsY(this, 360), TwipsX(this, 1335), TwipsY(this, 270));
    labelB_->setGeometry(TwipsX(this, 120), TwipsY(this, 840), TwipsX(this, 1335), TwipsY(this, 240));
    bottom_->setGeometry(TwipsX(this, 120), TwipsY(this, 1080), TwipsX(this, 1335), TwipsY(this, 270));
    resize(TwipsX(this, 1590), TwipsY(this, 1485));
    connect(top_, &Control_ValueText::ChangeValue, this, &Control_ScalingValue::TopChanged);
    connect(bottom_, &Control_ValueText::ChangeValue, this, &Control_ScalingValue::BottomChanged);
}

void Control_ScalingValue::TopChanged(double value)
{
    // Typing 5 with the minimum at 7 moves the minimum down to 4.
    if (value - 1 < bottom_->Value())
        bottom_->SetValue_(value - 1);
    // At the lower limit the bottom cannot follow: the top stays 1 above it instead.
    if (value - 1 < bottom_->Value())
        top_->SetValue_(bottom_->Value() + 1);
}

void Control_ScalingValue::BottomChanged(double value)
{
    if (value + 1 > top_->Value())
        top_->SetValue_(value + 1);
    // The mirror case at the upper limit: typing 10000 into the minimum asks for a top of 10001,
    // which the input clamps to 10000, so the minimum drops back to 9999.
    if (value + 1 > top_->Value())
        bottom_->SetValue_(top_->Value() - 1);
}

void Control_ScalingValue::SetValue(const Class_ScalingValueOne &range)
{
    top_->SetValue_(range.Top);
    bottom_->SetValue_(range.Bottom);
}

Class_ScalingValueOne Control_ScalingValue::GetValue()
{
    Class_ScalingValueOne one;
    // Read first: taking over the top's typed text can raise ChangeValue and, through TopChanged,
    // move the bottom before the bottom is read.
    one.Top = top_->GetValue_();
    one.Bottom = bottom_->GetValue_();
    return one;
}

void Control_ScalingValue::Enabled(bool enabled)
{
    top_->Enabled(enabled);
    bottom_->Enabled(enabled);
}
