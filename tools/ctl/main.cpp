// vn480ctl: scripted use of the logger and of data files, on the same core as the windows.

#include "ctl_command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>
#include <memory>
#include <vector>

namespace {
std::vector<CtlCommand> &Commands()
{
    static std::vector<CtlCommand> commands;
    return commands;
}
} // namespace

bool RegisterCtlCommand(const CtlCommand &command)
{
    Commands().push_back(command);
    return true;
}

int main(int argc, char **argv)
{
    // A command may bring its own application object (the print command draws offscreen).
    const CtlCommand *chosen = nullptr;
    for (const CtlCommand &c : Commands()) {
        if (argc > 1 && std::strcmp(argv[1], c.name) == 0)
            chosen = &c;
    }
    std::unique_ptr<QCoreApplication> app(chosen && chosen->makeApp ? chosen->makeApp(argc, argv)
                                                                    : new QCoreApplication(argc, argv));
    QStringList args = app->arguments().mid(1);
    QTextStream err(stderr);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    for (const CtlCommand &c : Commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    err << "usage: vn480ctl <command> [options]\n";
    for (const CtlCommand &c : Commands())
        err << "  vn480ctl " << c.usage << "\n";
    return name.isEmpty() || name == QLatin1String("help") ? 0 : 2;
}
