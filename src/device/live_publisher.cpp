/*
 * Turns a live data set's records into MQTT messages. LiveStateObject builds one JSON state per
 * record, keyed by LiveValueKey and rounded to each series' display decimals, and LivePublisher
 * sends it on the serial's topics through its MqttClient. Reading publishes the discovery configs
 * first on record 1 or whenever a different set object arrives, remembering the set by address in
 * discovered_. LiveReadings reloads its alarm tracker on record 1, publishes the reading, then
 * hands each alarm change to the publisher and the handler. The broker setting is loaded, saved
 * and turned into a target here as well.
 */
#include "device/live_publisher.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/series_limits.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Keeps ASCII letters and digits and turns every other character into '_', one for one, so the
// result fits a client id and a config topic; "AB-12é" gives "AB_12_", since 'é' is a letter but
// not below 128.
QString SafeId(const QString &serial)
{
    QString id;
    for (const QChar c : serial)
        id += c.isLetterOrNumber() && c.unicode() < 128 ? c : u'_';
    return id;
}

// Counts the characters after the first '.', so "0.00" gives 2; a format with no dot gives 0.
int Decimals(const QString &format)
{
    const qsizetype dot = format.indexOf(u'.');
    return dot < 0 ? 0 : static_cast<int>(format.size() - dot - 1);
}

// Compact form keeps each payload on one line with no spaces.
QByteArray Json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Celsius and Fahrenheit kinds share one key, so a set that carries both publishes only the first
// in series order: LiveStateObject and Discovery both skip a key already taken.
QString LiveValueKey(const Class_DataKind &kind)
{
    switch (kind.value_()) {
    case DataKindCode::TempC:
    case DataKindCode::TempF: return QStringLiteral("temperature");
    case DataKindCode::Humidity: return QStringLiteral("humidity");
    case DataKindCode::DewPointC:
    case DataKindCode::DewPointF: return QStringLiteral("dew_point");
    case DataKindCode::CurrentMilliAmpere:
    case DataKindCode::CurrentMicroAmpere: return QStringLiteral("current");
    default: return QString();
    }
}

// Any other kind, the current kinds included, falls back to the kind's own unit text.
QString LiveValueUnit(const Class_DataKind &kind)
{
    switch (kind.value_()) {
    case DataKindCode::TempC:
    case DataKindCode::DewPointC: return QStringLiteral("°C");
    case DataKindCode::TempF:
    case DataKindCode::DewPointF: return QStringLiteral("°F");
    case DataKindCode::Humidity: return QStringLiteral("%");
    default: return kind.Unit_();
    }
}

QJsonObject LiveStateObject(const Class_AllData &data, int index)
{
    QJsonObject state;
    // The record date is a day number, turned into a local date-time.
    const QDateTime local = DateTimeFromDayNumber(data.RecDate->ConvertedValue(index));
    // The offset always written out ("+00:00" rather than "Z"): the reader sees local time.
    const int offset = local.offsetFromUtc();
    // offsetFromUtc is in seconds; an offset of -16200 s gives 270 minutes and the suffix
    // "-04:30".
    const int minutes = std::abs(offset) / 60;
    state.insert(QStringLiteral("time"), local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                             + (offset < 0 ? u'-' : u'+')
                                             + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0')));
    // Series are 1-based; kinds with no key are skipped, and so is any later series whose key is
    // already in the object.
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const auto series = data.DataValue(i);
        const QString key = LiveValueKey(series->SUB_DATA_KIND());
        if (key.isEmpty() || state.contains(key))
            continue;
        const double v = series->ConvertedValue(index);
        // A NaN or infinite value leaves its key out of the object for this record.
        if (!std::isfinite(v))
            continue;
        // As many decimals as the windows show.
        const double scale = std::pow(10.0, Decimals(series->DigitFormat()));
        state.insert(key, std::round(v * scale) / scale);
    }
    return state;
}

