// The drive test: which mount point a destination needs, and whether it is there.
#include "DestinationDrive.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/mount.h>

using namespace backup::engine;
using namespace platform;

namespace {

// A mountinfo line as the kernel writes it, for the mount point `point`
// (already escaped as the kernel escapes it).
QByteArray mountInfoLine(int id, const QByteArray &point, const QByteArray &type = "ext4")
{
    // Fields in order: mount id, parent id 1, device 0:id, root "/", the mount point, options, the
    // optional field shared:1, the " - " separator, file system type, source and super options.
    // For example mountInfoLine(30, "/media/usb0") gives "30 1 0:30 / /media/usb0 rw,relatime
    // shared:1 - ext4 /dev/sdx30 rw". The id also makes the device number and the device name, so
    // distinct ids give distinct devices.
    return QByteArray::number(id) + " 1 0:" + QByteArray::number(id) + " / " + point
        + " rw,relatime shared:1 - " + type + " /dev/sdx" + QByteArray::number(id) + " rw\n";
}

QByteArray mountInfoTable(const QList<QByteArray> &points)
{
    // The root mount always comes first, with id 21. The given points follow from id 30 upward:
    // {"/media/usb0"} adds one line with id 30, and an empty list leaves only the root line.
    QByteArray table = mountInfoLine(21, "/");
    int id = 30;
    for (const QByteArray &point : points)
        table += mountInfoLine(id++, point);
    return table;
}

} // namespace

// Each slot writes its own fstab and mountinfo into a temporary tree and hands both file paths to
// DestinationDrive, so no row depends on the machine's real tables except realMountComesAndGoes.
class TestDestinationDrive final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void driveOf_data();
    void driveOf();
    void test_data();
    void test();
    void shares_data();
    void shares();
    void linkOntoUnpluggedDisk();
    void realMountComesAndGoes();

private:
    // Writes both tables to fixed names below tables/ and passes mountinfo first, fstab second. A
    // second call in the same row overwrites the same two files.
    DestinationDrive driveWith(const QByteArray &fstab, const QByteArray &mountInfo);

    // Held by pointer so that init can replace it. Replacing it destroys the previous tree.
    std::unique_ptr<TempTree> m_tree;
};

void TestDestinationDrive::init()
{
    // QTest runs init before each run of a test function, so every data row starts with an empty
    // tree.
    m_tree = std::make_unique<TempTree>();
    // Stops the row at once if the temporary tree could not be made, before any file is written
    // into it.
    QVERIFY(m_tree->isValid());
}

DestinationDrive TestDestinationDrive::driveWith(const QByteArray &fstab, const QByteArray &mountInfo)
{
    return DestinationDrive(m_tree->writeFile(QStringLiteral("tables/mountinfo"), mountInfo),
                            m_tree->writeFile(QStringLiteral("tables/fstab"), fstab));
}

