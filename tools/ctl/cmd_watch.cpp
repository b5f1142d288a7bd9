// vn480ctl watch: the collection desk. Every logger bridge attached at the start or plugged in
// later gets its own session on its own port; a logger with data not yet downloaded is
// stopped, downloaded and saved into the output folder (then marked), optionally reported as
// a PDF file and restarted with the settings it had. All sessions run side by side on the one
// event loop, so ten loggers take about the time of one.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_download.h"
#include "ctl_mqtt.h"
#include "ctl_files.h"
#include "ctl_options.h"
#include "ctl_report.h"
#include "ctl_stats_json.h"
#include "ctl_task.h"
#include "terminal_ui.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/live_publisher.h"
#include "device/logger_session.h"
#include "device/recording_settings.h"
#include "files/data_file.h"
#include "platform/bridge_driver.h"
#include "store/run_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

// One bridge scan per tick serves every station.
constexpr int TickMs = 100;
// After SIGTERM, how long the downloads and restarts on the wire may take to end before the
// rest is abandoned unmarked (the unit's stop time-out leaves room for it).
constexpr int FinishGraceMs = 12000;
// A logger that failed is tried again while it stays plugged in, after a growing pause.
constexpr int RetryLimit = 3;
constexpr int RetryFirstMs = 5000;
// Room a data file takes per record (a CSV line, generously), for the free-space check.
constexpr qint64 BytesPerRecord = 96;
// How often runs the store could not take are tried again.
constexpr int StoreRetryMs = 2000;

struct WatchOptions {
    QString dir;
    bool pdf = false;
    bool restart = false;
    bool json = false;
    QString serial; // empty: every logger bridge
    StoreLocation db;                // the run store every saved run goes into
    std::optional<MqttTarget> mqtt;  // the broker events go to, if any
    RunQueue *store = nullptr; // where each saved run goes next
};

// One line per event on standard output, as text or as a JSON object.
class EventLog
{
public:
    explicit EventLog(bool json) : json_(json), out_(stdout) {}

    // Where else each event goes (the broker), as the object --json prints; and the limit
    // summary of each collected run.
    std::function<void(const QString &serial, const QJsonObject &event)> publish;
    std::function<void(const QString &serial, const QJsonObject &summary)> publishSummary;

    void Summary(const QString &serial, const Class_AllData &data, const QString &file)
    {
        if (publishSummary)
            publishSummary(serial, StoredLimitsSummaryJson(data, file));
    }

    void Emit(const QString &serial, const QString &name, const QString &event, const QString &detail = {})
    {
        const QString time = QDateTime::currentDateTime().toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                 .toString(Qt::ISODate);
        QJsonObject o{{QStringLiteral("time"), time},
                      {QStringLiteral("serial"), serial},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("event"), event}};
        if (!detail.isEmpty())
            o.insert(DetailKey(event), detail);
        if (publish)
            publish(serial, o);
        if (json_) {
            out_ << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
        } else {
            out_ << time << "  " << serial << "  " << (name.isEmpty() ? QStringLiteral("-") : name) << "  " << event;
            if (!detail.isEmpty())
                out_ << (event == QLatin1String("failed") ? ": " : " ") << detail;
            out_ << "\n";
        }
        out_.flush();
    }

private:
    // What the text after the event is, as a JSON key.
    static QString DetailKey(const QString &event)
    {
        if (event == QLatin1String("failed"))
            return QStringLiteral("reason");
        if (event == QLatin1String("downloading"))
            return QStringLiteral("progress");
        if (event == QLatin1String("saved") || event == QLatin1String("report"))
            return QStringLiteral("file");
        return QStringLiteral("detail");
    }

    bool json_;
    QTextStream out_;
};

// A session's user interface: no windows, no questions (each answered No), messages kept as
// the reasons of a failure.
class StationUi : public TerminalUserInterface
{
public:
    StationUi() : TerminalUserInterface(std::optional<bool>(false)) {}

