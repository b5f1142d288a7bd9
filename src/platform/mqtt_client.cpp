/*
 * Parses a broker URL and password, then runs one libmosquitto connection. The network loop lives
 * on its own thread, while queueing and counting stay on the client's thread. The thread and the
 * library callbacks reach the client only through a Shared block held by shared_ptr. They post
 * queued calls that check a guarded QPointer, so calls for a client destroyed mid-connect are
 * skipped. Publish appends to a bounded deque, and Flush hands its head to the library only while
 * connected_. Finish marks the end, and EndWhenDelivered disconnects once every handed message is
 * acknowledged, after which Run sets done.
 */
#include "platform/mqtt_client.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <mosquitto.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Passed to mosquitto_connect in Run as the keep-alive period in seconds.
constexpr int kKeepAliveSeconds = 30;

void InitLibrary()
{
    // call_once runs mosquitto_lib_init just once, even when clients are built on several threads.
    static std::once_flag once;
    // Never cleaned up: the library's global state lives as long as the process.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString ConnackText(int rc)
{
    // Codes 1 to 5 are the MQTT 3.1.1 CONNACK refusals; 4 (bad user name or password) and 5 (not
    // authorized) share one text, and any other code gets the library's own string.
    switch (rc) {
    case 1: return QStringLiteral("the broker does not speak this protocol version");
    case 2: return QStringLiteral("the broker rejected the client id");
    case 3: return QStringLiteral("the broker is unavailable");
    case 4:
    case 5: return QStringLiteral("the broker refused the login (user name or password)");
    default: return QString::fromUtf8(mosquitto_connack_string(rc));
    }
}

} // namespace

QString MqttTarget::Display() const
{
    QString text = (tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://"));
    if (!user.isEmpty())
        text += user + u'@';
    const bool ipv6 = host.contains(u':');
    text += (ipv6 ? u'[' + host + u']' : host) + u':' + QString::number(port);
    return text + u'/' + prefix;
}

bool ParseMqttUrl(const QString &text, MqttTarget *target, QString *why)
{
    // Checks run in order: a strict mqtt or mqtts URL, a host, no password, no query or fragment.
    // A fresh MqttTarget is filled only after them, so *target is untouched on any failure.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        *why = QStringLiteral("\"%1\" is not a broker address of the form mqtt://[USER@]HOST[:PORT][/PREFIX] "
                              "or mqtts://...")
                   .arg(text);
        return false;
    }
    if (url.host().isEmpty()) {
        *why = QStringLiteral("\"%1\" names no broker host").arg(text);
        return false;
    }
    if (!url.password().isEmpty()) {
        *why = QStringLiteral("a password in the broker address would be seen by other users; give it with "
                              "--mqtt-password-file or VN480_MQTT_PASSWORD");
        return false;
    }
    if (url.hasQuery() || url.hasFragment()) {
        *why = QStringLiteral("\"%1\": a broker address has no \"?\" or \"#\" part").arg(text);
        return false;
    }
    MqttTarget t;
    t.tls = scheme == QLatin1String("mqtts");
    t.host = url.host();
    t.port = url.port(t.tls ? 8883 : 1883);
    t.user = url.userName();
    QString prefix = url.path();
    // Outer slashes go and inner ones stay as topic levels: the path "//a/b/" becomes "a/b".
    while (prefix.startsWith(u'/'))
        prefix.remove(0, 1);
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    // + and # are MQTT wildcards, which a topic name used for publishing cannot hold.
    if (prefix.contains(u'+') || prefix.contains(u'#')) {
        *why = QStringLiteral("the topic prefix \"%1\" may not hold \"+\" or \"#\"").arg(prefix);
        return false;
    }
    // An empty path keeps the default prefix from MqttTarget.
    if (!prefix.isEmpty())
        t.prefix = prefix;
    *target = t;
    return true;
}

