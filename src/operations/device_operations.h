#pragma once
// The device operations of the program: owns the real-time controller (registered with the
// logger's session for the whole run) and connects the device panel's buttons to the
// recording dialog, the single-setting dialogs and the real-time dialog. Once the event loop
// runs it offers the real-time journals that earlier runs left behind.

#include "device/real_time.h"
#include "operations/real_time_live.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Class_AllData;
class VarnelBaseForm;

class DeviceOperations : public QObject
{
    Q_OBJECT
public:
    // Shows a recovered real-time set as an ended run.
    using RecoveredOpener = std::function<void(std::shared_ptr<Class_AllData>)>;

    // The operations of the logger of `session`, started from `panel`.
    DeviceOperations(LoggerSession &session, VarnelBaseForm *panel, QObject *parent = nullptr);
    ~DeviceOperations() override;

    Class_RealTime &RealTime() { return realTime_; }
    RealTimeLive &Live() { return live_; }
    // Where real-time runs and recovered journals are shown (BindDataWindows sets both).
    void SetRealTimeWindowFactory(Class_RealTime::WindowFactory factory);
    void SetRecoveredOpener(RecoveredOpener opener) { recoveredOpener_ = std::move(opener); }

    // The dialogs, as the panel's buttons open them.
    void OpenRecordingDialog();
    void OpenRealTimeDialog();
    // Offers the journals earlier runs left behind; returns how many sets were opened.
    int OfferJournals();

private:
    QWidget *DialogParent() const;

    LoggerSession &session_;
    QPointer<VarnelBaseForm> panel_;
    Class_RealTime realTime_;
    RealTimeLive live_;
    RecoveredOpener recoveredOpener_;
};
