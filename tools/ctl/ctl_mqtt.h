#pragma once
// --mqtt URL and --mqtt-password-file FILE of the commands that publish live readings.

#include "ctl_options.h"

#include "platform/mqtt_client.h"

#include <QList>
#include <QTextStream>

#include <optional>

class LivePublisher;

QList<CtlOption> MqttOptionList();
#define VN480_CTL_MQTT_OPTION_DETAILS                                                                   \
    "  --mqtt URL       publish readings to an MQTT broker: mqtt://[USER@]HOST[:PORT][/PREFIX] or\n"      \
    "                   mqtts://... (TLS); the prefix defaults to vn480, with Home Assistant discovery\n" \
    "  --mqtt-password-file FILE  the broker password (first line); else VN480_MQTT_PASSWORD\n"

// The broker of the parsed options, none without --mqtt; false with the reason.
bool ReadMqttOptions(const CtlArgs &args, std::optional<MqttTarget> *target, QString *why);
// Reports the publisher's connection troubles on `err`, each once.
void ReportMqttTrouble(LivePublisher &publisher, QTextStream &err);
// Reports what a finished publisher could not deliver. The caller ends publishing first
// (`Finish`, then a timer-step wait for `Finished`), so the broker takes "offline" cleanly.
void FinishMqtt(LivePublisher &publisher, QTextStream &err);