namespace {
const QString kMqttSection = QStringLiteral("MQTT");
}

MqttSetting LoadMqttSetting()
{
    MqttSetting s;
    s.enabled = ReadSettingSwitch(kMqttSection, QStringLiteral("Enabled"), false);
    s.url = ReadSetting(AppName(), kMqttSection, QStringLiteral("Url"), QString());
    s.passwordFile = ReadSetting(AppName(), kMqttSection, QStringLiteral("PasswordFile"), QString());
    return s;
}

void SaveMqttSetting(const MqttSetting &setting)
{
    WriteSettingSwitch(kMqttSection, QStringLiteral("Enabled"), setting.enabled);
    // Trimmed on save, so an address or path pasted with spaces around it loads back without them.
    WriteSetting(AppName(), kMqttSection, QStringLiteral("Url"), setting.url.trimmed());
    WriteSetting(AppName(), kMqttSection, QStringLiteral("PasswordFile"), setting.passwordFile.trimmed());
}

std::optional<MqttTarget> MqttSettingTarget(const MqttSetting &setting, QString *why)
{
    // Off returns none and leaves why as it was; only the URL parse or the password read can fill
    // it.
    if (!setting.enabled)
        return std::nullopt;
    MqttTarget t;
    // The URL is parsed into t first; the password file is read only when that succeeds.
    if (!ParseMqttUrl(setting.url, &t, why) || !ReadMqttPassword(setting.passwordFile, &t.password, why))
        return std::nullopt;
    return t;
}

// The client id joins SafeId's form of the serial with the process id, so two running instances
// for one logger get distinct ids; the will sends "offline" to the availability topic, which is
// built from the raw serial.
LivePublisher::LivePublisher(const MqttTarget &target, const QString &serial, QObject *parent)
    : QObject(parent),
      client_(target, QStringLiteral("vn480-%1-%2").arg(SafeId(serial)).arg(QCoreApplication::applicationPid()),
              target.prefix + u'/' + serial + QStringLiteral("/availability"), QByteArrayLiteral("offline")),
      serial_(serial)
{
}

// Topics use the raw serial, not SafeId's form: prefix "lab", serial "X1" and leaf "state" give
// "lab/X1/state".
QString LivePublisher::Topic(const QString &leaf) const
{
    return client_.Target().prefix + u'/' + serial_ + u'/' + leaf;
}

void LivePublisher::Start()
{
    client_.Start();
    // Retained, so a subscriber that connects later still sees "online" until the will or Finish
    // replaces it.
    client_.Publish(Topic(QStringLiteral("availability")), QByteArrayLiteral("online"), true);
}

