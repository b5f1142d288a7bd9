/*
 * Turns the two MQTT options into a broker target. The publisher's client events are then reported
 * on an error stream as they happen, and at the end the code reports what was dropped or never
 * delivered.
 */
#include "ctl_mqtt.h"

#include "device/live_publisher.h"

QList<CtlOption> MqttOptionList()
{
    return {CtlOption{QStringLiteral("--mqtt"), true}, CtlOption{QStringLiteral("--mqtt-password-file"), true}};
}

bool ReadMqttOptions(const CtlArgs &args, std::optional<MqttTarget> *target, QString *why)
{
    // Cleared first, so a command line without --mqtt yields no target and true, while a password
    // file given alone is refused.
    target->reset();
    if (!args.Has(QStringLiteral("--mqtt"))) {
        if (args.Has(QStringLiteral("--mqtt-password-file"))) {
            *why = QStringLiteral("--mqtt-password-file needs --mqtt URL");
            return false;
        }
        return true;
    }
    MqttTarget t;
    if (!ParseMqttUrl(args.Value(QStringLiteral("--mqtt")), &t, why))
        return false;
    if (!ReadMqttPassword(args.Value(QStringLiteral("--mqtt-password-file")), &t.password, why))
        return false;
    *target = t;
    return true;
}

void ReportMqttTrouble(LivePublisher &publisher, QTextStream &err)
{
    MqttClient &client = publisher.Client();
    // Each connection uses the client as its context, so it ends with the client; `err` is
    // captured by reference, must outlive the client, and is flushed so each line shows at once.
    QObject::connect(&client, &MqttClient::disconnected, &client, [&err](const QString &why) {
        err << "mqtt: " << why << "\n";
        err.flush();
    });
    QObject::connect(&client, &MqttClient::failed, &client, [&err](const QString &why) {
        err << "mqtt: " << why << "; measuring goes on without publishing\n";
        err.flush();
    });
    QObject::connect(&client, &MqttClient::connected, &client, [&err, &client] {
        err << "mqtt: publishing to " << client.Target().Display() << "\n";
        err.flush();
    });
}

void FinishMqtt(LivePublisher &publisher, QTextStream &err)
{
    const MqttClient &client = publisher.Client();
    if (client.Dropped() > 0)
        err << "mqtt: " << client.Dropped() << " messages were dropped while the broker was away (the queue holds "
            << MqttClient::kDefaultQueueLimit << ")\n";
    if (client.Waiting() > 0)
        err << "mqtt: " << client.Waiting() << " messages never reached the broker\n";
}