void TestDestinationDrive::driveOf_data()
{
    QTest::addColumn<QByteArray>("fstab");
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected");

    // noFstab has only the root line, so in rows that add nothing to it, "/" is the only fstab
    // point. rootOnly lists only "/" as mounted.
    const QByteArray noFstab = "/dev/sda1 / ext4 defaults 0 1\n";
    const QByteArray rootOnly = mountInfoTable({});

    // /media/USER/NAME counts as a drive three levels deep although neither table lists it.
    QTest::newRow("removable disk below /media/USER")
        << noFstab << rootOnly << "/media/anna/STICK/Sicherung/" << "/media/anna/STICK";
    QTest::newRow("the mount folder itself")
        << noFstab << rootOnly << "/media/anna/STICK" << "/media/anna/STICK";
    QTest::newRow("removable disk below /run/media/USER")
        << noFstab << rootOnly << "/run/media/anna/STICK/x" << "/run/media/anna/STICK";
    QTest::newRow("/mnt/NAME")
        << noFstab << rootOnly << "/mnt/backup/Woche" << "/mnt/backup";
    // A disk directly at /media/usb0 is its own drive only because mountinfo lists it there.
    QTest::newRow("disk mounted directly as /media/NAME")
        << noFstab << mountInfoTable({"/media/usb0"}) << "/media/usb0/Sicherung" << "/media/usb0";
    // Two levels below /media is not a drive without a mount entry, so "/" is expected.
    QTest::newRow("/media/USER alone is on the system disk")
        << noFstab << rootOnly << "/media/anna" << "/";
    QTest::newRow("home folder is on the system disk")
        << noFstab << rootOnly << "/home/anna/Sicherung/" << "/";
    QTest::newRow("fstab mount point")
        << noFstab + "UUID=1234 /srv/extern ext4 noauto,user 0 0\n" << rootOnly
        << "/srv/extern/Daten/" << "/srv/extern";
    // Both /srv and /srv/extern contain the path, and the longer match is chosen.
    QTest::newRow("deepest fstab mount point wins")
        << noFstab + "/dev/sdb1 /srv ext4 defaults 0 2\n/dev/sdc1 /srv/extern ext4 noauto 0 0\n"
        << rootOnly << "/srv/extern/Daten" << "/srv/extern";
    // "/srv" is a text prefix of "/srvdaten" but not a whole folder name in it, so no fstab point
    // matches.
    QTest::newRow("fstab point must be a whole folder name")
        << noFstab + "/dev/sdb1 /srv ext4 defaults 0 2\n" << rootOnly << "/srvdaten/x" << "/";
    QTest::newRow("fstab point below /mnt/NAME is deeper")
        << noFstab + "/dev/sdb1 /mnt/backup/tief ext4 noauto 0 0\n" << rootOnly
        << "/mnt/backup/tief/x" << "/mnt/backup/tief";
    // \040 is the octal escape fstab uses for a blank. The drive comes back with a real blank.
    QTest::newRow("escaped blank in fstab")
        << noFstab + "LABEL=Platte /srv/Externe\\040Platte ext4 noauto 0 0\n" << rootOnly
        << "/srv/Externe Platte/Sicherung" << "/srv/Externe Platte";
    // The commented line and the "none" mount point of swap add no mount point, so /srv/alt is not
    // a drive.
    QTest::newRow("comments, swap and none are no folders")
        << noFstab + "# /dev/sdb1 /srv/alt ext4 defaults 0 0\n/dev/sda2 none swap sw 0 0\n" << rootOnly
        << "/srv/alt/x" << "/";
    // Resolving the dots: STICK/.. gives /media/anna, the next .. gives /media and the third gives
    // /. What is left is /home/anna, which lies on "/", not on the stick.
    QTest::newRow("dot-dot is resolved before the rules")
        << noFstab << rootOnly << "/media/anna/STICK/../../../home/anna" << "/";
    // Relative and empty destinations give an empty string, not "/".
    QTest::newRow("relative path has no drive")
        << noFstab << rootOnly << "Sicherung/Woche" << "";
    QTest::newRow("empty text has no drive")
        << noFstab << rootOnly << "" << "";
}

void TestDestinationDrive::driveOf()
{
    QFETCH(QByteArray, fstab);
    QFETCH(QByteArray, mountInfo);
    QFETCH(QString, destination);
    QFETCH(QString, expected);

    QCOMPARE(driveWith(fstab, mountInfo).driveOf(destination), expected);
}

void TestDestinationDrive::test_data()
{
    QTest::addColumn<bool>("listedInFstab");
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("expectedOk");

    QTest::newRow("mounted disk") << true << true << true << true;
    QTest::newRow("unplugged: empty mount folder stays") << true << false << true << false;
    QTest::newRow("unplugged: mount folder gone") << true << false << false << false;
    // A mountinfo entry alone is not enough: the mount folder must also exist.
    QTest::newRow("listed as mounted but not enterable") << true << true << false << false;
    // A destination with no fstab point lies on "/" and passes without any mount entry.
    QTest::newRow("plain folder on the system disk") << false << false << true << true;
}

