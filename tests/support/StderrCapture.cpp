/*
 * Swaps descriptor 2 for a temporary file while keeping a duplicate of the old one, and swaps it
 * back in the destructor.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    // Without the file nothing is redirected, m_savedDescriptor stays -1, and the destructor
    // restores nothing.
    if (!m_file.open())
        return;
    m_savedDescriptor = ::dup(STDERR_FILENO);
    ::dup2(m_file.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    if (m_savedDescriptor < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_savedDescriptor, STDERR_FILENO);
    ::close(m_savedDescriptor);
}

QByteArray StderrCapture::text()
{
    std::fflush(stderr);
    QFile reader(m_file.fileName());
    return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
}
