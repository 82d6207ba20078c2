// Helpers of the fuzz targets: the input as a file, a Qt application object, and a check that cannot be skipped.
#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// The input as a file in memory, named through /proc: readers that take a
// path see exactly these bytes, and nothing touches the disk.
class MemoryFile final
{
public:
    MemoryFile() : m_fd(::memfd_create("fuzz-input", MFD_CLOEXEC)) {}
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    QString path(const uint8_t *data, size_t size) const
    {
        if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, data, size, 0) != ssize_t(size))
            std::abort();
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }

private:
    int m_fd;
};

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A fixed "now", so that an input always plans the same runs.
class FuzzClock final : public shared::Clock
{
public:
    shared::DateTime now() const override { return shared::DateTime::encode(2024, 5, 17, 8, 5); }
    qint64 currentMSecsSinceEpoch() const override { return 1715925900000; }
};

// Readers format numbers and dates through Qt: an application object and
// the German locale, as in the programs.
inline void startQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        ::setenv("TZ", "Europe/Berlin", 1);
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

// A property every input must keep; a violation is a finding like a crash.
#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: violated: %s\n", __FILE__, __LINE__, #condition);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
