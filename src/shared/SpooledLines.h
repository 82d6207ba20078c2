// A list of text lines that lives in an unnamed temporary file, not in memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace shared {

// A run's list of copied files grows with the tree: one line per file, kept
// until the report is shown or saved. Held as QStrings it would be the
// largest thing in memory; here the lines go to an unnamed temporary file
// (O_TMPFILE in the temporary folder, gone with the process) in blocks of
// 64 KiB and are read back when asked for. Where no temporary file can be
// made or written (no such folder, a full disk), the lines stay in memory:
// a line is never lost. Each line is stored as its UTF-8 length and bytes,
// so a line may hold any character, a line break too.
class SpooledLines final
{
public:
    SpooledLines() = default;
    SpooledLines(std::initializer_list<QString> lines);
    ~SpooledLines();
    SpooledLines(const SpooledLines &other);
    SpooledLines &operator=(const SpooledLines &other);
    SpooledLines(SpooledLines &&other) noexcept;
    SpooledLines &operator=(SpooledLines &&other) noexcept;

    void append(QStringView line);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();

    // Every line in order; the file is read in blocks, one line at a time is text.
    void forEach(const std::function<void(const QString &)> &visit) const;
    QStringList toList() const;
    QString join(QChar separator) const;
    // Bytes of lines kept in the temporary file (the rest waits in memory).
    qint64 spooledBytes() const { return m_fileBytes; }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;

    void flushPending();
    bool openFile();

    int m_fd = -1;
    bool m_fileFailed = false; // no file could be made or written: everything stays in m_pending
    qint64 m_fileBytes = 0;
    QByteArray m_pending; // records not yet written to the file
    qsizetype m_count = 0;
};

} // namespace shared
