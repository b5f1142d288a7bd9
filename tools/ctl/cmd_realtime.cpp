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
    const int interval = intervalGiven ? IntervalSeconds(intervalText) : 2;
    QTextStream err(stderr);
    if (!ok || !args.isEmpty() || interval <= 0 || (countGiven && (!countOk || count < 1)) || !countGiven
        || (outGiven && out.isEmpty())) {
        err << "usage: vn480ctl realtime --count N [--interval 2秒|1分|SECONDS] [--out FILE.csv] [--wait S]\n";
        return 2;
    }

    CtlRealTime realTime;
    ApplicationStatus::SetRealTimeController(&realTime);
    if (!ConnectLogger(ui, waitMs, err)) {
        DisconnectLogger();
        ApplicationStatus::SetRealTimeController(nullptr);
        err << "the logger's status could not be read\n";
        return 1;
    }

    // One reading per interval, checked every 100 ms as the real-time controller does.
    int started = 0;
    std::uint32_t lastStart = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (realTime.status == 0 || DeviceBusy(ui) || started >= count)
            return;
        const std::uint32_t now = Clock().NowMs();
        if (started > 0 && ElapsedMs(lastStart, now) < interval * 1000)
            return;
        lastStart = now;
        ++started;
        ApplicationStatus::CommandZEB().StartJob(JobNumber::RealReadJob);
    });
    poll.start(100);
    RunEventsUntil([&] { return realTime.status == 0 || (started >= count && !DeviceBusy(ui)); },
                   std::numeric_limits<int>::max());
    poll.stop();
    DisconnectLogger();
    ApplicationStatus::SetRealTimeController(nullptr);

    if (realTime.count < count)
        err << realTime.count << " of " << count << " readings taken\n";
    if (outGiven && realTime.data) {
        if (!SaveDataFile(out, *realTime.data)) {
            err << "cannot write " << out << "\n";
            return 1;
        }
        err << realTime.count << " records written to " << out << "\n";
    }
    return realTime.count == count ? 0 : 1;
}

} // namespace

VN480_CTL_COMMAND(realtime, "realtime",
                  "realtime --count N [--interval 2秒] [--out FILE.csv] [--wait S]   real-time readings", RunRealtime);
