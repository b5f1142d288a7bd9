#pragma once
// Shared by the device subcommands of vn480ctl: a terminal user interface that also follows
// the device panel's enable state and the progress display, and the connect that the device
// watch does.

#include "ctl_options.h"
#include "ctl_task.h"
#include "terminal_ui.h"

#include "device/logger_session.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

class CtlDeviceUi : public TerminalUserInterface
{
public:
    using TerminalUserInterface::TerminalUserInterface;

    void SetPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    // The system's text, and for a device failure ("TimeOut", "ComPortError", "通信エラー") a
    // plain reason on the next line.
    void ShowMessage(const QString &text, const QString &title) override;
    void BeginProgress(int mode) override;
    void EndProgress() override;
    void ShowProgressRatio(double value, const QString &text, const QString &title) override;

    // The session of the logger this command talks to (ConnectLogger creates it).
    LoggerSession &Session() { return *session; }

    bool panelEnabled = true;
    bool progressRunning = false;
    std::unique_ptr<LoggerSession> session;
    std::unique_ptr<QTimer> progressTimer;
};

// Takes "--name VALUE" or "--name=VALUE" out of args; empty when absent. `found` tells
// whether the option was given at all. (Older commands; new ones parse with CtlArgs.)
QString TakeOption(QStringList &args, const QString &name, bool *found = nullptr);
bool TakeFlag(QStringList &args, const QString &name);

// What every device command takes: --wait SECONDS (default 10), --serial TEXT, --yes/--no.
struct DeviceOptions {
    int waitMs = 10000;
    QString serial;          // empty: the first logger bridge
    std::optional<bool> answer; // --yes / --no
};
// Reads the options of DeviceOptionList() from parsed arguments; false with the reason.
bool ReadDeviceOptions(const CtlArgs &args, DeviceOptions &options, QString *error);

// True while a job runs or its follow-up is pending.
bool DeviceBusy(const CtlDeviceUi &ui);

// Tells when a chain of jobs has ended although the panel never came back: no job has run for
// a few seconds. Each check says whether the chain is settled (nothing left to wait for) and
// whether a job runs now; Restart forgets the quiet time so far (a new chain begins).
class JobChainEnd
{
public:
    bool Ended(bool settled, bool jobRunning);
    void Restart() { idle_.invalidate(); }

private:
    QElapsedTimer idle_;
};

// Runs events until the jobs started so far have ended: the panel is enabled again, the
// logger is gone, the tool was interrupted, or nothing has run for a few seconds with the
// panel still disabled (a job that ended without re-enabling it). Always returns.
CtlTask<bool> WaitForJobs(CtlDeviceUi &ui);

// Creates the session of `ui` (bound to `options.serial` when given), starts its 100 ms device
// watch, and waits up to `options.waitMs` for a bridge whose serial number contains "ZEB" (only
// the one with serial number `options.serial` when given); then waits for the connect job (identify and status)
// to end, whichever way it ends. True when the logger's status was read.
// A step to co_await; `options` must outlive it.
CtlTask<bool> ConnectLogger(CtlDeviceUi &ui, const DeviceOptions &options, QTextStream &err);
CtlTask<bool> ConnectLogger(CtlDeviceUi &ui, int waitMs, QTextStream &err);

// Stops the watch and drops the session of `ui`.
void DisconnectLogger(CtlDeviceUi &ui);

// Wait for a bridge, in milliseconds, from "--wait SECONDS" (default 10 s).
int TakeWaitMillis(QStringList &args, bool *ok);

// SIGINT and SIGTERM set a flag instead of ending the process, so a command can save what
// it has and say what state the logger was left in. Install once, before connecting.
void InstallInterruptHandler();
bool Interrupted();
// The exit code of an interrupted command.
inline constexpr int InterruptedExitCode = 130;
