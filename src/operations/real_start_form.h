#pragma once
// The small dialog in which the operator picks the real-time measuring interval.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class LoggerSession;

class RealStartForm : public QDialog
{
    Q_OBJECT
public:
    // The interval list follows the model of the logger of `session`.
    explicit RealStartForm(LoggerSession &session, QWidget *parent = nullptr);

    // Whether the attached model has second intervals (from a fresh status copy).
    bool IntervalSecEnabled() const;
    // The list's text when a button was pressed ("2秒", "5分").
    QString IntervalText() const { return intervalText_; }
    // True when "測定開始" closed the dialog.
    bool Started() const { return started_; }

    QComboBox *IntervalCombo() const { return combo_; }
    QRadioButton *IntervalUnitSecOption() const { return sec_; }
    QRadioButton *IntervalUnitMinOption() const { return min_; }
    QPushButton *ActionCommand(int index) const { return index == 0 ? start_ : cancel_; }

    // Shows the dialog modal; the interval text when measuring is to start, else empty.
    static QString Ask(LoggerSession &session, QWidget *parent);

private:
    void RefreshRealInterval();
    void Finish(bool start);

    LoggerSession &session_;
    int unit_ = 0;
    int number_ = 2;
    QString intervalText_;
    bool started_ = false;
    QComboBox *combo_ = nullptr;
    QRadioButton *sec_ = nullptr;
    QRadioButton *min_ = nullptr;
    QPushButton *start_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
