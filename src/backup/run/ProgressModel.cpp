#include "ProgressModel.h"

#include "Clock.h"
#include "MessageService.h"
#include "RunFormat.h"

#include <QCoreApplication>

const QString ProgressModel::ActionSelect = QStringLiteral("Ermittlung der zu sichernden Dateien");
const QString ProgressModel::ActionDelete = QStringLiteral("Zielverzeichnis löschen");
const QString ProgressModel::ActionCopy = QStringLiteral("Kopieren");

namespace {

QString kiloBytes(qint64 bytes)
{
    return FormatThousands(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

ProgressModel::ProgressModel(const Clock &clock, MessageService &messages, QObject *parent)
    : QObject(parent), m_clock(clock), m_messages(messages),
      m_eventPump([] { QCoreApplication::processEvents(); })
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ProgressModel::TimerTimer);
    LblAktion = ActionSelect;
}

void ProgressModel::setEventPump(std::function<void()> pump)
{
    m_eventPump = std::move(pump);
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

void ProgressModel::setAction(const QString &text)
{
    LblAktion = text;
    emit changed();
}

void ProgressModel::beginCopyPhase(int fileCount, qint64 totalSize)
{
    m_copyStartTime = m_clock.now();
    m_copyStartMs = m_clock.currentMSecsSinceEpoch();
    m_maximum = fileCount;
    m_fileSizeMax = totalSize;
    m_timer.start();
    emit changed();
}

void ProgressModel::stopTimer()
{
    m_timer.stop();
}

qint64 ProgressModel::elapsedMs() const
{
    return m_clock.currentMSecsSinceEpoch() - m_copyStartMs;
}

bool ProgressModel::ShowFileProgress(int index, const QString &source, int errorCount, qint64 size,
                                     const ProgressCounts &counts)
{
    m_fileSizeAll += size;
    const qint64 nowMs = m_clock.currentMSecsSinceEpoch();
    // Both directions count, so a clock set back does not freeze the display.
    const qint64 sinceLast = nowMs - m_lastProgressMs;
    if (size <= LargeFileBytes && sinceLast < ThrottleMs && sinceLast > -ThrottleMs)
        return false;
    m_position = index + 1;
    updateLabels(source, errorCount, size, counts);
    emit changed();
    m_lastProgressMs = m_clock.currentMSecsSinceEpoch();
    m_eventPump();
    return true;
}

void ProgressModel::updateLabels(const QString &source, int errorCount, qint64 size, const ProgressCounts &counts)
{
    const qint64 percent = m_maximum > 0 ? qint64(m_position) * 100 / m_maximum : 0;
    LblNr = FormatThousands(m_position) + QStringLiteral(" von ") + FormatThousands(m_maximum)
        + QStringLiteral(" (") + FormatThousands(percent) + QStringLiteral("%)");
    LblFile = source;
    LblFileSize = kiloBytes(size);
    if (m_fileSizeMax != 0) {
        LblSize = FormatThousands(m_fileSizeAll / 1024) + QStringLiteral(" von ")
            + FormatThousands(m_fileSizeMax / 1024) + QStringLiteral(" (")
            + QString::number(m_fileSizeAll * 100 / m_fileSizeMax) + QStringLiteral("%)");
    }
    LblFileNew = FormatThousands(counts.fileCountNew);
    LblFileUpdated = FormatThousands(counts.fileCountUpdated);
    LblSizeNew = kiloBytes(counts.fileSizeNew);
    LblSizeUpdated = kiloBytes(counts.fileSizeUpdated);
    LblFileFail = FormatThousands(errorCount);
}

void ProgressModel::TimerTimer()
{
    const qint64 elapsed = elapsedMs();
    LblTime = FormatDurationMs(elapsed);
    if (m_position > 0)
        LblTimeToGo = FormatDurationMs(qint64(m_maximum - m_position) * elapsed / m_position);
    emit changed();
}

void ProgressModel::BtnCancelClick()
{
    const qint64 t0 = m_clock.currentMSecsSinceEpoch();
    const DateTime wallT0 = m_clock.now();
    m_timer.stop();
    MessageRequest request;
    request.heading = QStringLiteral("Sicherung abbrechen?");
    request.text = QStringLiteral("Soll der Sicherungsvorgang wirklich abgebrochen werden?");
    request.kind = MessageKind::Confirmation;
    request.buttons = MessageButton::Yes | MessageButton::No;
    if (m_messages.show(request) == MessageButton::Yes) {
        m_cancelRequested = true;
        return;
    }
    m_copyStartMs += m_clock.currentMSecsSinceEpoch() - t0;
    m_copyStartTime = DateTime(m_copyStartTime.value() + (m_clock.now().value() - wallT0.value()));
    m_timer.start();
}

void ProgressModel::LogError(const QString &error)
{
    EdtErrors.append(error);
    emit changed();
}
