// vn480ctl: scripted use of the logger and of data files, on the same core as the windows.

#include "ctl_command.h"

#include "app/app_common.h"
#include "platform/bridge_driver.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Built on first use, so a registration that runs before main, during static initialisation, finds
// the list ready whatever the order.
std::vector<CtlCommand> &Commands()
{
    static std::vector<CtlCommand> commands;
    return commands;
}

// The program's usage; `all` adds each command's options below its line (--help-all, from
// which the manual page is made).
void PrintUsage(QTextStream &to, bool all = false)
{
    to << "Usage: vn480ctl <command> [options]\n"
          "  or:  vn480ctl <command> --help\n"
          "  or:  vn480ctl --help | --help-all | --version\n"
          "\n"
          "Commands:\n";
    // Sorted on a copy, so the registration order that FindCtlCommand searches stays untouched.
    std::vector<CtlCommand> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const CtlCommand &a, const CtlCommand &b) { return std::strcmp(a.name, b.name) < 0; });
    for (const CtlCommand &c : sorted) {
        to << "  vn480ctl " << QString::fromUtf8(c.usage) << "\n";
        if (all && c.details) {
            // Details are split into lines, empty ones dropped, each indented six spaces, with a
            // blank line after each command.
            for (const QString &line : QString::fromUtf8(c.details).split(u'\n', Qt::SkipEmptyParts))
                to << "      " << line << "\n";
            to << "\n";
        }
    }
    if (!all)
        to << "\n`vn480ctl --help-all` adds every command's options.\n";
    // These are the exit codes Run and CtlUsageError return.
    to << "\nExit status: 0 done, 1 the operation failed, 2 usage error, 130 interrupted.\n";
}

void PrintCommandHelp(const CtlCommand &c, QTextStream &to)
{
    to << "usage: vn480ctl " << QString::fromUtf8(c.usage) << "\n";
    if (c.details)
        to << "\n" << QString::fromUtf8(c.details);
}

// True when `--help` is among the options (before a "--").
bool AsksForHelp(const QStringList &args)
{
    for (const QString &a : args) {
        // A bare -- ends the scan, so a --help after it is an ordinary argument for the command.
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    }
    return false;
}

// Any help or version output gives 0, a usage mistake 2, otherwise the chosen command's own
// result.
int Run(QStringList args)
{
    QTextStream err(stderr);
    if (args.isEmpty()) {
        PrintUsage(err);
        return 2;
    }
    const QString name = args.takeFirst();
    // Asked for, help goes to standard output and succeeds; on a mistake the same usage goes to
    // standard error with 2.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        QTextStream out(stdout);
        if (!args.isEmpty()) {
            if (const CtlCommand *c = FindCtlCommand(args.first())) {
                PrintCommandHelp(*c, out);
                return 0;
            }
            // Help on a command that does not exist is a usage error like any other.
            err << "vn480ctl: unknown command \"" << args.first() << "\"\n\n";
            PrintUsage(err);
            return 2;
        }
        PrintUsage(out);
        return 0;
    }
    if (name == QLatin1String("--help-all")) {
        QTextStream out(stdout);
        PrintUsage(out, true);
        return 0;
    }
    if (name == QLatin1String("--version")) {
        QTextStream(stdout) << "vn480ctl (" << AppName() << ") " << AppVersionText() << "\n";
        return 0;
    }
    const CtlCommand *c = FindCtlCommand(name);
    if (!c) {
        err << "vn480ctl: unknown command \"" << name << "\"\n\n";
        PrintUsage(err);
        return 2;
    }
    if (AsksForHelp(args)) {
        QTextStream out(stdout);
        PrintCommandHelp(*c, out);
        return 0;
    }
    // The command receives the arguments without its own name.
    return c->run(args);
}
} // namespace

// Always true; a duplicate name is appended too, and FindCtlCommand then returns the first of that
// name.
bool RegisterCtlCommand(const CtlCommand &command)
{
    Commands().push_back(command);
    return true;
}

const CtlCommand *FindCtlCommand(const QString &name)
{
    for (const CtlCommand &c : Commands())
        if (name == QString::fromUtf8(c.name))
            return &c;
    return nullptr;
}

// Prints the complaint, the command's usage line when the name is registered, and a hint, then
// returns 2 so a command can return it as its exit status.
int CtlUsageError(const char *command, const QString &what)
{
    QTextStream err(stderr);
    err << "vn480ctl " << command << ": " << what << "\n";
    if (const CtlCommand *c = FindCtlCommand(QString::fromUtf8(command)))
        err << "usage: vn480ctl " << QString::fromUtf8(c->usage) << "\n";
    err << "(vn480ctl " << command << " --help lists the options)\n";
    return 2;
}

int main(int argc, char **argv)
{
    // A command may bring its own application object (the print command draws offscreen).
    const CtlCommand *chosen = nullptr;
    // Matched on the raw argv before any application object exists; without a break, a later entry
    // of the same name wins, unlike FindCtlCommand.
    for (const CtlCommand &c : Commands()) {
        if (argc > 1 && std::strcmp(argv[1], c.name) == 0)
            chosen = &c;
    }
    UsePrivateRuntimeFolderWhenUnset();
    // A command without makeApp gets a plain core application.
    std::unique_ptr<QCoreApplication> app(chosen && chosen->makeApp ? chosen->makeApp(argc, argv)
                                                                    : new QCoreApplication(argc, argv));
    // mid(1) drops the program name, so Run sees the command name first.
    int rc = Run(app->arguments().mid(1));
    // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Saved at once, before the stream writes below can change errno.
        const int e = errno;
        QTextStream(stderr) << "vn480ctl: cannot write to standard output: " << QString::fromLocal8Bit(std::strerror(e))
                            << "\n";
        // A command that already failed keeps its own exit code.
        if (rc == 0)
            rc = 1;
    }
    return rc;
}
