// vn480ctl realtime: measures in real time with the attached logger, one reading per
// interval, printing each reading and optionally saving them as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "device/real_time.h"
#include "device/recording_settings.h"
#include "files/data_file.h"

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

// "2秒", "1分" (as the interval lists write them) or a bare number of seconds.
int IntervalSeconds(const QString &text)
{
    for (int unit : {0, 1}) {
        if (IntervalComboEntries(unit).contains(text))
            return text.chopped(1).toInt() * (unit == 1 ? 60 : 1);
    }
    bool ok = false;
    const int seconds = text.toInt(&ok);
    return ok && seconds >= 2 && seconds <= 240 * 60 ? seconds : 0;
}

int RunRealtime(const QStringList &argsIn)
{
    QStringList args = argsIn;
    CtlDeviceUi ui(args);
    bool outGiven = false;
    const QString out = TakeOption(args, QStringLiteral("--out"), &outGiven);
    bool intervalGiven = false;
    const QString intervalText = TakeOption(args, QStringLiteral("--interval"), &intervalGiven);
    bool countGiven = false;
    bool countOk = false;
    const int count = TakeOption(args, QStringLiteral("--count"), &countGiven).toInt(&countOk);
    bool ok = true;
    const int waitMs = TakeWaitMs(args, &ok);
    const int intervalSeconds = intervalGiven ? IntervalSeconds(intervalText) : 2;
    QTextStream err(stderr);
    if (!ok || !args.isEmpty() || intervalSeconds <= 0 || (countGiven && (!countOk || count < 1)) || !countGiven
        || (outGiven && out.isEmpty())) {
        err << "usage: vn480ctl realtime --count N [--interval 2秒|1分|SECONDS] [--out FILE.csv] [--wait S]\n";
        return 2;
    }

    Class_RealTime realTime;
    realTime.SetWindowFactory([](std::shared_ptr<Class_AllData> data) -> std::unique_ptr<IRealTimeWindow> {
        return std::make_unique<TerminalRealTimeWindow>(data);
    });
    ApplicationStatus::SetRealTimeController(&realTime);
    if (!ConnectLogger(ui, waitMs, err)) {
        DisconnectLogger();
        ApplicationStatus::SetRealTimeController(nullptr);
        err << "the logger's status could not be read\n";
        return 1;
    }

    // The controller reads once per interval until the count is reached or the run ends (a
    // communication error, the logger pulled out).
    const bool minutes = intervalSeconds >= 60 && intervalSeconds % 60 == 0;
    const QString interval = RecordingSettings::IntervalText(minutes ? intervalSeconds / 60 : intervalSeconds,
                                                             minutes ? StatusCode::MINUTE : StatusCode::SECOND);
    realTime.RealStart(interval);
    auto taken = [&] { return realTime.Data() ? realTime.Data()->size() : 0; };
    RunEventsUntil([&] { return realTime.Status_() == 0 || taken() >= count; }, std::numeric_limits<int>::max());
    // A reading still under way is let finish, then the run is ended as the end button does.
    RunEventsUntil([&] { return !ApplicationStatus::CommandControl().Running(); }, 5000);
    realTime.RealEnd();
    const std::shared_ptr<Class_AllData> data = realTime.Data();
    const int got = taken();
    DisconnectLogger();
    ApplicationStatus::SetRealTimeController(nullptr);

    if (got < count)
        err << got << " of " << count << " readings taken\n";
    if (outGiven && data) {
        if (!SaveDataFile(out, *data)) {
            err << "cannot write " << out << "\n";
            return 1;
        }
        err << got << " records written to " << out << "\n";
    }
    return got >= count ? 0 : 1;
}

} // namespace

VN480_CTL_COMMAND(realtime, "realtime",
                  "realtime --count N [--interval 2秒] [--out FILE.csv] [--wait S]   real-time readings", RunRealtime);
