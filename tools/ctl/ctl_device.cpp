/*
 * Connects a vn480ctl command to one logger and parses the device options commands share.
 * ConnectLogger creates the LoggerSession held by CtlDeviceUi, waits for the bridge to appear,
 * then waits for the connect job chain to settle through WaitForJobs and JobChainEnd, and explains
 * on the error stream why it failed. CtlDeviceUi adds a plain cause to known failure messages and
 * ticks the session on a timer while a progress runs. DisconnectLogger tears down that timer and
 * the session. Every wait also stops on Interrupted, which polls the SIGINT/SIGTERM state that
 * InstallInterruptHandler sets up.
 */
#include "ctl_device.h"

#include "app/lang.h"
#include "app/user_interface.h"
#include "device/form_command_control.h"
#include "platform/bridge_driver.h"
#include "platform/termination_signals.h"

#include <QTimer>

#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <vector>

namespace {
constexpr int WatchIntervalMs = 100;
constexpr int ProgressIntervalMs = 100;
// Used by TakeWaitMillis when --wait is absent, so the default wait is 10000 ms.
constexpr int DefaultWaitSeconds = 10;
// Nothing running with the panel still disabled for this long: the job chain has ended.
constexpr int IdleEndMs = 3000;

// The serial numbers of the attached logger bridges.
QStringList LoggerSerials()
{
    IBridgeDriver &driver = BridgeDriver();
    QStringList serials;
    const int n = driver.BridgeCount();
    for (int i = 0; i < n; ++i) {
        const QString s = driver.BridgeSerialNumber(i);
        // Only bridges whose serial number contains LoggerBridgeMark count as loggers; other
        // bridges are skipped.
        if (s.contains(QStringView(LoggerBridgeMark)))
            serials << s;
    }
    return serials;
}

// SIGINT and SIGTERM, for the whole run of the command (the handlers are process-wide).
std::unique_ptr<TerminationSignals> g_interrupts;
} // namespace

void CtlDeviceUi::ShowMessage(const QString &text, const QString &title)
{
    TerminalUserInterface::ShowMessage(text, title);
    const char *reason = nullptr;
    // Causes are matched on the exact message text, so a reworded message loses its explanation
    // line.
    if (text == Form_CommandControl::COMMAND_MESSAGE_TIMEOUT())
        reason = "the logger stopped answering (unplugged, a loose cable, or its battery is flat)";
    else if (text == Form_CommandControl::COMMAND_MESSAGE_COMPORT_ERROR())
        reason = "the serial port went away or could not be used (the logger was unplugged, or another program "
                 "holds the port)";
    else if (text == Lang().LANG_0123())
        reason = "the logger kept answering with something other than what was asked (a disturbed line, or "
                 "another program on the same port)";
    if (reason)
        QTextStream(stderr) << reason << "\n";
}

void CtlDeviceUi::BeginProgress(int mode)
{
    progressRunning = true;
    TerminalUserInterface::BeginProgress(mode);
    // The timer is made once and reused by later progresses; its tick does nothing while no
    // session exists.
    if (!progressTimer) {
        progressTimer = std::make_unique<QTimer>();
        QObject::connect(progressTimer.get(), &QTimer::timeout, [this] {
            if (session)
                session->ProgressTick();
        });
    }
    progressTimer->start(ProgressIntervalMs);
}

void CtlDeviceUi::EndProgress()
{
    if (progressTimer)
        progressTimer->stop();
    // Prints a final 100 only for a progress that was running, so the output ends at full.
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

// Removes the first "name value" or "name=value" from args and returns the value. For example,
// ["a","--wait","5"] gives "5" and leaves ["a"]. When the name is last, found is still set but the
// value is empty.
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
    // Every occurrence is removed, so a repeated flag counts once.
    return args.removeAll(name) > 0;
}

bool ReadDeviceOptions(const CtlArgs &args, DeviceOptions &options, QString *error)
{
    // Options are reset first, so a field not given keeps its default. For example, --wait 2.5
    // gives 2500 ms.
    options = DeviceOptions();
    if (args.Has(QStringLiteral("--wait"))) {
        bool ok = false;
        const double seconds = args.Value(QStringLiteral("--wait")).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 86400) {
            *error = QStringLiteral("--wait takes a number of seconds from 0 to 86400, not \"%1\"")
                         .arg(args.Value(QStringLiteral("--wait")));
            return false;
        }
        options.waitMs = static_cast<int>(seconds * 1000);
    }
    if (args.Has(QStringLiteral("--serial"))) {
        options.serial = args.Value(QStringLiteral("--serial"));
        if (options.serial.isEmpty()) {
            *error = QStringLiteral("--serial needs a serial number");
            return false;
        }
    }
    return ReadAnswerOptions(args, &options.answer, error);
}

