#pragma once
// An upper and a lower value, kept at least 1 apart.

#include "data/scaling_value.h"

#include <QWidget>

class Control_ValueText;
class QLabel;

class Control_ScalingValue : public QWidget
{
    Q_OBJECT
public:
    explicit Control_ScalingValue(QWidget *parent = nullptr);

    // Shows the range's Top and Bottom (no change events).
    void SetValue(const Class_ScalingValueOne &range);
    // Top and Bottom from the inputs; name and unit empty.
    Class_ScalingValueOne GetValue();
    void Enabled(bool enabled);

    Control_ValueText *Control_Top() const { return top_; }
    Control_ValueText *Control_Bottom() const { return bottom_; }

private:
    void TopChanged(double value);
    void BottomChanged(double value);

    QLabel *labelT_ = nullptr;
    QLabel *labelB_ = nullptr;
    Control_ValueText *top_ = nullptr;
    Control_ValueText *bottom_ = nullptr;
};
