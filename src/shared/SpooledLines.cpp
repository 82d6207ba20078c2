#include "SpooledLines.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace shared {

namespace {

using Length = quint32;

// Takes the stored stream in pieces of any size (file blocks, then what
// waits in memory) and hands out each complete line.
class RecordReader final
{
public:
    explicit RecordReader(const std::function<void(const QString &)> &visit) : m_visit(visit) {}

    void feed(QByteArrayView data)
    {
        m_carry.append(data);
        qsizetype at = 0;
        while (m_carry.size() - at >= qsizetype(sizeof(Length))) {
            Length length;
            std::memcpy(&length, m_carry.constData() + at, sizeof length);
            if (m_carry.size() - at - qsizetype(sizeof length) < qsizetype(length))
                break;
            m_visit(QString::fromUtf8(m_carry.constData() + at + sizeof length, qsizetype(length)));
            at += qsizetype(sizeof length) + qsizetype(length);
        }
        m_carry.remove(0, at);
    }

private:
    const std::function<void(const QString &)> &m_visit;
    QByteArray m_carry; // the start of a line whose end comes with the next piece
};

} // namespace

SpooledLines::SpooledLines(std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        append(line);
}

SpooledLines::~SpooledLines()
{
    clear();
}

SpooledLines::SpooledLines(const SpooledLines &other)
{
    other.forEach([this](const QString &line) { append(line); });
}

SpooledLines &SpooledLines::operator=(const SpooledLines &other)
{
    if (this != &other) {
        SpooledLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SpooledLines::SpooledLines(SpooledLines &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_fileFailed(std::exchange(other.m_fileFailed, false))
    , m_fileBytes(std::exchange(other.m_fileBytes, 0))
    , m_pending(std::exchange(other.m_pending, {}))
    , m_count(std::exchange(other.m_count, 0))
{
}

SpooledLines &SpooledLines::operator=(SpooledLines &&other) noexcept
{
    if (this != &other) {
        clear();
        m_fd = std::exchange(other.m_fd, -1);
        m_fileFailed = std::exchange(other.m_fileFailed, false);
        m_fileBytes = std::exchange(other.m_fileBytes, 0);
        m_pending = std::exchange(other.m_pending, {});
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

void SpooledLines::clear()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileFailed = false;
    m_fileBytes = 0;
    m_pending = QByteArray();
    m_count = 0;
}

void SpooledLines::append(QStringView line)
{
    const QByteArray text = line.toUtf8();
    const Length length = Length(text.size());
    char head[sizeof length];
    std::memcpy(head, &length, sizeof length);
    m_pending.append(head, sizeof head).append(text);
    ++m_count;
    if (m_pending.size() >= BlockSize && !m_fileFailed)
        flushPending();
}

bool SpooledLines::openFile()
{
    // Empty when the folder named by TMPDIR does not exist.
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    if (folder.isEmpty())
        return false;
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        QByteArray pattern = folder + "/sarvento-lines-XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(pattern.constData());
    }
    return m_fd >= 0;
}

// Writes what waits in memory; what the file does not take stays there, and
// so do all later lines (the file then ends inside a line, which the next
// bytes in memory continue).
void SpooledLines::flushPending()
{
    if (m_fd < 0 && !openFile()) {
        m_fileFailed = true;
        return;
    }
    qsizetype written = 0;
    while (written < m_pending.size()) {
        const ssize_t n = ::pwrite(m_fd, m_pending.constData() + written, size_t(m_pending.size() - written),
                                   off_t(m_fileBytes + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_fileFailed = true;
            break;
        }
        written += n;
    }
    m_fileBytes += written;
    m_pending.remove(0, written);
}

void SpooledLines::forEach(const std::function<void(const QString &)> &visit) const
{
    RecordReader reader(visit);
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (qint64 offset = 0; offset < m_fileBytes;) {
        const ssize_t n = ::pread(m_fd, block.data(), size_t(std::min<qint64>(BlockSize, m_fileBytes - offset)),
                                  off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a failing disk: without the missing bytes the lines after them cannot be told apart
        reader.feed(QByteArrayView(block.constData(), n));
        offset += n;
    }
    reader.feed(m_pending);
}

QStringList SpooledLines::toList() const
{
    QStringList lines;
    lines.reserve(m_count);
    forEach([&lines](const QString &line) { lines.append(line); });
    return lines;
}

QString SpooledLines::join(QChar separator) const
{
    QString text;
    bool first = true;
    forEach([&](const QString &line) {
        if (!first)
            text += separator;
        text += line;
        first = false;
    });
    return text;
}

} // namespace shared
