// Captures everything the process writes to stderr (file descriptor 2) while the object lives.
#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Usage:
//   StderrCapture capture;
//   WriteDebugLog(llError, "x");
//   QCOMPARE(capture.text(), "tst_x [ERROR] x\n");
// Works for C stdio, std::cerr and qWarning alike, since it redirects the
// descriptor itself. Not nestable.
class StderrCapture final
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // What was written so far.
    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_savedDescriptor = -1;
};
