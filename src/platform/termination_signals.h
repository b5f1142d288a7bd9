#pragma once
// Termination signals (SIGINT, SIGTERM, SIGHUP ...) turned into a Qt signal on the event loop.
// A signal handler may only do async-signal-safe work: it notes the signal and writes a byte to
// a pipe, whose reading end a socket notifier watches. The handlers are process-wide, so one
// object at a time handles them; they stay installed for the rest of the process.

#include <QObject>

#include <initializer_list>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Handles the signals `numbers` from now on. Needs the application object (the notifier lives on its
    // event loop).
    explicit TerminationSignals(std::initializer_list<int> numbers, QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe could not be made: the signals keep their default action.
    bool IsValid() const { return notifier_ != nullptr; }
    // True once one of the signals has come. Set in the handler itself, so a loop that polls
    // sees it before the event loop has run.
    static bool Received();

signals:
    // After each signal, on the event loop.
    void Arrived();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};
