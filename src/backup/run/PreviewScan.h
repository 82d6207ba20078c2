// Works out the preview of a profile: the checks of the run's start, the engine's selection and its copy rule, all without writing.
#pragma once

#include "BackupPreview.h"

#include <QString>

#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

namespace backup::engine { struct CopyCandidate; struct FileSystemTraits; struct SelectedFiles; class DestinationDrive; class FileSelector; }
namespace backup::profile { struct BackupProfile; }
namespace shared { class Clock; }

namespace backup::run {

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
        const shared::Clock &clock;
        const engine::DestinationDrive &drive;
        QString dataFolder;  // the program's data folder, which a deletion must never reach
        QString profileFile; // the profile's file; empty for one never saved
    };

    static BackupPreview make(const profile::BackupProfile &profile, const Context &context);

private:
    PreviewScan(const profile::BackupProfile &profile, const Context &context, BackupPreview &preview);
    bool checkStart();
    void noteInvalidSources();
    void noteDeletion();
    void judgeFiles(const engine::FileSelector &selector);
    void judgeFile(const engine::SelectedFiles &selection, size_t index, const struct timespec &listedTime);
    bool enterTarget(const engine::SelectedFiles &selection, std::uint32_t target);
    void addFile(const engine::SelectedFiles &selection, const engine::CopyCandidate &file, PreviewReason reason);
    void noteNewFolders(const engine::SelectedFiles &selection);
    void failWith(RunReturnCode returnCode, const QString &line);

    const profile::BackupProfile &m_profile;
    const Context &m_context;
    BackupPreview &m_preview;
    // The destination folder looked at now: its node, descriptor and traits.
    std::uint32_t m_targetNode;
    int m_targetFd = -1;
    const engine::FileSystemTraits *m_traits = nullptr;
    std::map<dev_t, engine::FileSystemTraits> m_traitsByDevice;
    std::vector<bool> m_copiesInto; // per destination node: a file is copied there
};

} // namespace backup::run