    void ShowMessage(const QString &text, const QString &) override { messages << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")); }
    bool AskYesNo(const QString &text, const QString &) override
    {
        messages << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        return false;
    }
    void SetPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    void BeginProgress(int) override { progress = 0; progressShown = true; }
    void EndProgress() override { progressShown = false; }
    void ShowProgressRatio(double value, const QString &, const QString &) override { progress = value; }

    QStringList messages;
    bool panelEnabled = true;
    bool progressShown = false;
    double progress = 0;
};

// One logger bridge: a session bound to its serial number, handled once per plug-in.
class Station
{
public:
    // `restarts` holds the settings of loggers whose restart is still owed (it failed or an
    // unplug cut it), by serial number; it outlives the station.
    Station(const QString &serial, const WatchOptions &options, EventLog &log,
            std::map<QString, Class_HardStatus> &restarts)
        : serial_(serial), options_(options), log_(log), restarts_(restarts), session_(ui_, serial),
          errStream_(&errText_)
    {
        session_.Initialize();
    }
    ~Station() { download_.reset(); }

    // One tick of the station, with the serial numbers read once for all stations.
    void Tick(const QStringList &serials)
    {
        if (Interrupted())
            return;
        session_.DeviceWatch(serials);
        PollOnce();
    }

    // The bridge is gone and nothing of it is pending: the station can be dropped.
    bool Gone(const QStringList &serials) const
    {
        return step_ == Step::Waiting && !serials.contains(serial_) && session_.GetDeviceConnected() == 0
            && !session_.JobRunning();
    }

    // Nothing of this logger's is on the wire any more.
    bool Settled() const
    {
        const bool working = step_ == Step::Downloading || step_ == Step::Restarting;
        return !working || !Busy() || session_.GetDeviceConnected() == 0;
    }

    // The program ends: a download that has not ended by now is abandoned unmarked (the
    // memory is collected again next time).
    void Shutdown()
    {
        if (step_ == Step::Downloading) {
            const bool ended = !Busy();
            session_.BeginShutdown();
            DownloadEnded(ended);
        } else {
            session_.BeginShutdown();
        }
        if (step_ == Step::Restarting) {
            Emit(QStringLiteral("failed"), QStringLiteral("stopped before the restart ended"));
            restarts_[serial_] = restartSettings_;
        }
        step_ = Step::Done;
        session_.Shutdown();
    }

private:
    enum class Step { Waiting, Connecting, Downloading, Restarting, Done };

    void Emit(const QString &event, const QString &detail = {}) { log_.Emit(serial_, name_, event, detail); }

    bool Busy() const { return !ui_.panelEnabled || session_.JobRunning(); }

    // The jobs started so far have ended: the panel is enabled again, or nothing has run for a
    // while with the panel still disabled (a job that ended without re-enabling it).
    bool JobsEnded() { return chain_.Ended(!Busy(), session_.JobRunning()); }

    QString Reason(const QString &fallback) const
    {
        const QStringList shown = ui_.messages.mid(messagesBefore_);
        return shown.isEmpty() ? fallback : shown.join(QStringLiteral("; "));
    }

    void BeginStep(Step step)
    {
        step_ = step;
        messagesBefore_ = ui_.messages.size();
        chain_.Restart();
    }

    void PollOnce()
    {
        if (session_.GetDeviceConnected() == 0) {
            if (step_ == Step::Waiting)
                return;
            if (step_ == Step::Downloading)
                DownloadEnded(false);
            if (step_ == Step::Restarting) {
                Emit(QStringLiteral("failed"), QStringLiteral("unplugged before the restart ended; it is restarted when it comes back"));
                restarts_[serial_] = restartSettings_;
            }
            Emit(QStringLiteral("unplugged"));
            failures_ = 0;
            // Start over, so the logger is handled again when it comes back.
            name_.clear();
            session_.Initialize();
            step_ = Step::Waiting;
            return;
        }
        if (step_ == Step::Waiting) {
            BeginStep(Step::Connecting);
            return;
        }
        if (step_ == Step::Downloading && ui_.progressShown && isatty(STDOUT_FILENO)) {
            session_.ProgressTick();
            const int percent = static_cast<int>(ui_.progress) / 10 * 10;
            if (percent > shownPercent_) {
                shownPercent_ = percent;
                Emit(QStringLiteral("downloading"), QStringLiteral("%1%").arg(percent));
            }
        }
        if (step_ == Step::Done) {
            RetryWhenDue();
            return;
        }
        // A download's end is told by the engine (the panel comes back after the mark or the
        // failure), never by a quiet spell: its end can take a while to convert and save.
        if (step_ == Step::Downloading ? Busy() : !JobsEnded())
            return;
        switch (step_) {
        case Step::Connecting:
            Connected();
            break;
        case Step::Downloading:
            DownloadEnded(true);
            break;
        case Step::Restarting:
            Restarted();
            break;
        default:
            break;
        }
    }

