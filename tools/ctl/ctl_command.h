#pragma once
// Subcommands of vn480ctl register themselves here, one file each (cmd_<name>.cpp).

#include <QStringList>

class QCoreApplication;

struct CtlCommand {
    const char *name;
    const char *usage; // one line, shown by `vn480ctl help`
    int (*run)(const QStringList &args); // args after the subcommand name; returns the exit code
    // Creates the application object for this command instead of a plain QCoreApplication
    // (a command that draws widgets offscreen needs a QApplication); null for the default.
    QCoreApplication *(*makeApp)(int &argc, char **argv) = nullptr;
};

// Registers a subcommand at start-up; use through VN480_CTL_COMMAND.
bool RegisterCtlCommand(const CtlCommand &command);

#define VN480_CTL_COMMAND(ident, name, usage, fn) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn})
// The same for a command with its own application object.
#define VN480_CTL_APP_COMMAND(ident, name, usage, fn, makeApp) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn, makeApp})
