/*
 * Stores a task as one ini section and reads it back. WriteProfile empties the section, then
 * writes the settings, a one-letter kind with only that kind's schedule keys, and the run status.
 * Both ReadProfile overloads run the shared readTask template, which sets StartTime before the
 * schedule so that a once task's date keeps that time. NextExec and LastExec use a "yyyy-mm-dd
 * hh:mm" text that is parsed back by character position, and double quotes in Params are stored as
 * a marker.
 */
#include "TaskPersistence.h"

#include "LocaleFormat.h"
#include "RegistryStoreIniFile.h"
#include "TTask.h"
#include "TaskPersistenceError.h"
#include "TtbxIniFile.h"

namespace scheduler::tasks {

namespace {

// WriteProfile swaps each double quote of Params for this marker, and readTask swaps it back.
const QString QuotationMark = QStringLiteral("[quotation_mark]");

QString two(int number)
{
    // Zero-pads to two digits: 7 becomes "07", while 12 stays "12".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString formatTime(shared::DateTime value)
{
    const QTime time = value.time();
    // Hours and minutes around the user's time separator, with seconds dropped; with ':' the time
    // 9:05 gives "09:05".
    return two(time.hour()) + shared::LocaleFormat::user().timeSeparator() + two(time.minute());
}

QString formatDate(shared::DateTime value)
{
    const QDate date = value.date();
    // The year is padded to four digits, so year 987 is written "0987"; the readers depend on
    // these fixed widths.
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char('-') + two(date.month())
           + QLatin1Char('-') + two(date.day());
}

QString formatDateTime(shared::DateTime value)
{
    return formatDate(value) + QLatin1Char(' ') + formatTime(value);
}

QChar kindLetter(recurrence::TExecItv kind)
{
    // Indexed by the kind's enum value, so the letter at each position must be the one
    // readSchedule maps back to that kind; values past eiLogoff are written as weekly.
    static const char letters[] = "IDWMOLF";
    return QLatin1Char(kind <= recurrence::eiLogoff ? letters[kind] : 'W');
}

// The number in characters [from, from + count) (1-based as the format counts them); 0 when it is none.
int numberAt(const QString &text, int from, int count)
{
    bool ok = false;
    // from is 1-based, hence from - 1. Text that is not a number, or that lies past the end, gives
    // 0. Example: numberAt("12:30", 4, 2) reads "30".
    const int number = text.mid(from - 1, count).toInt(&ok, 10);
    return ok ? number : 0;
}

[[noreturn]] void conversionFailed(const QString &section, const QString &name, const QString &text, const QString &what)
{
    throw TaskPersistenceError(QStringLiteral("Ungültiger Wert \"%1\" in %2: '%3' ist %4")
                                   .arg(name, section, text, what));
}

shared::DateTime timeOfDay(const QString &section, const QString &name, const QString &text, int hour, int minute)
{
    // Because numberAt yields 0 for unreadable digits, a StartTime such as "ab:cd" passes this
    // check and reads as 00:00.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        conversionFailed(section, name, text, QStringLiteral("keine gültige Uhrzeit"));
    // A fraction of a day: 12:30 is 12/24 + 30/1440 = 0.5208….
    return shared::DateTime(hour / 24.0 + minute / 1440.0);
}

shared::DateTime calendarDate(const QString &section, const QString &name, const QString &text, int year, int month,
                              int day)
{
    // Unreadable parts arrive as 0, and month or day 0 fails QDate::isValid; the year check also
    // refuses years below 1, which QDate would otherwise accept.
    if (year < 1 || !QDate::isValid(year, month, day))
        conversionFailed(section, name, text, QStringLiteral("kein gültiges Datum"));
    return shared::DateTime::fromDate(QDate(year, month, day));
}

// "yyyy-mm-dd hh:mm" by position; empty text is 0.
shared::DateTime readMoment(const QString &section, const QString &name, const QString &text)
{
    if (text.isEmpty())
        return shared::DateTime();
    // Fixed positions: year 1–4, month 6–7, day 9–10, hour 12–13, minute 15–16. The separators
    // between them are not checked.
    const shared::DateTime date = calendarDate(section, name, text, numberAt(text, 1, 4), numberAt(text, 6, 2),
                                               numberAt(text, 9, 2));
    const shared::DateTime time = timeOfDay(section, name, text, numberAt(text, 12, 2), numberAt(text, 15, 2));
    const QTime clock = time.time();
    // Date and time are checked separately, then joined into one moment at a whole minute.
    return shared::DateTime::encode(date.date().year(), date.date().month(), date.date().day(), clock.hour(),
                                    clock.minute());
}

template <typename Ini>
void readSchedule(TTask &task, const Ini &ini, const QString &section)
{
    // A missing or unknown letter matches no branch, so the kind and its values stay as they were,
    // for example weekly on a newly constructed task.
    const QString kind = ini.ReadString(section, QStringLiteral("ExecItv"), QString());
    const auto itvCount = [&](int defaultValue) { return ini.ReadInteger(section, QStringLiteral("ItvCount"), defaultValue); };
    if (kind == QLatin1String("I")) {
        task.SetExecItv(recurrence::eiMinutely);
        task.SetItvCount(itvCount(1));
    } else if (kind == QLatin1String("D")) {
        task.SetExecItv(recurrence::eiDaily);
        task.SetItvCount(itvCount(1));
    } else if (kind == QLatin1String("W")) {
        task.SetExecItv(recurrence::eiWeekly);
        task.SetItvCount(itvCount(1));
        task.SetDaysOfWeek(ini.ReadInteger(section, QStringLiteral("DaysOfWeek"), 1));
    } else if (kind == QLatin1String("M")) {
        task.SetExecItv(recurrence::eiMonthly);
        // ItvCount 0 selects the weekday variant. Only then are WeekCount and DayOfWeek read,
        // which mirrors writeSchedule: it stores those two keys instead of ItvCount.
        task.SetItvCount(itvCount(0));
        if (task.ItvCount() == 0) {
            task.SetWeekCount(ini.ReadInteger(section, QStringLiteral("WeekCount"), 1));
            task.SetDayOfWeek(ini.ReadInteger(section, QStringLiteral("DayOfWeek"), 1));
        }
    } else if (kind == QLatin1String("O")) {
        task.SetExecItv(recurrence::eiOnce);
        const QString date = ini.ReadString(section, QStringLiteral("StartDate"), QString());
        // An empty or malformed StartDate yields year 0 and throws. SetStartDate keeps the time of
        // day that readTask has already set from StartTime.
        task.SetStartDate(calendarDate(section, QStringLiteral("StartDate"), date, numberAt(date, 1, 4),
                                       numberAt(date, 6, 2), numberAt(date, 9, 2)));
    } else if (kind == QLatin1String("L")) {
        task.SetExecItv(recurrence::eiLogin);
        task.SetItvCount(itvCount(0));
    } else if (kind == QLatin1String("F")) {
        task.SetExecItv(recurrence::eiLogoff);
    }
}

template <typename Ini>
void readTask(TTask &task, const Ini &ini, const QString &section)
{
    const auto text = [&](const char *name) { return ini.ReadString(section, QLatin1String(name), QString()); };
    task.SetName(text("Name"));
    task.SetCmd(text("Cmd"));
    task.SetConfirmExecution(ini.ReadBool(section, QStringLiteral("ConfirmExecution"), false));
    task.SetConfirmExecutionText(text("ConfirmExecutionText"));
    task.SetParams(text("Params").replace(QuotationMark, QStringLiteral("\"")));
    task.SetWorkDir(text("WorkDir"));
    task.SetRemark(text("Remark"));
    task.SetActive(ini.ReadBool(section, QStringLiteral("Active"), true));

    // Only the hours at positions 1–2 and the minutes at 4–5 are read, so any one-character
    // separator written by formatTime comes back intact. Without this key, the constructor's start
    // moment stays.
    const QString startTime = text("StartTime");
    if (!startTime.isEmpty())
        task.SetStartTime(timeOfDay(section, QStringLiteral("StartTime"), startTime, numberAt(startTime, 1, 2),
                                    numberAt(startTime, 4, 2)));
    // A section without this key reads as false, unlike the true that a newly constructed task
    // starts with.
    task.SetExecDelayed(ini.ReadBool(section, QStringLiteral("ExecDelayed"), false));
    // Must come after StartTime: a once task's SetStartDate replaces only the day, so this order
    // keeps the time just read.
    readSchedule(task, ini, section);

    // Taken over unchanged; the stored next run is not recomputed here.
    task.RestoreNextExec(readMoment(section, QStringLiteral("NextExec"), text("NextExec")));
    task.SetLastExec(readMoment(section, QStringLiteral("LastExec"), text("LastExec")));
    task.SetLastExecResult(text("LastExecResult"));
    // The creation and change moments use the ini class's own date-time format, not readMoment's
    // text.
    task.SetDatErst(ini.ReadDateTime(section, QStringLiteral("DatErst"), shared::DateTime()));
    task.SetDatAend(ini.ReadDateTime(section, QStringLiteral("DatAend"), shared::DateTime()));
    task.SetCountExec(ini.ReadInteger(section, QStringLiteral("CountExec"), 0));
}

void writeSchedule(const TTask &task, platform::RegistryStoreIniFile &ini, const QString &section)
{
    const auto integer = [&](const char *name, int value) { ini.WriteInteger(section, QLatin1String(name), value); };
    switch (task.ExecItv()) {
    case recurrence::eiMinutely:
    case recurrence::eiDaily:
    case recurrence::eiLogin:
        integer("ItvCount", task.ItvCount());
        break;
    case recurrence::eiWeekly:
        integer("ItvCount", task.ItvCount());
        integer("DaysOfWeek", task.DaysOfWeek());
        break;
    case recurrence::eiMonthly:
        // A positive day of month or -1 is stored as ItvCount. Every other value writes the
        // weekday variant's WeekCount and DayOfWeek without ItvCount, and that reads back as 0.
        if (task.ItvCount() > 0 || task.ItvCount() == -1) {
            integer("ItvCount", task.ItvCount());
        } else {
            integer("WeekCount", task.WeekCount());
            integer("DayOfWeek", task.DayOfWeek());
        }
        break;
    case recurrence::eiOnce:
        // Only the date is written here; its time of day is already stored under StartTime.
        ini.WriteString(section, QStringLiteral("StartDate"), formatDate(task.StartDate()));
        break;
    case recurrence::eiLogoff:
        break;
    }
}

} // namespace

void WriteProfile(const TTask &task, platform::RegistryStoreIniFile &ini, const QString &section)
{
    const auto text = [&](const char *name, const QString &value) { ini.WriteString(section, QLatin1String(name), value); };
    const auto flag = [&](const char *name, bool value) { ini.WriteBool(section, QLatin1String(name), value); };

    ini.beginUpdate();
    // Values of an earlier kind must not survive a change of kind.
    ini.EraseSection(section);
    text("Name", task.Name());
    text("Cmd", task.Cmd());
    flag("ConfirmExecution", task.ConfirmExecution());
    text("ConfirmExecutionText", task.ConfirmExecutionText());
    // Params is copied first because replace changes the string it is called on.
    text("Params", QString(task.Params()).replace(QLatin1Char('"'), QuotationMark));
    text("WorkDir", task.WorkDir());
    text("Remark", task.Remark());
    flag("Active", task.Active());
    // StartTime comes from the same stored moment as StartDate, as hours and minutes only.
    text("StartTime", formatTime(task.StartDate()));
    flag("ExecDelayed", task.ExecDelayed());
    text("ExecItv", QString(kindLetter(task.ExecItv())));
    writeSchedule(task, ini, section);
    // Written as "yyyy-mm-dd hh:mm" for readMoment, so seconds are lost.
    text("NextExec", formatDateTime(task.NextExec()));
    text("LastExec", formatDateTime(task.LastExec()));
    text("LastExecResult", task.LastExecResult());
    ini.WriteDateTime(section, QStringLiteral("DatErst"), task.DatErst());
    ini.WriteDateTime(section, QStringLiteral("DatAend"), task.DatAend());
    ini.WriteInteger(section, QStringLiteral("CountExec"), task.CountExec());
    ini.endUpdate();
}

void ReadProfile(TTask &task, const platform::RegistryStoreIniFile &iniFile, const QString &section)
{
    // Both overloads share readTask, which needs only ReadString, ReadInteger, ReadBool and
    // ReadDateTime from the ini class.
    readTask(task, iniFile, section);
}

void ReadProfile(TTask &task, const shared::TtbxIniFile &iniFile, const QString &section)
{
    readTask(task, iniFile, section);
}

} // namespace scheduler::tasks