    void Connected()
    {
        if (!session_.HasCurrentStatus()) {
            Failed(Reason(QStringLiteral("the logger's status could not be read")));
            return;
        }
        before_ = session_.GetStatusCopy();
        name_ = before_.HARDSTAT_RECOGNITION_NAME.value_or(QString()).trimmed();
        Emit(QStringLiteral("found"));
        if (before_.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING) {
            Emit(QStringLiteral("waiting for its reserved start"), before_.INFOMATION_RESERVATION_START_DATE());
            step_ = Step::Done;
            return;
        }
        if (!RecordingSettings::UndownloadedDataAtStart(before_)) {
            Emit(QStringLiteral("already downloaded"),
                 before_.HARDSTAT_REC_POINT() > 0 ? QString() : QStringLiteral("(nothing recorded)"));
            step_ = Step::Done;
            // Its restart was owed from an earlier plug-in (failed or cut by an unplug).
            const auto owed = restarts_.find(serial_);
            if (options_.restart && owed != restarts_.end()
                && before_.HARDSTAT_STATE_OF_OPERATION != StatusCode::RECODING) {
                before_ = owed->second;
                restarts_.erase(owed);
                Restart();
            }
            return;
        }
        // One folder per logger: two loggers with the same recognition name stay apart.
        // The folder may have gone or become read-only since the start.
        const QString folder = QDir(options_.dir).filePath(serial_);
        QString problem;
        const QDir dir(folder);
        if (!QDir().mkpath(folder))
            problem = QStringLiteral("the folder cannot be created");
        else
            CanWriteDataFile(dir.filePath(QStringLiteral("vn480-watch-check.csv")), &problem);
        if (!problem.isEmpty()) {
            Failed(QStringLiteral("%1: %2; the logger was left as it is").arg(folder, problem));
            return;
        }
        // The logger is stopped only when its data fits.
        const qint64 needed = static_cast<qint64>(std::max(0, before_.HARDSTAT_REC_POINT())) * BytesPerRecord * 2;
        const QStorageInfo storage(folder);
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) {
            Failed(QStringLiteral("%1: not enough free space (%2 bytes free, about %3 needed); the logger was left as it is")
                       .arg(folder)
                       .arg(storage.bytesAvailable())
                       .arg(needed));
            return;
        }
        errText_.clear();
        shownPercent_ = -1;
        download_ = std::make_unique<StopAndDownloadRun>(
            session_, ui_,
            [dir](const Class_AllData &set) { return FreeFileName(dir, SuggestedFileName(set), QStringLiteral(".csv")); },
            // Beside the collected files, where the person collecting them looks, not in a
            // data folder of the account the watch runs under.
            errStream_, false, QDir(options_.dir).filePath(QStringLiteral("recovered")));
        BeginStep(Step::Downloading);
        if (isatty(STDOUT_FILENO))
            Emit(QStringLiteral("downloading"), QStringLiteral("0%"));
        download_->Start();
    }

    // The download's jobs have ended (`ended`), or the logger went / the program ends.
    void DownloadEnded(bool ended)
    {
        const bool connected = ended && session_.GetDeviceConnected() == 1;
        const DownloadOutcome got = download_->Finish();
        const bool held = download_->Held();
        download_.reset();
        step_ = Step::Done;
        errStream_.flush();
        const QString saveProblem = errText_.simplified();
        if (!got.data) {
            Failed(connected ? Reason(QStringLiteral("the download did not end"))
                             : QStringLiteral("the download did not end; the memory is not marked"));
            return;
        }
        if (!got.saved) {
            Failed(QStringLiteral("%1; the memory is not marked").arg(saveProblem));
            return;
        }
        Emit(QStringLiteral("saved"), QDir::toNativeSeparators(got.path));
        log_.Summary(serial_, *got.data, QDir::toNativeSeparators(got.path));
        // Into the store after the file is safe; the store's answer comes as its own event.
        if (options_.store)
            options_.store->Add(got.path, serial_);
        if (options_.pdf)
            Report(got);
        if (!connected || !got.marked || !held) {
            Failed(QStringLiteral("the memory was not marked as downloaded; it is collected again next time"));
            return;
        }
        failures_ = 0;
        if (options_.restart)
            Restart();
    }

