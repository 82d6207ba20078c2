/*
 * Keeps the progress texts of a run for a display. The engine's callbacks on the run thread build
 * their texts in m_runTexts under m_mutex, and offerTexts posts at most one takeTexts at a time to
 * the model's thread. takeTexts copies the texts into the public labels and emits changed(). Phase
 * texts travel through a queue, one posted takeAction each, so that none is overwritten before it
 * is shown. The cancel question runs on the model's thread while CancelRequested holds the run
 * thread. The time the question stays open is added to the copy start, so elapsed time and the
 * estimate leave it out.
 */
#include "ProgressModel.h"

#include "Clock.h"
#include "MessageService.h"
#include "RunFormat.h"

#include <QThread>

namespace backup::run {

const QString ProgressModel::ActionSelect = QStringLiteral("Ermittlung der zu sichernden Dateien");
const QString ProgressModel::ActionDelete = QStringLiteral("Zielverzeichnis löschen");
const QString ProgressModel::ActionCopy = QStringLiteral("Kopieren");

namespace {

QString kiloBytes(qint64 bytes)
{
    // Integer division truncates: 1023 bytes give 0 KB and 2048 give 2 KB.
    return FormatThousands(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

ProgressModel::ProgressModel(const shared::Clock &clock, platform::MessageService &messages, QObject *parent)
    : QObject(parent), m_clock(clock), m_messages(messages)
{
    // Each second the timer refreshes the elapsed time and the estimate of the time still to go.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ProgressModel::TimerTimer);
    // The model starts in the selection phase, before any phase text arrives.
    LblAktion = ActionSelect;
}

void ProgressModel::setUpdateHook(std::function<void()> hook)
{
    m_updateHook = std::move(hook);
}

void ProgressModel::setProfileName(const QString &path)
{
    LblProfilName = path;
    emit changed();
}

void ProgressModel::setDestination(const QString &path)
{
    LblDestinationPath = path;
    emit changed();
}

// Each phase is shown, however short: the change is posted on its own.
void ProgressModel::SetActionText(const QString &text)
{
    const bool ownThread = QThread::currentThread() == thread();
    {
        const std::lock_guard lock(m_mutex);
        // The counts of one phase mean nothing in the next.
        m_runTexts.LblNr.clear();
        // Only a call from another thread queues the text; on the model's thread it is set
        // directly below.
        if (!ownThread)
            m_runTexts.actions.append(text);
    }
    // Resetting the stamp to 0 lets the next count or file update pass the throttle.
    m_lastProgressMs = 0;
    if (ownThread) {
        LblAktion = text;
        takeTexts();
    } else {
        // By name, like takeTexts(): the text goes through m_mutex, not the event.
        QMetaObject::invokeMethod(this, "takeAction", Qt::QueuedConnection);
    }
}

void ProgressModel::takeAction()
{
    {
        const std::lock_guard lock(m_mutex);
        // Each posted call takes one queued text, so the phases appear in their order.
        if (!m_runTexts.actions.isEmpty())
            LblAktion = m_runTexts.actions.takeFirst();
    }
    takeTexts();
}

bool ProgressModel::throttled(qint64 nowMs) const
{
    // Both directions count, so a clock set back does not freeze the display.
    const qint64 sinceLast = nowMs - m_lastProgressMs;
    // With the last display at 1000 ms, a call at 1100 is held back, a call at 1300 is shown, and
    // so is one at 700 after the clock went back.
    return sinceLast < ThrottleMs && sinceLast > -ThrottleMs;
}

void ProgressModel::EntriesDeleted(qint64 count)
{
    showCount(count, QStringLiteral(" Eintrag gelöscht"), QStringLiteral(" Einträge gelöscht"));
}

void ProgressModel::FoldersSearched(qint64 count)
{
    showCount(count, QStringLiteral(" Verzeichnis durchsucht"), QStringLiteral(" Verzeichnisse durchsucht"));
}

// Called for every entry or folder: the text is only made when it is shown.
void ProgressModel::showCount(qint64 count, const QString &one, const QString &many)
{
    // The clock is checked before any text is formatted, so throttled calls cost no strings.
    if (throttled(m_clock.currentMSecsSinceEpoch()))
        return;
    const QString text = FormatThousands(count) + (count == 1 ? one : many);
    {
        const std::lock_guard lock(m_mutex);
        m_runTexts.LblNr = text;
    }
    m_lastProgressMs = m_clock.currentMSecsSinceEpoch();
    offerTexts();
}

void ProgressModel::CopyPhaseStarted(int fileCount, const engine::CopyCounters &counters)
{
    Q_UNUSED(counters);
    {
        const std::lock_guard lock(m_mutex);
        // Both stamps are set under the lock, because BtnCancelClick shifts them on the model's
        // thread.
        m_copyStartTime = m_clock.now();
        m_copyStartMs = m_clock.currentMSecsSinceEpoch();
        m_runTexts.maximum = fileCount;
        // The timer belongs to the model's thread, so the run only sets a flag for takeTexts.
        m_runTexts.startTimer = true;
    }
    // The first file of the copy phase is then shown without waiting.
    m_lastProgressMs = 0;
    offerTexts();
}

void ProgressModel::stopTimer()
{
    m_timer.stop();
}

shared::DateTime ProgressModel::copyStartTime() const
{
    const std::lock_guard lock(m_mutex);
    return m_copyStartTime;
}

qint64 ProgressModel::elapsedMs() const
{
    const std::lock_guard lock(m_mutex);
    // The start has been moved past any cancel questions, so their time is not counted.
    return m_clock.currentMSecsSinceEpoch() - m_copyStartMs;
}

void ProgressModel::ShowFileProgress(int index, const QString &source, int errorCount, qint64 size,
                                     const engine::CopyCounters &counters)
{
    const qint64 nowMs = m_clock.currentMSecsSinceEpoch();
    // A file over LargeFileBytes is always shown, even within the throttle window.
    if (size <= LargeFileBytes && throttled(nowMs))
        return;
    ++m_displayCount;
    updateLabels(index, source, errorCount, size, counters);
    offerTexts();
    m_lastProgressMs = m_clock.currentMSecsSinceEpoch();
    // The hook stamp follows the display, so FileBytesCopied waits another 250 ms after a shown
    // file.
    m_lastHookMs = m_lastProgressMs;
    if (m_updateHook)
        m_updateHook();
}

void ProgressModel::FileBytesCopied(qint64 bytesDone, qint64 size)
{
    Q_UNUSED(bytesDone);
    Q_UNUSED(size);
    const qint64 nowMs = m_clock.currentMSecsSinceEpoch();
    const qint64 sinceLast = nowMs - m_lastHookMs;
    // Same two-sided window as throttled(), measured against the last call of the hook.
    if (sinceLast < ThrottleMs && sinceLast > -ThrottleMs)
        return;
    m_lastHookMs = nowMs;
    if (m_updateHook)
        m_updateHook();
}

void ProgressModel::updateLabels(int index, const QString &source, int errorCount, qint64 size,
                                 const engine::CopyCounters &counters)
{
    const std::lock_guard lock(m_mutex);
    RunTexts &t = m_runTexts;
    // Positions are 1-based. Index 49 of 200 gives position 50 and 50 × 100 / 200 = 25%; a maximum
    // of 0 gives 0%.
    t.position = index + 1;
    const qint64 percent = t.maximum > 0 ? qint64(t.position) * 100 / t.maximum : 0;
    t.LblNr = FormatThousands(t.position) + QStringLiteral(" von ") + FormatThousands(t.maximum)
        + QStringLiteral(" (") + FormatThousands(percent) + QStringLiteral("%)");
    t.LblFile = source;
    t.LblFileSize = kiloBytes(size);
    // When FFileSizeMax is 0, the size line keeps its previous text and no division by zero
    // happens.
    if (counters.FFileSizeMax != 0) {
        t.LblSize = FormatThousands(counters.FFileSizeAll / 1024) + QStringLiteral(" von ")
            + FormatThousands(counters.FFileSizeMax / 1024) + QStringLiteral(" (")
            + QString::number(counters.FFileSizeAll * 100 / counters.FFileSizeMax) + QStringLiteral("%)");
    }
    t.LblFileNew = FormatThousands(counters.FFileCountNew);
    t.LblFileUpdated = FormatThousands(counters.FFileCountUpdated);
    t.LblSizeNew = kiloBytes(counters.FFileSizeNew);
    t.LblSizeUpdated = kiloBytes(counters.FFileSizeUpdated);
    t.LblFileFail = FormatThousands(errorCount);
}

void ProgressModel::LogError(const QString &error)
{
    {
        const std::lock_guard lock(m_mutex);
        // Error lines pile up here until the model's thread takes them over.
        m_runTexts.newErrors.append(error);
    }
    offerTexts();
}

void ProgressModel::offerTexts()
{
    // On the model's own thread the texts are taken over at once, with nothing posted.
    if (QThread::currentThread() == thread()) {
        takeTexts();
        return;
    }
    // Posted by name, so that the event carries nothing of ours: every text
    // crosses the threads under m_mutex. A functor or member pointer would be
    // a slot object that both threads touch and free under Qt's own
    // reference count, which the race check (ThreadSanitizer) cannot see.
    if (!m_textsOffered.exchange(true))
        QMetaObject::invokeMethod(this, "takeTexts", Qt::QueuedConnection);
}

void ProgressModel::takeTexts()
{
    // The flag is cleared before the texts are read, so an offer made during the copy posts again
    // instead of being lost.
    m_textsOffered = false;
    bool startTimer = false;
    {
        const std::lock_guard lock(m_mutex);
        RunTexts &t = m_runTexts;
        LblNr = t.LblNr;
        LblSize = t.LblSize;
        LblFileNew = t.LblFileNew;
        LblSizeNew = t.LblSizeNew;
        LblFileUpdated = t.LblFileUpdated;
        LblSizeUpdated = t.LblSizeUpdated;
        LblFile = t.LblFile;
        LblFileSize = t.LblFileSize;
        LblFileFail = t.LblFileFail;
        // New error lines are moved out of m_runTexts, so each one is added to EdtErrors only
        // once.
        EdtErrors += std::exchange(t.newErrors, {});
        m_position = t.position;
        m_maximum = t.maximum;
        // The flag is consumed, so the timer is started once per copy phase.
        startTimer = std::exchange(t.startTimer, false);
    }
    if (startTimer)
        m_timer.start();
    emit changed();
}

void ProgressModel::TimerTimer()
{
    const qint64 elapsed = elapsedMs();
    LblTime = FormatDurationMs(elapsed);
    // The estimate scales the elapsed time per file: 20 s for 50 of 200 files gives 150 × 20000 /
    // 50 = 60000 ms. It is skipped while no file has been shown.
    if (m_position > 0)
        LblTimeToGo = FormatDurationMs(qint64(m_maximum - m_position) * elapsed / m_position);
    emit changed();
}

bool ProgressModel::CancelRequested() const
{
    // Only the run thread waits. BtnCancelClick clears m_questionOpen under the same mutex and
    // then notifies.
    if (m_questionOpen && QThread::currentThread() != thread()) {
        std::unique_lock lock(m_mutex);
        m_questionAnswered.wait(lock, [this] { return !m_questionOpen; });
    }
    return m_cancelRequested;
}

void ProgressModel::BtnCancelClick()
{
    const qint64 t0 = m_clock.currentMSecsSinceEpoch();
    const shared::DateTime wallT0 = m_clock.now();
    // The timer is paused during the question and restarted only if it was running before.
    const bool timing = m_timer.isActive();
    m_timer.stop();
    m_questionOpen = true;
    platform::MessageRequest request;
    request.heading = QStringLiteral("Sicherung abbrechen?");
    request.text = QStringLiteral("Soll der Sicherungsvorgang wirklich abgebrochen werden?");
    request.kind = platform::MessageKind::Confirmation;
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    const bool cancel = m_messages.show(request) == platform::MessageButton::Yes;
    {
        const std::lock_guard lock(m_mutex);
        if (cancel) {
            m_cancelRequested = true;
        } else {
            // On No, both start stamps move forward by the time the question was open, e.g. 5 s
            // later, so the elapsed time leaves the question out.
            m_copyStartMs += m_clock.currentMSecsSinceEpoch() - t0;
            m_copyStartTime = shared::DateTime(m_copyStartTime.value() + (m_clock.now().value() - wallT0.value()));
        }
        m_questionOpen = false;
    }
    // Wakes the run thread waiting in CancelRequested, after the lock has been released.
    m_questionAnswered.notify_all();
    if (!cancel && timing)
        m_timer.start();
}

} // namespace backup::run
