// SIGTERM as a Qt signal: the handler writes to a pipe that the event loop watches.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace scheduler::app {

// Only one instance per process. The signal handler does nothing but write
// one byte (async-signal-safe); the work runs in the event loop.
class TerminationSignal final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // Installs the handler; false when the pipe or the handler failed.
    bool install();

signals:
    void terminationRequested();

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace scheduler::app