bool ReadMqttPassword(const QString &file, QString *password, QString *why)
{
    if (file.isEmpty()) {
        *password = qEnvironmentVariable("VN480_MQTT_PASSWORD");
        return true;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1: the password file cannot be read (%2)").arg(file, f.errorString());
        return false;
    }
    // Only the first line counts; any mix of trailing CR and LF is removed, and an empty file
    // gives an empty password.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

// What the network thread and the client share. The thread may outlive the client (a
// reconnect wait under way when the client goes): it then ends on its own and the last owner
// destroys the libmosquitto handle.
struct MqttClient::Shared {
    // Stays null when mosquitto_new fails; Start reports that through failed.
    mosquitto *mosq = nullptr;
    std::thread thread;
    std::mutex mutex;
    QPointer<MqttClient> receiver; // under mutex
    // Set as Run returns; the destructor joins only then, and Finished() reads it.
    std::atomic<bool> done{false};
    // Set before the loop, it skips the loop; afterwards it keeps Run from reporting the loop's
    // end as a failure. exchange(true) lets only the first caller send the disconnect.
    std::atomic<bool> stopping{false};

    ~Shared()
    {
        // Runs when the last of the client and Run lets go of Shared, so the handle outlives the
        // thread that uses it.
        if (mosq)
            mosquitto_destroy(mosq);
    }

    // Runs `f` on the client's thread, if the client is still there.
    template <typename F> void Post(F f)
    {
        // The lock keeps the destructor from clearing receiver between the check and the post; the
        // posted lambdas check again, because the client may go before the event runs.
        std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(receiver.data(), std::move(f), Qt::QueuedConnection);
    }

    static void Run(std::shared_ptr<Shared> s, MqttTarget target)
    {
        const QByteArray host = target.host.toUtf8();
        // Run holds its own shared_ptr, so Shared lives as long as the thread, even after the
        // client is gone.
        int rc = mosquitto_connect(s->mosq, host.constData(), target.port, kKeepAliveSeconds);
        // Unknown host, bad arguments and TLS setup errors are treated as lasting: they are told
        // through OnFailed, and the thread ends without entering the loop.
        if (rc == MOSQ_ERR_EAI || rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_TLS) {
            const QString why = rc == MOSQ_ERR_EAI ? QStringLiteral("the broker host \"%1\" is unknown").arg(target.host)
                                                   : QStringLiteral("cannot connect to %1: %2")
                                                         .arg(target.Display(), QString::fromUtf8(mosquitto_strerror(rc)));
            s->Post([s, why] {
                if (s->receiver)
                    s->receiver->OnFailed(why);
            });
            s->done = true;
            return;
        }
        // Any other connect failure is told as a loss and falls through to the loop, which keeps
        // retrying.
        if (rc != MOSQ_ERR_SUCCESS) {
            const QString why = QStringLiteral("the broker at %1 cannot be reached (%2); readings wait until it can")
                                    .arg(target.Display(), QString::fromUtf8(
                                                               rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc)));
            s->Post([s, why] {
                if (s->receiver)
                    emit s->receiver->disconnected(why);
            });
        }
        // Reconnects by itself (1 to 2 s apart) until disconnected on purpose.
        if (!s->stopping)
            rc = mosquitto_loop_forever(s->mosq, 1000, 1);
        // A loop that ends because stopping was set is a chosen end; any other non-success result
        // counts as a lasting failure.
        if (rc != MOSQ_ERR_SUCCESS && !s->stopping) {
            const QString why =
                QStringLiteral("publishing to %1 stopped: %2").arg(target.Display(), QString::fromUtf8(mosquitto_strerror(rc)));
            s->Post([s, why] {
                if (s->receiver)
                    s->receiver->OnFailed(why);
            });
        }
        s->done = true;
        // Posts one empty event after done is set, so the client's thread gets a turn in which
        // Finished() already reads true.
        s->Post([] {});
    }
};

