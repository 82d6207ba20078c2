// The per-user registry stand-in: a tree of keys with typed values, kept in one JSON file.
#pragma once

#include "RegistryStoreKey.h"

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace platform {

// The tree below HKEY_CURRENT_USER lives in memory between load() and save().
// Key paths use "\" between names ("Software\Tembrix\TembrixScheduler"); a
// leading "\" and empty names are ignored, names match without regard to case.
//
// save() replaces the file atomically, so a crash leaves the old or the new
// store. A read-modify-write that must not interleave with another process
// holds lock() around reload(), the changes and save().
class RegistryStore final
{
public:
    // Loads the file at once; a missing file is an empty store. Throws
    // RegistryStoreError when the file cannot be read or is damaged.
    explicit RegistryStore(const QString &filePath);
    // An empty tree until the first reload(): for a read-modify-write that
    // reads the file only once it holds the lock.
    struct Deferred
    {
    };
    RegistryStore(const QString &filePath, Deferred);
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // $XDG_CONFIG_HOME/Tembrix/registry.json (~/.config when the variable is unset).
    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }

    void reload();
    // Reads the file only when it is not the one this object last read or
    // wrote (another process replaced it, or it is gone); true when it read.
    // Saves a parse of the whole file in a read-modify-write of a store
    // that only this object writes.
    bool reloadIfChanged();
    // Throws RegistryStoreError and leaves the file as it was when the write fails.
    void save();

    // Waits a few seconds for the lock beside the store file; a lock left by a
    // crashed process is taken over. Throws RegistryStoreError on timeout.
    void lock();
    void unlock();
    bool isLocked() const;

    bool keyExists(const QString &keyPath) const;
    RegistryStoreKey *findKey(const QString &keyPath) const;
    RegistryStoreKey &ensureKey(const QString &keyPath);
    bool deleteKey(const QString &keyPath);
    const RegistryStoreKey &root() const { return *m_root; }

    static QStringList splitKeyPath(const QString &keyPath);
    static constexpr const char *RootName = "HKEY_CURRENT_USER";

    // The file contents for the current tree (written directly, without an
    // intermediate document: a save of a thousand tasks stays quick), and
    // the tree for file contents.
    QByteArray toJson() const;
    static std::unique_ptr<RegistryStoreKey> parseJson(const QByteArray &json, QString *errorText);

private:
    // What identifies one version of the file: a replacement gets a new
    // inode and change time. Unset while the tree may differ from the file.
    struct FileStamp
    {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, mtimeNs = 0, ctimeNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    std::optional<FileStamp> currentStamp() const;

    QString m_filePath;
    std::unique_ptr<RegistryStoreKey> m_root;
    std::optional<FileStamp> m_stamp;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
