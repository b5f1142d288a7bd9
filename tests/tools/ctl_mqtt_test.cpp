// vn480ctl realtime --mqtt against a real Mosquitto broker, with the emulated logger.

#include "logger_emulator.h"
#include "logger_state.h"
#include "support/mqtt_probe.h"
#include "support/temp_runtime_dir.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "support/event_wait.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/series_alarm.h"
#include "device/live_publisher.h"
#include "files/data_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

// MqttRun gives one test its own runtime folder, settings store, home folder and emulated logger.
// Start must run before Url, Topic or Id are used, because it fills serial, prefix and env. For
// example, process id 4321 with tag "A" gives the serial "ZEB4321A", so each test publishes under
// its own topics.
struct MqttRun {
    TempRuntimeDir runtime;
    TempSettings settings;
    QTemporaryDir home;
    std::unique_ptr<LoggerEmulator> emulator;
    QString serial;
    QString prefix;
    QProcessEnvironment env;

    bool Start(const char *tag)
    {
        EmulatorOptions options;
        options.throttle = false;
        serial = QStringLiteral("ZEB%1%2").arg(QCoreApplication::applicationPid()).arg(QString::fromLatin1(tag));
        options.serial = serial;
        emulator = std::make_unique<LoggerEmulator>(options);
        // The prefix depends only on the process id, so every test in one run shares it; the
        // serial is what keeps their topics apart.
        prefix = QStringLiteral("vn480test%1").arg(QCoreApplication::applicationPid());
        env = CtlEnv(runtime.path(), settings.path(), home.path());
        return emulator->Start();
    }
    // The prefix is the URL path, and Topic expects the tool to publish under prefix/serial/leaf.
    // For example, "vn480test4321" with "ZEB4321A" and leaf "state" gives
    // "vn480test4321/ZEB4321A/state".
    QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(TestBrokerPort()).arg(prefix); }
    QString Topic(const QString &leaf) const { return prefix + u'/' + serial + u'/' + leaf; }
    // This is the device identifier the discovery configs must carry, for example
    // "vn480_ZEB4321A"; the per-value unique_id adds "_" and the value key.
    QString Id() const { return QStringLiteral("vn480_") + serial; }
};

// Returns the position of the first message on the topic in arrival order, or -1 if none came, so
// a test can check which topic was published first.
qsizetype IndexOf(const std::vector<MqttProbe::Received> &all, const QString &topic)
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].topic == topic)
            return static_cast<qsizetype>(i);
    return -1;
}

