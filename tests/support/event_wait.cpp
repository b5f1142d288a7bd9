#include "support/event_wait.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void WaitMs(int ms)
{
    IClock &clock = Clock();
    const std::uint32_t start = clock.NowMs();
    for (;;) {
        const std::int32_t left = ms - ElapsedMs(start, clock.NowMs());
        if (left <= 0)
            return;
        // Sleep in the event loop until the time is up or an event arrives, rather than spin.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(left);
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    // Short checks: the engine polls every millisecond and a coarse wait would slow it.
    check.setInterval(2);
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}
