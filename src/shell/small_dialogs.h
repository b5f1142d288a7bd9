#pragma once
// The small dialogs of the shell: the temperature unit, the version, and the list of open
// windows. Each is created when shown and destroyed when closed.

#include <QDialog>
#include <QPointer>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;

// "設定": degrees Celsius or Fahrenheit, stored as "TempMode", and the MQTT broker real-time
// runs publish to; both stored on OK only (a broker address that is not one is refused).
class AppSettingForm : public QDialog
{
    Q_OBJECT
public:
    explicit AppSettingForm(QWidget *parent = nullptr);
    QRadioButton *TempModeOption(int index) const { return options_[index]; }
    QLabel *TempModeLabel(int index) const { return labels_[index]; }
    QLabel *TempModeUnitPicture(int index) const { return pictures_[index]; }
    // Says that open windows keep the unit their data has.
    QLabel *TempModeNote() const { return tempNote_; }
    QPushButton *OKCommand() const { return ok_; }
    QPushButton *CancelCommand() const { return cancel_; }
    int ChosenMode() const { return chosen_; }
    QCheckBox *MqttCheck() const { return mqttCheck_; }
    QLineEdit *MqttUrlText() const { return mqttUrl_; }
    QLineEdit *MqttPasswordFileText() const { return mqttPasswordFile_; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRadioButton *options_[2];
    QLabel *labels_[2];
    QLabel *pictures_[2];
    QLabel *tempNote_;
    QPushButton *ok_;
    QPushButton *cancel_;
    int chosen_ = 0;
    QCheckBox *mqttCheck_;
    QLineEdit *mqttUrl_;
    QLineEdit *mqttPasswordFile_;
};

// "ﾊﾞｰｼﾞｮﾝ": the product picture, the company name and the program's name with its version.
class VersionForm : public QDialog
{
    Q_OBJECT
public:
    explicit VersionForm(QWidget *parent = nullptr);
    QLabel *VarnelImage() const { return image_; }
    QLabel *CompanyNameLabel() const { return company_; }
    QLabel *AppVerLabel() const { return version_; }
    QPushButton *OK_Command() const { return ok_; }

private:
    QLabel *image_;
    QLabel *company_;
    QLabel *version_;
    QPushButton *ok_;
};

// "ｳｨﾝﾄﾞｳ": every open child window by caption; OK or a double click brings the chosen one
// to the front (a minimised window stays minimised).
class WindowSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit WindowSelectForm(QWidget *parent = nullptr);
    // Fills the list from `windows` and selects the first entry; does not show the dialog.
    void FillList(const std::vector<QMdiSubWindow *> &windows);
    // Fills the list and shows the dialog modal.
    void WindowListUpdate(const std::vector<QMdiSubWindow *> &windows);
    QListWidget *WindowList() const { return list_; }
    QPushButton *OKCommand() const { return ok_; }
    QPushButton *CancelCommand() const { return cancel_; }

private:
    void Choose();

    std::vector<QPointer<QMdiSubWindow>> windows_;
    QListWidget *list_;
    QPushButton *ok_;
    QPushButton *cancel_;
};
