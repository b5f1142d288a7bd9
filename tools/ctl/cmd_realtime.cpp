// vn480ctl realtime: measures in real time with the attached logger, one reading per
// interval, printing each reading and optionally saving them as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_files.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "files/data_file.h"
#include "platform/clock.h"

#include <QTextStream>
#include <QTimer>

#include <limits>

namespace {

// The tool's real-time controller: collects the readings into one data set.
class CtlRealTime : public IRealTimeController
{
public:
    void RealEnd() override { status = 0; }
    int Status_() const override { return status; }
    void DataAdd_(std::shared_ptr<Class_AllData> record) override
    {
        if (!data) {
            data = record;
            data->DataFormType(DataFormTypeCode::RealTime);
        } else {
            data->DataAdd(*record);
        }
        ++count;
        QTextStream out(stdout);
        out << FormatDate(record->RecDate->StoredValue(1), Lang().LANG_0025());
        for (int i = 1; i <= record->DataValueCount(); ++i) {
            const auto series = record->DataValue(i);
            out << "  " << series->SUB_DATA_KIND().title_() << " "
                << FormatNumber(series->ConvertedValue(1), series->DigitFormat());
        }
        out << "\n";
        out.flush();
    }
    int status = 1;
    int count = 0;
    std::shared_ptr<Class_AllData> data;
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
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn,
                    DeviceOptionList() << CtlOption{QStringLiteral("--out"), true}
                                        << CtlOption{QStringLiteral("--interval"), true}
                                        << CtlOption{QStringLiteral("--count"), true},
                    &why)
        || !ReadDeviceOptions(args, device, &why))
        return CtlUsageError("realtime", why);
    if (!args.Positional().isEmpty())
        return CtlUsageError("realtime", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    if (!args.Has(QStringLiteral("--count")))
        return CtlUsageError("realtime", QStringLiteral("--count N is required (how many readings to take)"));
    const auto count = CtlWholeNumber(args.Value(QStringLiteral("--count")), 1, 500000);
    if (!count)
        return CtlUsageError("realtime", QStringLiteral("--count takes a whole number from 1 to 500000, not \"%1\"")
                                             .arg(args.Value(QStringLiteral("--count"))));
    const QString intervalText = args.Value(QStringLiteral("--interval"));
    const int interval = args.Has(QStringLiteral("--interval")) ? IntervalSeconds(intervalText) : 2;
    if (interval <= 0)
        return CtlUsageError("realtime", QStringLiteral("\"%1\" is not a valid interval; valid are 2秒 to 59秒, 1分 "
                                                        "to 240分, or a number of seconds from 2 to 14400")
                                             .arg(intervalText));
    const bool outGiven = args.Has(QStringLiteral("--out"));
    const QString out = args.Value(QStringLiteral("--out"));
    if (outGiven && out.isEmpty())
        return CtlUsageError("realtime", QStringLiteral("--out needs a file name"));
    QTextStream err(stderr);
    QString problem;
    if (outGiven && !CanWriteDataFile(out, &problem)) {
        err << SaveFailureText(out, problem) << "\n";
        return 1;
    }

    InstallInterruptHandler();
    CtlDeviceUi ui(device.answer);
    CtlRealTime realTime;
    ApplicationStatus::SetRealTimeController(&realTime);
    if (!ConnectLogger(ui, device, err)) {
        DisconnectLogger();
        ApplicationStatus::SetRealTimeController(nullptr);
        if (Interrupted()) {
            err << "interrupted before the first reading\n";
            return InterruptedExitCode;
        }
        err << "the logger's status could not be read\n";
        return 1;
    }

    // One reading per interval, checked every 100 ms as the real-time controller does.
    int started = 0;
    std::uint32_t lastStart = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (realTime.status == 0 || DeviceBusy(ui) || started >= *count || Interrupted())
            return;
        const std::uint32_t now = Clock().NowMs();
        if (started > 0 && ElapsedMs(lastStart, now) < interval * 1000)
            return;
        lastStart = now;
        ++started;
        ApplicationStatus::CommandZEB().StartJob(JobNumber::RealReadJob);
    });
    poll.start(100);
    RunEventsUntil([&] { return realTime.status == 0 || Interrupted() || (started >= *count && !DeviceBusy(ui)); },
                   std::numeric_limits<int>::max());
    poll.stop();
    // A reading under way when interrupted is let finish (it takes well under a second).
    if (Interrupted())
        RunEventsUntil([&] { return !DeviceBusy(ui); }, 3000);
    DisconnectLogger();
    ApplicationStatus::SetRealTimeController(nullptr);

    if (realTime.count < *count)
        err << realTime.count << " of " << *count << " readings taken\n";
    bool saved = true;
    if (outGiven && realTime.data) {
        saved = SaveOrRecover(out, *realTime.data, err);
        if (saved)
            err << realTime.count << " records written to " << out << "\n";
    }
    if (Interrupted()) {
        err << "interrupted; ";
        if (!outGiven)
            err << "the readings taken are above\n";
        else if (saved)
            err << "the " << realTime.count << " readings taken were saved to " << out << "\n";
        else
            err << "the readings were not saved to " << out << "\n";
        return InterruptedExitCode;
    }
    return saved && realTime.count == *count ? 0 : 1;
}

} // namespace

VN480_CTL_COMMAND_DETAILS(realtime, "realtime",
                          "realtime --count N [--interval 2秒] [--out FILE.csv] [--wait S] [--serial TEXT]   real-time "
                          "readings",
                          RunRealtime,
                          "Takes N readings, one per interval, and prints each. Interrupted (Ctrl-C), it saves\n"
                          "the readings taken so far and exits with status 130.\n"
                          "\n"
                          "  --count N          how many readings (1 to 500000)\n"
                          "  --interval TEXT    2秒 to 59秒, 1分 to 240分, or seconds 2 to 14400 (default 2秒)\n"
                          "  --out FILE.csv     save the readings as a CSV data file\n" VN480_CTL_DEVICE_OPTION_DETAILS);
