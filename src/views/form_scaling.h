#pragma once
// The "データ変換" dialog: edits the user scaling of a voltage or current series kind.

#include "data/scaling_value.h"

#include <QDialog>

class Class_DataKind;
class Control_ScalingValue;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form_Scaling : public QDialog
{
    Q_OBJECT
public:
    explicit Form_Scaling(QWidget *parent = nullptr);

    // Shows the dialog for the kind's scaling. True when a changed scaling was accepted; it
    // then replaces the kind's scaling and is saved for later data sets of the kind.
    bool SetData(Class_DataKind &kind);

    // 0 cancelled (also the close box), 1 accepted.
    int Outcome() const { return outcome_; }
    // The scaling the dialog's fields describe.
    ClassScalingValue BuildScaling();

    QCheckBox *Check_Enabled() const { return checkEnabled_; }
    Control_ScalingValue *Control_Measurements() const { return measurements_; }
    Control_ScalingValue *Control_Scaling() const { return scaling_; }
    QLabel *Label_M_Name() const { return mName_; }
    QLabel *Label_M_Unit() const { return mUnit_; }
    QLineEdit *Text_S_Name() const { return sName_; }
    QLineEdit *Text_S_Unit() const { return sUnit_; }
    QPushButton *Command_OK() const { return okCommand_; }
    QPushButton *Command_Cancel() const { return cancelCommand_; }

private:
    void Load(const ClassScalingValue &scaling);
    void EnabledClick();

    int outcome_ = 0;
    QCheckBox *checkEnabled_ = nullptr;
    QGroupBox *frameMeasurements_ = nullptr;
    QGroupBox *frameScaling_ = nullptr;
    QLabel *imageArrow_ = nullptr;
    QLabel *mName_ = nullptr;
    QLabel *mUnit_ = nullptr;
    QLineEdit *sName_ = nullptr;
    QLineEdit *sUnit_ = nullptr;
    Control_ScalingValue *measurements_ = nullptr;
    Control_ScalingValue *scaling_ = nullptr;
    QPushButton *okCommand_ = nullptr;
    QPushButton *cancelCommand_ = nullptr;
};
