// Stored form of one task: the values of its section in the registry store or in the older ini file.
#pragma once

#include <QString>

namespace platform { class RegistryStoreIniFile; }
namespace shared { class TtbxIniFile; }

namespace scheduler::tasks {

class TTask;

// WriteProfile erases the section and writes the task's values in a fixed
// order: Name, Cmd, ConfirmExecution, ConfirmExecutionText, Params (every "
// as "[quotation_mark]"), WorkDir, Remark, Active, StartTime ("hh:mm"),
// ExecDelayed, ExecItv (one letter I D W M O L F), then the values the kind
// uses (ItvCount, DaysOfWeek, WeekCount, DayOfWeek, StartDate "yyyy-mm-dd"),
// then NextExec and LastExec ("yyyy-mm-dd hh:mm"), LastExecResult, DatErst,
// DatAend (8-byte doubles) and CountExec. Booleans are "1"/"0", integers
// 32-bit numbers. Store errors propagate.
void WriteProfile(const TTask &task, platform::RegistryStoreIniFile &iniFile, const QString &section);

// ReadProfile fills the task from a section; absent values take their
// defaults, StartTime and an unknown ExecItv leave the constructed values.
// Dates and times are taken by character position, separators ignored. A
// date or time that is no valid calendar date or a time of 24:00 or later
// throws TaskPersistenceError; a DatErst/DatAend store value that is not 8
// bytes of binary data throws RegistryStoreError. Nothing is caught here.
void ReadProfile(TTask &task, const platform::RegistryStoreIniFile &iniFile, const QString &section);
// The same from the older ini settings file, where every value is text:
// integers decimal or "0x" hexadecimal, DatErst/DatAend in the user's
// regional date and time format (unreadable text gives 0).
void ReadProfile(TTask &task, const shared::TtbxIniFile &iniFile, const QString &section);

} // namespace scheduler::tasks
