#pragma once
// Runs the built vn480ctl as a user would, without a terminal, while this process's event
// loop keeps running (an in-process emulator may have to answer it).

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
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
