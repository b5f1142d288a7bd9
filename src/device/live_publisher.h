#pragma once
// A logger's live readings, alarms and events on an MQTT broker, laid out for Home Assistant:
//   PREFIX/<serial>/availability   retained "online"; "offline" as the will and at a clean end
//   PREFIX/<serial>/state          one JSON object per reading
//   PREFIX/<serial>/alarm/<key>    retained "ON"/"OFF"
//   PREFIX/<serial>/event          the collection desk's events
//   homeassistant/sensor|binary_sensor/vn480_<serial>_<key>[_alarm]/config, retained, before
//   the first state.

#include "data/series_alarm.h"
#include "device/real_time.h"
#include "platform/mqtt_client.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class Class_AllData;
class Class_DataKind;

// The key of a value of this kind in the state object ("temperature", "humidity",
// "dew_point", "current"); empty for a kind that is not published.
QString LiveValueKey(const Class_DataKind &kind);
// The unit of the kind as published ("°C", "°F", "%", the current's unit).
QString LiveValueUnit(const Class_DataKind &kind);
// The state object of record `index` (1-based) of the set.
QJsonObject LiveStateObject(const Class_AllData &data, int index);

// The windows' broker setting ("設定"): on or off, the address, and a file holding the
// password (the password itself is never stored; VN480_MQTT_PASSWORD also gives it).
struct MqttSetting {
    bool enabled = false;
    QString url;
    QString passwordFile;
    bool operator==(const MqttSetting &) const = default;
};
MqttSetting LoadMqttSetting();
void SaveMqttSetting(const MqttSetting &setting);
// The broker of the setting when it is on and valid; none with `why` when it is off or wrong.
std::optional<MqttTarget> MqttSettingTarget(const MqttSetting &setting, QString *why);

class LivePublisher : public QObject
{
    Q_OBJECT
public:
    // `serial` is the logger's bridge serial number.
    LivePublisher(const MqttTarget &target, const QString &serial, QObject *parent = nullptr);

    void Start();
    // A reading of a live set; the first of a set publishes the discovery configs first.
    void Reading(const Class_AllData &data, int index);
    // An alarm of the series `series` (1-based) of the set last read started or ended.
    void Alarm(const Class_AllData &data, int series, bool on);
    // An event of the collection desk.
    void Event(const QJsonObject &event);
    // Says "offline" and disconnects; never waits.
    void Finish();
    bool Finished() const { return client_.Finished(); }

    MqttClient &Client() { return client_; }
    QString Topic(const QString &leaf) const;

private:
    void Discovery(const Class_AllData &data);

    MqttClient client_;
    QString serial_;
    const Class_AllData *discovered_ = nullptr;

};

// A real-time run's alarms and, with a broker, its publishing: the observer the real-time
// controller tells of each reading.
class LiveReadings : public IRealTimeObserver
{
public:
    using AlarmHandler = std::function<void(const Class_AllData &, const DataSetAlarms::Event &)>;

    explicit LiveReadings(std::unique_ptr<LivePublisher> publisher = nullptr) : publisher_(std::move(publisher)) {}
    // Told of every alarm that starts or ends (a line, the window's marks, a notification).
    void SetAlarmHandler(AlarmHandler handler) { onAlarm_ = std::move(handler); }

    void Reading(const Class_AllData &data, int index) override;
    void Stopped() override {}

    const DataSetAlarms &Alarms() const { return alarms_; }
    LivePublisher *Publisher() const { return publisher_.get(); }

private:
    std::unique_ptr<LivePublisher> publisher_;
    DataSetAlarms alarms_;
    AlarmHandler onAlarm_;
};