TEST(CtlMqtt, RealtimePublishesDiscoveryThenTheReadingsAndAlarmsAndEndsOffline)
{
    VN480_NEEDS_BROKER();
    MqttRun run;
    ASSERT_TRUE(run.Start("A"));
    // An upper limit every room is above: an alarm from the first reading on.
    SaveSeriesLimits(Class_DataKind(DataKindCode::TempC), {std::nullopt, -40.0});
    SaveAlarmSettings(Class_DataKind(DataKindCode::TempC), {0, 1});

    // The probe subscribes to "#", every topic on the broker, because the discovery configs sit
    // outside the run's prefix. Waiting for the subscription before starting the tool keeps
    // unretained early messages from being missed.
    MqttProbe probe(TestBrokerPort(), QStringLiteral("#"));
    ASSERT_TRUE(RunEventsUntil([&] { return probe.Subscribed(); }, 10000));
    const QString out = run.home.filePath(QStringLiteral("rt.csv"));
    // Three readings, with the interval given in the logger's own unit text. An upper limit of -40
    // means every reading is above it, so the printed output must say ALARM.
    const CtlRun r = RunCtl({"realtime", "--count", "3", "--interval", QString::fromUtf8("2秒"), "--out", out,
                             "--mqtt", run.Url()},
                            run.env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ALARM")) << r.out.toStdString();
    // No "mqtt: the…" complaint may appear on the error stream when the broker is reachable.
    EXPECT_FALSE(r.err.contains("mqtt: the")) << r.err.toStdString();

    const auto data = ReadDataFile(out);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), 3);
    // State messages can reach the probe after the tool has exited, so wait for all three before
    // taking the list.
    ASSERT_TRUE(RunEventsUntil([&] { return probe.On(run.Topic("state")).size() == 3; }, 10000));
    const auto all = probe.Messages();

    // Discovery of every value before the first state, retained.
    const qsizetype firstState = IndexOf(all, run.Topic("state"));
    int sensors = 0;
    // Series numbers start at 1. A series whose LiveValueKey is empty is not published and is
    // skipped, both here and when the states are checked.
    for (int i = 1; i <= data->DataValueCount(); ++i) {
        const QString key = LiveValueKey(data->DataValue(i)->SUB_DATA_KIND());
        if (key.isEmpty())
            continue;
        ++sensors;
        const QString topic = QStringLiteral("homeassistant/sensor/%1_%2/config").arg(run.Id(), key);
        const qsizetype at = IndexOf(all, topic);
        ASSERT_GE(at, 0) << topic.toStdString();
        EXPECT_LT(at, firstState);
        const QJsonObject config = QJsonDocument::fromJson(all[static_cast<std::size_t>(at)].payload).object();
        EXPECT_EQ(config["unique_id"].toString(), run.Id() + u'_' + key);
        EXPECT_EQ(config["state_topic"].toString(), run.Topic("state"));
        EXPECT_EQ(config["availability_topic"].toString(), run.Topic("availability"));
        EXPECT_EQ(config["state_class"].toString(), "measurement");
        EXPECT_EQ(config["unit_of_measurement"].toString(), LiveValueUnit(data->DataValue(i)->SUB_DATA_KIND()));
        EXPECT_EQ(config["device"].toObject()["identifiers"].toArray().first().toString(), run.Id());
        EXPECT_EQ(config["device"].toObject()["manufacturer"].toString(), CompanyName());
        if (key == "temperature") {
            EXPECT_EQ(config["device_class"].toString(), "temperature");
        }
        if (key == "humidity") {
            EXPECT_EQ(config["device_class"].toString(), "humidity");
        }
    }
    // The emulated logger's file must give at least two published values.
    EXPECT_GE(sensors, 2);
    // The temperature alarm gets its own binary-sensor discovery config with the device class
    // "problem".
    const qsizetype alarmConfig = IndexOf(all, QStringLiteral("homeassistant/binary_sensor/%1_temperature_alarm/config").arg(run.Id()));
    ASSERT_GE(alarmConfig, 0);
    EXPECT_EQ(QJsonDocument::fromJson(all[static_cast<std::size_t>(alarmConfig)].payload).object()["device_class"].toString(),
              "problem");

    // The states are the readings saved.
    const auto states = probe.On(run.Topic("state"));
    // State n-1 belongs to record n. Its time must be within one second of the record's date, and
    // written with an explicit offset, such as "2024-05-01T10:00:00+09:00"; a trailing "Z" would
    // not match the pattern.
    for (int n = 1; n <= 3; ++n) {
        const QJsonObject state = QJsonDocument::fromJson(states[static_cast<std::size_t>(n - 1)]).object();
        const QDateTime at = QDateTime::fromString(state["time"].toString(), Qt::ISODate);
        ASSERT_TRUE(at.isValid()) << state["time"].toString().toStdString();
        EXPECT_LE(std::abs(at.secsTo(DateTimeFromDayNumber(data->RecDate->ConvertedValue(n)))), 1);
        EXPECT_TRUE(state["time"].toString().contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")));
        for (int i = 1; i <= data->DataValueCount(); ++i) {
            const auto series = data->DataValue(i);
            const QString key = LiveValueKey(series->SUB_DATA_KIND());
            if (key.isEmpty())
                continue;
            ASSERT_TRUE(state.contains(key)) << key.toStdString();
            // The published number must match the saved, converted value to within 1e-9.
            EXPECT_NEAR(state[key].toDouble(), series->ConvertedValue(n), 1e-9) << key.toStdString();
        }
    }
    // The alarm is on, retained; the end said offline.
    EXPECT_EQ(probe.On(run.Topic("alarm/temperature")), (std::vector<QByteArray>{"OFF", "ON"}));
    EXPECT_EQ(probe.On(run.Topic("availability")), (std::vector<QByteArray>{"online", "offline"})) << r.err.toStdString();

    // A probe that subscribes only after the run sees retained messages alone: one availability
    // ("offline"), one alarm ("ON"), and no state.
    MqttProbe later(TestBrokerPort(), run.Topic("#"));
    ASSERT_TRUE(RunEventsUntil([&] { return later.On(run.Topic("availability")).size() == 1 &&
                                            later.On(run.Topic("alarm/temperature")).size() == 1; },
                               10000));
    EXPECT_EQ(later.On(run.Topic("availability")).front(), "offline");
    EXPECT_EQ(later.On(run.Topic("alarm/temperature")).front(), "ON");
    EXPECT_TRUE(later.On(run.Topic("state")).empty()); // states are not retained
}

