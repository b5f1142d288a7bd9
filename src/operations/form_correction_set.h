#pragma once
// The factory's correction values dialog (inspection build): a slope and an intercept for
// each current range, temperature and humidity, edited on a private copy of the logger's
// correction set and written with the correction job. Form_CorrectionValueBatchInput takes
// all twelve numbers at once.

#include "app/app_common.h"
#include "device/correction_value.h"

#if VN480_INSPECTION_BUILD

#include <QDialog>
#include <QLineEdit>

class LoggerSession;
class QPlainTextEdit;
class QPushButton;

class Form_CorrectionValueBatchInput : public QDialog
{
    Q_OBJECT
public:
    explicit Form_CorrectionValueBatchInput(QWidget *parent = nullptr);
    // The cleaned text after OK, empty otherwise.
    QString InputText() const { return inputText_; }
    QPlainTextEdit *Text1() const { return text_; }
    QPushButton *Command_ok() const { return ok_; }
    QPushButton *Command_close() const { return close_; }
    // The instruction line above the box.
    static QString InstructionText();

private:
    QString inputText_;
    QPlainTextEdit *text_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *close_ = nullptr;
};

class FormCorrectionSet : public QDialog
{
    Q_OBJECT
public:
    // Rows in the order shown: ACM ranges 1-4, temperature, humidity.
    enum Row { ACM1, ACM2, ACM3, ACM4, TEMP, HUMI, RowCount };

    // Reads and writes the correction set of the logger of `session`.
    explicit FormCorrectionSet(LoggerSession &session, QWidget *parent = nullptr);

    // The dialog's set itself; the correction job writes it.
    Class_CorrectionValue &GetCorrectionValue() { return values_; }
    // A fresh copy of the current status's correction set, shown.
    void DispRefresh();
    void DispCorrectionValues();

    QLineEdit *Box(int row, int index) const { return boxes_[row][index]; }
    QPushButton *Command_Default() const { return default_; }
    QPushButton *CommandBatchInput() const { return batch_; }
    QPushButton *Command2() const { return set_; }
    QPushButton *Command_close() const { return close_; }

    // Runs the batch dialog; `batch` (when given) is driven instead of a modal one (tests).
    void RunBatchInput(Form_CorrectionValueBatchInput *batch = nullptr);

private:
    Class_CV_One &Pair(int row);
    void ApplyCorrectionText(int row, int index);
    void SendToLogger();

    LoggerSession &session_;
    Class_CorrectionValue values_;
    QLineEdit *boxes_[RowCount][2] = {};
    QPushButton *default_ = nullptr;
    QPushButton *batch_ = nullptr;
    QPushButton *set_ = nullptr;
    QPushButton *close_ = nullptr;
};

#endif // VN480_INSPECTION_BUILD