bool DeviceBusy(const CtlDeviceUi &ui)
{
    // Busy while the panel is disabled or a job runs, even with no session.
    return !ui.panelEnabled || (ui.session && ui.session->JobRunning());
}

CtlTask<bool> WaitForJobs(CtlDeviceUi &ui)
{
    LoggerSession &session = ui.Session();
    JobChainEnd chain;
    co_await Until(
        [&] {
            return chain.Ended(!DeviceBusy(ui) || session.GetDeviceConnected() == 0 || Interrupted(),
                               session.JobRunning());
        },
        -1);
    co_return true;
}

// Returns settled at once, and a running job restarts the idle clock. Otherwise the chain counts
// as ended after IdleEndMs with no job and nothing settled, e.g. a disabled panel with no job for
// 3000 ms.
bool JobChainEnd::Ended(bool settled, bool jobRunning)
{
    if (settled || jobRunning) {
        idle_.invalidate();
        return settled;
    }
    if (!idle_.isValid())
        idle_.start();
    return idle_.elapsed() >= IdleEndMs;
}

int TakeWaitMillis(QStringList &args, bool *ok)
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

CtlTask<bool> ConnectLogger(CtlDeviceUi &ui, int waitMs, QTextStream &err)
{
    DeviceOptions options;
    options.waitMs = waitMs;
    co_return co_await ConnectLogger(ui, options, err);
}

CtlTask<bool> ConnectLogger(CtlDeviceUi &ui, const DeviceOptions &options, QTextStream &err)
{
    // Replaces any earlier session.
    ui.session = std::make_unique<LoggerSession>(ui, options.serial);
    LoggerSession &session = *ui.session;
    session.Initialize();
    session.StartDeviceWatch(WatchIntervalMs);

    // Interrupted is tested again because the wait also ends early on a signal. That case returns
    // false without a message.
    if (!co_await Until([&] { return session.GetDeviceConnected() == 1 || Interrupted(); }, options.waitMs)
        || Interrupted()) {
        if (Interrupted())
            co_return false;
        if (options.serial.isEmpty()) {
            err << "no logger bridge (serial number containing \"ZEB\") found\n";
        } else {
            const QStringList serials = LoggerSerials();
            err << "no logger bridge with serial number \"" << options.serial << "\" found";
            if (!serials.isEmpty())
                err << " (attached: " << serials.join(QStringLiteral(", ")) << ")";
            err << "\n";
        }
        co_return false;
    }
    // Lists the alternatives only when no --serial was given and the session picked a bridge
    // itself.
    if (options.serial.isEmpty()) {
        const QStringList serials = LoggerSerials();
        if (serials.size() > 1)
            err << "several loggers are attached (" << serials.join(QStringLiteral(", ")) << "); using "
                << session.BridgeIdentity().SerialNumber << " (choose one with --serial)\n";
    }
    // The connect ends with the status read, a failure message, the retry question answered
    // No, or the logger gone; a message shown while attaching counts as well.
    co_await WaitForJobs(ui);
    // Let a job that is still ending finish.
    co_await Until([&] { return !session.JobRunning(); }, 5000);
    if (session.PortInUse())
        err << "another program is using the logger " << session.BridgeIdentity().SerialNumber << "\n";
    // Success needs a status read from the logger, not just a connected bridge.
    co_return session.HasCurrentStatus() && !Interrupted();
}

void DisconnectLogger(CtlDeviceUi &ui)
{
    // The timer goes first because its tick reads the session that is reset below.
    ui.progressTimer.reset();
    if (ui.session) {
        ui.session->StopDeviceWatch();
        ui.session->Shutdown();
        ui.session.reset();
    }
}

void InstallInterruptHandler()
{
    // Later calls keep the handler already installed.
    if (!g_interrupts)
        g_interrupts = std::make_unique<TerminationSignals>(std::initializer_list<int>{SIGINT, SIGTERM});
}

bool Interrupted()
{
    return TerminationSignals::Received();
}
