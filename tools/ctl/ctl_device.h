#pragma once
// Shared by the device subcommands of vn480ctl: a terminal user interface that also follows
// the device panel's enable state and the progress display, and the connect that the device
// watch does.

#include "terminal_ui.h"

#include "app/wait.h"

#include <QStringList>
#include <QTextStream>

#include <functional>

class CtlDeviceUi : public TerminalUserInterface
{
public:
    using TerminalUserInterface::TerminalUserInterface;

    void SetPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    void BeginProgress(int mode) override;
    void EndProgress() override;
    void ShowProgressRatio(double value, const QString &text, const QString &title) override;

    bool panelEnabled = true;
    bool progressRunning = false;
};

// Takes "--name VALUE" or "--name=VALUE" out of args; empty when absent. `found` tells
// whether the option was given at all.
QString TakeOption(QStringList &args, const QString &name, bool *found = nullptr);
bool TakeFlag(QStringList &args, const QString &name);


// True while a job runs or its follow-up is pending.
bool DeviceBusy(const CtlDeviceUi &ui);

// Installs `ui`, starts the application state and its 100 ms device watch, and waits up to
// `waitMs` for a bridge whose serial number contains "ZEB"; then waits for the connect job
// (identify and status) to end. True when the logger's status was read.
bool ConnectLogger(CtlDeviceUi &ui, int waitMs, QTextStream &err);

// Stops the watch and the application state; uninstalls the user interface.
void DisconnectLogger();

// Wait for a bridge, in milliseconds, from "--wait SECONDS" (default 10 s).
int TakeWaitMs(QStringList &args, bool *ok);