    void Report(const DownloadOutcome &got)
    {
        const QFileInfo csv(got.path);
        const QString pdf = FreeFileName(csv.dir(), csv.completeBaseName(), QStringLiteral(".pdf"));
        QString reason;
        if (PrintSetToPdf(pdf, got.data, printing::PrintKind::Graph, true, 1, got.data->size(), {}, &reason, true))
            Emit(QStringLiteral("report"), QDir::toNativeSeparators(pdf));
        else
            Emit(QStringLiteral("failed"), QStringLiteral("%1 %2: %3").arg(Lang().LANG_PrintFailed(), QDir::toNativeSeparators(pdf), reason));
    }

    // A new run with the name, interval and recording mode the logger had, its clock set from
    // this computer, as the recording dialog starts one.
    void Restart()
    {
        Class_HardStatus settings = before_;
        // The mode of the run just collected, which is what the logger was doing.
        if (before_.HARDSTAT_REC_MODE_RECORDED)
            settings.HARDSTAT_REC_MODE_NOW_SETTING = before_.HARDSTAT_REC_MODE_RECORDED;
        const Class_HardStatus now = session_.GetStatusCopy();
        settings.HARDSTAT_DOWNLOAD_FLAG = now.HARDSTAT_DOWNLOAD_FLAG;
        settings.HARDSTAT_STATE_OF_OPERATION = now.HARDSTAT_STATE_OF_OPERATION;
        RecordingSettings::FitRecordingInterval(settings);
        if (RecordingSettings::BatteryBlocksRecordingStart(settings)) {
            Emit(QStringLiteral("failed"), QString(Lang().LANG_0108()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            return;
        }
        BeginStep(Step::Restarting);
        restartSettings_ = before_;
        session_.SetSettingStatus(settings);
        session_.StartJob(JobNumber::RecStartJob);
    }

    void Restarted()
    {
        step_ = Step::Done;
        const Class_HardStatus now = session_.GetStatusCopy();
        if (ui_.messages.size() > messagesBefore_ || now.HARDSTAT_STATE_OF_OPERATION != StatusCode::RECODING) {
            // Tried again after the pause, and when it comes back if it is unplugged.
            restarts_[serial_] = restartSettings_;
            Failed(Reason(QStringLiteral("the new run did not start")));
            return;
        }
        restarts_.erase(serial_);
        Emit(QStringLiteral("restarted"), QStringLiteral("%1 %2 %3")
                                              .arg(now.INFOMATION_REC_START_DATE(), now.INFOMATION_REC_MODE_NOW_SETTING(),
                                                   now.INFOMATION_REC_INTERVAL()));
    }

    // A failure while plugged in: reported, then tried again after a pause that doubles each
    // time, up to RetryLimit attempts; after that the logger waits for its next plug-in.
    void Failed(const QString &reason)
    {
        Emit(QStringLiteral("failed"), reason);
        step_ = Step::Done;
        if (failures_ < RetryLimit) {
            const int pause = RetryFirstMs << failures_;
            ++failures_;
            retryDue_.setRemainingTime(pause);
        } else {
            retryDue_ = QDeadlineTimer(QDeadlineTimer::Forever);
        }
    }

    void RetryWhenDue()
    {
        if (failures_ == 0 || retryDue_.isForever() || !retryDue_.hasExpired()
            || session_.GetDeviceConnected() == 0 || Busy())
            return;
        retryDue_ = QDeadlineTimer(QDeadlineTimer::Forever);
        Emit(QStringLiteral("retrying"), QStringLiteral("attempt %1 of %2").arg(failures_).arg(RetryLimit));
        name_.clear();
        // A fresh connect, as if it had just been plugged in.
        BeginStep(Step::Connecting);
        session_.Attach();
    }

    QString serial_;
    const WatchOptions &options_;
    EventLog &log_;
    std::map<QString, Class_HardStatus> &restarts_;
    Class_HardStatus restartSettings_;
    int failures_ = 0;
    QDeadlineTimer retryDue_{QDeadlineTimer::Forever};
    StationUi ui_;
    LoggerSession session_;
    QString errText_;
    QTextStream errStream_;
    Step step_ = Step::Waiting;
    QString name_;
    Class_HardStatus before_;
    std::unique_ptr<StopAndDownloadRun> download_;
    JobChainEnd chain_;
    qsizetype messagesBefore_ = 0;
    int shownPercent_ = -1;
};

CtlTask<int> Collect(const WatchOptions &options);

CtlTask<int> WatchSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(argsIn,
                    QList<CtlOption>{{QStringLiteral("--out"), true},
                     {QStringLiteral("--pdf")},
                     {QStringLiteral("--restart")},
                     {QStringLiteral("--serial"), true},
                     {QStringLiteral("--db"), true},
                     {QStringLiteral("--json")}} + MqttOptionList(),
                    &why))
        co_return CtlUsageError("watch", why);
    std::optional<MqttTarget> mqtt;
    if (!ReadMqttOptions(args, &mqtt, &why))
        co_return CtlUsageError("watch", why);
    if (!args.Positional().isEmpty())
        co_return CtlUsageError("watch", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    WatchOptions options;
    options.dir = args.Value(QStringLiteral("--out"));
    if (options.dir.isEmpty())
        co_return CtlUsageError("watch", QStringLiteral("--out needs the folder the data files go to"));
    options.pdf = args.Has(QStringLiteral("--pdf"));
    options.restart = args.Has(QStringLiteral("--restart"));
    options.json = args.Has(QStringLiteral("--json"));
    options.serial = args.Value(QStringLiteral("--serial"));
    if (args.Has(QStringLiteral("--serial")) && options.serial.isEmpty())
        co_return CtlUsageError("watch", QStringLiteral("--serial needs a serial number or a pattern"));

    // Refused before any logger is touched: a logger must never be stopped for a folder that
    // cannot take its data.
    QTextStream err(stderr);
    QString problem;
    const QDir dir(options.dir);
    if (!QDir().mkpath(options.dir))
        problem = QStringLiteral("the folder cannot be created");
    else
        CanWriteDataFile(dir.filePath(QStringLiteral("vn480-watch-check.csv")), &problem);
    if (!problem.isEmpty()) {
        err << "vn480ctl watch: " << QDir::toNativeSeparators(options.dir) << ": " << problem
            << "; no logger was touched\n";
        co_return 2;
    }
    options.dir = dir.absolutePath();
    const QString dbUrl = args.Has(QStringLiteral("--db")) ? args.Value(QStringLiteral("--db"))
                                                          : QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("vn480.sqlite"));
    QString dbProblem;
    const auto dbLocation = ParseStoreUrl(dbUrl, &dbProblem);
    if (!dbLocation)
        co_return CtlUsageError("watch", dbProblem);
    options.db = *dbLocation;
    options.mqtt = mqtt;

