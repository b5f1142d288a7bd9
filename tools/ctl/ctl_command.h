#pragma once
// Subcommands of vn480ctl register themselves here, one file each (cmd_<name>.cpp).
//
// A command is a name, a one-line usage, a run function and, optionally, a text that
// describes its options. `vn480ctl CMD --help` prints the usage and that text on standard
// output (handled before the command runs, so no command parses --help itself). A command
// parses its arguments with CtlArgs (ctl_options.h) and reports a bad argument with
// CtlUsageError, which exits 2.

#include <QString>
#include <QStringList>

class QCoreApplication;

struct CtlCommand {
    const char *name;
    const char *usage; // one line without "vn480ctl ", shown by `vn480ctl --help` and on usage errors
    int (*run)(const QStringList &args); // args after the subcommand name; returns the exit code
    const char *details = nullptr; // the options, one per line, for `vn480ctl CMD --help`
    // Creates the application object for this command instead of a plain QCoreApplication
    // (a command that draws widgets offscreen needs a QApplication); null for the default.
    QCoreApplication *(*makeApp)(int &argc, char **argv) = nullptr;
};

// Registers a subcommand at start-up; use through VN480_CTL_COMMAND.
bool RegisterCtlCommand(const CtlCommand &command);
// The registered command of that name, null when there is none.
const CtlCommand *FindCtlCommand(const QString &name);

#define VN480_CTL_COMMAND(ident, name, usage, fn) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn})
// The same with the options text that `vn480ctl CMD --help` prints below the usage.
#define VN480_CTL_COMMAND_DETAILS(ident, name, usage, fn, details) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn, details})

// The same for a command that creates its own application object.
#define VN480_CTL_APP_COMMAND(ident, name, usage, fn, details, makeApp) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn, details, makeApp})

// Prints "vn480ctl CMD: <what>" and the command's usage on standard error; returns 2, the
// exit code of every usage error.
int CtlUsageError(const char *command, const QString &what);
