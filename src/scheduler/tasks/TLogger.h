// The scheduler's execution log: one semicolon-separated line per launch, and trace lines when asked for.
#pragma once

#include "Clock.h"
#include "DateTime.h"

#include <QString>

namespace scheduler::tasks {

// The file is UTF-8 without byte-order mark; every line ends with a single
// carriage return. A new file starts with "Datum/Zeit;Aufgabe;Ergebnis".
// Lines are "yyyy-mm-dd hh:nn:ss;<task>;<text>", the fields unquoted; a
// carriage return or line feed inside a field is written as a blank so that
// one record stays one line.
//
// Lines are only ever appended: one write() on a descriptor opened with
// O_APPEND while an exclusive flock is held, so two scheduler processes can
// log into the same file without tearing lines or doubling the header.
// Nothing is written while logging is off or the log's folder does not exist
// (the folder is never created); a failed write goes to WriteDebugLog only.
class TLogger final
{
public:
    explicit TLogger(const shared::Clock &clock = shared::SystemClock::instance());

    // The clock that stamps the lines.
    const shared::Clock &clock() const { return *m_clock; }

    const QString &LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString &value) { FLogFilePath = value; }
    bool UseLogfile() const { return FUseLogfile; }
    void SetUseLogfile(bool value) { FUseLogfile = value; }
    bool DebugLog() const { return FDebugLog; }
    void SetDebugLog(bool value) { FDebugLog = value; }

    // One line for a launch, or for a program that failed: its moment, the
    // task's name and its result text.
    void LogExecution(shared::DateTime dateTime, const QString &taskName, const QString &result);
    // One trace line stamped with "now", only when DebugLog is on.
    void LogDebugInfo(const QString &remark, const QString &taskName = QString());

    // "yyyy-mm-dd hh:nn:ss" with the user's time separator, as the log writes
    // moments; also used for the "Nächste Ausführung: …" trace remarks.
    static QString FormatMoment(shared::DateTime moment);

    static constexpr const char *Header = "Datum/Zeit;Aufgabe;Ergebnis";

private:
    void WriteLogLine(const QString &taskName, const QString &text, shared::DateTime moment);

    const shared::Clock *m_clock;
    QString FLogFilePath;
    bool FUseLogfile = false;
    bool FDebugLog = false;
};

} // namespace scheduler::tasks
