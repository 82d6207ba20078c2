/*
 * Runs the interactive entry check on a copy of the entries. run looks for duplicates by path plus
 * selection and for folders that cannot be entered. It passes each finding to the caller's Ask
 * callback, then applies deletions and corrections. fieldText and applyCorrection set what the
 * dialog shows and how an answer changes the entry.
 */
#include "EntryCheck.h"

#include "EntrySort.h"
#include "PathSplit.h"
#include "tbxGlobals.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace backup::profile {

namespace {

QString keyOf(const BackupEntry &entry)
{
    // The two parts are joined without a separator, so "/a/" + "b*" and "/a/b" + "*" give the same
    // key and count as duplicates.
    return entry.Pfad + entry.Auswahl;
}

} // namespace

bool EntryCheck::isDuplicate(const BackupEntry &a, const BackupEntry &b)
{
    return EntrySort::CompareText(keyOf(a), keyOf(b)) == 0;
}

QString EntryCheck::fieldText(const BackupEntry &entry, Finding finding)
{
    return finding == Finding::Duplicate ? keyOf(entry) : entry.Pfad;
}

void EntryCheck::applyCorrection(BackupEntry &entry, Finding finding, const QString &text)
{
    if (finding == Finding::MissingFolder) {
        entry.Pfad = shared::withTrailingSlash(text);
        return;
    }
    const PathSplit::Parts parts = PathSplit::atLastSeparator(text);
    entry.Pfad = parts.folder;
    entry.Auswahl = parts.name;
}

bool EntryCheck::isAccessibleFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // X_OK on a folder means it may be entered. A folder without search permission counts as
    // missing, even if it can be read.
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

bool EntryCheck::correctionFolderExists(const QString &text)
{
    return isAccessibleFolder(PathSplit::atLastSeparator(text).folder);
}

EntryCheck::Result EntryCheck::run(const QList<BackupEntry> &entries, const Ask &ask)
{
    Result result;
    result.entries = entries;
    // Deletions only mark the entry, so indexes stay stable for the nested loops until removal at
    // the end.
    QList<bool> deleted(entries.size(), false);
    bool stopped = false;

    // One finding: false when the user ends the check.
    const auto handle = [&](qsizetype index, Finding finding) {
        result.findingShown = true;
        BackupEntry &entry = result.entries[index];
        const Reply reply = ask(entry, finding, fieldText(entry, finding));
        // Keep changes nothing. Cancel leaves the switch and returns false, which stops both
        // loops.
        switch (reply.answer) {
        case Answer::Delete:
            deleted[index] = true;
            result.modified = true;
            return true;
        case Answer::Keep:
            return true;
        case Answer::Correct: {
            const QString before = entry.Pfad;
            applyCorrection(entry, finding, reply.text);
            result.modified = true;
            result.pathChanged = result.pathChanged || entry.Pfad != before;
            return true;
        }
        case Answer::Cancel:
            break;
        }
        return false;
    };

    for (qsizetype index = 0; index < result.entries.size() && !stopped; ++index) {
        for (qsizetype later = index + 1; later < result.entries.size() && !stopped; ++later) {
            // The earlier entry is reported, once for each later match. Once it is deleted, its
            // remaining comparisons and its folder test are skipped, and a corrected entry is
            // compared in its corrected form.
            if (!deleted[index] && isDuplicate(result.entries[index], result.entries[later]))
                stopped = !handle(index, Finding::Duplicate);
        }
        if (!stopped && !deleted[index] && !isAccessibleFolder(result.entries[index].Pfad))
            stopped = !handle(index, Finding::MissingFolder);
    }
    // Removal runs from the end so that the earlier indexes stay valid. It also runs after Cancel.
    for (qsizetype index = result.entries.size() - 1; index >= 0; --index) {
        if (deleted[index])
            result.entries.removeAt(index);
    }
    return result;
}

} // namespace backup::profile
