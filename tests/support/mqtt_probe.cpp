/*
 * Gives tests the locations of the run's broker from environment variables, a subscriber that
 * records what a broker delivers, and a broker process of their own. MqttProbe hands itself to
 * libmosquitto as the callback object: the library's network thread, started in the constructor,
 * subscribes on each connect and appends every message under the mutex, while test code reads
 * copies through the const accessors. PrivateBroker writes a config into a folder named after its
 * port when built; Start runs mosquitto on it and Stop ends that process, so a stop and a later
 * start reuse the same persisted state.
 */
#include "support/mqtt_probe.h"

#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <mosquitto.h>
#include <pwd.h>
#include <unistd.h>

namespace {
// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, which callers
// read as "no broker".
int EnvPort(const char *name)
{
    return qEnvironmentVariableIntValue(name);
}
} // namespace

int TestBrokerPort()
{
    return EnvPort("VN480_TEST_MQTT_PORT");
}
int TestBrokerAuthPort()
{
    return EnvPort("VN480_TEST_MQTT_AUTH_PORT");
}
QString TestBrokerUser()
{
    return qEnvironmentVariable("VN480_TEST_MQTT_USER");
}
QString TestBrokerPassword()
{
    return qEnvironmentVariable("VN480_TEST_MQTT_PASSWORD");
}

// With an empty session the client id is null and clean_session true, as libmosquitto needs; with
// a session the id is kept and clean_session is false, so the broker holds QoS 1 messages for it
// while it is away.
MqttProbe::MqttProbe(int port, const QString &filter, const QString &session)
{
    mosquitto_lib_init();
    const QByteArray id = session.isEmpty() ? QByteArray() : session.toUtf8();
    mosq_ = mosquitto_new(session.isEmpty() ? nullptr : id.constData(), session.isEmpty(), this);
    // Reconnects are tried every second, with no backoff, so the probe is back soon after a broker
    // restart.
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    const QByteArray f = filter.toUtf8();
    // Runs on the library's network thread, hence the lock; topic and payload are copied because
    // the message belongs to the library.
    mosquitto_message_callback_set(mosq_, [](mosquitto *, void *obj, const mosquitto_message *m) {
        auto *self = static_cast<MqttProbe *>(obj);
        std::lock_guard lock(self->mutex_);
        self->received_.push_back(Received{QString::fromUtf8(m->topic),
                                           QByteArray(static_cast<const char *>(m->payload), m->payloadlen), m->retain});
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto *, void *obj, int, int, const int *) {
        auto *self = static_cast<MqttProbe *>(obj);
        std::lock_guard lock(self->mutex_);
        self->subscribed_ = true;
    });
    // The subscription is made once connected, on the loop's thread; the filter is kept here.
    filter_ = f;
    // Called on every successful connect, reconnects included, so the subscription is renewed
    // after a broker restart.
    mosquitto_connect_callback_set(mosq_, [](mosquitto *m, void *obj, int rc) {
        if (rc == 0)
            mosquitto_subscribe(m, nullptr, static_cast<MqttProbe *>(obj)->filter_.constData(), 1);
    });
    // A failed connect is only logged; the object is still built, and a keepalive of 30 s is asked
    // for.
    const int rc = mosquitto_connect(mosq_, "127.0.0.1", port, 30);
    if (rc != MOSQ_ERR_SUCCESS)
        qWarning("test subscriber: cannot connect to port %d: %s", port, mosquitto_strerror(rc));
    mosquitto_loop_start(mosq_);
}

MqttProbe::~MqttProbe()
{
    // Disconnecting first lets the loop thread exit on its own; loop_stop with force false waits
    // for that.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

bool MqttProbe::Subscribed() const
{
    std::lock_guard lock(mutex_);
    return subscribed_;
}

std::vector<MqttProbe::Received> MqttProbe::Messages() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

// Filters a copy, so the lock is held only while Messages() copies.
std::vector<QByteArray> MqttProbe::On(const QString &topic) const
{
    std::vector<QByteArray> out;
    for (const Received &r : Messages())
        if (r.topic == topic)
            out.push_back(r.payload);
    return out;
}

PrivateBroker::PrivateBroker()
{
    // Binding port 0 lets the system pick a free loopback port; it is closed again so the broker
    // can take it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port_ = probe.serverPort();
    probe.close();
    dir_ = QDir::temp().filePath(QStringLiteral("vn480-broker-%1").arg(port_));
    QDir().mkpath(dir_);
    QFile conf(QDir(dir_).filePath(QStringLiteral("mosquitto.conf")));
    if (conf.open(QIODevice::WriteOnly)) {
        // As root the broker would become the user "mosquitto", who cannot write here.
        const passwd *me = getpwuid(geteuid());
        // The arguments fill %1 with the port, %2 with the folder and %3 with the user name, or
        // "root" when getpwuid finds none; autosave_interval 1 keeps the saved state close to
        // current.
        conf.write(QStringLiteral("user %3\nlistener %1 127.0.0.1\nallow_anonymous true\npersistence true\nlog_type error\nlog_type warning\n"
                                  "persistence_location %2/\nautosave_interval 1\n")
                       .arg(port_)
                       .arg(dir_, me ? QString::fromLocal8Bit(me->pw_name) : QStringLiteral("root"))
                       .toUtf8());
    }
}

PrivateBroker::~PrivateBroker()
{
    Stop();
    QDir(dir_).removeRecursively();
}

bool PrivateBroker::Start()
{
    // Only /usr/sbin and /usr/bin are searched; no mosquitto there makes Start return false.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (exe.isEmpty())
        return false;
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(exe, {QStringLiteral("-c"), QDir(dir_).filePath(QStringLiteral("mosquitto.conf"))});
    if (!process_->waitForStarted(5000))
        return false;
    // Listening once a connection is taken.
    return RunEventsUntil(
        [&] {
            // Each check tries a TCP connection for up to 100 ms; RunEventsUntil repeats it for up
            // to 10 s.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            return s.waitForConnected(100);
        },
        10000);
}

void PrivateBroker::Stop()
{
    if (!process_)
        return;
    // terminate asks the broker to quit, giving it a chance to save; kill follows only after 5 s
    // without an exit.
    process_->terminate();
    if (!process_->waitForFinished(5000))
        process_->kill();
    process_->waitForFinished(2000);
    // Resetting lets a later Start make a fresh process, and makes a second Stop do nothing.
    process_.reset();
}
