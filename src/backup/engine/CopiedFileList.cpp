#include "CopiedFileList.h"

#include "SystemError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Records are gathered up to this size before one write.
constexpr qsizetype BufferBytes = 64 * 1024;
// Each record: the length of its UTF-8 text, then the text.
using RecordLength = std::uint32_t;

// An unnamed file in `folder`, or -1 (errno set). A file system without
// O_TMPFILE gets a named file that is removed at once.
int createUnnamed(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS))
        return fd;
    QByteArray pattern = folder + "/sarvento-copied-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

bool writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(size), offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= done;
        offset += done;
    }
    return true;
}

// Appends the whole records at the start of `bytes` to `paths`; returns the bytes they take.
qsizetype takeRecords(QByteArrayView bytes, QStringList &paths)
{
    qsizetype at = 0;
    RecordLength length;
    while (at + qsizetype(sizeof length) <= bytes.size()) {
        std::memcpy(&length, bytes.data() + at, sizeof length);
        if (at + qsizetype(sizeof length) + qsizetype(length) > bytes.size())
            break;
        at += sizeof length;
        paths.append(QString::fromUtf8(bytes.sliced(at, qsizetype(length))));
        at += qsizetype(length);
    }
    return at;
}

} // namespace

// TMPDIR as given: QDir::tempPath() makes a missing folder an empty path,
// which would leave the error message without the folder it is about.
CopiedFileList::CopiedFileList()
    : CopiedFileList(qEnvironmentVariableIsEmpty("TMPDIR") ? QStringLiteral("/tmp") : qEnvironmentVariable("TMPDIR"))
{
}

CopiedFileList::CopiedFileList(QString folder) : m_folder(std::move(folder))
{
}

CopiedFileList::~CopiedFileList()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CopiedFileList::append(const QString &path)
{
    ++m_count;
    if (m_inMemory || (m_fd < 0 && !open())) {
        m_kept.append(path);
        return;
    }
    const QByteArray text = path.toUtf8();
    const RecordLength length = RecordLength(text.size());
    m_buffer.append(reinterpret_cast<const char *>(&length), sizeof length);
    m_buffer.append(text);
    if (m_buffer.size() >= BufferBytes)
        flush();
}

bool CopiedFileList::open()
{
    m_fd = createUnnamed(QFile::encodeName(m_folder));
    if (m_fd < 0)
        fail(QStringLiteral("kann dort nicht angelegt werden"), errno);
    return m_fd >= 0;
}

// On a failed write the records in the buffer go back to memory; the file
// keeps only whole records written before (m_written).
bool CopiedFileList::flush()
{
    if (m_buffer.isEmpty())
        return true;
    if (writeAll(m_fd, m_buffer.constData(), m_buffer.size(), m_written)) {
        m_written += m_buffer.size();
        m_buffer.resize(0); // keeps its capacity for the next records
        return true;
    }
    const int error = errno;
    QStringList buffered;
    takeRecords(m_buffer, buffered);
    m_buffer.clear();
    m_kept = buffered + m_kept;
    fail(QStringLiteral("kann dort nicht geschrieben werden"), error);
    return false;
}

void CopiedFileList::fail(const QString &what, int error)
{
    m_inMemory = true;
    if (m_error.isEmpty())
        m_error = QStringLiteral("Die Liste der gesicherten Dateien sollte in einer temporären Datei in \"%1\" "
                                 "stehen, die Datei %2: %3. Die Liste wurde im Arbeitsspeicher gehalten.")
                      .arg(m_folder, what, SystemErrorText(error));
}

QStringList CopiedFileList::takeAll()
{
    QStringList paths;
    if (m_fd >= 0) {
        if (!m_inMemory)
            flush();
        readBack(paths);
        ::close(m_fd);
        m_fd = -1;
    }
    paths.append(std::move(m_kept));
    m_kept.clear();
    m_buffer.clear();
    m_written = 0;
    m_count = 0;
    m_inMemory = false;
    return paths;
}

void CopiedFileList::readBack(QStringList &paths)
{
    paths.reserve(m_count);
    QByteArray chunk;
    qint64 offset = 0;
    while (offset < m_written) {
        // A record never spans two reads: each read starts at a record.
        chunk.resize(qsizetype(std::min<qint64>(std::max<qint64>(BufferBytes, chunk.size()), m_written - offset)));
        ssize_t got;
        do
            got = ::pread(m_fd, chunk.data(), size_t(chunk.size()), offset);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            readFailed(got < 0 ? errno : EIO);
            return;
        }
        const qsizetype at = takeRecords(QByteArrayView(chunk).first(got), paths);
        if (at == 0 && got == m_written - offset) { // a record beyond the end: the file was changed
            readFailed(EIO);
            return;
        }
        if (at == 0) // one record longer than the chunk: read it whole next time
            chunk.resize(chunk.size() * 2);
        offset += at;
    }
}

void CopiedFileList::readFailed(int error)
{
    m_error = QStringLiteral("Die Liste der gesicherten Dateien konnte nicht aus ihrer temporären Datei in "
                             "\"%1\" gelesen werden: %2. Der Bericht nennt nicht alle gesicherten Dateien.")
                  .arg(m_folder, SystemErrorText(error));
}