    co_return co_await Collect(options);
}

// The desk runs until SIGINT or SIGTERM. Every tick reads the bridges once for all stations,
// gives each new logger bridge its station, and drops the station of a bridge that is gone.
// A station is dropped only from here, a timer step of its own, so none of its code is on the
// stack then.
CtlTask<int> Collect(const WatchOptions &options)
{
    InstallInterruptHandler();
    EventLog log(options.json);
    // Runs the store could not take yet wait in the folder's queue file and are tried again.
    QTextStream err(stderr);
    RunQueue store(options.db, QDir(options.dir).filePath(QStringLiteral("vn480-store-queue.txt")),
                   [&log](const RunQueue::Event &e) { log.Emit(e.serial, e.name, e.event, e.detail); }, StoreRetryMs);
    WatchOptions withStore = options;
    withStore.store = &store;
    // One connection per logger, each with its own will.
    std::map<QString, std::unique_ptr<LivePublisher>> publishers;
    auto publisher = [&](const QString &serial) -> LivePublisher & {
        auto &p = publishers[serial];
        if (!p) {
            p = std::make_unique<LivePublisher>(*options.mqtt, serial);
            ReportMqttTrouble(*p, err);
            p->Start();
        }
        return *p;
    };
    if (options.mqtt) {
        log.publish = [&](const QString &serial, const QJsonObject &event) { publisher(serial).Event(event); };
        log.publishSummary = [&](const QString &serial, const QJsonObject &summary) {
            publisher(serial).Client().Publish(publisher(serial).Topic(QStringLiteral("summary")),
                                               QJsonDocument(summary).toJson(QJsonDocument::Compact), true);
        };
    }
    std::map<QString, Class_HardStatus> restarts;
    std::map<QString, std::unique_ptr<Station>> stations;
    auto tick = [&] {
        const QStringList serials = BridgeDriver().BridgeSerialNumbers();
        for (const QString &serial : serials) {
            if (LoggerSerialMatches(serial, options.serial) && !stations.count(serial))
                stations.emplace(serial, std::make_unique<Station>(serial, withStore, log, restarts));
        }
        for (auto it = stations.begin(); it != stations.end();) {
            it->second->Tick(serials);
            if (it->second->Gone(serials))
                it = stations.erase(it);
            else
                ++it;
        }
    };
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start(TickMs);
    tick();

    // An idle desk looks rarely: the stations run from their own tick.
    co_await Until([] { return Interrupted(); }, -1, TickMs);
    ticks.stop();
    // Downloads and restarts on the wire get one grace period together, then every station ends.
    co_await Until(
        [&] {
            return std::all_of(stations.begin(), stations.end(), [](const auto &entry) { return entry.second->Settled(); });
        },
        FinishGraceMs, 20);
    for (auto &[serial, station] : stations)
        station->Shutdown();
    stations.clear();
    // The store's last answers are events too: they go out before the broker is told "offline".
    store.Finish();
    for (auto &[serial, p] : publishers)
        p->Finish();
    co_await Until([&] { return std::all_of(publishers.begin(), publishers.end(), [](const auto &e) { return e.second->Finished(); }); },
                   3000);
    for (auto &[serial, p] : publishers)
        FinishMqtt(*p, err);
    co_return 0;
}

