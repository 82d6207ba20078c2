// Learns, without blocking, how a child process started by ProcessLauncher::startWatchable ended, and reaps it.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace platform {

// How a program ended: its exit code, or the signal that ended it.
struct ChildExit
{
    bool signalled = false;
    int number = 0; // exit code, or signal number when signalled

    bool success() const { return !signalled && number == 0; }
    // "Beendet mit Exitcode 4", "Beendet durch Signal 9".
    QString text() const;
};

// Owns the child's process descriptor: the event loop tells when it becomes
// readable (the child ended), then the child is reaped and ended() emitted
// once. A child still running when the watch is destroyed is left to run
// (and reaped by a thread when it ends).
class ChildWatch final : public QObject
{
    Q_OBJECT
public:
    ChildWatch(int pidfd, QObject *parent = nullptr);
    ~ChildWatch() override;
    Q_DISABLE_COPY_MOVE(ChildWatch)

signals:
    void ended(const ChildExit &exit);

private:
    void collect();

    int m_pidfd;
    QSocketNotifier *m_notifier;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::ChildExit)
