// One folder listing by getdents64, names sorted bytewise, with fstatat on demand (one stat per entry).
#pragma once

#include <QByteArray>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace backup::engine {

// Opening does not follow a final symbolic link unless asked to, so a link to
// a folder inside a tree is never entered. The folder stays open while the
// object lives so that statEntry() resolves names relative to it.
class NativeDirectory final
{
public:
    struct Entry
    {
        std::string name;
        unsigned char type; // DT_* from the listing, DT_UNKNOWN when the file system does not say
    };

    NativeDirectory(const QByteArray &path, bool followFinalLink);
    // The folder `name` inside the open folder `parentFd` ("." for that folder itself).
    NativeDirectory(int parentFd, const char *name, bool followFinalLink);
    // Lists the open folder `fd` from its start; the descriptor stays the caller's.
    static NativeDirectory borrowing(int fd);
    ~NativeDirectory();
    NativeDirectory(const NativeDirectory &) = delete;
    NativeDirectory &operator=(const NativeDirectory &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // 0, or the errno of the open or of a listing that broke off.
    int error() const { return m_error; }
    int fd() const { return m_fd; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // lstat of one entry; false when it vanished.
    bool statEntry(const Entry &entry, struct stat &status) const;
    // DT_DIR, DT_REG, DT_LNK, ... resolving DT_UNKNOWN by a stat.
    unsigned char typeOf(const Entry &entry) const;

    NativeDirectory(NativeDirectory &&other) noexcept;

private:
    NativeDirectory() = default;
    void open(int parentFd, const char *name, bool followFinalLink);
    void list();

    int m_fd = -1;
    int m_error = 0;
    bool m_owned = true;
    std::vector<Entry> m_entries;
};

} // namespace backup::engine
