#pragma once
// Runs the built vn480ctl as a user would, without a terminal, while this process's event
// loop keeps running (an in-process emulator may have to answer it).

#include <QByteArray>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <QTimer>

struct CtlRun
{
    int exitCode = -1; // -1: the tool did not finish in time
    QByteArray out, err;
};

inline QString CtlTool()
{
    return QStringLiteral(VN480_BINARY_DIR "/tools/ctl/vn480ctl");
}

// The outcome of a vn480ctl process after its event loop ended: still running (timed out, now
// killed) or killed by a signal gives no exit code. `out` is the standard output read so far.
inline CtlRun CtlRunResult(QProcess &p, const QByteArray &out = {})
{
    CtlRun r;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = out + p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline CtlRun RunCtl(const QStringList &args, const QProcessEnvironment &env, const QString &workDir = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    p.start(CtlTool(), args);
    loop.exec();
    return CtlRunResult(p);
}

// Runs vn480ctl while this process serves the emulator; `poke` is called every 10 ms with
// the process and the standard output so far until it returns true.
inline CtlRun RunCtlPoking(const QStringList &args, const QProcessEnvironment &env, const QString &workDir,
                           const std::function<bool(QProcess &, const QByteArray &)> &poke)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    QByteArray out;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    bool poked = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        out += p.readAllStandardOutput();
        if (!poked && p.state() == QProcess::Running)
            poked = poke(p, out);
    });
    tick.start(10);
    p.start(CtlTool(), args);
    loop.exec();
    return CtlRunResult(p, out);
}

// The environment of a tool run against a test's own runtime folder (where the emulators
// announce their bridges), settings and home (whose Documents folder takes recovery files).
// True when the built tool has `command` (print and watch need the widget library's page layout).
inline bool CtlHasCommand(const QString &command)
{
    return QFileInfo::exists(CtlTool()) &&
           RunCtl({QStringLiteral("--help")}, QProcessEnvironment::systemEnvironment())
               .out.contains(QStringLiteral("vn480ctl %1 ").arg(command).toUtf8());
}

inline QProcessEnvironment CtlEnv(const QString &runtime, const QString &config, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}
