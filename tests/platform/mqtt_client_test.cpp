// The publishing MQTT connection against a real Mosquitto broker.

#include "platform/mqtt_client.h"

#include "support/event_wait.h"
#include "support/mqtt_probe.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryFile>

namespace {

MqttTarget Local(int port)
{
    MqttTarget t;
    t.host = QStringLiteral("127.0.0.1");
    t.port = port;
    return t;
}

struct UrlCase {
    const char *url;
    bool ok;
    const char *host;
    int port;
    bool tls;
    const char *user;
    const char *prefix;
};

TEST(MqttUrl, ParsesTheFormsAndRefusesTheRest)
{
    const UrlCase cases[] = {
        {"mqtt://broker", true, "broker", 1883, false, "", "vn480"},
        {"mqtts://broker", true, "broker", 8883, true, "", "vn480"},
        {"mqtt://ha@10.0.0.2:1884/home/lab", true, "10.0.0.2", 1884, false, "ha", "home/lab"},
        {"MQTT://[::1]:2000/x/", true, "::1", 2000, false, "", "x"},
        {"mqtt://user:secret@broker", false, "", 0, false, "", ""},
        {"http://broker", false, "", 0, false, "", ""},
        {"broker:1883", false, "", 0, false, "", ""},
        {"mqtt://", false, "", 0, false, "", ""},
        {"mqtt://broker/a/#", false, "", 0, false, "", ""},
        {"mqtt://broker:99999", false, "", 0, false, "", ""},
    };
    for (const UrlCase &c : cases) {
        SCOPED_TRACE(c.url);
        MqttTarget t;
        QString why;
        ASSERT_EQ(ParseMqttUrl(QString::fromUtf8(c.url), &t, &why), c.ok) << why.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(t.host, QString::fromUtf8(c.host));
        EXPECT_EQ(t.port, c.port);
        EXPECT_EQ(t.tls, c.tls);
        EXPECT_EQ(t.user, QString::fromUtf8(c.user));
        EXPECT_EQ(t.prefix, QString::fromUtf8(c.prefix));
    }
}

TEST(MqttPassword, ComesFromTheFileElseTheEnvironment)
{
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("s3cret\nignored\n");
    f.close();
    QString pw, why;
    ASSERT_TRUE(ReadMqttPassword(f.fileName(), &pw, &why));
    EXPECT_EQ(pw, QStringLiteral("s3cret"));
    qputenv("VN480_MQTT_PASSWORD", "fromenv");
    ASSERT_TRUE(ReadMqttPassword(QString(), &pw, &why));
    EXPECT_EQ(pw, QStringLiteral("fromenv"));
    qunsetenv("VN480_MQTT_PASSWORD");
    EXPECT_FALSE(ReadMqttPassword(QStringLiteral("/nonexistent/pw"), &pw, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("/nonexistent/pw")));
}

TEST(MqttClient, AFullQueueDropsTheOldestAndCountsThem)
{
    // Nobody listens on this port: everything waits.
    PrivateBroker unused;
    MqttClient client(Local(unused.Port()), QStringLiteral("vn480-test-queue"));
    client.SetQueueLimit(3);
    client.Start();
    for (int i = 1; i <= 5; ++i)
        client.Publish(QStringLiteral("t"), QByteArray::number(i));
    EXPECT_EQ(client.Waiting(), 3u);
    EXPECT_EQ(client.Dropped(), 2u);
    client.Finish();
    EXPECT_TRUE(RunEventsUntil([&] { return client.Finished(); }, 5000));
}

TEST(MqttClient, MessagesQueuedWhileTheBrokerIsDownArriveInOrderWhenItIsBack)
{
    PrivateBroker broker;
    if (!broker.Start())
        GTEST_SKIP() << "mosquitto is not installed";
    auto probe = std::make_unique<MqttProbe>(broker.Port(), QStringLiteral("order/#"), QStringLiteral("vn480-test-order"));
    ASSERT_TRUE(RunEventsUntil([&] { return probe->Subscribed(); }, 10000));

    MqttClient client(Local(broker.Port()), QStringLiteral("vn480-test-order-pub"));
    QSignalSpy lost(&client, &MqttClient::disconnected);
    client.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return client.Connected(); }, 10000));
    for (int i = 1; i <= 3; ++i)
        client.Publish(QStringLiteral("order/n"), QByteArray::number(i));
    ASSERT_TRUE(RunEventsUntil([&] { return probe->On(QStringLiteral("order/n")).size() == 3; }, 10000));
    // The subscriber leaves; its persistent session keeps what comes for it.
    probe.reset();

    broker.Stop();
    ASSERT_TRUE(RunEventsUntil([&] { return !client.Connected(); }, 10000));
    EXPECT_EQ(lost.count(), 1);
    for (int i = 4; i <= 20; ++i)
        client.Publish(QStringLiteral("order/n"), QByteArray::number(i));
    EXPECT_EQ(client.Waiting(), 17u);

    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(RunEventsUntil([&] { return client.Connected() && client.Waiting() == 0; }, 15000));
    ASSERT_TRUE(RunEventsUntil([&] { return client.Delivered() >= 20; }, 10000));
    probe = std::make_unique<MqttProbe>(broker.Port(), QStringLiteral("order/#"), QStringLiteral("vn480-test-order"));
    ASSERT_TRUE(RunEventsUntil([&] { return probe->On(QStringLiteral("order/n")).size() >= 17; }, 10000));
    std::vector<QByteArray> expected;
    for (int i = 4; i <= 20; ++i)
        expected.push_back(QByteArray::number(i));
    // At least once: a message the subscriber took just before it left may come again (the
    // broker had no acknowledgement for it yet). What was queued comes whole and in order.
    std::vector<QByteArray> got = probe->On(QStringLiteral("order/n"));
    std::erase_if(got, [](const QByteArray &n) { return n.toInt() <= 3; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(client.Dropped(), 0u);
}

TEST(MqttClient, ARefusedLoginIsToldOnceAndNotRetried)
{
    VN480_NEEDS_BROKER();
    if (TestBrokerAuthPort() == 0)
        GTEST_SKIP() << "no broker listener with logins: set VN480_TEST_MQTT_AUTH_PORT";
    MqttTarget t = Local(TestBrokerAuthPort());
    t.user = TestBrokerUser();
    t.password = QStringLiteral("wrong") + TestBrokerPassword();
    MqttClient client(t, QStringLiteral("vn480-test-refused"));
    QSignalSpy failed(&client, &MqttClient::failed);
    client.Start();
    client.Publish(QStringLiteral("x"), "kept");
    ASSERT_TRUE(RunEventsUntil([&] { return failed.count() > 0; }, 10000));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("refused the login"))) << failed.at(0).at(0).toString().toStdString();
    // No second attempt (which would be told again).
    WaitMs(2500);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(client.Finished());
    EXPECT_EQ(client.Waiting(), 1u);

    // The right password is let in.
    t.password = TestBrokerPassword();
    MqttClient good(t, QStringLiteral("vn480-test-login"));
    good.Start();
    EXPECT_TRUE(RunEventsUntil([&] { return good.Connected(); }, 10000));
}

TEST(MqttClient, AnUnknownHostIsToldOnce)
{
    MqttTarget t = Local(1883);
    t.host = QStringLiteral("no-such-host.invalid");
    MqttClient client(t, QStringLiteral("vn480-test-unknown"));
    QSignalSpy failed(&client, &MqttClient::failed);
    client.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return failed.count() > 0; }, 20000));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("no-such-host.invalid")));
    EXPECT_TRUE(RunEventsUntil([&] { return client.Finished(); }, 5000));
}

} // namespace
