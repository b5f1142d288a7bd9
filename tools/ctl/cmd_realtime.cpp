// vn480ctl realtime: measures in real time with the attached logger, one reading per
// interval, printing each reading and optionally saving them as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_task.h"
#include "ctl_files.h"
#include "ctl_mqtt.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/live_publisher.h"
#include "device/real_time.h"
#include "device/recording_settings.h"
#include "files/data_file.h"
#include "files/real_time_journal.h"

#include <QTextStream>

#include <limits>

namespace {

// The terminal as the measurement's window: each reading is printed as it arrives.
class TerminalRealTimeWindow : public IRealTimeWindow
{
public:
    explicit TerminalRealTimeWindow(std::shared_ptr<Class_AllData> data) : data_(std::move(data)) {}
    void ShowRealControls() override {}
    void HideRealControls() override {}
    bool AutoScroll() const override { return false; }
    void ApplyView(bool, double, double, const std::vector<std::pair<double, double>> &) override {}
    // The tool saves to --out itself once the run is over.
    bool FileSaveCheck() override { return true; }
    void InfoUpdate() override
    {
        const int n = data_->size();
        QTextStream out(stdout);
        out << FormatDate(data_->RecDate->ConvertedValue(n), Lang().LANG_0025());
        for (int i = 1; i <= data_->DataValueCount(); ++i) {
            const auto series = data_->DataValue(i);
            out << "  " << series->SUB_DATA_KIND().title_() << " "
                << FormatNumber(series->ConvertedValue(n), series->DigitFormat());
        }
        out << "\n";
        out.flush();
    }

private:
    std::shared_ptr<Class_AllData> data_;
};

// The interval syntax every command shares ("2秒", "1分", "10s", "5m", seconds), as seconds
// from 2 to 240 minutes; 0 for anything else.
int IntervalSeconds(const QString &text)
{
    int value = 0, unit = 0;
    if (!RecordingSettings::ParseIntervalText(text, &value, &unit))
        return 0;
    const long long seconds = static_cast<long long>(value) * (unit == StatusCode::MINUTE ? 60 : 1);
    return seconds >= 2 && seconds <= 240 * 60 ? static_cast<int>(seconds) : 0;
}

// The command's steps; its waits are timer steps (see ctl_task.h).
CtlTask<int> RunRealtimeSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn,
                    DeviceOptionList() << CtlOption{QStringLiteral("--out"), true}
                                        << CtlOption{QStringLiteral("--interval"), true}
                                        << CtlOption{QStringLiteral("--count"), true}
                                        << CtlOption{QStringLiteral("--force")} << MqttOptionList(),
                    &why)
        || !ReadDeviceOptions(args, device, &why))
        co_return CtlUsageError("realtime", why);
    if (!args.Positional().isEmpty())
        co_return CtlUsageError("realtime", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    if (!args.Has(QStringLiteral("--count")))
        co_return CtlUsageError("realtime", QStringLiteral("--count N is required (how many readings to take)"));
    const auto count = CtlWholeNumber(args.Value(QStringLiteral("--count")), 1, 500000);
    if (!count)
        co_return CtlUsageError("realtime", QStringLiteral("--count takes a whole number from 1 to 500000, not \"%1\"")
                                             .arg(args.Value(QStringLiteral("--count"))));
    const QString intervalText = args.Value(QStringLiteral("--interval"));
    const int interval = args.Has(QStringLiteral("--interval")) ? IntervalSeconds(intervalText) : 2;
    if (interval <= 0)
        co_return CtlUsageError("realtime", QStringLiteral("\"%1\" is not a valid interval; valid are 2秒 to 59秒, 1分 "
                                                        "to 240分, or a number of seconds from 2 to 14400")
                                             .arg(intervalText));
    const bool outGiven = args.Has(QStringLiteral("--out"));
    if (outGiven && args.Value(QStringLiteral("--out")).isEmpty())
        co_return CtlUsageError("realtime", QStringLiteral("--out needs a file name"));
    // The save dialog's rule: a name without the extension gets it.
    const QString out = outGiven ? WithDataFileExtension(args.Value(QStringLiteral("--out"))) : QString();
    std::optional<MqttTarget> mqtt;
    if (!ReadMqttOptions(args, &mqtt, &why))
        co_return CtlUsageError("realtime", why);
    if (!MayWriteOver("realtime", out, args.Has(QStringLiteral("--force"))))
        co_return RefusedReplaceExitCode;
    QTextStream err(stderr);
    QString problem;
    if (outGiven && !CanWriteDataFile(out, &problem)) {
        err << SaveFailureText(out, problem) << "\n";
        co_return 1;
    }

    InstallInterruptHandler();
    CtlDeviceUi ui(device.answer);
    if (!co_await ConnectLogger(ui, device, err)) {
        DisconnectLogger(ui);
        if (Interrupted()) {
            err << "interrupted before the first reading\n";
            co_return InterruptedExitCode;
        }
        err << "the logger's status could not be read\n";
        co_return 1;
    }
    Class_RealTime realTime(ui.Session());
    realTime.SetJournalFactory(&RealTimeJournal::Begin);
    realTime.SetWindowFactory([](std::shared_ptr<Class_AllData> data) -> std::unique_ptr<IRealTimeWindow> {
        return std::make_unique<TerminalRealTimeWindow>(data);
    });
    ui.Session().SetRealTimeController(&realTime);
    // Alarms are told as lines of their own; with a broker, readings and alarms go there too.
    std::unique_ptr<LivePublisher> publisher;
    if (mqtt) {
        publisher = std::make_unique<LivePublisher>(*mqtt, ui.Session().BridgeIdentity().SerialNumber);
        ReportMqttTrouble(*publisher, err);
        publisher->Start();
    }
    LiveReadings live(std::move(publisher));
    live.SetAlarmHandler([](const Class_AllData &data, const DataSetAlarms::Event &e) {
        QTextStream out(stdout);
        const auto series = data.DataValue(e.series);
        const QString what = series->SUB_DATA_KIND().title_();
        const QString value = FormatNumber(e.value, series->DigitFormat());
        const QString limit = FormatNumber(e.limit, series->DigitFormat());
        out << FormatDate(data.RecDate->ConvertedValue(data.size()), Lang().LANG_0025());
        if (e.change == SeriesAlarm::Change::Started)
            out << "  ALARM " << what << " " << value
                << (e.side == SeriesAlarm::Side::High ? " above the upper limit " : " below the lower limit ") << limit
                << "\n";
        else
            out << "  alarm over " << what << " " << value << " (limit " << limit << ")\n";
        out.flush();
    });
    realTime.SetObserver(&live);

    // The controller reads once per interval until the count is reached or the run ends (a
    // communication error, the logger pulled out); every reading is journalled meanwhile.
    const bool minutes = interval >= 60 && interval % 60 == 0;
    realTime.RealStart(RecordingSettings::IntervalText(minutes ? interval / 60 : interval,
                                                       minutes ? StatusCode::MINUTE : StatusCode::SECOND));
    auto taken = [&] { return realTime.Data() ? realTime.Data()->size() : 0; };
    co_await Until([&] { return realTime.Status_() == 0 || Interrupted() || taken() >= *count; },
                   std::numeric_limits<int>::max());
    // A reading under way is let finish (it takes well under a second), then the run is ended
    // as the window's end button does.
    co_await Until([&] { return !DeviceBusy(ui); }, 3000);
    // Taken before the end, which lets the controller forget it; the set keeps it.
    auto *journal = static_cast<RealTimeJournal *>(realTime.Journal());
    realTime.RealEnd();
    realTime.SetObserver(nullptr);
    if (LivePublisher *publisher = live.Publisher()) {
        // The broker gets a moment to take what is queued; what it did not is told.
        publisher->Finish();
        co_await Until([&] { return publisher->Finished(); }, 3000);
        FinishMqtt(*publisher, err);
    }
    const std::shared_ptr<Class_AllData> data = realTime.Data();
    const int got = taken();
    ui.Session().SetRealTimeController(nullptr);
    DisconnectLogger(ui);

    if (got < *count)
        err << got << " of " << *count << " readings taken\n";
    bool saved = true;
    if (outGiven && !data)
        err << "no reading was taken, so " << out << " was not written\n";
    if (outGiven && data) {
        bool recovered = false;
        saved = SaveOrRecover(out, *data, err, &recovered);
        if (saved)
            err << got << (got == 1 ? " record" : " records") << " written to " << out << "\n";
        if (!saved && !recovered && journal && !journal->Path().isEmpty()) {
            // No file holds the readings: the journal stays, for the program to offer.
            err << "the readings are kept in the journal " << QDir::toNativeSeparators(journal->Path()) << "\n";
            journal->Keep();
        }
    }
    if (Interrupted()) {
        err << "interrupted; ";
        if (!outGiven)
            err << "the readings taken are above\n";
        else if (saved)
            err << "the " << got << " readings taken were saved to " << out << "\n";
        else
            err << "the readings were not saved to " << out << "\n";
        co_return InterruptedExitCode;
    }
    co_return saved && got >= *count ? 0 : 1;
}

