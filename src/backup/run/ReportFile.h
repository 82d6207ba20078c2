// The report as a text file: its name, its UTF-16 form and the crash-safe write.
#pragma once

#include "DateTime.h"

#include <QByteArray>
#include <QString>

namespace backup::profile { struct BackupProfile; }

namespace backup::run {

namespace ReportFile {

// folder + "/" + "Sicherung YYYY-MM-DD hh-nn.TXT"; a second report in the
// same minute gets the same name and replaces the first.
QString fileName(const QString &folder, shared::DateTime now);

// The folder a run writes its report into: the run's destination folder when
// RadProtDstPath is on, else CbxProtPath. An empty CbxProtPath also means the
// destination folder, since a name without folder would land in whatever
// folder the process was started from.
QString folder(const profile::BackupProfile &profile, const QString &runDestination);

// UTF-16 little-endian with byte-order mark; the text's line ends are kept.
QByteArray encode(const QString &text);

// Creates the folder and the folders above it; a failure shows in write().
void makeFolder(const QString &folder);

// Replaces the file atomically, after removing temporary report files that
// a killed run left in the folder. Throws AppError
// "Datei "<path>" kann nicht erstellt werden. <reason>" when it cannot; an
// existing file then stays as it was.
void write(const QString &path, const QString &text);

} // namespace ReportFile

} // namespace backup::run
