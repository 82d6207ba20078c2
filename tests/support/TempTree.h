// A temporary folder tree for tests: files with given contents and times, removed at the end.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// Usage:
//   TempTree tree;
//   QVERIFY(tree.isValid());
//   tree.writeFile("Daten/a.txt", "abc", QDateTime(QDate(2024, 5, 17), QTime(8, 5)));
//   QCOMPARE(tree.readFile("Daten/a.txt"), "abc");
// Relative paths are below path(); missing parent folders are created.
class TempTree final
{
public:
    TempTree();

    bool isValid() const { return m_dir.isValid(); }
    // Absolute path of the root, without trailing "/".
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relativePath) const;

    // Writes the file (and its folders); with a valid `modified` the file's
    // modification time is set to it. Returns the absolute path.
    QString writeFile(const QString &relativePath, const QByteArray &contents,
                      const QDateTime &modified = QDateTime());
    QString makeFolder(const QString &relativePath);
    // The contents, or an empty array when the file cannot be read.
    QByteArray readFile(const QString &relativePath) const;
    bool exists(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
};

// Sets the immutable attribute (chattr +i) for as long as the object lives.
// Root ignores permission bits but not this flag, so a test can make a file
// or folder truly unwritable. Not every file system supports it: check
// isSet() and QSKIP otherwise.
class ImmutableFlag final
{
public:
    explicit ImmutableFlag(const QString &path);
    ~ImmutableFlag();
    ImmutableFlag(const ImmutableFlag &) = delete;
    ImmutableFlag &operator=(const ImmutableFlag &) = delete;

    bool isSet() const { return m_set; }

private:
    QString m_path;
    bool m_set = false;
};
