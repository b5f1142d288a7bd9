#pragma once
// The test side of a real Mosquitto broker: where the broker of the test run listens
// (VN480_TEST_MQTT_PORT, started by scripts/test), a subscriber that records what arrives, and
// a private broker a test may stop and start.

#include <QProcess>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct mosquitto;

// The port of the test run's broker, 0 when none was started (the tests then skip).
int TestBrokerPort();
// The port of its listener that wants a login, the user and the password; 0 when none.
int TestBrokerAuthPort();
QString TestBrokerUser();
QString TestBrokerPassword();
#define VN480_NEEDS_BROKER()                                                                            \
    if (TestBrokerPort() == 0)                                                                          \
    GTEST_SKIP() << "no MQTT broker: set VN480_TEST_MQTT_PORT (scripts/test starts one on loopback)"

class MqttProbe
{
public:
    struct Received {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    // Subscribes to `filter` (QoS 1) on 127.0.0.1:`port`; `session` keeps messages for it across
    // a broker restart (a persistent session under that client id).
    MqttProbe(int port, const QString &filter, const QString &session = QString());
    ~MqttProbe();
    bool Subscribed() const;
    std::vector<Received> Messages() const;
    // The payloads on `topic`, in order of arrival.
    std::vector<QByteArray> On(const QString &topic) const;

private:
    mosquitto *mosq_ = nullptr;
    QByteArray filter_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    bool subscribed_ = false;
};

// A broker of the test's own on a free loopback port, with its state kept on disk across a
// stop and a start.
class PrivateBroker
{
public:
    PrivateBroker();
    ~PrivateBroker();
    bool Start();
    void Stop();
    int Port() const { return port_; }

private:
    std::unique_ptr<QProcess> process_;
    QString dir_;
    int port_ = 0;
};
