// The Sarvento program started for real, without a display: exit codes, files, stderr, settings left alone.
#include "BindMount.h"
#include "StickImage.h"
#include "SyscallFaults.h"
#include "TempTree.h"
#include "TmpfsMount.h"
#include "tst_logindmock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Sets the modification time of a file an hour back, as a file left by a process killed long ago.
void ageFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

struct Fixture
{
    TempTree tree;
    QString config = tree.makeFolder(u"config"_qs);
    QString dataFolder = tree.makeFolder(u"config/Sarvento"_qs);
    // The locks of the runs live here, never in the real runtime folder.
    QString runtime = [this] {
        const QString folder = tree.makeFolder(u"laufzeit"_qs);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }();
    QString home = tree.makeFolder(u"heim"_qs);
    // Added to the program's environment (the fault library, for instance).
    QProcessEnvironment extraEnvironment;

    // A profile backing up quelle/ into ziel/ with the given extra lines.
    QString writeProfile(const QString &relative, const QByteArray &extraOptions = {},
                         const QByteArray &extraSections = {})
    {
        const QByteArray text = "[Options]\nBackupDir=" + tree.filePath(u"ziel/"_qs).toUtf8() + "\n"
            + extraOptions + "[Info]\nLblLastDate=keine\nLblCount=7\n[Backup]\n0="
            + tree.filePath(u"quelle/"_qs).toUtf8() + "|*.*||Ja|\n" + extraSections;
        return tree.writeFile(relative, text);
    }

    // Starts the program without waiting for it.
    void start(QProcess &process, const QStringList &arguments, const QString &program = QStringLiteral(SARVENTO_BINARY))
    {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(tree.path());
        process.start(program, arguments);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_qs);
        env.remove(u"WAYLAND_DISPLAY"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        env.insert(u"XDG_CONFIG_HOME"_qs, config);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        env.insert(u"HOME"_qs, home);
        env.remove(u"XDG_STATE_HOME"_qs); // the run records go to the home folder
        env.insert(u"LANG"_qs, u"de_DE.UTF-8"_qs);
        env.remove(u"LC_ALL"_qs);
        env.remove(u"LANGUAGE"_qs);
        env.insert(extraEnvironment);
        return env;
    }

    static Result finish(QProcess &process)
    {
        Result result;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    Result run(const QStringList &arguments)
    {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }

    // Starts a run of `profile` and returns once it is inside its request for
    // a shutdown block, where the mocked logind holds it for `seconds` (the
    // first request only).
    void startHeldRun(QProcess &process, const QString &profile, int seconds)
    {
        const QString inside = tree.filePath(u"erste-laeuft"_qs);
        QVERIFY(logindMock().addMethod(u"org.freedesktop.login1.Manager"_qs, u"Inhibit"_qs, u"ssss"_qs, u"h"_qs,
                                       QStringLiteral("if not os.path.exists('%1'):\n"
                                                      "    open('%1', 'w').close()\n"
                                                      "    __import__('time').sleep(%2)\n")
                                               .arg(inside)
                                               .arg(seconds)
                                           + refusingInhibitCode(u"[]"_qs)));
        start(process, {u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(inside), 20000);
    }

    // The program started with one argument of raw bytes before the others.
    Result runWithRawArgument(const QByteArray &raw, const QStringList &arguments)
    {
        QProcess process;
        start(process,
              QStringList{u"-c"_qs,
                          u"import os, sys\nos.execv(sys.argv[1], [sys.argv[1], bytes.fromhex(sys.argv[2])] + sys.argv[3:])"_qs,
                          QStringLiteral(SARVENTO_BINARY), QString::fromLatin1(raw.toHex())}
                  + arguments,
              u"/usr/bin/python3"_qs);
        return finish(process);
    }

    QString copyOf(const QString &relativeSource) const
    {
        return tree.filePath(u"ziel/"_qs) + tree.filePath(relativeSource).mid(1);
    }

    // Replaces the destination of the profile written by writeProfile.
    void setDestination(const QString &relative, const QString &destination)
    {
        QByteArray text = tree.readFile(relative);
        text.replace(tree.filePath(u"ziel/"_qs).toUtf8(), destination.toUtf8());
        tree.writeFile(relative, text);
    }
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSarventoProgram final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"), "runs under scripts/with-test-dbus");
    }
    void init() { QVERIFY(logindMock().reset()); }

    void cleanRunExitsWithZeroAndLeavesTheSettingsAlone()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"quelle/unter/b.txt"_qs, "b");
        const QString profile = f.writeProfile(u"Woche.kvx"_qs, "CbxSaveProt=1\n");
        const QByteArray settings = "[Options]\nProfil=/anderes/Profil.kvx\nWorkDir=/x\n";
        f.tree.writeFile(u"config/Sarvento/Sarvento.ini"_qs, settings);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QCOMPARE(result.exitCode, 0);
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/unter/b.txt"_qs).mid(f.tree.path().size() + 1)), "b");
        QVERIFY(f.tree.readFile(u"Woche.kvx"_qs).contains("LblCount=8"));
        const QStringList reports = QDir(f.tree.filePath(u"ziel"_qs)).entryList({u"Sicherung *.TXT"_qs});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(f.tree.readFile(u"config/Sarvento/Sarvento.ini"_qs), settings);
        // The backup held a shutdown block while it ran.
        const QList<QVariantList> inhibits = logindMock().callsOf(u"Inhibit"_qs);
        QVERIFY(!inhibits.isEmpty());
        QCOMPARE(inhibits.first().value(2).toString(), u"Es wird eine Sicherung durchgeführt."_qs);
        QVERIFY(logindMock().callsOf(u"PowerOff"_qs).isEmpty());
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrContains");
        // cron mails stderr: a failed run says what failed there.
        QTest::newRow("failed copy") << u"failedCopy"_qs << 4 << u"Fehler: Sicherung mit Fehlern\n"_qs;
        QTest::newRow("missing source folder") << u"missingSource"_qs << 4 << u"Ungültige Quellverzeichnisse:\n"_qs;
        QTest::newRow("profile not found") << u"noProfile"_qs << 1 << u"Fehler: Profildatei nicht vorhanden"_qs;
        QTest::newRow("empty profile name") << u"emptyName"_qs << 1 << u"Nach \"/P:\" fehlt der Name"_qs;
        QTest::newRow("garbage profile") << u"garbage"_qs << 1 << u"enthält keine Sicherungseinträge"_qs;
        QTest::newRow("UTF-16 profile") << u"utf16"_qs << 1 << u"enthält keine Sicherungseinträge"_qs;