void LivePublisher::Discovery(const Class_AllData &data)
{
    const QString id = QStringLiteral("vn480_") + SafeId(serial_);
    // An empty or blank recognition name falls back to the serial as the device name.
    const QString name = data.HardStatus.INFOMATION_RECOGNITION_NAME().trimmed();
    QJsonObject device{{QStringLiteral("identifiers"), QJsonArray{id}},
                       {QStringLiteral("name"), name.isEmpty() ? serial_ : name},
                       {QStringLiteral("model"), data.HardStatus.HARDSTAT_MODEL.HARDSTAT_NAME()},
                       {QStringLiteral("manufacturer"), CompanyName()}};
    // Holds the keys already configured, giving one sensor per key to match LiveStateObject's
    // first-series rule.
    std::set<QString> done;
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const Class_DataKind &kind = data.DataValue(i)->SUB_DATA_KIND();
        const QString key = LiveValueKey(kind);
        if (key.isEmpty() || !done.insert(key).second)
            continue;
        const QString uid = id + u'_' + key;
        QJsonObject sensor{{QStringLiteral("name"), kind.name_()},
                           {QStringLiteral("unique_id"), uid},
                           {QStringLiteral("object_id"), uid},
                           {QStringLiteral("state_topic"), Topic(QStringLiteral("state"))},
                           {QStringLiteral("value_template"), QStringLiteral("{{ value_json.%1 }}").arg(key)},
                           {QStringLiteral("unit_of_measurement"), LiveValueUnit(kind)},
                           {QStringLiteral("state_class"), QStringLiteral("measurement")},
                           {QStringLiteral("availability_topic"), Topic(QStringLiteral("availability"))},
                           {QStringLiteral("device"), device}};
        // A current key gets no device class.
        if (key == QLatin1String("temperature") || key == QLatin1String("dew_point"))
            sensor.insert(QStringLiteral("device_class"), QStringLiteral("temperature"));
        else if (key == QLatin1String("humidity"))
            sensor.insert(QStringLiteral("device_class"), QStringLiteral("humidity"));
        client_.Publish(QStringLiteral("homeassistant/sensor/%1/config").arg(uid), Json(sensor), true);

        // Only a kind with at least one configured limit gets an alarm entity and an alarm topic.
        if (!LoadSeriesLimits(kind).Any())
            continue;
        const QString aid = uid + QStringLiteral("_alarm");
        const QJsonObject alarm{{QStringLiteral("name"), kind.name_() + QStringLiteral(" アラーム")},
                                {QStringLiteral("unique_id"), aid},
                                {QStringLiteral("object_id"), aid},
                                {QStringLiteral("state_topic"), Topic(QStringLiteral("alarm/") + key)},
                                {QStringLiteral("device_class"), QStringLiteral("problem")},
                                {QStringLiteral("payload_on"), QStringLiteral("ON")},
                                {QStringLiteral("payload_off"), QStringLiteral("OFF")},
                                {QStringLiteral("availability_topic"), Topic(QStringLiteral("availability"))},
                                {QStringLiteral("device"), device}};
        client_.Publish(QStringLiteral("homeassistant/binary_sensor/%1/config").arg(aid), Json(alarm), true);
        // A new run starts with no alarm.
        client_.Publish(Topic(QStringLiteral("alarm/") + key), QByteArrayLiteral("OFF"), true);
    }
}

void LivePublisher::Reading(const Class_AllData &data, int index)
{
    // An index outside 1..size is dropped without publishing anything.
    if (index < 1 || index > data.size())
        return;
    // The pointer is only compared, never dereferenced; record 1 forces discovery even when the
    // same set object is reused.
    if (index == 1 || discovered_ != &data) {
        Discovery(data);
        discovered_ = &data;
    }
    client_.Publish(Topic(QStringLiteral("state")), Json(LiveStateObject(data, index)));
}

void LivePublisher::Alarm(const Class_AllData &data, int series, bool on)
{
    // A series index with no series gives null, and nothing is published.
    const auto s = data.DataValue(series);
    if (!s)
        return;
    const QString key = LiveValueKey(s->SUB_DATA_KIND());
    if (!key.isEmpty())
        client_.Publish(Topic(QStringLiteral("alarm/") + key), on ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF"),
                        true);
}

void LivePublisher::Event(const QJsonObject &event)
{
    client_.Publish(Topic(QStringLiteral("event")), Json(event));
}

void LivePublisher::Finish()
{
    // The retained "offline" is sent by Finish itself as well as being the will.
    client_.Finish(Topic(QStringLiteral("availability")), QByteArrayLiteral("offline"), true);
}

void LiveReadings::Reading(const Class_AllData &data, int index)
{
    // Record 1 starts a new run, so the alarm limits and states are loaded fresh before this
    // record is fed to them.
    if (index == 1)
        alarms_.Load(data);
    // The reading goes out before the alarm changes it causes, so on the broker the state comes
    // first.
    if (publisher_)
        publisher_->Reading(data, index);
    for (const DataSetAlarms::Event &e : alarms_.Feed(data, index)) {
        if (publisher_)
            publisher_->Alarm(data, e.series, e.change == SeriesAlarm::Change::Started);
        if (onAlarm_)
            onAlarm_(data, e);
    }
}
