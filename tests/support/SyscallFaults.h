// Runs a program under strace to kill it at, or make fail, one chosen system call.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A system call of the traced program, of whichever of its threads, as strace printed it.
struct TracedCall
{
    QString syscall;
    int ordinal = 0; // 1 for the first call of this system call in the thread
    QString line;
    // Position in the recorded list of the first call started after this
    // one returned: its own position + 1, later for a call that another
    // thread's calls interrupted ("<unfinished ...>").
    qsizetype finishedBefore = 0;
};

// What a program run under strace ended with.
struct TracedOutcome
{
    bool started = false;
    bool killed = false; // ended by a signal (the injected SIGKILL)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Counting is per system call and per thread, as strace counts for its
// "when=" injections, so an ordinal taken from a recorded run names the same
// call in a later run of the same program with the same input.
class SyscallFaults final
{
public:
    SyscallFaults(QString program, QStringList arguments, QProcessEnvironment environment = {});

    // strace is on PATH.
    static bool available();

    // Runs the program once, tracing `syscalls`, and returns the calls of all
    // its threads in the order they started, from the first line containing
    // `startMarker` on (all calls when the marker is empty; none when it
    // never shows).
    QList<TracedCall> record(const QStringList &syscalls, const QString &startMarker,
                             TracedOutcome *outcome = nullptr) const;

    // Runs the program with one injection, e.g. "openat:signal=SIGKILL:when=7"
    // or "write:error=ENOSPC:when=3".
    TracedOutcome run(const QString &injection) const;
    TracedOutcome killAt(const TracedCall &call) const;
    TracedOutcome failAt(const TracedCall &call, const QString &errnoName) const;

    // The first call of `syscall` after the first call whose line contains
    // `marker`; ordinal 0 when there is none.
    static TracedCall firstAfter(const QList<TracedCall> &calls, const QString &marker, const QString &syscall);
    // The first call of one of `syscalls` whose own line contains `text`; ordinal 0 when there is none.
    static TracedCall firstNaming(const QList<TracedCall> &calls, const QStringList &syscalls, const QString &text);

    // The system calls through which a program writes files.
    static QStringList writeCalls();

private:
    TracedOutcome execute(const QStringList &straceArguments) const;

    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
};
