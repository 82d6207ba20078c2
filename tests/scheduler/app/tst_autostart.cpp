// Tests of the XDG autostart entry on a real configuration folder.
#include "AutostartEntry.h"
#include "TempTree.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace scheduler::app;

class TestAutostart final : public QObject
{
    Q_OBJECT

private slots:
    void writtenAndRemoved_data();
    void writtenAndRemoved();
    void launcherStartsTheExactProgram();
};

void TestAutostart::writtenAndRemoved_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/TbxScheduler") << QStringLiteral("/usr/bin/TbxScheduler /a");
    QTest::newRow("blank, dollar and percent")
        << QStringLiteral("/opt/Mein $Ordner/100%/TbxScheduler")
        << QStringLiteral("\"/opt/Mein \\\\$Ordner/100%%/TbxScheduler\" /a");
    // A line break or tab inside the path stays inside the Exec line.
    QTest::newRow("line break") << QStringLiteral("/opt/Zeile\nzwei/TbxScheduler")
                                << QStringLiteral("\"/opt/Zeile\\nzwei/TbxScheduler\" /a");
    QTest::newRow("tab") << QStringLiteral("/opt/a\tb/TbxScheduler") << QStringLiteral("\"/opt/a\\tb/TbxScheduler\" /a");
}

void TestAutostart::writtenAndRemoved()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    TempTree tree;
    qputenv("XDG_CONFIG_HOME", tree.path().toLocal8Bit());
    QCOMPARE(AutostartEntry::filePath(), tree.filePath(QStringLiteral("autostart/tembrix-scheduler.desktop")));
    QVERIFY(!AutostartEntry::isSet());
    QVERIFY(AutostartEntry::write(program));
    QVERIFY(AutostartEntry::isSet());
    const QString text = QString::fromUtf8(tree.readFile(QStringLiteral("autostart/tembrix-scheduler.desktop")));
    QVERIFY(text.contains(QStringLiteral("\nName=Tembrix Scheduler\n")));
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(text));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {AutostartEntry::filePath()});
        QVERIFY(check.waitForFinished());
        QCOMPARE(check.exitCode(), 0);
    }
    QVERIFY(AutostartEntry::remove());
    QVERIFY(!AutostartEntry::isSet());
    QVERIFY(!tree.exists(QStringLiteral("autostart/tembrix-scheduler.desktop")));
    QVERIFY(AutostartEntry::remove()); // removing a missing entry succeeds
}

// A desktop launcher (GLib's, as the session's autostart uses) starts the
// program by its exact path, however hostile the folder's name, with "/a"
// as the only argument. Not with "%" in the path: the entry escapes it as
// "%%" as it must, but GLib looks for the program before that escape is
// undone and so refuses such an entry.
void TestAutostart::launcherStartsTheExactProgram()
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio (libglib2.0-bin) is missing: scripts/install-deps installs it");
    TempTree tree;
    qputenv("XDG_CONFIG_HOME", tree.path().toLocal8Bit());
    const QString folder = tree.makeFolder(QStringLiteral("Mein \"Ordner\" $HOME a\\b 'x' `id` ;|&"));
    const QString program = folder + QStringLiteral("/TbxScheduler");
    const QString out = tree.filePath(QStringLiteral("argumente"));
    tree.writeFile(QStringLiteral("Mein \"Ordner\" $HOME a\\b 'x' `id` ;|&/TbxScheduler"),
                   "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ARGUMENTE.tmp\" && mv \"$ARGUMENTE.tmp\" \"$ARGUMENTE\"\n");
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    QVERIFY(AutostartEntry::write(program));

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ARGUMENTE"), out);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    launcher.setProcessEnvironment(env);
    launcher.start(gio, {QStringLiteral("launch"), AutostartEntry::filePath()});
    QVERIFY(launcher.waitForFinished(20000));
    QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(tree.exists(QStringLiteral("argumente")), 10000);
    QCOMPARE(QString::fromUtf8(tree.readFile(QStringLiteral("argumente"))), program + QStringLiteral("\n/a\n"));
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