// A killed tool cannot publish "offline" itself, so the second availability message has to come
// from the broker, as the will the tool left.
TEST(CtlMqtt, AKilledRunLeavesItsWillOffline)
{
    VN480_NEEDS_BROKER();
    MqttRun run;
    ASSERT_TRUE(run.Start("B"));
    MqttProbe probe(TestBrokerPort(), run.Topic("#"));
    ASSERT_TRUE(RunEventsUntil([&] { return probe.Subscribed(); }, 10000));
    QProcess tool;
    tool.setProcessEnvironment(run.env);
    tool.setStandardInputFile(QProcess::nullDevice());
    // A count of 1000 keeps the tool running for the whole test; its standard input is the null
    // device.
    tool.start(CtlTool(), {"realtime", "--count", "1000", "--mqtt", run.Url()});
    ASSERT_TRUE(tool.waitForStarted());
    // The first state shows that the tool is connected and has published "online" before it is
    // killed.
    ASSERT_TRUE(RunEventsUntil([&] { return !probe.On(run.Topic("state")).empty(); }, 30000))
        << tool.readAllStandardError().toStdString();
    EXPECT_EQ(probe.On(run.Topic("availability")), (std::vector<QByteArray>{"online"}));
    // QProcess::kill sends an uncatchable signal on this platform, so no clean shutdown code can
    // run.
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_TRUE(RunEventsUntil([&] { return probe.On(run.Topic("availability")).size() == 2; }, 10000));
    EXPECT_EQ(probe.On(run.Topic("availability")).back(), "offline");
}

// This case needs no broker at all, so it has no broker check: PrivateBroker only supplies a port
// that no one listens on.
TEST(CtlMqtt, ABrokerThatIsNotThereIsToldOnceAndTheReadingsGoOn)
{
    MqttRun run;
    ASSERT_TRUE(run.Start("C"));
    PrivateBroker nobody; // a free port nobody listens on
    const QString out = run.home.filePath(QStringLiteral("rt.csv"));
    const CtlRun r = RunCtl({"realtime", "--count", "3", "--out", out, "--mqtt",
                             QStringLiteral("mqtt://127.0.0.1:%1").arg(nobody.Port())},
                            run.env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The unreachable broker is reported exactly once over the three readings, a closing line says
    // it was never reached, and all three records are still saved with exit code 0.
    EXPECT_EQ(r.err.count("cannot be reached"), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("never reached the broker")) << r.err.toStdString();
    const auto data = ReadDataFile(out);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 3);
}

