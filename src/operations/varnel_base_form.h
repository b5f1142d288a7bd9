#pragma once
// The device panel: the one window through which the operator works with the attached
// logger. It draws the logger's status as a listing and offers the operations the logger's
// state allows. It never talks to the logger itself: every operation starts a job of the
// command set by its number, or asks (by signal) for one of the recording or real-time
// dialogs. Closing it with its close box only hides it.

#include <QColor>
#include <QList>
#include <QMdiSubWindow>
#include <QPoint>
#include <QString>

class QGroupBox;
class QPushButton;
class QWidget;
class LoggerSession;
class VarnelStatusPictureBox;

class VarnelBaseForm : public QMdiSubWindow
{
    Q_OBJECT
  public:
    // The panel of the logger of `session`.
    explicit VarnelBaseForm(LoggerSession &session, QWidget *parent = nullptr);
    ~VarnelBaseForm() override;

    // Redraws the status and sets every button for the current state.
    void UpdateVarnelInfomation();

    // The four states of the recording buttons.
    void FormSet_Log_RecStopping();
    void FormSet_Log_Recording();
    void FormSet_Log_Reserving();
    void FormSet_Log_Disabled();
    // The real-time frame: idle (enabled or not) and measuring.
    void FormSet_Real_Enabled(bool enabled);
    void FormSet_Real_Recoding();

    // The settings row below the buttons, and the window height that goes with it.
    void FormSet_Setting_Open();
    void FormSet_Setting_Close();
    bool SettingClosed() const { return settingClosed_; }

    // Declares whether the recording dialog, the real-time start and the single settings are
    // connected to the signals below. While they are not, the buttons that need them stay
    // disabled whatever the logger's state; once they are, the state rules enable them.
    void SetOperationsAvailable(bool available);
    bool OperationsAvailable() const { return operationsAvailable_; }

    // The application is ending: the next close goes through instead of hiding the panel.
    void CloseForExit();

    // One text of the drawn status listing, as drawn (position in the picture's pixels).
    struct StatusTextItem {
        QString text;
        QPoint position; // left end of the text's baseline
        QColor color;
    };
    QList<StatusTextItem> StatusTexts() const;
    // The listing as lines "label<TAB>value" (a line without label starts with the tab; the
    // centred notices are single texts), for display checks and the accessible description.
    QStringList StatusLines() const;

    // The controls, for the windows that drive the panel and for tests.
    QWidget *VarnelStatusPicture() const;
    QPushButton *VarnelInfoCommand() const { return varnelInfoCommand_; }
    QGroupBox *VarnelStatusFrame() const { return varnelStatusFrame_; }
    QGroupBox *LogFrame() const { return logFrame_; }
    QPushButton *LogCommand(int index) const { return logCommand_[index == 0 ? 0 : 1]; }
    QGroupBox *RealFrame() const { return realFrame_; }
    QPushButton *RealCommand() const { return realCommand_; }
    QPushButton *SettingCommand() const { return settingCommand_; }
    QWidget *SettingFrame() const { return settingFrame_; }
    QPushButton *ClockSetCommand() const { return clockSetCommand_; }
    QPushButton *RecoNameSetCommand() const { return recoNameSetCommand_; }
    QPushButton *RecModeSetCommand() const { return recModeSetCommand_; }
    QPushButton *MeasureModeCommand() const { return measureModeCommand_; }
    QPushButton *AlarmSetCommand() const { return alarmSetCommand_; }
    QPushButton *Command_DL_AllMemory() const { return commandDlAllMemory_; }

  signals:
    // The recording dialog (after the download question and the battery check).
    void RecordingDialogRequested();
    // The real-time start dialog ("測定開始" while idle).
    void RealTimeRequested();
    // The single settings of the settings row.
    void ClockSetRequested();
    void RecoNameSetRequested();
    void RecModeSetRequested();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    LoggerSession &session_;

    void LogCommand0_Click();
    void LogCommand1_Click();
    void RealCommand_Click();
    void SettingCommand_Click();
    void StopAndDownload();

    void ClearStatusPicture();
    void DispNotConnected();
    void DispRealMeasuring();
    void DispVarnelStatus();

    // Sizes the window for the settings row's state and places the controls (in twips).
    void ApplyFormSize();
    // Enables the buttons that open dialogs only when the dialogs are connected.
    void ApplyOperationsAvailability();
    // The recording buttons of one state: whether a start may be offered, the caption of the
    // stop/download/cancel button, and whether the logger can be worked with at all.
    void SetLogButtons(bool startWanted, const QString &stopCaption, bool active);
    void HideSizeMenuEntry();

    VarnelStatusPictureBox *picture_ = nullptr;
    QWidget *client_ = nullptr;
    QGroupBox *varnelStatusFrame_ = nullptr;
    QPushButton *varnelInfoCommand_ = nullptr;
    QGroupBox *logFrame_ = nullptr;
    QPushButton *logCommand_[2] = {nullptr, nullptr};
    QGroupBox *realFrame_ = nullptr;
    QPushButton *realCommand_ = nullptr;
    QPushButton *settingCommand_ = nullptr;
    QWidget *settingFrame_ = nullptr;
    QPushButton *clockSetCommand_ = nullptr;
    QPushButton *recoNameSetCommand_ = nullptr;
    QPushButton *recModeSetCommand_ = nullptr;
    QPushButton *measureModeCommand_ = nullptr;
    QPushButton *alarmSetCommand_ = nullptr;
    QPushButton *commandDlAllMemory_ = nullptr;

    bool settingClosed_ = false;
    bool operationsAvailable_ = false;
    bool closingForExit_ = false;
    // What the state rules want for the buttons that open dialogs; applied together with
    // the dialogs' availability.
    bool logStartWanted_ = false;
    bool realWanted_ = false;
    bool realMeasuring_ = false;
    bool settingsWanted_ = false;
};
