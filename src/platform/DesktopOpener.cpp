/*
 * Starts one xdg-open child per target, owned by the opener, and turns a failed start or exit code
 * 3 or 4 into noProgram(target). Each child deletes itself once it has ended or has failed to
 * start.
 */
#include "DesktopOpener.h"

#include <QProcess>

namespace platform {

namespace {

// xdg-open's exit codes for "no program for this target".
constexpr int NoMethodAvailable = 3;
constexpr int ActionFailed = 4;

} // namespace

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent)
{
}

DesktopOpener::~DesktopOpener()
{
    // Disconnecting first keeps a killed xdg-open from emitting noProgram into an opener that is
    // being destroyed. Each child still running gets at most a second to end.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

void DesktopOpener::open(const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('-')))
        return;
    auto *process = new QProcess(this);
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Other errors, such as Crashed, are followed by finished, which deletes the process there.
    // Only FailedToStart has no finished after it.
    connect(process, &QProcess::errorOccurred, this, [this, process, target](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        emit noProgram(target);
    });
    connect(process, &QProcess::finished, this, [this, process, target](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && (exitCode == NoMethodAvailable || exitCode == ActionFailed))
            emit noProgram(target);
    });
    process->start();
}

} // namespace platform
