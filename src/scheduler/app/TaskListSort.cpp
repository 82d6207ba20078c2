/*
 * Orders the task list by one column: run times are compared as moments, every other column by its
 * displayed text. Sort turns the comparison into a stable less-than for TaskList::sort.
 */
#include "TaskListSort.h"

#include "TaskColumns.h"
#include "TaskList.h"

namespace scheduler::app {

namespace {

constexpr double MillisecondInDays = 1.0 / (24.0 * 60.0 * 60.0 * 1000.0);

QChar upperAscii(QChar c)
{
    // Only a–z move down by 32 to A–Z; umlauts and other letters keep their code.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

int compareText(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(upperAscii(a.at(i)).unicode()) - int(upperAscii(b.at(i)).unicode());
        if (d != 0)
            return d;
    }
    // A shorter prefix sorts first: "Back" before "backup".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareMoments(shared::DateTime a, shared::DateTime b)
{
    const double d = a.value() - b.value();
    if (d > -MillisecondInDays && d < MillisecondInDays)
        return 0;
    return d < 0 ? -1 : 1;
}

} // namespace

namespace TaskListSort {

int CompareTasks(const tasks::TTask &a, const tasks::TTask &b, int column)
{
    switch (column) {
    case TaskColumns::NextExec: return compareMoments(a.NextExec(), b.NextExec());
    case TaskColumns::LastExec: return compareMoments(a.LastExec(), b.LastExec());
    default: return compareText(TaskColumns::text(a, column), TaskColumns::text(b, column));
    }
}

void Sort(TaskList &tasks, int column, TSortDirection direction)
{
    const int sign = direction == sdDescending ? -1 : 1;
    tasks.sort([column, sign](const tasks::TTask &a, const tasks::TTask &b) {
        // Descending negates the comparison; equal tasks keep their list order in both directions.
        return sign * CompareTasks(a, b, column) < 0;
    });
}

} // namespace TaskListSort

} // namespace scheduler::app
