// Drives the real progress window through a backup run of a profile and prints the longest time its thread did not answer.
//
// Usage (on a display, e.g. under xvfb-run): window_responsiveness <profile.kvx> <settings file>
// The run is the unattended one ("/P:<profile> /S /X") with the progress
// window as a desktop shows it. A timer on the window's thread asks for a
// tick every 10 ms; the longest interval between two ticks is the longest
// time the window could neither draw nor react to "Abbrechen". It is
// printed per phase of the run (the action line the window showed then);
// the first interval, from the window's creation to its first tick (its
// first drawing), is printed on its own.
#include "BackupRun.h"
#include "ProgressModel.h"
#include "RunSystem.h"
#include "TFrmProgress.h"
#include "UnattendedStart.h"

#include "DestinationDrive.h"
#include "StderrMessageService.h"
#include "Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <QTimer>

#include <memory>

using namespace backup::engine;
using namespace backup::run;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// No session services: nothing is blocked, nothing is powered off.
class NoSessionRunSystem final : public RunSystem
{
public:
    bool logindReachable() override { return false; }
    void SetShutdownBlockReason(const QString &) override {}
    void ClearShutdownBlockReason() override {}
    bool powerOffOrRestart(QString *) override { return false; }
    void OpenDocument(const QString &) override {}
};

struct PhaseGaps
{
    qint64 longestMs = 0;
    qint64 ticks = 0;
    qint64 firstMs = -1;
    qint64 lastMs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "Aufruf: window_responsiveness <Profil.kvx> <Einstellungsdatei>\n";
        return 2;
    }
    const QString profile = QString::fromLocal8Bit(argv[1]);
    const QString settingsFile = QString::fromLocal8Bit(argv[2]);

    SystemClock clock;
    StderrMessageService messages;
    NoSessionRunSystem system;
    DestinationDrive drive;
    BackupRun run({clock, messages, nullptr, system, nullptr, drive});

    QElapsedTimer clockOfTicks;
    clockOfTicks.start();
    qint64 lastTick = 0;
    bool firstTick = true;
    std::unique_ptr<TFrmProgress> window;
    ProgressModel *model = nullptr;
    QObject::connect(&run, &BackupRun::progressStarted, &run, [&](ProgressModel *shown, bool) {
        lastTick = clockOfTicks.elapsed();
        model = shown;
        window = std::make_unique<TFrmProgress>(*shown, settingsFile);
        window->show();
    });
    QObject::connect(&run, &BackupRun::progressFinished, &run, [&] {
        window.reset();
        model = nullptr;
    });

    QMap<QString, PhaseGaps> phases;
    QStringList order;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const qint64 now = clockOfTicks.elapsed();
        const QString phase = model == nullptr ? QStringLiteral("(nach der Sicherung)")
            : firstTick                        ? QStringLiteral("Fenster öffnen")
                                               : model->LblAktion;
        firstTick = firstTick && model == nullptr;
        if (!phases.contains(phase))
            order.append(phase);
        PhaseGaps &gaps = phases[phase];
        gaps.longestMs = qMax(gaps.longestMs, now - lastTick);
        ++gaps.ticks;
        if (gaps.firstMs < 0)
            gaps.firstMs = now;
        gaps.lastMs = now;
        lastTick = now;
    });
    probe.start();

    UnattendedStart start(run, clock, messages, settingsFile, QFileInfo(settingsFile).absolutePath());
    const int exitCode = start.exec({QStringLiteral("/P:") + profile, QStringLiteral("/S"), QStringLiteral("/X")});
    probe.stop();

    QTextStream out(stdout);
    for (const QString &phase : std::as_const(order)) {
        const PhaseGaps &gaps = phases.value(phase);
        out << "  " << phase << ": längste Pause " << gaps.longestMs << " ms (" << gaps.ticks << " Ticks in "
            << (gaps.lastMs - gaps.firstMs) << " ms)\n";
    }
    out << "  Rückgabewert " << exitCode << "\n";
    return exitCode;
}