// The run is built by hand instead of with Start so that the logger can be named and preloaded
// with 200 records before it starts; the serial ends in "W".
TEST(CtlMqtt, WatchPublishesItsEventsAndTheSummaryOfEachCollection)
{
    VN480_NEEDS_BROKER();
    if (!CtlHasCommand(QStringLiteral("watch")))
        GTEST_SKIP() << "vn480ctl is built without the widget library";
    MqttRun run;
    EmulatorOptions options;
    options.throttle = false;
    run.serial = QStringLiteral("ZEB%1W").arg(QCoreApplication::applicationPid());
    options.serial = run.serial;
    run.emulator = std::make_unique<LoggerEmulator>(options);
    run.emulator->State().name = "DESK";
    RunProfile profile;
    profile.points = 200;
    run.emulator->State().Preload(profile);
    ASSERT_TRUE(run.emulator->Start());
    run.prefix = QStringLiteral("vn480test%1").arg(QCoreApplication::applicationPid());
    run.env = CtlEnv(run.runtime.path(), run.settings.path(), run.home.path());
    // Limits of -50 and 60 for temperature; the summary must report the high limit of 60 and 100
    // percent within limits for the first series.
    SaveSeriesLimits(Class_DataKind(DataKindCode::TempC), {-50.0, 60.0});
    ASSERT_TRUE(QDir(run.home.path()).mkpath(QStringLiteral("Documents")));

    MqttProbe probe(TestBrokerPort(), run.Topic("#"));
    ASSERT_TRUE(RunEventsUntil([&] { return probe.Subscribed(); }, 10000));
    // The poke callback terminates the tool once a summary has reached the probe, and returns true
    // only when it has done so. The tool must still exit with code 0 after that.
    const CtlRun r = RunCtlPoking({"watch", "--out", run.home.filePath(QStringLiteral("out")), "--json", "--mqtt", run.Url()},
                                  run.env, run.home.path(), [&](QProcess &p, const QByteArray &) {
                                      if (probe.On(run.Topic("summary")).empty())
                                          return false;
                                      p.terminate();
                                      return true;
                                  });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Every event printed went to the broker as the same object, in order.
    QStringList printed, published;
    // Each printed JSON line is re-serialised compactly, so that the comparison ignores layout and
    // looks only at content and order.
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            printed << QString::fromUtf8(QJsonDocument::fromJson(line).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(RunEventsUntil([&] { return static_cast<int>(probe.On(run.Topic("event")).size()) == printed.size(); }, 10000));
    for (const QByteArray &e : probe.On(run.Topic("event")))
        published << QString::fromUtf8(e);
    EXPECT_EQ(published, printed);
    EXPECT_TRUE(printed.join(u'\n').contains(QStringLiteral("\"event\":\"saved\"")));

    const QJsonObject summary = QJsonDocument::fromJson(probe.On(run.Topic("summary")).front()).object();
    EXPECT_EQ(summary["records"].toInt(), 200);
    const QJsonObject first = summary["series"].toArray().first().toObject();
    EXPECT_EQ(first["count"].toInt(), 200);
    EXPECT_EQ(first["limits"].toObject()["high"].toDouble(), 60.0);
    EXPECT_EQ(first["limits"].toObject()["within_percent"].toDouble(), 100.0);
    // After termination the tool must still publish offline, giving exactly online then offline.
    ASSERT_TRUE(RunEventsUntil([&] { return probe.On(run.Topic("availability")).size() == 2; }, 10000));
    EXPECT_EQ(probe.On(run.Topic("availability")), (std::vector<QByteArray>{"online", "offline"}));
}

TEST(CtlMqtt, BadOptionsAreUsageErrors)
{
    // Start is never called here: each case expects a usage error (exit code 2) whose message
    // contains the given text. A password inside the URL is rejected with a pointer to the
    // environment variable.
    MqttRun run;
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"--mqtt", "http://x"}, "not a broker address"},
        {{"--mqtt", "mqtt://u:pw@x"}, "VN480_MQTT_PASSWORD"},
        {{"--mqtt-password-file", "/tmp/x"}, "needs --mqtt"},
        {{"--mqtt", "mqtt://x", "--mqtt-password-file", "/nonexistent/x"}, "cannot be read"},
    };
    for (const auto &c : cases) {
        const CtlRun r = RunCtl(QStringList{"realtime", "--count", "1"} + c.args, run.env);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

} // namespace
