// Works out the preview of a profile: the checks of the run's start, the engine's selection and its copy rule, all without writing.
#pragma once

#include "BackupPreview.h"

#include <QString>

#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

struct BackupProfile;
struct CopyCandidate;
struct FileSystemTraits;
struct SelectedFiles;
class Clock;
class DestinationDrive;
class FileSelector;

// Follows BackupRun's start in order (no entries, no destination, a
// relative destination, the drive test, the refusal to delete a protected
// destination) and stops where the run would stop. Then FileSelector walks
// the sources as the run does, and each selected file is held against its
// copy by CopyRule, the copy engine's own rule. Folders and files are only
// listed and looked at: nothing is opened for writing, created, renamed,
// stamped or locked. File systems that would be measured with scratch files
// are judged by their type alone (FileSystemProbe::traitsWithoutWriting).
// When the destination is to be deleted first, every file is new.
class PreviewScan final
{
public:
    struct Context
    {
        const Clock &clock;
        const DestinationDrive &drive;
        QString dataFolder;  // the program's data folder, which a deletion must never reach
        QString profileFile; // the profile's file; empty for one never saved
    };

    static BackupPreview make(const BackupProfile &profile, const Context &context);

private:
    PreviewScan(const BackupProfile &profile, const Context &context, BackupPreview &preview);
    bool checkStart();
    void noteInvalidSources();
    void noteDeletion();
    void judgeFiles(const FileSelector &selector);
    void judgeFile(const SelectedFiles &selection, size_t index, const struct timespec &listedTime);
    bool enterTarget(const SelectedFiles &selection, std::uint32_t target);
    void addFile(const SelectedFiles &selection, const CopyCandidate &file, PreviewReason reason);
    void noteNewFolders(const SelectedFiles &selection);
    void failWith(RunReturnCode returnCode, const QString &line);

    const BackupProfile &m_profile;
    const Context &m_context;
    BackupPreview &m_preview;
    // The destination folder looked at now: its node, descriptor and traits.
    std::uint32_t m_targetNode;
    int m_targetFd = -1;
    const FileSystemTraits *m_traits = nullptr;
    std::map<dev_t, FileSystemTraits> m_traitsByDevice;
    std::vector<bool> m_copiesInto; // per destination node: a file is copied there
};
