// What the progress display of a run shows, and its reactions (timer, cancel question), without any widget.
#pragma once

#include "CopyProgress.h"
#include "DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform { class MessageService; }
namespace shared { class Clock; }

namespace backup::run {

// A window binds its labels to the texts here and refreshes on changed(); a
// run without a display uses the same model and simply shows nothing.
//
// Two threads use it. The engine runs on the run's own thread and calls the
// CopyProgress functions there: they keep the texts to show under a lock and
// ask the model's own thread (the window's) to take them over, at most once
// per 250 ms (for each phase change, large file and error line at once; each
// phase change is shown on its own, however short the phase). The
// public texts and changed() belong to the model's thread only; so do the
// timer and the cancel question. While the question is open the run waits in
// CancelRequested, as the time spent in it does not count as copying.
// Called on the model's own thread (tests without a run thread), the texts
// are taken over at once.
class ProgressModel final : public QObject, public engine::CopyProgress
{
    Q_OBJECT
public:
    static const QString ActionSelect;  // "Ermittlung der zu sichernden Dateien"
    static const QString ActionDelete;  // "Zielverzeichnis löschen"
    static const QString ActionCopy;    // "Kopieren"

    // Progress updates are shown at most this often, except for large files.
    static constexpr qint64 ThrottleMs = 250;
    // A file larger than this is announced before its long copy in any case.
    static constexpr qint64 LargeFileBytes = 100000000;

    ProgressModel(const shared::Clock &clock, platform::MessageService &messages, QObject *parent = nullptr);

    // Called on the run's thread at every file update that is shown and
    // every 250 ms of a large file's copy; tests let time pass or cancel there.
    void setUpdateHook(std::function<void()> hook);

    void setProfileName(const QString &path);
    void setDestination(const QString &path);

    // CopyProgress, called on the run's thread: the action line.
    void SetActionText(const QString &text) override;
    // "12.345 Einträge gelöscht" in the line of the count.
    void EntriesDeleted(qint64 count) override;
    // "1.234 Verzeichnisse durchsucht" in the line of the count.
    void FoldersSearched(qint64 count) override;
    // Start of the copy phase: CopyStartTime := now, the timer runs, the bar's
    // maximum is the number of listed files.
    void CopyPhaseStarted(int fileCount, const engine::CopyCounters &counters) override;
    // Called once per listed file before it is copied or skipped. Shows the
    // file when 250 ms have passed since the last display or the file is large.
    void ShowFileProgress(int index, const QString &source, int errorCount, qint64 size,
                          const engine::CopyCounters &counters) override;
    // During the long copy of one large file: calls the update hook at most every 250 ms.
    void FileBytesCopied(qint64 bytesDone, qint64 size) override;
    void LogError(const QString &error) override;
    // Waits while the cancel question is open (on the run's thread).
    bool CancelRequested() const override;

    void stopTimer();
    void TimerTimer();
    // Asks whether to cancel; the time spent in the question is left out of
    // the copy phase's duration. Invokable by name, so that it can be posted
    // from the run's thread like the texts (see offerTexts()).
    Q_INVOKABLE void BtnCancelClick();

    void setCancelRequested(bool on) { m_cancelRequested = on; }
    // How many progress updates were displayed (the rest were throttled).
    int displayCount() const { return m_displayCount; }
    bool timerActive() const { return m_timer.isActive(); }

    // Start of the copy phase, shifted by the time spent in cancel questions.
    shared::DateTime copyStartTime() const;
    // Milliseconds of the copy phase so far (without the cancel questions).
    qint64 elapsedMs() const;

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }

    QString LblAktion;
    QString LblProfilName;
    QString LblDestinationPath;
    QString LblNr;
    QString LblSize;
    QString LblTime;
    QString LblTimeToGo;
    QString LblFileNew = QStringLiteral("0");
    QString LblSizeNew;
    QString LblFileUpdated = QStringLiteral("0");
    QString LblSizeUpdated;
    QString LblFile;
    QString LblFileSize;
    QString LblFileFail;
    QStringList EdtErrors;

signals:
    void changed();

private slots:
    // Posted by name from the run's thread (see offerTexts()).
    void takeTexts();
    void takeAction();

private:
    // The texts the run has set since the model's thread last took them over.
    struct RunTexts
    {
        QString LblNr;
        QString LblSize;
        QString LblFileNew = QStringLiteral("0");
        QString LblSizeNew;
        QString LblFileUpdated = QStringLiteral("0");
        QString LblSizeUpdated;
        QString LblFile;
        QString LblFileSize;
        QString LblFileFail;
        QStringList newErrors;
        QStringList actions; // phase changes not yet shown, one posted takeAction() each
        int position = 0;
        int maximum = 0;
        bool startTimer = false;
    };

    // True when the last shown update is less than ThrottleMs ago (needs m_mutex).
    bool throttled(qint64 nowMs) const;
    void showCount(qint64 count, const QString &one, const QString &many);
    void updateLabels(int index, const QString &source, int errorCount, qint64 size,
                      const engine::CopyCounters &counters);
    // Asks the model's thread to take the texts over (once until it did).
    void offerTexts();

    const shared::Clock &m_clock;
    platform::MessageService &m_messages;
    std::function<void()> m_updateHook;
    QTimer m_timer;
    std::atomic<bool> m_cancelRequested = false;
    std::atomic<bool> m_questionOpen = false;
    std::atomic<bool> m_textsOffered = false;
    std::atomic<int> m_displayCount = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_questionAnswered;
    RunTexts m_runTexts; // guarded by m_mutex
    shared::DateTime m_copyStartTime; // guarded by m_mutex
    qint64 m_copyStartMs = 0; // guarded by m_mutex
    qint64 m_lastProgressMs = 0; // run thread only
    qint64 m_lastHookMs = 0; // run thread only
    int m_position = 0;
    int m_maximum = 0;
};

} // namespace backup::run
