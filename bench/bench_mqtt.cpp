// Live readings on MQTT: how long a reading takes from its arrival (the real-time
// controller's observer is told) to a subscriber of a real Mosquitto broker; and, with the
// broker down (nobody on the port, or an address that swallows the connection attempt), how
// long the user-interface thread spends per reading, the queue full or not.
//
// The broker is a private `mosquitto` on a free loopback port, started here.

#include "app/daydate.h"
#include "support/event_wait.h"
#include "data/all_data.h"
#include "device/live_publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

int FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

struct Broker {
    QTemporaryDir dir;
    QProcess process;
    int port = FreePort();
    bool Start()
    {
        QFile conf(dir.filePath(QStringLiteral("m.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("user %1\nlistener %2 127.0.0.1\nallow_anonymous true\nlog_type error\n")
                       .arg(qEnvironmentVariable("USER", QStringLiteral("root")))
                       .arg(port)
                       .toUtf8());
        conf.close();
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
        if (exe.isEmpty())
            return false;
        process.start(exe, {QStringLiteral("-c"), conf.fileName()});
        return process.waitForStarted() && RunEventsUntil(
                                               [&] {
                                                   QTcpSocket s;
                                                   s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                                                   return s.waitForConnected(50);
                                               },
                                               5000);
    }
    ~Broker()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

// A one-record set per reading, as the controller's set grows by one.
std::shared_ptr<Class_AllData> Set()
{
    auto set = std::make_shared<Class_AllData>();
    for (int kind : {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC}) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        set->DataValueAdd(s);
    }
    return set;
}

void Add(Class_AllData &set, int k)
{
    set.RecDate->AddOneData(DateSerial(2026, 5, 1) + k * 2.0 / 86400);
    set.DataType->AddOneData(0);
    set.DataValue(1)->AddOneData(20.0 + (k % 100) * 0.01);
    set.DataValue(2)->AddOneData(50.0);
    set.DataValue(3)->AddOneData(9.0);
}

// Counts state messages as they arrive, with the time of the last.
struct Subscriber {
    mosquitto *mosq = nullptr;
    std::atomic<int> states{0};
    std::atomic<long long> lastNs{0};
    explicit Subscriber(int port)
    {
        mosq = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(mosq, [](mosquitto *, void *obj, const mosquitto_message *m) {
            auto *self = static_cast<Subscriber *>(obj);
            if (std::strstr(m->topic, "/state")) {
                self->lastNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
                ++self->states;
            }
        });
        mosquitto_connect(mosq, "127.0.0.1", port, 30);
        mosquitto_subscribe(mosq, nullptr, "bench/#", 0);
        mosquitto_loop_start(mosq);
    }
    ~Subscriber()
    {
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, false);
        mosquitto_destroy(mosq);
    }
};

void BM_ReadingToBroker(benchmark::State &state)
{
    Broker broker;
    if (!broker.Start()) {
        state.SkipWithError("mosquitto cannot be started");
        return;
    }
    MqttTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = broker.port;
    target.prefix = QStringLiteral("bench");
    Subscriber sub(broker.port);
    LiveReadings live(std::make_unique<LivePublisher>(target, QStringLiteral("ZEBBENCH")));
    live.Publisher()->Start();
    RunEventsUntil([&] { return live.Publisher()->Client().Connected(); }, 5000);
    auto set = Set();
    int k = 0;
    double worstMs = 0;
    for (auto _ : state) {
        Add(*set, ++k);
        const int before = sub.states;
        const auto t0 = Clock::now();
        live.Reading(*set, set->size());
        RunEventsUntil([&] { return sub.states > before; }, 2000);
        const double ms =
            (sub.lastNs - std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count()) / 1e6;
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worstMs;
    live.Publisher()->Finish();
    RunEventsUntil([&] { return live.Publisher()->Finished(); }, 3000);
}
BENCHMARK(BM_ReadingToBroker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The broker down: arg 0 nobody listens on the port (refused at once), 1 an address that
// never answers (the connection attempt hangs in the network thread), 2 no publisher (the
// yardstick). The second argument is
// the queue's limit: 10 makes every reading drop the oldest message.
void BM_ReadingWithBrokerDown(benchmark::State &state)
{
    MqttTarget target;
    target.host = state.range(0) == 0 ? QStringLiteral("127.0.0.1") : QStringLiteral("10.255.255.1");
    target.port = FreePort();
    target.prefix = QStringLiteral("bench");
    // Arg 2: no publisher at all, the same loop as a yardstick for what the machine adds.
    LiveReadings live(state.range(0) == 2 ? nullptr : std::make_unique<LivePublisher>(target, QStringLiteral("ZEBBENCH")));
    if (live.Publisher()) {
        live.Publisher()->Client().SetQueueLimit(static_cast<std::size_t>(state.range(1)));
        live.Publisher()->Start();
    }
    auto set = Set();
    int k = 0;
    double worstMs = 0;
    double firstMs = 0;
    int over1ms = 0;
    for (auto _ : state) {
        Add(*set, ++k);
        const auto t0 = Clock::now();
        live.Reading(*set, set->size());
        // Events of the network thread's reports are let run as the program's loop would.
        QCoreApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // The first reading of a run also reads the stored limits and sends the discovery.
        if (k == 1)
            firstMs = ms;
        else
            worstMs = std::max(worstMs, ms);
        over1ms += ms > 1.0;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["worst_ms"] = worstMs;
    state.counters["over_1ms"] = over1ms;
    if (live.Publisher())
        state.counters["dropped"] = static_cast<double>(live.Publisher()->Client().Dropped());
}
BENCHMARK(BM_ReadingWithBrokerDown)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Args({0, 10000})
    ->Args({0, 10})
    ->Args({1, 10000})
    ->Args({2, 0})
    ->Iterations(20000);

} // namespace
