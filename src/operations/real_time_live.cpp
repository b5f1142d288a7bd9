/*
 * Does the side work of a real-time run when the controller reports readings and its stop. The
 * reading with index 1 starts a run: the MQTT setting is read, a publisher is built and started
 * when the setting gives a target, live_ is replaced (dropping the previous run's readings and
 * publisher) and the window's alarm list is cleared. Every reading then goes to live_, whose alarm
 * events rebuild the window's alarm list and send a desktop notification. Stopped clears the list
 * and finishes the publisher. Messages to the user wait for the event loop.
 */
#include "operations/real_time_live.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/logger_session.h"
#include "device/real_time.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

RealTimeLive::RealTimeLive(Class_RealTime &controller, LoggerSession &session, QObject *parent)
    : QObject(parent), controller_(controller), session_(session)
{
}

void RealTimeLive::Reading(const Class_AllData &data, int index)
{
    // Index 1 is the first record of a run.
    if (index == 1) {
        // A new run: the last run's publisher (already told to end) goes, a new one per the setting.
        std::unique_ptr<LivePublisher> publisher;
        QString why;
        const MqttSetting setting = LoadMqttSetting();
        // With no target the reason is in why; the user is told only when the setting is switched
        // on, so a switched-off setting stays silent.
        if (const auto target = MqttSettingTarget(setting, &why)) {
            publisher = std::make_unique<LivePublisher>(*target, session_.BridgeIdentity().SerialNumber);
            MqttClient &client = publisher->Client();
            connect(&client, &MqttClient::failed, this, [this](const QString &w) {
                Tell(QStringLiteral("MQTT の送信をやめました。測定は続きます。\r\n%1").arg(w));
            });
            connect(&client, &MqttClient::disconnected, this, [this](const QString &w) {
                Tell(QStringLiteral("MQTT のブローカーに接続できません。値はつながるまで待ちます。\r\n%1").arg(w));
            });
            publisher->Start();
        } else if (setting.enabled) {
            Tell(QStringLiteral("MQTT の設定が正しくないため送信しません。\r\n%1").arg(why));
        }
        // live_ is made even with no publisher; Stopped checks Publisher() before finishing it.
        live_ = std::make_unique<LiveReadings>(std::move(publisher));
        live_->SetAlarmHandler([this](const Class_AllData &d, const DataSetAlarms::Event &e) { OnAlarm(d, e); });
        if (IRealTimeWindow *window = controller_.Window())
            window->ShowAlarms({});
    }
    // Readings before any run's first record are dropped, since live_ is null until then.
    if (live_)
        live_->Reading(data, index);
}

void RealTimeLive::Stopped()
{
    // An ended run has no active alarm.
    if (IRealTimeWindow *window = controller_.Window())
        window->ShowAlarms({});
    // Only the publisher is finished; live_ stays until the next run replaces it.
    if (live_ && live_->Publisher())
        live_->Publisher()->Finish();
}

void RealTimeLive::OnAlarm(const Class_AllData &data, const DataSetAlarms::Event &e)
{
    QStringList active;
    // Series are numbered from 1 to DataValueCount, and each active one is listed as its title
    // plus its side, such as "温度 上限超過".
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const SeriesAlarm *alarm = live_->Alarms().Alarm(i);
        if (alarm && alarm->Active())
            active << data.DataValue(i)->SUB_DATA_KIND().DisplayTitle()
                          + (alarm->ActiveSide() == SeriesAlarm::Side::High ? QStringLiteral(" 上限超過") : QStringLiteral(" 下限未満"));
    }
    if (IRealTimeWindow *window = controller_.Window())
        window->ShowAlarms(active);
    const auto series = data.DataValue(e.series);
    const QString what = series->SUB_DATA_KIND().DisplayTitle();
    const QString value = FormatNumber(e.value, series->DigitFormat());
    const QString limit = FormatNumber(e.limit, series->DigitFormat());
    const QString name = data.HardStatus.INFOMATION_RECOGNITION_NAME().trimmed();
    // The logger's recognition name, trimmed, names it; an empty name falls back to the bridge's
    // serial number.
    const QString who = name.isEmpty() ? session_.BridgeIdentity().SerialNumber : name;
    // A start names the side and the crossed limit; an end gives the value with its limit.
    if (e.change == SeriesAlarm::Change::Started)
        Notify(QStringLiteral("%1: %2 アラーム").arg(who, what),
               e.side == SeriesAlarm::Side::High ? QStringLiteral("%1 が上限 %2 を超えています").arg(value, limit)
                                                 : QStringLiteral("%1 が下限 %2 を下回っています").arg(value, limit));
    else
        Notify(QStringLiteral("%1: %2 アラーム解除").arg(who, what), QStringLiteral("%1 (限度 %2)").arg(value, limit));
}

void RealTimeLive::Tell(const QString &text)
{
    // After the reading under way: a message box inside the controller would let events run there.
    QTimer::singleShot(0, this, [this, text] { session_.UI().ShowMessage(text, AppName()); });
}

void RealTimeLive::Notify(const QString &summary, const QString &body)
{
    // Only where a session bus exists; the call is sent without waiting for its answer.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                    QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The arguments follow the Notify method's order: application name, replaces-id 0 for a new
    // notification, icon, summary, body, no actions, hints with urgency 2, and expire timeout -1
    // for the server's default.
    m << AppName() << quint32(0) << QStringLiteral("vn480-controller") << summary << body << QStringList()
      << QVariantMap{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))}} << qint32(-1);
    // The count goes up when the message is queued, not when the server answers.
    if (bus.send(m))
        ++notified_;
}
