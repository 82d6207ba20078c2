// The files and folders a selection chose, as tables that the copy walks by index.
#pragma once

#include "CopyCandidate.h"
#include "FolderTree.h"
#include "NamePool.h"
#include "ScannedFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>
#include <deque>
#include <memory>

namespace backup::engine {

// Lists that grow with the tree are deques, not vectors: they grow in small
// blocks, without the moment a vector has where its old and its doubled
// storage stand side by side.
using FileList = std::deque<CopyCandidate>;
// The modification time of each selected file as listed.
using ListedTimes = std::deque<struct timespec>;

// Each walked folder is a node of `sources` (rooted at its entry's folder,
// which is opened by its path) and has a destination folder, a node of
// `targets` (rooted at the run's destination folder). Destination folders
// are shared: two source folders whose copies have the same path have the
// same destination node. Paths are text only for people: a source path as
// the walk formed it ("<entry folder>/<names>"), a destination path as
// "<destination>/<names>", names that are no valid UTF-8 kept losslessly
// (NativePath).
struct SelectedFiles
{
    FileList files; // their names are views into `names`
    std::shared_ptr<NamePool> names = std::make_shared<NamePool>();
    QList<ScannedFolder> folders; // folder i is node i of `sources`
    FolderTree sources;
    FolderTree targets;           // node 0: the run's destination folder
    QStringList entryPaths;       // the folder of each entry as the profile gives it
    QString destinationRoot;      // the run's destination folder with its final "/"

    QString folderPath(std::uint32_t folder) const;
    QString sourcePath(const CopyCandidate &file) const;
    QString targetFolderPath(std::uint32_t target) const;
    QString destinationPath(const CopyCandidate &file) const;
    // The root a source folder's path is walked from, as opened by its path.
    QByteArray sourceRoot(std::uint32_t folder) const;
    QByteArray targetRoot() const;

    // The text of `folder` followed by "/" where a name follows it.
    static QString prefix(const QString &root, const QByteArray &path);
};

} // namespace backup::engine
