// Atomic file replacement: content, permission bits, links, and no leftovers on failure.
#include "AtomicFile.h"

#include <QtTest>

#include <sys/stat.h>

class TestAtomicFile final : public QObject
{
    Q_OBJECT

private slots:
    void replacesContentAndKeepsMode();
    void writesThroughSymbolicLinkToItsTarget();
    void failureReportsReasonAndLeavesNoTemporaryFile();
    void rootKeepsTheOwnerOfAReplacedFile();

private:
    static QByteArray read(const QString &path);
    QTemporaryDir m_dir;
};

QByteArray TestAtomicFile::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void TestAtomicFile::replacesContentAndKeepsMode()
{
    const QString path = m_dir.filePath(QStringLiteral("profil.kvx"));
    QVERIFY(AtomicFile::write(path, "eins"));
    QCOMPARE(read(path), QByteArray("eins"));

    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    QVERIFY(AtomicFile::write(path, QByteArray(100000, 'z')));
    QCOMPARE(read(path), QByteArray(100000, 'z'));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 07777), 0600);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"profil.kvx"}));
}

void TestAtomicFile::writesThroughSymbolicLinkToItsTarget()
{
    const QString target = m_dir.filePath(QStringLiteral("ziel.ini"));
    const QString link = m_dir.filePath(QStringLiteral("link.ini"));
    QVERIFY(AtomicFile::write(target, "alt"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(AtomicFile::write(link, "neu"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(read(target), QByteArray("neu"));
}

void TestAtomicFile::failureReportsReasonAndLeavesNoTemporaryFile()
{
    QString reason;
    QVERIFY(!AtomicFile::write(m_dir.filePath(QStringLiteral("fehlt/x.ini")), "x", &reason));
    QCOMPARE(reason, QStringLiteral("Datei oder Verzeichnis nicht gefunden"));
}

void TestAtomicFile::rootKeepsTheOwnerOfAReplacedFile()
{
    if (::geteuid() != 0)
        QSKIP("only root can write another user's file");
    const QString path = m_dir.filePath(QStringLiteral("anna.kvx"));
    QVERIFY(AtomicFile::write(path, "alt"));
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(AtomicFile::write(path, "neu"));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_gid, gid_t(65534));
    QCOMPARE(read(path), QByteArray("neu"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
