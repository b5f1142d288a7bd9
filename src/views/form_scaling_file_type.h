#pragma once
// "保存データ選択": asks, before a converted data set is saved, whether the data before or
// after conversion is to be written.

#include <QDialog>

class QPushButton;

class Form_ScalingFileType : public QDialog
{
    Q_OBJECT
public:
    explicit Form_ScalingFileType(QWidget *parent = nullptr);

    // Shows the chooser modally: 0 cancelled (also the close box), 1 before conversion,
    // 2 after conversion.
    static int GetScalingFileType(QWidget *parent);

    int Result() const { return result_; }
    QPushButton *Command_Before() const { return before_; }
    QPushButton *Command_After() const { return after_; }
    QPushButton *Command_Cancel() const { return cancel_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Choose(int result);

    int result_ = 0;
    QPushButton *before_ = nullptr;
    QPushButton *after_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
