#pragma once
// What a real-time run in the windows does besides drawing: its alarms in the window's title
// and graph with a desktop notification, and, when the broker setting ("設定") is on, its
// readings and alarms on MQTT. One per program, told by the real-time controller.

#include "device/live_publisher.h"

#include <QObject>

#include <memory>

class Class_RealTime;
class IUserInterface;

class RealTimeLive : public QObject, public IRealTimeObserver
{
    Q_OBJECT
public:
    RealTimeLive(Class_RealTime &controller, LoggerSession &session, QObject *parent = nullptr);

    void Reading(const Class_AllData &data, int index) override;
    void Stopped() override;

    // The run's alarms and publisher (null before the first run).
    const LiveReadings *Live() const { return live_.get(); }
    // Desktop notifications sent (freedesktop notifications on the session bus).
    int NotificationsSent() const { return notified_; }

private:
    void OnAlarm(const Class_AllData &data, const DataSetAlarms::Event &e);
    void Tell(const QString &text);
    void Notify(const QString &summary, const QString &body);

    Class_RealTime &controller_;
    LoggerSession &session_;
    std::unique_ptr<LiveReadings> live_;
    int notified_ = 0;
};