        QTest::newRow("destination drive missing") << u"noDrive"_qs << 3
                                                   << u"Das Ziellaufwerk /mnt/sarvento-fehlt ist nicht vorhanden."_qs;
        // The desktop's share folder exists only while the share is mounted;
        // a plain folder there must not take the backup instead.
        QTest::newRow("network share not mounted") << u"noShare"_qs << 3
                                                   << u"share=daten ist nicht vorhanden."_qs;
        QTest::newRow("invalid exclusion mask") << u"badMask"_qs << 4 << u"ist eine ungültige Maske"_qs;
        QTest::newRow("report file cannot be written") << u"badReport"_qs << 4 << u"kann nicht erstellt werden"_qs;
        // A destination that is no absolute path cannot run as it is written:
        // there is no drive to wait for, and the working folder is no place for it.
        QTest::newRow("relative destination") << u"relativeDestination"_qs << 1
                                              << u"Das Zielverzeichnis \"ziel/\" ist kein absoluter Pfad."_qs;
        // A bad block in the profile is no end of it: a run of the entries
        // before it would look like a whole backup.
        QTest::newRow("profile read error at the start") << u"readErrorAtStart"_qs << 1
                                                         << u"Fehler: Profildatei nicht lesbar"_qs;
        QTest::newRow("profile read error after the first entry") << u"readErrorAfterFirstEntry"_qs << 1
                                                                  << u"Fehler: Profildatei nicht lesbar"_qs;
    }
    void exitCodes()
    {
        QFETCH(QString, situation);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrContains);
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        QString profile = f.writeProfile(u"p.kvx"_qs);
        if (situation == u"failedCopy") // a folder where the copy should go
            f.tree.writeFile(f.copyOf(u"quelle/a.txt/x"_qs).mid(f.tree.path().size() + 1), "x");
        if (situation == u"missingSource")
            profile = f.writeProfile(u"p.kvx"_qs, {}, "1=" + f.tree.filePath(u"fehlt/"_qs).toUtf8() + "|*.*||Ja|\n");
        if (situation == u"noProfile")
            profile = f.tree.filePath(u"gibt-es-nicht.kvx"_qs);
        if (situation == u"emptyName")
            profile.clear();
        if (situation == u"garbage")
            f.tree.writeFile(u"p.kvx"_qs, QByteArray("\x7f""ELF\x02\x01\x01\0\0\0[Backup\n0=", 21) + QByteArray(300, '\xff'));
        if (situation == u"utf16") {
            const QString text = QString::fromUtf8(f.tree.readFile(u"p.kvx"_qs));
            f.tree.writeFile(u"p.kvx"_qs, QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        }

        if (situation == u"noDrive") {
            profile = f.writeProfile(u"p.kvx"_qs);
            QByteArray text = f.tree.readFile(u"p.kvx"_qs);
            text.replace(f.tree.filePath(u"ziel/"_qs).toUtf8(), "/mnt/sarvento-fehlt/ziel/");
            f.tree.writeFile(u"p.kvx"_qs, text);
        }
        if (situation == u"noShare") {
            const QString share = f.runtime + u"/gvfs/smb-share:server=nas,share=daten"_qs;
            QVERIFY(QDir().mkpath(share));
            QByteArray text = f.tree.readFile(u"p.kvx"_qs);
            text.replace(f.tree.filePath(u"ziel/"_qs).toUtf8(), share.toUtf8() + "/Sicherung/");
            f.tree.writeFile(u"p.kvx"_qs, text);
        }
        if (situation == u"badMask")
            profile = f.writeProfile(u"p.kvx"_qs, {}, "[Ignore]\n0=[\n");
        if (situation == u"badReport")
            profile = f.writeProfile(u"p.kvx"_qs,
                                     "CbxSaveProt=1\nRadProtDstPath=0\nRadProtUserPath=1\nCbxProtPath="
                                         + f.tree.filePath(u"kein-ordner"_qs).toUtf8() + "\n");

        if (situation == u"relativeDestination") {
            QByteArray text = f.tree.readFile(u"p.kvx"_qs);
            text.replace(f.tree.filePath(u"ziel/"_qs).toUtf8(), "ziel/");
            f.tree.writeFile(u"p.kvx"_qs, text);
        }
        const bool readError = situation.startsWith(u"readError"_qs);
        if (readError) {
            const QByteArray library = qgetenv("FAULTINJECT_LIBRARY");
            if (library.isEmpty())
                QSKIP("the fault-injection library is not built");
            f.tree.writeFile(u"quelle2/b.txt"_qs, "b");
            profile = f.writeProfile(u"p.kvx"_qs, {}, "1=" + f.tree.filePath(u"quelle2/"_qs).toUtf8() + "|*.*||Ja|\n");
            const qsizetype badBlock = situation == u"readErrorAtStart" ? 0 : f.tree.readFile(u"p.kvx"_qs).indexOf("1=");
            f.extraEnvironment.insert(u"LD_PRELOAD"_qs, QString::fromLocal8Bit(library));
            f.extraEnvironment.insert(u"FAULTINJECT_READ_EIO"_qs, profile);
            f.extraEnvironment.insert(u"FAULTINJECT_READ_EIO_AT"_qs, QString::number(badBlock));
        }
        const QByteArray profileBefore = f.tree.readFile(u"p.kvx"_qs);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(stderrContains), qPrintable(result.err));
        QVERIFY(!QFile::exists(f.tree.filePath(u"config/Sarvento/Sarvento.ini"_qs)));
        if (exitCode == 1) {
            // Nothing ran: no copy, no report, no folder "ziel" in the working folder, no count.
            QVERIFY(!QFile::exists(f.tree.filePath(u"ziel"_qs)));
            QCOMPARE(f.tree.readFile(u"p.kvx"_qs), profileBefore);
        }
    }

    // A destination typed with a doubled final slash that does not exist yet
    // is created and filled like the same folder with one slash; a date
    // suffix still makes a subfolder of it.
    void doubledFinalSlashOfANewDestination_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("without date") << QByteArray("CbxSaveProt=1\n");
        QTest::newRow("with date") << QByteArray("CbxSaveProt=1\nChkDate=1\n");
    }
    void doubledFinalSlashOfANewDestination()
    {
        QFETCH(QByteArray, options);
        Fixture f;
        f.tree.writeFile(u"quelle/unter/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, options);
        QByteArray text = f.tree.readFile(u"p.kvx"_qs);
        text.replace("ziel/\n", "neu/ziel//\n");
        f.tree.writeFile(u"p.kvx"_qs, text);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        QString folder = f.tree.filePath(u"neu/ziel"_qs);
        if (options.contains("ChkDate")) {
            const QStringList dated = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QCOMPARE(dated.size(), 1);
            folder += u'/' + dated.first();
        }
        QCOMPARE(QDir(folder).entryList({u"Sicherung *.TXT"_qs}).size(), 1);
        QFile copy(folder + f.tree.filePath(u"quelle/unter/a.txt"_qs));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
        QCOMPARE(copy.readAll(), QByteArray("a"));
    }

    // A FAT stick keeps no permission bits, and fusefat refuses to set them:
    // the report is saved there all the same, as the copies are.
    void reportOnAStickThatKeepsNoModes()
    {
        Fixture f;
        const StickImage stick(f.tree.path(), StickImage::Format::Fat);
        if (!stick.isMounted())
            QSKIP(qPrintable(stick.skipReason()));
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "CbxSaveProt=1\n");
        QByteArray text = f.tree.readFile(u"p.kvx"_qs);
        text.replace(f.tree.filePath(u"ziel/"_qs).toUtf8(), stick.mountPoint().toUtf8() + "/Sicherung/");
        f.tree.writeFile(u"p.kvx"_qs, text);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        QCOMPARE(result.exitCode, 0);
        const QDir folder(stick.mountPoint() + u"/Sicherung"_qs);
        QCOMPARE(folder.entryList({u"Sicherung *.TXT"_qs}).size(), 1);
        QCOMPARE(folder.entryList({u".*.tmp-*"_qs}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFile::exists(folder.path() + f.tree.filePath(u"quelle/a.txt"_qs)));
    }

    // A name with a line break or a tab is one line of the report and of
    // stderr, the character shown as "?": copied, failed, or a missing source folder.
    void namesWithLineBreaksStayOnOneLine()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/zwei\nZeilen.txt"_qs, "a");
        f.tree.writeFile(u"quelle/kaputt\r\nName.txt"_qs, "b");
        // A folder where its copy should go makes the copy of the second file fail.
        f.tree.writeFile(f.copyOf(u"quelle/kaputt\r\nName.txt/x"_qs).mid(f.tree.path().size() + 1), "x");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "CbxSaveProt=1\nChkProtForCopiedFiles=1\n",
                                               "1=" + f.tree.filePath(u"fehlt\tda/"_qs).toUtf8() + "|*.*||Ja|\n");

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QCOMPARE(result.exitCode, 4);
        const QStringList reports = QDir(f.tree.filePath(u"ziel"_qs)).entryList({u"Sicherung *.TXT"_qs});
        QCOMPARE(reports.size(), 1);
        const QByteArray bytes = f.tree.readFile(u"ziel/"_qs + reports.first());
        const QStringList reportLines = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                           (bytes.size() - 2) / 2)
                                            .split(u"\r\n"_qs);
        const QStringList stderrLines = result.err.split(u'\n');
        const QString copied = f.tree.filePath(u"quelle/zwei?Zeilen.txt"_qs);
        const QString failed = f.tree.filePath(u"quelle/kaputt??Name.txt"_qs) + u" - "_qs;
        const QString missing = f.tree.filePath(u"fehlt?da/"_qs);
        QVERIFY2(reportLines.contains(copied), qPrintable(reportLines.join(u'\n')));
        QVERIFY2(reportLines.contains(missing), qPrintable(reportLines.join(u'\n')));
        QVERIFY2(stderrLines.contains(missing), qPrintable(result.err));
        for (const QStringList &lines : {reportLines, stderrLines}) {
            QCOMPARE(lines.filter(failed).size(), 1);
            QVERIFY2(lines.filter(failed).first().startsWith(failed), qPrintable(lines.join(u'\n')));
            for (const QString &line : lines)
                QVERIFY2(!line.startsWith(u"Zeilen.txt"_qs) && !line.startsWith(u"Name.txt"_qs) && !line.contains(u'\r'),
                         qPrintable(line));
        }
    }

    void bareProfileNameAndRememberedProfile()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.writeProfile(u"config/Sarvento/Woche.kvx"_qs);
        QCOMPARE(f.run({u"/P:Woche.kvx"_qs, u"/S"_qs, u"/X"_qs}).exitCode, 0);
        QVERIFY(f.tree.readFile(u"config/Sarvento/Woche.kvx"_qs).contains("LblCount=8"));

        // Without /P: the profile remembered in the settings runs.
        const QString remembered = f.writeProfile(u"Zuletzt.kvx"_qs);
        f.tree.writeFile(u"config/Sarvento/Sarvento.ini"_qs, "[Options]\nProfil=" + remembered.toUtf8() + "\n");
        QCOMPARE(f.run({u"/s"_qs, u"/x"_qs}).exitCode, 0);
        QVERIFY(f.tree.readFile(u"Zuletzt.kvx"_qs).contains("LblCount=8"));
    }

    void noProfileNamedOrRemembered()
    {
        Fixture f;
        const Result result = f.run({u"/S"_qs, u"/X"_qs});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(u"kein zuletzt verwendetes Profil bekannt"_qs), qPrintable(result.err));
    }

    void profilePathThatIsNoUtf8()
    {
        Fixture f;
        const Result result =
            f.runWithRawArgument("/P:" + QFile::encodeName(f.tree.path()) + "/Woche\xe4.kvx", {u"/S"_qs, u"/X"_qs});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(u"ist kein gültiger UTF-8-Text"_qs), qPrintable(result.err));
    }

    // Deleting the destination first never reaches what the run must keep,
    // however the destination is written. Only temporary trees here.
    void deleteDestinationRefused_data()
    {
        QTest::addColumn<QString>("destination"); // relative to the tree, "@" for a link made to the target
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder holding the source") << u""_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("dots leading to it") << u"ziel/../"_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("link to it") << u"@"_qs << u"Es enthält das Quellverzeichnis"_qs;
        QTest::newRow("home folder") << u"heim/"_qs << u"persönlicher Ordner"_qs;
        QTest::newRow("data folder") << u"config/"_qs << u"Datenverzeichnis des Programms"_qs;
    }
    void deleteDestinationRefused()
    {
        QFETCH(QString, destination);
        QFETCH(QString, reason);
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"heim/brief.txt"_qs, "lieber");
        f.tree.writeFile(u"config/Sarvento/Sarvento.ini"_qs, "[Options]\n");
        QString target = f.tree.path() + u"/"_qs + destination;
        if (destination == u"@") {
            target = f.tree.filePath(u"verweis"_qs);
            QVERIFY(QFile::link(f.tree.path(), target));
        }
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkDeleteDestination=1\nBackupDir=" + target.toUtf8() + "\n");
        QByteArray text = f.tree.readFile(u"p.kvx"_qs);
        text.replace("BackupDir=" + f.tree.filePath(u"ziel/"_qs).toUtf8() + "\n", "");
        f.tree.writeFile(u"p.kvx"_qs, text);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});

        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains(u"darf nicht vor der Sicherung gelöscht werden"_qs), qPrintable(result.err));
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QCOMPARE(f.tree.readFile(u"quelle/a.txt"_qs), "a");
        QCOMPARE(f.tree.readFile(u"heim/brief.txt"_qs), "lieber");
        QVERIFY(f.tree.exists(u"config/Sarvento/Sarvento.ini"_qs));
        QCOMPARE(f.tree.readFile(u"p.kvx"_qs), text);
    }

    // Deleting the destination first never reaches into a mount inside it,
    // a bind mount of a folder of the same file system included: the mount
    // stays with an error line, the rest goes, the run copies.
    void deleteDestinationLeavesMountsAlone_data()
    {
        QTest::addColumn<bool>("sameFileSystem");
        QTest::newRow("bind mount of the same file system") << true;
        QTest::newRow("another file system") << false;
    }
    void deleteDestinationLeavesMountsAlone()
    {
        QFETCH(bool, sameFileSystem);
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"ziel/alt.txt"_qs, "alt");
        const QString mountPoint = f.tree.makeFolder(u"ziel/Eingehängt"_qs);
        TmpfsMount disk(u"1m"_qs);
        if (!sameFileSystem && !disk.isMounted())
            QSKIP("mounting a tmpfs needs root rights");
        const QString elsewhere = sameFileSystem ? f.tree.makeFolder(u"anderswo"_qs) : disk.path();
        QFile foreign(elsewhere + u"/fremd.txt"_qs);
        QVERIFY(foreign.open(QIODevice::WriteOnly) && foreign.write("fremd") == 5);
        foreign.close();
        const BindMount bound(elsewhere, mountPoint);
        if (!bound.isMounted())
            QSKIP("bind mounts need root rights");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkDeleteDestination=1\n");

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});

        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains(mountPoint + u" - Ein eingehängtes Dateisystem wird nicht gelöscht"_qs),
                 qPrintable(result.err));
        QCOMPARE(contentsOf(elsewhere + u"/fremd.txt"_qs), "fremd");
        QVERIFY(!f.tree.exists(u"ziel/alt.txt"_qs));
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/a.txt"_qs).mid(f.tree.path().size() + 1)), "a");
    }

    // What cannot be deleted before the run (an immutable file) is an error
    // line naming it; the run still copies.
    void deleteDestinationThatStaysIsAnError()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"ziel/alt.txt"_qs, "alt");
        const QString locked = f.tree.writeFile(u"ziel/Alt/gesperrt.txt"_qs, "g");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkDeleteDestination=1\n");
        Result result;
        {
            const ImmutableFlag flag(locked);
            if (!flag.isSet())
                QSKIP("the file system of the temporary folder has no immutable flag");
            result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        }

        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains(locked + u" - Die Operation ist nicht erlaubt"_qs), qPrintable(result.err));
        QCOMPARE(f.tree.readFile(u"ziel/Alt/gesperrt.txt"_qs), "g");
        QVERIFY(!f.tree.exists(u"ziel/alt.txt"_qs));
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/a.txt"_qs).mid(f.tree.path().size() + 1)), "a");
    }

    // A destination that cannot be created (below a read-only mount) is one
    // error line with the system's reason, not one "not found" per file.
    void destinationBelowAReadOnlyMount()
    {
        Fixture f;
        for (const QString &name : {u"quelle/a.txt"_qs, u"quelle/b.txt"_qs, u"quelle/unter/c.txt"_qs})
            f.tree.writeFile(name, "x");
        TmpfsMount disk(u"1m"_qs);
        if (!disk.isMounted() || !disk.makeReadOnly())
            QSKIP("mounting a tmpfs needs root rights");
        const QString destination = disk.filePath(u"Ziel/"_qs);
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        f.setDestination(u"p.kvx"_qs, destination);

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});

        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains(destination + u" - Das Dateisystem ist nur lesbar\n"_qs), qPrintable(result.err));
        QCOMPARE(result.err.count(u"Das Dateisystem ist nur lesbar"_qs), 1);
        QVERIFY2(!result.err.contains(u"nicht gefunden"_qs), qPrintable(result.err));
    }

    // The profile is moved away while the run copies (the mocked logind
    // moves it when the run asks for its shutdown block): the statistics
    // must not bring back a stub profile that later runs would "succeed" with.
    void statisticsNeverRecreateAMovedProfile()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        const QString moved = f.tree.filePath(u"verschoben.kvx"_qs);
        QVERIFY(logindMock().addMethod(u"org.freedesktop.login1.Manager"_qs, u"Inhibit"_qs, u"ssss"_qs, u"h"_qs,
                                       QStringLiteral("os.rename('%1', '%2')\n").arg(profile, moved)
                                           + refusingInhibitCode(u"[]"_qs)));

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});

        QCOMPARE(result.exitCode, 4);
        QVERIFY(!QFile::exists(profile));
        QVERIFY(f.tree.readFile(u"verschoben.kvx"_qs).contains("LblCount=7"));
        QVERIFY2(result.err.contains(u"Die Statistik der Sicherung wurde nicht gespeichert."_qs), qPrintable(result.err));
        QVERIFY2(result.err.contains(u"Datei oder Verzeichnis nicht gefunden"_qs), qPrintable(result.err));
        // The copy itself was done.
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/a.txt"_qs).mid(f.tree.path().size() + 1)), "a");
    }

    // A second run into the destination of a running one ends at once. The
    // first run is held inside its shutdown-block request by the mock.
    void secondRunOnTheSameDestination()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        QProcess first;
        f.startHeldRun(first, profile, 5);

        const Result second = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        const Result firstResult = Fixture::finish(first);

        QCOMPARE(second.exitCode, 5);
        QVERIFY2(second.err.contains(u"schreibt gerade eine andere Sicherung"_qs), qPrintable(second.err));
        QCOMPARE(firstResult.exitCode, 0);
        QVERIFY(f.tree.readFile(u"p.kvx"_qs).contains("LblCount=8\n"));
        // The lock is gone with the run: the next one runs.
        QCOMPARE(f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs}).exitCode, 0);
        QVERIFY(f.tree.readFile(u"p.kvx"_qs).contains("LblCount=9\n"));
        // Nothing of the lock lies in or beside the destination.
        QCOMPARE(QDir(f.tree.filePath(u"ziel"_qs)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{f.tree.path().split(u'/', Qt::SkipEmptyParts).first()});
    }

    void secondRunByAnotherWayMeetsTheLock_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("another runtime folder") << u"runtime"_qs;
        QTest::newRow("through a bind mount") << u"alias"_qs;
        QTest::newRow("another user") << u"nobody"_qs;
    }

    // A second run into the destination of a running one ends at once also
    // when the user's lock file cannot see it: another runtime folder, the
    // same folder by another path, another user (who may write there). The
    // first run's copies all arrive.
    void secondRunByAnotherWayMeetsTheLock()
    {
        QFETCH(QString, way);
        if (::geteuid() != 0)
            QSKIP("bind mounts and a second user need root");
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"quelle/neu/b.txt"_qs, "bb");
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        const QString destination = f.tree.makeFolder(u"ziel"_qs);
        QVERIFY(QFile::setPermissions(f.tree.path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(destination, QFileDevice::Permissions(0x7777)));

        QProcessEnvironment env = f.environment();
        QStringList command{QStringLiteral(SARVENTO_BINARY)};
        QString secondProfile = profile;
        std::unique_ptr<BindMount> alias;
        if (way == u"runtime"_qs) {
            env.insert(u"XDG_RUNTIME_DIR"_qs, f.tree.makeFolder(u"laufzeit2"_qs));
            QVERIFY(QFile::setPermissions(env.value(u"XDG_RUNTIME_DIR"_qs), QFileDevice::Permissions(0x7700)));
        } else if (way == u"alias"_qs) {
            alias = std::make_unique<BindMount>(destination, f.tree.makeFolder(u"alias"_qs));
            if (!alias->isMounted())
                QSKIP("mount --bind failed");
            const QByteArray text = f.tree.readFile(u"p.kvx"_qs).replace("/ziel/", "/alias/");
            secondProfile = f.tree.writeFile(u"p2.kvx"_qs, text);
        } else {
            for (const char *name : {"heim2", "config2", "laufzeit2"}) {
                const QString folder = f.tree.makeFolder(QString::fromLatin1(name));
                QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
                QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7700)));
            }
            env.insert(u"HOME"_qs, f.tree.filePath(u"heim2"_qs));
            env.insert(u"XDG_CONFIG_HOME"_qs, f.tree.filePath(u"config2"_qs));
            env.insert(u"XDG_RUNTIME_DIR"_qs, f.tree.filePath(u"laufzeit2"_qs));
            command = QStringList{u"setpriv"_qs, u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs}
                + command;
        }
        QProcess first;
        f.startHeldRun(first, profile, 5);

        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(f.tree.path());
        second.start(command.front(), command.mid(1) + QStringList{u"/P:"_qs + secondProfile, u"/S"_qs, u"/X"_qs});
        const Result secondResult = Fixture::finish(second);
        const Result firstResult = Fixture::finish(first);

        QCOMPARE(secondResult.exitCode, 5);
        QVERIFY2(secondResult.err.contains(u"schreibt gerade eine andere Sicherung"_qs), qPrintable(secondResult.err));
        QCOMPARE(firstResult.exitCode, 0);
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/a.txt"_qs).mid(f.tree.path().size() + 1)), "a");
        QCOMPARE(f.tree.readFile(f.copyOf(u"quelle/neu/b.txt"_qs).mid(f.tree.path().size() + 1)), "bb");
    }

    // A killed run's lock is released by the system.
    void lockOfAKilledRunIsFree()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        QProcess first;
        f.startHeldRun(first, profile, 3);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QTest::qWait(3500); // the mock answers the dead run first
        const Result next = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        QCOMPARE(next.exitCode, 0);
    }

    // Nothing copied on a quiet day: the report still goes into the run's dated folder.
    void quietDayReportInTheDatedFolder()
    {
        Fixture f;
        f.tree.makeFolder(u"quelle"_qs);
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkDate=1\nCbxSaveProt=1\nRadProtDstPath=1\n");
        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        QCOMPARE(result.exitCode, 0);
        const QString dated = f.tree.filePath(u"ziel/"_qs) + QDate::currentDate().toString(u"yyyy-MM-dd"_qs);
        const QStringList reports = QDir(dated).entryList({u"Sicherung *.TXT"_qs});
        QCOMPARE(reports.size(), 1);
    }

    void refusedShutdownIsReported()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkShutdown=1\n");
        QVERIFY(logindMock().addMethod(u"org.freedesktop.login1.Manager"_qs, u"PowerOff"_qs, u"b"_qs, QString(),
                                       u"raise dbus.exceptions.DBusException('Interactive authentication required.', "
                                       "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')"_qs));
        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(logindMock().callsOf(u"PowerOff"_qs).size(), 1);
        QVERIFY2(result.err.contains(u"Fehler: Herunterfahren nicht möglich"_qs), qPrintable(result.err));
        QVERIFY2(result.err.contains(u"Interactive authentication required."_qs), qPrintable(result.err));
    }

    // A run count at the largest integer stays there; later runs still work.
    void runCountAtTheIntegerLimit()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs);
        QByteArray text = f.tree.readFile(u"p.kvx"_qs);
        f.tree.writeFile(u"p.kvx"_qs, text.replace("LblCount=7", "LblCount=2147483646"));
        for (int run = 0; run < 3; ++run) {
            const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs});
            QCOMPARE(result.exitCode, 0);
            QVERIFY2(f.tree.readFile(u"p.kvx"_qs).contains("LblCount=2147483647\n"), qPrintable(result.err));
        }
    }

    // Temporary files of saves killed long ago go with the next run; a live
    // one (its writer holds the lock) stays.
    void staleTemporaryFilesAreRemoved()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "CbxSaveProt=1\n");
        const QString staleProfileTemp = f.tree.writeFile(u".p.kvx.tmp-Ab12Cd"_qs, "[Info]\n");
        const QString liveProfileTemp = f.tree.writeFile(u".p.kvx.tmp-Live01"_qs, "[Info]\n");
        const QString staleReportTemp = f.tree.writeFile(u"ziel/.Sicherung 2024-05-17 08-07.TXT.tmp-xY9z00"_qs, "x");
        const QString foreign = f.tree.writeFile(u".fremd.tmp-Ab12Cd"_qs, "nicht von uns");
        for (const QString &path : {staleProfileTemp, liveProfileTemp, staleReportTemp, foreign})
            ageFile(path);
        QProcess writer; // a concurrent writer, as far as the lock shows
        writer.start(u"/usr/bin/python3"_qs,
                     {u"-c"_qs,
                      u"import fcntl, sys, time\nf = open(sys.argv[1])\nfcntl.flock(f, fcntl.LOCK_EX)\n"
                      "print('locked', flush=True)\ntime.sleep(60)"_qs,
                      liveProfileTemp});
        QVERIFY(writer.waitForReadyRead(10000));

        QCOMPARE(f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs}).exitCode, 0);
        writer.kill();
        writer.waitForFinished();

        QVERIFY(!QFile::exists(staleProfileTemp));
        QVERIFY(!QFile::exists(staleReportTemp));
        QVERIFY(QFile::exists(liveProfileTemp));
        QVERIFY(QFile::exists(foreign));
    }

    void shutdownAfterTheRun()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkShutdown=1\n");
        QCOMPARE(f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs}).exitCode, 0);
        QCOMPARE(logindMock().callsOf(u"PowerOff"_qs).size(), 1);
    }

    // "/V" prints one line per file and the totals, and ends with the code
    // the run would end with; a missing drive or source is said on stderr.
    void previewPrintsTheFilesAndTheRunsExitCode_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrContains");
        QTest::newRow("files to copy") << u"clean"_qs << 0 << QString();
        QTest::newRow("missing source folder") << u"missingSource"_qs << 4 << u"Das Quellverzeichnis \""_qs;
        QTest::newRow("destination drive missing") << u"noDrive"_qs << 3
                                                   << u"Das Ziellaufwerk /mnt/sarvento-fehlt ist nicht vorhanden."_qs;
        QTest::newRow("profile not found") << u"noProfile"_qs << 1 << u"Fehler: Profildatei nicht vorhanden"_qs;
    }
    void previewPrintsTheFilesAndTheRunsExitCode()
    {
        QFETCH(QString, situation);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrContains);
        Fixture f;
        const QString neu = f.tree.writeFile(u"quelle/neu.txt"_qs, "12345");
        const QString neuer = f.tree.writeFile(u"quelle/unter/neuer.txt"_qs, "neue Fassung");
        const QString alt = f.tree.writeFile(f.copyOf(u"quelle/unter/neuer.txt"_qs).mid(f.tree.path().size() + 1), "alt");
        ageFile(alt);
        QString profile = f.writeProfile(u"p.kvx"_qs);
        if (situation == u"missingSource")
            profile = f.writeProfile(u"p.kvx"_qs, {}, "1=" + f.tree.filePath(u"fehlt/"_qs).toUtf8() + "|*.*||Ja|\n");
        if (situation == u"noDrive")
            f.setDestination(u"p.kvx"_qs, u"/mnt/sarvento-fehlt/ziel/"_qs);
        if (situation == u"noProfile")
            profile = f.tree.filePath(u"gibtsnicht.kvx"_qs);

        const Result result = f.run({u"/P:"_qs + profile, u"/V"_qs});

        QCOMPARE(result.exitCode, exitCode);
        if (!stderrContains.isEmpty())
            QVERIFY2(result.err.contains(stderrContains), qPrintable(result.err));
        if (exitCode == 1 || exitCode == 3)
            return;
        const QStringList lines = result.out.split(u'\n');
        QVERIFY2(lines.contains(u"neu\t5\t"_qs + neu), qPrintable(result.out));
        QVERIFY2(lines.contains(u"Quelle neuer\t12\t"_qs + neuer), qPrintable(result.out));
        QVERIFY2(lines.contains(u"Gesamt:\t2 Dateien\t0 KB"_qs), qPrintable(result.out));
        QVERIFY(!f.tree.exists(f.copyOf(u"quelle/neu.txt"_qs).mid(f.tree.path().size() + 1)));
    }

    // A preview writes nothing: under strace no call opens a file for
    // writing, makes, renames, removes or stamps anything, and the profile's
    // bytes and every file of the tree stay as they were. (A write() could
    // only reach a regular file through such an open: the others are pipes.)
    void previewWritesNothing()
    {
        if (!SyscallFaults::available())
            QSKIP("strace is missing (scripts/install-deps installs it)");
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        f.tree.writeFile(u"quelle/unter/b.txt"_qs, "b");
        // ziel/tmp, ziel/tmp/<tree>, its quelle/ and alt.txt: four entries to delete.
        f.tree.writeFile(f.copyOf(u"quelle/alt.txt"_qs).mid(f.tree.path().size() + 1), "weg");
        // Everything that would make a run write: report, statistics, archive
        // marks, empty folders, deleting the destination, a dated folder.
        const QString profile = f.writeProfile(
            u"p.kvx"_qs, "CbxSaveProt=1\nChkResetArchive=1\nChkCreateEmptyDirs=1\nChkDeleteDestination=1\n");
        const QByteArray profileBytes = f.tree.readFile(u"p.kvx"_qs);
        const auto listing = [&f] {
            QStringList all;
            QDirIterator it(f.tree.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info = it.nextFileInfo();
                all.append(info.filePath() + u' ' + QString::number(info.size()) + u' '
                           + QString::number(info.lastModified().toMSecsSinceEpoch())
                           + QString::number(info.metadataChangeTime().toMSecsSinceEpoch()));
            }
            all.sort();
            return all;
        };
        const QStringList before = listing();

        const SyscallFaults traced(QStringLiteral(SARVENTO_BINARY), {u"/P:"_qs + profile, u"/V"_qs}, f.environment());
        const QStringList calls = SyscallFaults::writeCalls()
            + QStringList{u"open"_qs, u"creat"_qs, u"mkdir"_qs, u"unlink"_qs, u"rmdir"_qs, u"symlinkat"_qs,
                          u"fchmodat"_qs, u"setxattr"_qs, u"lsetxattr"_qs, u"truncate"_qs, u"utimes"_qs};
        TracedOutcome outcome;
        const QList<TracedCall> recorded = traced.record(calls, QString(), &outcome);

        QVERIFY(outcome.started);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(QString::fromUtf8(outcome.out).contains(u"Vor der Sicherung gelöscht:\t4 Einträge"_qs),
                 outcome.out.constData());
        QStringList writing;
        for (const TracedCall &call : recorded) {
            if (call.syscall == u"write")
                continue;
            const bool opens = call.syscall == u"openat" || call.syscall == u"open";
            if (opens && !call.line.contains(u"O_WRONLY"_qs) && !call.line.contains(u"O_RDWR"_qs)
                && !call.line.contains(u"O_CREAT"_qs))
                continue;
            writing.append(call.line);
        }
        QCOMPARE(writing, QStringList());
        QCOMPARE(f.tree.readFile(u"p.kvx"_qs), profileBytes);
        QCOMPARE(listing(), before);
    }

    void withoutUnattendedSwitchesShowsUsage()
    {
        Fixture f;
        const Result bare = f.run({});
        QCOMPARE(bare.exitCode, 0);
        QVERIFY2(bare.out.contains(u"Sarvento /P:<Profil> /S /X [/F]"_qs), qPrintable(bare.out));
        const Result partial = f.run({u"/P:x"_qs, u"/S"_qs});
        QCOMPARE(partial.exitCode, 2);
        QVERIFY(partial.err.contains(u"/X"_qs));
    }
};

QTEST_GUILESS_MAIN(TestSarventoProgram)
#include "tst_SarventoProgram.moc"
