// The entry check: duplicate and missing source folders, each answered by the user, and the corrections.
#pragma once

#include "BackupEntry.h"

#include <QList>
#include <QString>

#include <functional>

namespace backup::profile {

class EntryCheck final
{
public:
    enum class Finding { Duplicate, MissingFolder };
    enum class Answer { Delete, Keep, Correct, Cancel };
    struct Reply
    {
        Answer answer = Answer::Cancel;
        QString text;  // the corrected field text of Correct
    };
    // Shows one finding for `entry` with the field text and returns the user's choice.
    using Ask = std::function<Reply(const BackupEntry &entry, Finding finding, const QString &fieldText)>;

    struct Result
    {
        QList<BackupEntry> entries;  // corrected, without the deleted ones, in the checked order
        bool findingShown = false;
        bool modified = false;       // a correction or a deletion
        bool pathChanged = false;    // some entry's path was corrected (the list re-sorts)
    };

    // Walks the entries first to last: each entry is tested against the later
    // ones for duplicates (once per later duplicate), then for its folder.
    // Entries marked for deletion are neither reported nor tested; they are
    // removed at the end, also when the user stops the check early.
    static Result run(const QList<BackupEntry> &entries, const Ask &ask);

    // Path directly followed by selection; equal when the letters a to z are
    // compared without regard to case and every other character exactly.
    static bool isDuplicate(const BackupEntry &a, const BackupEntry &b);
    // What the dialog's field shows for a finding.
    static QString fieldText(const BackupEntry &entry, Finding finding);
    // A correction: a missing folder gets the text with a trailing "/"; a
    // duplicate is split after the text's last "/" into path and selection.
    static void applyCorrection(BackupEntry &entry, Finding finding, const QString &text);

    // An existing folder this process may enter; what cannot be entered counts as missing.
    static bool isAccessibleFolder(const QString &path);
    // The test of a correction before it is taken: the folder part of the text
    // (up to its last "/") must be an accessible folder, so "/Neu" passes when "/" exists.
    static bool correctionFolderExists(const QString &text);
};

} // namespace backup::profile