int RunRealtime(const QStringList &argsIn)
{
    return RunCommandTask(RunRealtimeSteps(argsIn));
}

} // namespace

VN480_CTL_COMMAND_DETAILS(realtime, "realtime",
                          "realtime --count N [--interval 2秒] [--out FILE.csv [--force]] [--mqtt URL] [--wait S] [--serial TEXT]   "
                          "real-time readings",
                          RunRealtime,
                          "Takes N readings, one per interval, and prints each. Interrupted (Ctrl-C), it saves\n"
                          "the readings taken so far and exits with status 130. A line \"ALARM\" tells when a\n"
                          "value has been beyond a stored limit (vn480ctl limits) for its delay, \"alarm over\"\n"
                          "when it is back inside by the hysteresis. Every reading is journalled in\n"
                          "~/.local/share/VN480-TH Controller/realtime/ until the run is over; when neither --out\n"
                          "nor the recovery file can be written, the journal is kept there (the program offers it\n"
                          "at its next start).\n"
                          "\n"
                          "  --count N          how many readings (1 to 500000)\n"
                          "  --interval TEXT    2秒 to 59秒, 1分 to 240分 (also 10s, 5m), or seconds 2 to 14400\n"
                          "                     (default 2秒)\n"
                          "  --out FILE.csv     save the readings as a CSV data file (\".csv\" appended when lacking);\n"
                          "                     an existing file is left as it is (exit 2) unless --force\n"
                          "  --force            replace an existing --out file\n" VN480_CTL_MQTT_OPTION_DETAILS
                              VN480_CTL_DEVICE_OPTION_DETAILS);
