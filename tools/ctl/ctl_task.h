#pragma once
// The tool's commands read as one sequence of steps (connect, run a job, wait for its end), yet
// must never run the event loop from inside an event: a waiting step is a coroutine that
// suspends, and a timer resumes it once its condition holds. The one event loop runs in
// RunCommandTask, at the top of the program.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <typename T>
class CtlTask
{
public:
    struct promise_type
    {
        std::optional<T> value;
        std::coroutine_handle<> continuation;
        std::function<void()> onDone;

        CtlTask get_return_object() { return CtlTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Runs at once up to its first wait.
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                promise_type &p = h.promise();
                if (p.onDone)
                    p.onDone();
                return p.continuation ? p.continuation : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };

    explicit CtlTask(std::coroutine_handle<promise_type> h) : h_(h) {}
    CtlTask(CtlTask &&other) noexcept : h_(std::exchange(other.h_, {})) {}
    CtlTask(const CtlTask &) = delete;
    CtlTask &operator=(const CtlTask &) = delete;
    ~CtlTask()
    {
        if (h_)
            h_.destroy();
    }

    bool Done() const { return h_.done(); }
    T Take() { return std::move(*h_.promise().value); }
    void OnDone(std::function<void()> f) { h_.promise().onDone = std::move(f); }

    // Awaited by another task: that one goes on when this one has ended.
    bool await_ready() const noexcept { return h_.done(); }
    void await_suspend(std::coroutine_handle<> c) noexcept { h_.promise().continuation = c; }
    T await_resume() { return Take(); }

private:
    std::coroutine_handle<promise_type> h_;
};

// co_await Until(condition, timeoutMs): goes on once the condition holds (true) or the time is
// up (false), looking every `everyMs` (2 ms unless told) from a timer. A negative time-out
// waits without end.
class Until
{
public:
    Until(std::function<bool()> done, int timeoutMs, int everyMs = 2)
        : done_(std::move(done)), timeoutMs_(timeoutMs), everyMs_(everyMs)
    {
    }

    bool await_ready()
    {
        result_ = done_();
        return result_;
    }
    void await_suspend(std::coroutine_handle<> h)
    {
        deadline_ = timeoutMs_ < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs_);
        Look(h);
    }
    bool await_resume() const { return result_; }

private:
    void Look(std::coroutine_handle<> h)
    {
        // Short looks by default: the engine polls every millisecond and a coarse wait would
        // slow a command down.
        QTimer::singleShot(everyMs_, Qt::PreciseTimer, QCoreApplication::instance(), [this, h] {
            if (done_()) {
                result_ = true;
                h.resume();
            } else if (deadline_.hasExpired()) {
                result_ = false;
                h.resume();
            } else {
                Look(h);
            }
        });
    }

    std::function<bool()> done_;
    int timeoutMs_;
    int everyMs_;
    QDeadlineTimer deadline_;
    bool result_ = false;
};

// Runs the application's event loop until the task has ended, and gives its result. Called
// once per command, from the top of the program, never from inside an event.
template <typename T>
T RunCommandTask(CtlTask<T> task)
{
    task.OnDone([] { QCoreApplication::exit(0); });
    // A quit from elsewhere (the last offscreen window of a report closing) does not end the
    // command: the loop goes on until the task has.
    while (!task.Done())
        QCoreApplication::exec();
    return task.Take();
}
