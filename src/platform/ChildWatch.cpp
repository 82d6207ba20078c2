#include "ChildWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace platform {

QString ChildExit::text() const
{
    return signalled ? QStringLiteral("Beendet durch Signal %1").arg(number)
                     : QStringLiteral("Beendet mit Exitcode %1").arg(number);
}

ChildWatch::ChildWatch(int pidfd, QObject *parent)
    : QObject(parent)
    , m_pidfd(pidfd)
    , m_notifier(new QSocketNotifier(pidfd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ChildWatch::collect);
}

ChildWatch::~ChildWatch()
{
    if (m_pidfd < 0)
        return;
    // Still running: a thread of its own waits for its end, so that it
    // leaves no zombie behind in a process that goes on.
    std::thread([pidfd = m_pidfd] {
        siginfo_t info{};
        while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) < 0
               && errno == EINTR) {
        }
        ::close(pidfd);
    }).detach();
}

void ChildWatch::collect()
{
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED | WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0 && info.si_pid == 0)
        return; // woken without an end (it cannot happen for a process descriptor, but costs nothing)
    m_notifier->setEnabled(false);
    ::close(m_pidfd);
    m_pidfd = -1;
    if (rc < 0)
        return; // reaped elsewhere: nothing is known of its end
    ChildExit exit;
    exit.signalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    exit.number = info.si_status;
    emit ended(exit);
}

} // namespace platform
