#pragma once
// The recording dialog: clock from the PC, recognition name, one-time or loop recording,
// interval with the end-date estimate, and a start now or at a reserved minute. The same
// form serves the six single-setting dialogs of the device panel. It edits a private copy
// of the current status and hands it over with SetSettingStatus before starting the job.

#include "device/hard_status.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class ReserveDatePicture;
class FormCorrectionSet;
class LoggerSession;

class RecStartForm : public QDialog
{
    Q_OBJECT
public:
    enum Mode : int {
        StartNow = 0, Reserve = 1, ClockMode = 2, RecoNameMode = 3, RecModeMode = 4,
        AlarmMode = 5, IntervalMode = 6, MeasureModeMode = 7
    };

    // Reads from and writes to the logger of `session`, which must outlive the form.
    explicit RecStartForm(LoggerSession &session, QWidget *parent = nullptr);
    ~RecStartForm() override;

    // The single-setting dialogs, each shown modal; they return when it closes.
    static void ClockSet(LoggerSession &session, QWidget *parent);
    static void RecoNameSet(LoggerSession &session, QWidget *parent);
    static void RecModeSet(LoggerSession &session, QWidget *parent);
    static void AlarmSet(LoggerSession &session, QWidget *parent);
    static void IntervalOnlySet(LoggerSession &session, QWidget *parent);
    static void MeasureModeSet(LoggerSession &session, QWidget *parent);
    // Hides every frame but the one of `mode` and sizes the form around it.
    void ShowSingleSetting(int mode);

    // Loads a fresh status copy and shows it in all controls.
    void DispHardStatus();
    // True when the logger shown is still the one attached and no job is running: settings
    // go only to the logger they were read from.
    bool ShownLoggerReady() const;
    bool IntervalSecEnabled() const;
    int SettingMode() const { return settingMode_; }
    const Class_HardStatus &StatusCopy() const { return status_; }
    double ReserveDate() const { return reserveDate_; }
    double ReserveDateMax() const { return reserveDateMax_; }
    // The clock the form reads (the PC's; a test may replace it).
    void SetClockSource(std::function<double()> now);
    double Now() const { return now_(); }
    // The date the memory would be full.
    double RecEndDate() const;

    // Controls, for the panel's tests and the accessibility tree.
    QGroupBox *ClockSetFrame() const { return clockFrame_; }
    QGroupBox *RecoNameFrame() const { return nameFrame_; }
    QGroupBox *RecModeFrame() const { return modeFrame_; }
    QGroupBox *ReserveFrame() const { return reserveFrame_; }
    QGroupBox *IntervalFrame() const { return intervalFrame_; }
    QGroupBox *AlarmFrame() const { return alarmFrame_; }
    QGroupBox *MeasureModeFrame() const { return measureFrame_; }
    QLabel *ClockSetLabel() const { return clockLabel_; }
    QLabel *RecEndDateLabel() const { return endDateLabel_; }
    QLineEdit *RecoNameText() const { return nameText_; }
    QRadioButton *RecModeOneTimeOption() const { return oneTimeOption_; }
    QRadioButton *RecModelLoopOption() const { return loopOption_; }
    QCheckBox *ReserveCheck() const { return reserveCheck_; }
    ReserveDatePicture *ReserveCheckPicture() const { return reservePicture_; }
    QComboBox *IntervalCombo() const { return intervalCombo_; }
    QRadioButton *IntervalUnitSecOption() const { return secOption_; }
    QRadioButton *IntervalUnitMinOption() const { return minOption_; }
    QPushButton *ActionCommand(int index) const { return index == 0 ? okButton_ : cancelButton_; }
    QLabel *AlarmLabel(bool upper) const { return upper ? upperLabel_ : lowerLabel_; }
    QRadioButton *MeasureOption(int mode) const { return measureOptions_[std::clamp(mode, 0, 2)]; }

public slots:
    // The spin of the reservation: +1 upper arrow, -1 lower.
    void ReserveDateSpin(int value);
    // The alarm spins.
    void AlarmUpperSpin(int value);
    void AlarmLowerSpin(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LoggerSession &session_;
    using AlarmStepFunction = void (*)(double *upper, double *lower, int value, double upperLimit, double lowerLimit,
                                       double gap);
    // One alarm spin step in the unit shown, through the rule that moves the bound.
    void AlarmSpin(int value, AlarmStepFunction step);
    void BuildUi();
    void ApplyReserveCheck();
    void DrawReserveDate();
    void RefreshInterval();
    void RefreshAlarm();
    void RecognitionNameChanged(const QString &text);
    void ClockTick();
    void Confirm();
    void ApplyBatteryCount();
    void StartJobWith(int job);

    Class_HardStatus status_;
    // The bridge of the logger whose status the dialog shows.
    QString bridgeSerial_;
    int settingMode_ = StartNow;
    double reserveDate_ = 0;
    double reserveDateMax_ = 0;
    bool filling_ = false;
    std::function<double()> now_;

    QTimer *clockTimer_ = nullptr;
    QGroupBox *clockFrame_ = nullptr;
    QGroupBox *nameFrame_ = nullptr;
    QGroupBox *modeFrame_ = nullptr;
    QGroupBox *reserveFrame_ = nullptr;
    QGroupBox *intervalFrame_ = nullptr;
    QGroupBox *endDateFrame_ = nullptr;
    QGroupBox *alarmFrame_ = nullptr;
    QGroupBox *upperFrame_ = nullptr;
    QGroupBox *lowerFrame_ = nullptr;
    QGroupBox *measureFrame_ = nullptr;
    QGroupBox *batteryFrame_ = nullptr;
    QWidget *commandPicture_ = nullptr;
    QLabel *clockLabel_ = nullptr;
    QLabel *endDateLabel_ = nullptr;
    QLineEdit *nameText_ = nullptr;
    QRadioButton *oneTimeOption_ = nullptr;
    QRadioButton *loopOption_ = nullptr;
    QCheckBox *reserveCheck_ = nullptr;
    ReserveDatePicture *reservePicture_ = nullptr;
    QToolButton *reserveUp_ = nullptr;
    QToolButton *reserveDown_ = nullptr;
    QComboBox *intervalCombo_ = nullptr;
    QRadioButton *secOption_ = nullptr;
    QRadioButton *minOption_ = nullptr;
    QRadioButton *upperOff_ = nullptr;
    QRadioButton *upperOn_ = nullptr;
    QRadioButton *lowerOff_ = nullptr;
    QRadioButton *lowerOn_ = nullptr;
    QLabel *upperLabel_ = nullptr;
    QLabel *lowerLabel_ = nullptr;
    QToolButton *upperUp_ = nullptr;
    QToolButton *upperDown_ = nullptr;
    QToolButton *lowerUp_ = nullptr;
    QToolButton *lowerDown_ = nullptr;
    QRadioButton *measureOptions_[3] = {};
    QLineEdit *batteryText_ = nullptr;
    QPushButton *batteryButton_ = nullptr;
    QPushButton *allInitButton_ = nullptr;
    QPushButton *correctionButton_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
};