void TestDestinationDrive::test()
{
    QFETCH(bool, listedInFstab);
    QFETCH(bool, mounted);
    QFETCH(bool, folderExists);
    QFETCH(bool, expectedOk);

    const QString disk = m_tree->filePath(QStringLiteral("Externe Platte"));
    // The folder is made only for rows that want it. In the unplugged rows it stands for a mount
    // folder left behind empty, or for no folder at all.
    if (folderExists)
        m_tree->makeFolder(QStringLiteral("Externe Platte"));
    // The tree path may contain a blank, so it is escaped as \040 for both tables, the way the
    // kernel and fstab write it.
    QByteArray escapedDisk = QFile::encodeName(disk).replace(" ", "\\040");
    const QByteArray fstab = listedInFstab ? "LABEL=x " + escapedDisk + " ext4 noauto 0 0\n" : QByteArray();
    const QByteArray mountInfo = mounted ? mountInfoTable({escapedDisk}) : mountInfoTable({});

    // The destination lies below the disk folder and ends with a slash, so the drive has to be
    // found from a parent of the destination.
    const DriveTestResult result = driveWith(fstab, mountInfo).test(disk + QStringLiteral("/Sicherung/"));

    QCOMPARE(result.ok, expectedOk);
    // The drive is the disk only when fstab lists it. Otherwise it falls back to "/".
    QCOMPARE(result.drive, listedInFstab ? disk : QStringLiteral("/"));
    // text() is checked in every row, ok or not, and always gives the same sentence naming the
    // drive.
    QCOMPARE(result.text(), QStringLiteral("Das Ziellaufwerk %1 ist nicht vorhanden.").arg(result.drive));
}

void TestDestinationDrive::shares_data()
{
    // An empty mountedAs adds no mount line for the row.
    QTest::addColumn<QString>("mountedAs");    // file system type of the mount in the table; empty: not mounted
    QTest::addColumn<QString>("mountPoint");   // relative to the tree
    QTest::addColumn<QString>("destination");  // relative to the tree
    QTest::addColumn<QString>("expectedDrive"); // relative to the tree
    QTest::addColumn<bool>("shareFolderExists");
    QTest::addColumn<bool>("expectedOk");

    // This share folder lies one level below the run/gvfs mount point.
    const QString share = u"run/gvfs/smb-share:server=nas,share=daten"_qs;
    // For gvfs the drive is the share folder below the gvfs mount, not the mount point itself. It
    // is only ok when the gvfs mount is listed and the share folder exists.
    QTest::newRow("gvfs share mounted")
        << u"fuse.gvfsd-fuse"_qs << u"run/gvfs"_qs << share + u"/Sicherung/"_qs << share << true << true;
    QTest::newRow("gvfs running, share not mounted")
        << u"fuse.gvfsd-fuse"_qs << u"run/gvfs"_qs << share + u"/Sicherung/"_qs << share << false << false;
    // The share folder exists but no gvfs mount is listed, so the row fails.
    QTest::newRow("gvfs not running, stale folders left")
        << QString() << u"run/gvfs"_qs << share + u"/Sicherung/"_qs << share << true << false;
    // For sshfs, cifs and nfs4 the drive is the mount point that holds the path.
    QTest::newRow("sshfs mount holds the path")
        << u"fuse.sshfs"_qs << u"home/fern"_qs << u"home/fern/Sicherung/"_qs << u"home/fern"_qs << true << true;
    QTest::newRow("cifs mount holds the path")
        << u"cifs"_qs << u"srv/nas"_qs << u"srv/nas/a/b"_qs << u"srv/nas"_qs << true << true;
    QTest::newRow("nfs4 mount holds the path")
        << u"nfs4"_qs << u"srv/nfs"_qs << u"srv/nfs/x"_qs << u"srv/nfs"_qs << true << true;
}

