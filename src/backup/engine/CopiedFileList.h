// The paths of a run's copied files, in the order they were copied, kept in an anonymous temporary file instead of memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A first copy of a large tree lists every file; held in memory that list
// would cost more than the selection itself. The paths go to a file without
// a name in the temporary folder (TMPDIR, else /tmp) that disappears with the
// process, and are read back once when the report is made.
//
// Nothing is lost when the file cannot be made or written (a full or
// read-only temporary folder): from the first failure on, the paths stay in
// memory and errorText() says why, so that the run can report it. Entries
// are one line of valid text each, as NativePath::display() makes them.
// Used by one thread at a time.
class CopiedFileList final
{
public:
    CopiedFileList();
    // The temporary folder `folder` instead of the user's (tests).
    explicit CopiedFileList(QString folder);
    ~CopiedFileList();
    CopiedFileList(const CopiedFileList &) = delete;
    CopiedFileList &operator=(const CopiedFileList &) = delete;

    void append(const QString &path);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // Every path appended, in order; the list is empty afterwards. When the
    // file cannot be read back, errorText() says so and the paths read so
    // far are returned.
    QStringList takeAll();

    // Why a path was not kept in the file or could not be read back, in
    // German; empty while everything went as planned.
    const QString &errorText() const { return m_error; }

private:
    bool open();
    bool flush();
    void fail(const QString &what, int error);
    void readBack(QStringList &paths);
    void readFailed(int error);

    QString m_folder;
    int m_fd = -1;
    QByteArray m_buffer;      // records not yet written
    qint64 m_written = 0;     // bytes of whole records in the file
    qsizetype m_count = 0;
    bool m_inMemory = false;  // the file failed: new paths stay in m_kept
    QStringList m_kept;
    QString m_error;
};
