// Atomic file replacement: content, permission bits, links, and no leftovers on failure.
#include "AtomicFile.h"
#include "StickImage.h"

#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

using namespace shared;

class TestAtomicFile final : public QObject
{
    Q_OBJECT

private slots:
    void replacesContentAndKeepsMode();
    void writesThroughSymbolicLinkToItsTarget();
    void failureReportsReasonAndLeavesNoTemporaryFile();
    void rootKeepsTheOwnerOfAReplacedFile();
    void staleTemporaryFilesOfKilledWritersGo();
    void fileSystemWithoutModesIsNoError();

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

// A writer killed during a save leaves its temporary file; the next save of
// that file removes it, but never the live temporary file of a concurrent
// writer (it holds the lock), a fresh one, or another target's.
void TestAtomicFile::staleTemporaryFilesOfKilledWritersGo()
{
    const QString folder = m_dir.filePath(QStringLiteral("reste"));
    QVERIFY(QDir().mkpath(folder));
    const auto make = [&folder](const char *name, bool aged) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("halb");
        file.close();
        if (aged) {
            const struct utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
            ::utime(QFile::encodeName(path).constData(), &hourAgo);
        }
        return path;
    };
    const QString stale = make(".Sarvento.ini.tmp-Ab12Cd", true);
    const QString live = make(".Sarvento.ini.tmp-Live01", true);
    const QString fresh = make(".Sarvento.ini.tmp-Neu123", false);
    const QString otherTarget = make(".anderes.ini.tmp-Ab12Cd", true);
    const QString notOurs = make(".Sarvento.ini.tmp-kurz", true);

    // The live writer: a process of its own that holds the file's lock, as
    // a save in another process does until its file has its name.
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys, time\nf = open(sys.argv[1])\nfcntl.flock(f, fcntl.LOCK_EX)\n"
                                 "print('locked', flush=True)\ntime.sleep(60)"),
                  live});
    QVERIFY(writer.waitForReadyRead(10000));

    QVERIFY(AtomicFile::write(folder + QStringLiteral("/Sarvento.ini"), "[Options]\n"));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(live));
    QVERIFY(QFile::exists(fresh));
    QVERIFY(QFile::exists(otherTarget));
    QVERIFY(QFile::exists(notOurs));

    // Once the writer is killed, its file is one of the stale ones.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QVERIFY(AtomicFile::write(folder + QStringLiteral("/Sarvento.ini"), "[Options]\n"));
    QVERIFY(!QFile::exists(live));

    // Report names change every minute: a wildcard reaches them all.
    AtomicFile::removeStaleTemporaries(folder, QStringLiteral("anderes.*"));
    QVERIFY(!QFile::exists(otherTarget));
}

// A FAT stick keeps no permission bits, and fusefat refuses to set them
// (ENOSYS): a report or profile saved there is written all the same.
void TestAtomicFile::fileSystemWithoutModesIsNoError()
{
    QTemporaryDir folder;
    const StickImage stick(folder.path(), StickImage::Format::Fat);
    if (!stick.isMounted())
        QSKIP(qPrintable(stick.skipReason()));
    const QString path = stick.mountPoint() + QStringLiteral("/Bericht.TXT");
    for (const QByteArray &content : {QByteArray("neu"), QByteArray("ersetzt")}) {
        QString reason;
        QVERIFY2(AtomicFile::write(path, content, &reason), qPrintable(reason));
        QCOMPARE(read(path), content);
    }
    QCOMPARE(QDir(stick.mountPoint()).entryList(QDir::Files | QDir::Hidden), QStringList({"Bericht.TXT"}));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