void TestDestinationDrive::shares()
{
    QFETCH(QString, mountedAs);
    QFETCH(QString, mountPoint);
    QFETCH(QString, destination);
    QFETCH(QString, expectedDrive);
    QFETCH(bool, shareFolderExists);
    QFETCH(bool, expectedOk);

    // The mount point folder is made in every row. The share folder is made only when the row asks
    // for it.
    m_tree->makeFolder(mountPoint);
    if (shareFolderExists)
        m_tree->makeFolder(expectedDrive);
    QByteArray mountInfo = mountInfoTable({});
    if (!mountedAs.isEmpty())
        mountInfo += mountInfoLine(40, QFile::encodeName(m_tree->filePath(mountPoint)), mountedAs.toUtf8());
    const DestinationDrive drive(m_tree->writeFile(QStringLiteral("tables/mountinfo"), mountInfo),
                                 m_tree->writeFile(QStringLiteral("tables/fstab"), "/dev/sda1 / ext4 defaults 0 1\n"),
                                 m_tree->filePath(QStringLiteral("run")));

    const DriveTestResult result = drive.test(m_tree->filePath(destination));

    QCOMPARE(result.drive, m_tree->filePath(expectedDrive));
    QCOMPARE(result.ok, expectedOk);
}

void TestDestinationDrive::linkOntoUnpluggedDisk()
{
    // A link in the home folder points into the disk's mount folder. With the
    // disk unplugged the link dangles; writing through it must still fail the
    // test instead of landing on the system disk.
    const QString disk = m_tree->filePath(QStringLiteral("disk"));
    const QString link = m_tree->filePath(QStringLiteral("home/Sicherung"));
    m_tree->makeFolder(QStringLiteral("home"));
    // The link points to disk/Ziel, which never exists here, so the link dangles from the start.
    QVERIFY(QFile::link(disk + QStringLiteral("/Ziel"), link));
    const QByteArray fstab = "LABEL=x " + QFile::encodeName(disk) + " ext4 noauto 0 0\n";
    // Mountinfo lists only "/", so the disk named in fstab is unplugged.
    const DestinationDrive drive = driveWith(fstab, mountInfoTable({}));

    const DriveTestResult result = drive.test(link + QStringLiteral("/Woche/"));

    // The drive is found through the link's target, not through the home folder where the link
    // itself lies.
    QCOMPARE(result.drive, disk);
    QVERIFY(!result.ok);
    const MessageRequest box = result.message();
    QCOMPARE(box.heading, QStringLiteral("Ziellaufwerk nicht vorhanden"));
    QCOMPARE(box.text, QStringLiteral("Das Ziellaufwerk %1 ist nicht vorhanden.").arg(disk));
    QCOMPARE(box.kind, MessageKind::Error);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    // ReturnCode is a class constant, checked here as 3.
    QCOMPARE(DriveTestResult::ReturnCode, 3);
}

void TestDestinationDrive::realMountComesAndGoes()
{
    // The kernel's own mount table: a tmpfs mounted on a folder whose name
    // has a blank (the kernel escapes it in mountinfo).
    const QString disk = m_tree->makeFolder(QStringLiteral("Externe Platte"));
    const QByteArray fstab = "LABEL=x " + QFile::encodeName(disk).replace(" ", "\\040") + " ext4 noauto 0 0\n";
    // Reads the kernel's live mount table for this process instead of a written file.
    const DestinationDrive drive(QStringLiteral("/proc/self/mountinfo"),
                                 m_tree->writeFile(QStringLiteral("fstab"), fstab));
    const QString destination = disk + QStringLiteral("/Sicherung/");

    // The folder exists but nothing is mounted on it yet, so the test must fail, as in the "empty
    // mount folder stays" row.
    QVERIFY(!drive.test(destination).ok);
    // Without the needed rights the mount fails and QSKIP ends the function as skipped.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("mounting a tmpfs needs root rights and mount permission");
    const DriveTestResult whileMounted = drive.test(destination);
    ::umount(QFile::encodeName(disk).constData());
    // Both results are taken and the disk is unmounted before any check runs. A failing QVERIFY
    // returns at once and would otherwise leave the tmpfs mounted.
    const DriveTestResult afterUnmount = drive.test(destination);

    QVERIFY(whileMounted.ok);
    QCOMPARE(whileMounted.drive, disk);
    QVERIFY(!afterUnmount.ok);
}

QTEST_GUILESS_MAIN(TestDestinationDrive)
#include "tst_destinationdrive.moc"
