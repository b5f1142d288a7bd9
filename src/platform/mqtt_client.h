#pragma once
// A publishing MQTT connection on libmosquitto that never holds up its caller.
//
// The network work runs on a thread of its own (connecting, which may resolve a name, and
// libmosquitto's loop with its reconnects); the caller's thread only queues messages. While
// the broker cannot be reached, messages wait in a bounded queue (the oldest dropped first,
// counted) and go out in order once the connection is back. What happens to the connection
// is told on the thread that made the client, through its event loop.

#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

// Where to publish: parsed from mqtt://[USER@]HOST[:PORT][/PREFIX] or mqtts://...
struct MqttTarget {
    QString host;
    int port = 1883;
    bool tls = false;
    QString user;
    QString password;
    QString prefix = QStringLiteral("vn480");

    // The URL again, without the password (for messages).
    QString Display() const;
};

// Parses a broker URL; on failure returns false and says why.
bool ParseMqttUrl(const QString &url, MqttTarget *target, QString *why);
// The password from FILE (its first line) or, with no file, from VN480_MQTT_PASSWORD; false
// and why when the file cannot be read.
bool ReadMqttPassword(const QString &file, QString *password, QString *why);

class MqttClient : public QObject
{
    Q_OBJECT
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retain = false;
    };

    // The most messages waiting while the broker is away.
    static constexpr std::size_t kDefaultQueueLimit = 10000;

    // `willTopic`, when not empty, gets a retained `willPayload` from the broker when the
    // connection is lost without a clean end.
    MqttClient(const MqttTarget &target, const QString &clientId, const QString &willTopic = QString(),
               const QByteArray &willPayload = QByteArray(), QObject *parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient &) = delete;
    MqttClient &operator=(const MqttClient &) = delete;

    // Starts connecting in the background.
    void Start();
    // Queues a message (QoS 1); never waits.
    void Publish(const QString &topic, const QByteArray &payload, bool retain = false);
    // Publishes the last messages and disconnects cleanly; Finished() turns true once the
    // connection is closed (or was never made). Never waits.
    void Finish(const QString &topic = QString(), const QByteArray &payload = QByteArray(), bool retain = true);
    bool Finished() const;

    bool Connected() const { return connected_; }
    // Messages the broker has acknowledged.
    std::size_t Delivered() const { return delivered_; }
    // Messages dropped from a full queue.
    std::size_t Dropped() const { return dropped_; }
    std::size_t Waiting() const { return queue_.size(); }
    void SetQueueLimit(std::size_t limit) { queueLimit_ = limit < 1 ? 1 : limit; }
    const MqttTarget &Target() const { return target_; }

signals:
    // The connection came up (again).
    void connected();
    // The connection was lost; `why` says how (the first time only for one cause).
    void disconnected(const QString &why);
    // A fault that reconnecting does not mend (refused login, an unknown host): told once,
    // after which the client stops trying. Queued messages are kept.
    void failed(const QString &why);
    // The broker acknowledged a message.
    void delivered();

private:
    struct Shared;
    void OnConnect(int rc);
    void OnDisconnect(int rc);
    void OnFailed(const QString &why);
    void Flush();
    void EndWhenDelivered();

    MqttTarget target_;
    std::shared_ptr<Shared> shared_;
    std::deque<Message> queue_;
    std::size_t queueLimit_ = kDefaultQueueLimit;
    std::size_t dropped_ = 0;
    std::size_t delivered_ = 0;
    std::size_t handed_ = 0;
    bool connected_ = false;
    bool failed_ = false;
    bool finishing_ = false;
    bool toldDown_ = false;
};