int RunWatch(const QStringList &args)
{
    return RunCommandTask(WatchSteps(args));
}

} // namespace

VN480_CTL_APP_COMMAND(watch, "watch",
                      "watch --out DIR [--db URL] [--pdf] [--restart] [--serial PATTERN] [--json] [--mqtt URL]   "
                      "collect every logger plugged in",
                      RunWatch,
                      "Runs until SIGINT or SIGTERM. Every logger bridge (serial number containing \"ZEB\")\n"
                      "attached at the start or plugged in later is handled once per plug-in, all of them at\n"
                      "the same time: a logger holding data not yet downloaded is stopped, downloaded and\n"
                      "saved into DIR/<serial number>/ under its suggested file name (\"_2\", \"_3\" … when\n"
                      "taken); only then is its memory marked as downloaded. A failed save writes the recovery\n"
                      "file into DIR/recovered/ and leaves the memory unmarked. A logger already downloaded\n"
                      "is reported and left alone. A logger that failed is tried again after 5, 10 and 20 s\n"
                      "while it stays plugged in. On SIGTERM, running downloads and restarts get 12 s to\n"
                      "finish; the rest is abandoned unmarked.\n"
                      "\n"
                      "  --out DIR          the folder for the data files (created when missing; a folder\n"
                      "                     that cannot be written is refused before any logger is touched)\n"
                      "  --db URL           the store every saved run is also written into (default\n"
                      "                     sqlite:DIR/vn480.sqlite; or postgresql://USER@HOST[:PORT]/DBNAME,\n"
                      "                     password from PGPASSWORD or ~/.pgpass). A store that cannot be\n"
                      "                     reached never stops collection: the run waits in\n"
                      "                     DIR/vn480-store-queue.txt and is written when the store is back\n"
                      "  --pdf              a PDF report beside each data file: the information block with\n"
                      "                     the statistics, then the graph\n"
                      "  --restart          then start a new run with the name, interval and recording mode\n"
                      "                     the logger had, its clock set from this computer\n"
                      "  --serial PATTERN   only the bridge with that serial number, or those matching it\n"
                      "                     with * and ?\n"
                      "  --json             one JSON object per line instead of text\n" VN480_CTL_MQTT_OPTION_DETAILS
                      "                   each event goes to PREFIX/<serial>/event, and after a collection\n"
                      "                   the statistics with the stored limits to PREFIX/<serial>/summary\n"
                      "\n"
                      "Each event is one line on standard output: the local time, the bridge's serial number,\n"
                      "the recognition name and what happened (found, downloading N% on a terminal, saved\n"
                      "FILE, stored RUN, queued, report FILE, restarted, already downloaded, unplugged,\n"
                      "retrying, failed: reason).\n",
                      MakeOffscreenWidgetApp);
