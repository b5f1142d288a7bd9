#include "ctl_device.h"

#include "app/application_status.h"
#include "device/form_command_control.h"

#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {
std::unique_ptr<QTimer> g_watch;
std::unique_ptr<QTimer> g_progress;
constexpr int WatchIntervalMs = 100;
constexpr int ProgressIntervalMs = 100;
constexpr int DefaultWaitSeconds = 10;
} // namespace

void CtlDeviceUi::BeginProgress(int mode)
{
    progressRunning = true;
    TerminalUserInterface::BeginProgress(mode);
    if (!g_progress) {
        g_progress = std::make_unique<QTimer>();
        QObject::connect(g_progress.get(), &QTimer::timeout, [] { ApplicationStatus::ProgressTick(); });
    }
    g_progress->start(ProgressIntervalMs);
}

void CtlDeviceUi::EndProgress()
{
    if (g_progress)
        g_progress->stop();
    if (progressRunning)
        ShowProgress(100, QString());
    progressRunning = false;
    TerminalUserInterface::EndProgress();
}

void CtlDeviceUi::ShowProgressRatio(double value, const QString &text, const QString &)
{
    if (progressRunning)
        ShowProgress(static_cast<int>(std::lround(value)), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
}

QString TakeOption(QStringList &args, const QString &name, bool *found)
{
    if (found)
        *found = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (found)
                *found = true;
            QString value;
            if (i + 1 < args.size())
                value = args.takeAt(i + 1);
            args.removeAt(i);
            return value;
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            if (found)
                *found = true;
            return args.takeAt(i).mid(name.size() + 1);
        }
    }
    return {};
}

bool TakeFlag(QStringList &args, const QString &name)
{
    return args.removeAll(name) > 0;
}

bool DeviceBusy(const CtlDeviceUi &ui)
{
    return !ui.panelEnabled || ApplicationStatus::CommandControl().Running();
}

int TakeWaitMs(QStringList &args, bool *ok)
{
    bool given = false;
    const QString text = TakeOption(args, QStringLiteral("--wait"), &given);
    *ok = true;
    if (!given)
        return DefaultWaitSeconds * 1000;
    const double seconds = text.toDouble(ok);
    if (!*ok || seconds < 0)
        *ok = false;
    return static_cast<int>(seconds * 1000);
}

bool ConnectLogger(CtlDeviceUi &ui, int waitMs, QTextStream &err)
{
    SetUserInterface(&ui);
    ApplicationStatus::Initialize();
    g_watch = std::make_unique<QTimer>();
    QObject::connect(g_watch.get(), &QTimer::timeout, [] { ApplicationStatus::DeviceWatch(); });
    g_watch->start(WatchIntervalMs);
    ApplicationStatus::DeviceWatch();

    if (!RunEventsUntil([] { return ApplicationStatus::GetDeviceConnected() == 1; }, waitMs)) {
        err << "no logger bridge (serial number containing \"ZEB\") found\n";
        return false;
    }
    const int messages = ui.MessageCount();
    // The connect ends with the status read, a failure message, or the retry question answered No.
    // (A port number above 16 leaves the panel disabled, with its message.)
    RunEventsUntil([&] {
        return !DeviceBusy(ui) || ui.MessageCount() > messages || ApplicationStatus::GetDeviceConnected() == 0;
    }, std::numeric_limits<int>::max());
    // Let a job that is still ending finish.
    RunEventsUntil([&] { return !ApplicationStatus::CommandControl().Running(); }, 5000);
    return ApplicationStatus::HasCurrentStatus();
}

void DisconnectLogger()
{
    g_watch.reset();
    g_progress.reset();
    ApplicationStatus::Shutdown();
    SetUserInterface(nullptr);
}
