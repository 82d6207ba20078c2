// The clipboard text of entries: a header line, then one tab-separated line per entry, CR LF after each line.
#pragma once

#include "BackupEntry.h"

#include <QList>
#include <QString>

namespace backup::profile {

namespace EntryClipboardText {

// "Pfad", "Auswahl", "Ausnahme", "Untervz.", "Bemerkung" joined by TAB.
QString header();

// Values as they stand, without quoting or escaping.
QString format(const QList<BackupEntry> &entries);

// The first line is skipped whatever it holds; every further line with
// exactly four TABs becomes an entry, unchanged. Lines end at CR, LF or CR LF.
// A line whose values hold "|" is ignored too: a profile file could not
// store it and would read back a different entry.
QList<BackupEntry> parse(const QString &text);

// How often `character` occurs in `text`.
int CountChar(const QString &text, QChar character);

} // namespace EntryClipboardText

} // namespace backup::profile
