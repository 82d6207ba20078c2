// The Sarvento program started for real, without a display: exit codes, files, stderr, settings left alone.
#include "TempTree.h"
#include "tst_logindmock.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

struct Fixture
{
    TempTree tree;
    QString config = tree.makeFolder(u"config"_qs);
    QString dataFolder = tree.makeFolder(u"config/Sarvento"_qs);

    // A profile backing up quelle/ into ziel/ with the given extra lines.
    QString writeProfile(const QString &relative, const QByteArray &extraOptions = {},
                         const QByteArray &extraSections = {})
    {
        const QByteArray text = "[Options]\nBackupDir=" + tree.filePath(u"ziel/"_qs).toUtf8() + "\n"
            + extraOptions + "[Info]\nLblLastDate=keine\nLblCount=7\n[Backup]\n0="
            + tree.filePath(u"quelle/"_qs).toUtf8() + "|*.*||Ja|\n" + extraSections;
        return tree.writeFile(relative, text);
    }

    Result run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_qs);
        env.remove(u"WAYLAND_DISPLAY"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        env.insert(u"XDG_CONFIG_HOME"_qs, config);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(tree.path());
        process.start(QStringLiteral(SARVENTO_BINARY), arguments);
        Result result;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString copyOf(const QString &relativeSource) const
    {
        return tree.filePath(u"ziel/"_qs) + tree.filePath(relativeSource).mid(1);
    }
};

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
        QTest::addColumn<QString>("stderrContains"); // empty: stderr stays empty
        QTest::newRow("failed copy") << u"failedCopy"_qs << 4 << QString();
        QTest::newRow("missing source folder") << u"missingSource"_qs << 4 << QString();
        QTest::newRow("profile not found") << u"noProfile"_qs << 1 << QString();
        QTest::newRow("destination drive missing") << u"noDrive"_qs << 3
                                                   << u"Das Ziellaufwerk /mnt/sarvento-fehlt ist nicht vorhanden."_qs;
        QTest::newRow("invalid exclusion mask") << u"badMask"_qs << 4 << u"ist eine ungültige Maske"_qs;
        QTest::newRow("report file cannot be written") << u"badReport"_qs << 4 << u"kann nicht erstellt werden"_qs;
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
        if (situation == u"noDrive") {
            profile = f.writeProfile(u"p.kvx"_qs);
            QByteArray text = f.tree.readFile(u"p.kvx"_qs);
            text.replace(f.tree.filePath(u"ziel/"_qs).toUtf8(), "/mnt/sarvento-fehlt/ziel/");
            f.tree.writeFile(u"p.kvx"_qs, text);
        }
        if (situation == u"badMask")
            profile = f.writeProfile(u"p.kvx"_qs, {}, "[Ignore]\n0=[\n");
        if (situation == u"badReport")
            profile = f.writeProfile(u"p.kvx"_qs,
                                     "CbxSaveProt=1\nRadProtDstPath=0\nRadProtUserPath=1\nCbxProtPath="
                                         + f.tree.filePath(u"kein-ordner"_qs).toUtf8() + "\n");

        const Result result = f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs});

        QCOMPARE(result.exitCode, exitCode);
        if (stderrContains.isEmpty())
            QVERIFY2(!result.err.contains(u"Fehler"_qs), qPrintable(result.err));
        else
            QVERIFY2(result.err.contains(stderrContains), qPrintable(result.err));
        QVERIFY(!QFile::exists(f.tree.filePath(u"config/Sarvento/Sarvento.ini"_qs)));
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

    void shutdownAfterTheRun()
    {
        Fixture f;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString profile = f.writeProfile(u"p.kvx"_qs, "ChkShutdown=1\n");
        QCOMPARE(f.run({u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs, u"/F"_qs}).exitCode, 0);
        QCOMPARE(logindMock().callsOf(u"PowerOff"_qs).size(), 1);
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