MqttClient::MqttClient(const MqttTarget &target, const QString &clientId, const QString &willTopic,
                       const QByteArray &willPayload, QObject *parent)
    : QObject(parent), target_(target), shared_(std::make_shared<Shared>())
{
    InitLibrary();
    shared_->receiver = this;
    const QByteArray id = clientId.toUtf8();
    // Shared is the user pointer handed back to every callback below; those callbacks run on the
    // network thread and only post to the client.
    shared_->mosq = mosquitto_new(id.constData(), true, shared_.get());
    if (!shared_->mosq)
        return;
    // The handle is used from two threads: Publish and disconnect come from the client's thread,
    // while the loop runs on another.
    mosquitto_threaded_set(shared_->mosq, true);
    mosquitto_int_option(shared_->mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Reconnects wait 1 s, growing to at most 2 s, without exponential backoff.
    mosquitto_reconnect_delay_set(shared_->mosq, 1, 2, false);
    // Everything handed over is written at once, so a clean end sends it all before leaving.
    mosquitto_max_inflight_messages_set(shared_->mosq, 0);
    if (!target.user.isEmpty()) {
        const QByteArray user = target.user.toUtf8(), password = target.password.toUtf8();
        mosquitto_username_pw_set(shared_->mosq, user.constData(),
                                  target.password.isEmpty() ? nullptr : password.constData());
    }
    if (target.tls)
        mosquitto_int_option(shared_->mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (!willTopic.isEmpty()) {
        const QByteArray topic = willTopic.toUtf8();
        // The will is sent with QoS 1 and retained.
        mosquitto_will_set(shared_->mosq, topic.constData(), static_cast<int>(willPayload.size()),
                           willPayload.constData(), 1, true);
    }
    mosquitto_connect_callback_set(shared_->mosq, [](mosquitto *m, void *obj, int rc) {
        auto *s = static_cast<Shared *>(obj);
        // rc is the broker's CONNACK code; stopping is set before the disconnect, so the loop ends
        // instead of reconnecting.
        if (rc != 0) {
            // A refused login does not mend by trying again.
            s->stopping = true;
            mosquitto_disconnect(m);
        }
        s->Post([s, rc] {
            if (s->receiver)
                s->receiver->OnConnect(rc);
        });
    });
    mosquitto_disconnect_callback_set(shared_->mosq, [](mosquitto *, void *obj, int rc) {
        auto *s = static_cast<Shared *>(obj);
        s->Post([s, rc] {
            if (s->receiver)
                s->receiver->OnDisconnect(rc);
        });
    });
    mosquitto_publish_callback_set(shared_->mosq, [](mosquitto *, void *obj, int) {
        auto *s = static_cast<Shared *>(obj);
        // Counting and the possible clean end happen on the client's thread, so delivered_ has one
        // writer.
        s->Post([s] {
            if (!s->receiver)
                return;
            ++s->receiver->delivered_;
            emit s->receiver->delivered();
            s->receiver->EndWhenDelivered();
        });
    });
}

MqttClient::~MqttClient()
{
    {
        std::lock_guard lock(shared_->mutex);
        // After this, no posted call reaches this object.
        shared_->receiver = nullptr;
    }
    // A client that never started has no thread to stop.
    if (!shared_->thread.joinable())
        return;
    // A disconnect goes out unless one already has; a finished thread is joined, and a running one
    // is detached still holding Shared.
    if (!shared_->stopping.exchange(true) && shared_->mosq)
        mosquitto_disconnect(shared_->mosq);
    // A thread still waiting to reconnect ends by itself within the reconnect delay; the
    // caller does not wait for it.
    if (shared_->done)
        shared_->thread.join();
    else
        shared_->thread.detach();
}

void MqttClient::Start()
{
    if (!shared_->mosq) {
        OnFailed(QStringLiteral("the MQTT library could not be set up"));
        return;
    }
    // The thread starts at most once and never after a failure; it gets a copy of target_.
    if (shared_->thread.joinable() || failed_)
        return;
    shared_->thread = std::thread(&Shared::Run, shared_, target_);
}

void MqttClient::Publish(const QString &topic, const QByteArray &payload, bool retain)
{
    if (finishing_)
        return;
    // The oldest message drops when the queue is full: with limit 2 and [a, b], publishing c
    // leaves [b, c] and dropped_ 1.
    if (queue_.size() >= queueLimit_) {
        queue_.pop_front();
        ++dropped_;
    }
    queue_.push_back(Message{topic, payload, retain});
    Flush();
}

void MqttClient::Flush()
{
    // With no connection the queue just waits; OnConnect calls Flush again.
    if (!connected_ || !shared_->mosq)
        return;
    while (!queue_.empty()) {
        const Message &m = queue_.front();
        const QByteArray topic = m.topic.toUtf8();
        // QoS 1, with no message id tracked; only the count of accepted messages matters.
        const int rc = mosquitto_publish(shared_->mosq, nullptr, topic.constData(), static_cast<int>(m.payload.size()),
                                         m.payload.constData(), 1, m.retain);
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_NOMEM)
            return; // kept for the next connection
        // handed_ counts only messages the library accepted, which EndWhenDelivered weighs against
        // delivered_.
        if (rc == MOSQ_ERR_SUCCESS)
            ++handed_;
        queue_.pop_front(); // sent, or a message the broker could never take
    }
    EndWhenDelivered();
}

void MqttClient::EndWhenDelivered()
{
    // The clean end waits for the broker's acknowledgements: a disconnect sent while they are
    // still coming in can be lost, and the broker would then publish the will.
    if (finishing_ && connected_ && queue_.empty() && delivered_ >= handed_ && !shared_->stopping.exchange(true))
        mosquitto_disconnect(shared_->mosq);
}

void MqttClient::Finish(const QString &topic, const QByteArray &payload, bool retain)
{
    // The last message is queued once only; a second Finish only repeats the end.
    if (!topic.isEmpty() && !finishing_)
        Publish(topic, payload, retain);
    finishing_ = true;
    // Never started: nothing to close, and Finished() is already true.
    if (!shared_->thread.joinable())
        return;
    // When connected, Flush leads to EndWhenDelivered. When not connected, the disconnect stops
    // reconnect attempts and leaves the queue unsent.
    if (connected_)
        Flush();
    else if (!shared_->stopping.exchange(true) && shared_->mosq)
        mosquitto_disconnect(shared_->mosq);
}

bool MqttClient::Finished() const
{
    // True when never started or once Run has returned.
    return !shared_->thread.joinable() || shared_->done;
}

void MqttClient::OnConnect(int rc)
{
    // A refused CONNACK is lasting, since the callback already set stopping.
    if (rc != 0) {
        connected_ = false;
        OnFailed(QStringLiteral("%1 at %2").arg(ConnackText(rc), target_.Display()));
        return;
    }
    connected_ = true;
    // A successful connect re-arms the single loss notice; Flush then sends what waited.
    toldDown_ = false;
    emit connected();
    Flush();
}

void MqttClient::OnDisconnect(int rc)
{
    const bool was = connected_;
    connected_ = false;
    // rc 0 is a requested disconnect and is not told. A loss is told once until the next connect,
    // and never after a failure.
    if (rc != 0 && was && !failed_ && !toldDown_) {
        toldDown_ = true;
        emit disconnected(QStringLiteral("the connection to %1 was lost; readings wait until it is back")
                              .arg(target_.Display()));
    }
}

void MqttClient::OnFailed(const QString &why)
{
    // failed is emitted at most once per client.
    if (failed_)
        return;
    failed_ = true;
    emit failed(why);
}
