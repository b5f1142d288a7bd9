#pragma once
// Subcommands of vn480ctl register themselves here, one file each (cmd_<name>.cpp).

#include <QStringList>

struct CtlCommand {
    const char *name;
    const char *usage; // one line, shown by `vn480ctl help`
    int (*run)(const QStringList &args); // args after the subcommand name; returns the exit code
};

// Registers a subcommand at start-up; use through VN480_CTL_COMMAND.
bool RegisterCtlCommand(const CtlCommand &command);

#define VN480_CTL_COMMAND(ident, name, usage, fn) \
    static const bool ident##_registered = RegisterCtlCommand(CtlCommand{name, usage, fn})
