/*
 * Runs one program under strace: execute builds the strace command line and gathers the outcome,
 * record traces chosen calls into a temporary log and parses it into TracedCall entries with
 * per-thread ordinals, and run, killAt and failAt rerun the program with one injection. firstAfter
 * and firstNaming pick the call to inject at from a recording, so a test records once, picks a
 * call, then kills or fails the program there.
 */
#include "SyscallFaults.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <QHash>

#include <limits>

SyscallFaults::SyscallFaults(QString program, QStringList arguments, QProcessEnvironment environment)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_environment(environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : std::move(environment))
{
}

bool SyscallFaults::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty();
}

QStringList SyscallFaults::writeCalls()
{
    return {QStringLiteral("openat"),   QStringLiteral("write"),     QStringLiteral("copy_file_range"),
            QStringLiteral("fsync"),    QStringLiteral("fdatasync"), QStringLiteral("syncfs"),
            QStringLiteral("utimensat"), QStringLiteral("fsetxattr"), QStringLiteral("linkat"),
            QStringLiteral("renameat"), QStringLiteral("renameat2"), QStringLiteral("rename"),
            QStringLiteral("mkdirat"),  QStringLiteral("unlinkat"),  QStringLiteral("fchmod"),
            QStringLiteral("fchown"),   QStringLiteral("ftruncate")};
}

TracedOutcome SyscallFaults::execute(const QStringList &straceArguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    // "--" ends strace's options, so a program or argument starting with '-' is not read as one.
    process.start(QStringLiteral("strace"), straceArguments + QStringList{QStringLiteral("--"), m_program} + m_arguments);
    TracedOutcome outcome;
    outcome.started = process.waitForStarted(10000);
    // On a timeout the outcome keeps exitCode -1 and empty output; killed stays false.
    if (!outcome.started || !process.waitForFinished(120000))
        return outcome;
    // strace ends itself with the signal that ended the program.
    outcome.killed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = outcome.killed ? -1 : process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

QList<TracedCall> SyscallFaults::record(const QStringList &syscalls, const QString &startMarker,
                                        TracedOutcome *outcome) const
{
    QTemporaryFile log;
    if (!log.open())
        return {};
    // -f follows threads and child processes, -qq silences strace's own attach and exit messages,
    // -s 256 prints up to 256 characters of string arguments so paths stay whole, and -o sends the
    // trace to the log instead of stderr.
    const TracedOutcome result = execute({QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-s"),
                                          QStringLiteral("256"), QStringLiteral("-o"), log.fileName(),
                                          QStringLiteral("-e"), QStringLiteral("trace=") + syscalls.join(u',')});
    if (outcome)
        *outcome = result;
    // "<pid> <name>(<arguments>" starts a call; "<... name resumed>" continues one.
    static const QRegularExpression callStart(QStringLiteral("^(\\d+) +([a-z0-9_]+)\\("));
    static const QRegularExpression callResumed(QStringLiteral("^(\\d+) +<\\.\\.\\. ([a-z0-9_]+) resumed>"));
    QList<TracedCall> calls;
    // Keys are "<pid> <name>", e.g. "4711 write".
    QHash<QString, int> counts;            // per thread and system call
    QHash<QString, qsizetype> unfinished; // thread -> its interrupted call in `calls`
    bool started = startMarker.isEmpty();
    QFile file(log.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch resumed = callResumed.match(line);
        if (resumed.hasMatch()) {
            // Positions are stored as index + 1, so take() yielding 0 means nothing pending, as
            // for a call that started before the marker and was never appended.
            const qsizetype at = unfinished.take(resumed.captured(1));
            if (at > 0)
                calls[at - 1].finishedBefore = calls.size();
            continue;
        }
        const QRegularExpressionMatch match = callStart.match(line);
        if (!match.hasMatch())
            continue;
        const QString thread = match.captured(1);
        const QString name = match.captured(2);
        // Counted before the marker check, so ordinals match strace's count from the program
        // start, which "when=" uses.
        const int ordinal = ++counts[thread + u' ' + name];
        started = started || line.contains(startMarker);
        if (!started)
            continue;
        // finishedBefore starts as the call's own position + 1 (size before append + 1).
        calls.append({name, ordinal, line, calls.size() + 1});
        if (line.endsWith(QStringLiteral("<unfinished ...>"))) {
            // A call that never resumes keeps this maximum.
            calls.last().finishedBefore = std::numeric_limits<qsizetype>::max(); // until it resumes
            unfinished[thread] = calls.size();
        }
    }
    return calls;
}

TracedOutcome SyscallFaults::run(const QString &injection) const
{
    // The part before the first ':' names the only call traced, and strace injects only into
    // traced calls; the trace itself goes to /dev/null.
    const QString syscall = injection.section(u':', 0, 0);
    return execute({QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                    QStringLiteral("-e"), QStringLiteral("trace=") + syscall, QStringLiteral("-e"),
                    QStringLiteral("inject=") + injection});
}

TracedOutcome SyscallFaults::killAt(const TracedCall &call) const
{
    // E.g. openat with ordinal 7 becomes "openat:signal=SIGKILL:when=7".
    return run(QStringLiteral("%1:signal=SIGKILL:when=%2").arg(call.syscall).arg(call.ordinal));
}

TracedOutcome SyscallFaults::failAt(const TracedCall &call, const QString &errnoName) const
{
    return run(QStringLiteral("%1:error=%2:when=%3").arg(call.syscall, errnoName).arg(call.ordinal));
}

TracedCall SyscallFaults::firstAfter(const QList<TracedCall> &calls, const QString &marker, const QString &syscall)
{
    bool seen = false;
    for (const TracedCall &call : calls) {
        if (seen && call.syscall == syscall)
            return call;
        // The marker call itself is never returned, even when it is a call of `syscall`.
        seen = seen || call.line.contains(marker);
    }
    return {syscall, 0, {}};
}

TracedCall SyscallFaults::firstNaming(const QList<TracedCall> &calls, const QStringList &syscalls, const QString &text)
{
    for (const TracedCall &call : calls) {
        if (syscalls.contains(call.syscall) && call.line.contains(text))
            return call;
    }
    // With an empty list the returned call also has an empty name.
    return {syscalls.value(0), 0, {}};
}
