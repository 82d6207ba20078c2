// The Sarvento program started for real: which libraries an unattended run, the switches, the end sound and the window map, and a missing module.
#include "TempTree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The libraries an unattended run must never map.
const QStringList WindowLibraries = {u"libQt6Widgets.so.6"_qs, u"libQt6Gui.so.6"_qs, u"libQt6Multimedia.so.6"_qs,
                                     u"libQt6Network.so.6"_qs, u"libsarvento-windows.so"_qs,
                                     u"libsarvento-sound.so"_qs};

// File names of the objects the dynamic loader mapped, from its LD_DEBUG=files
// lines ("file=<name> [0];  needed by ..." or "dynamically loaded by ...").
QSet<QString> loadedLibraries(const QString &loaderLog)
{
    static const QRegularExpression fileLine(u"\\bfile=(\\S+)\\s+\\["_qs);
    QSet<QString> names;
    for (auto it = fileLine.globalMatch(loaderLog); it.hasNext();)
        names.insert(QFileInfo(it.next().captured(1)).fileName());
    return names;
}

// A mono 16-bit WAV file of a tenth of a second of silence.
QByteArray silentWave()
{
    const QByteArray samples(1600, '\0');
    QByteArray wave;
    const auto add32 = [&wave](quint32 value) { wave.append(reinterpret_cast<const char *>(&value), 4); };
    const auto add16 = [&wave](quint16 value) { wave.append(reinterpret_cast<const char *>(&value), 2); };
    wave.append("RIFF");
    add32(36 + samples.size());
    wave.append("WAVEfmt ");
    add32(16);
    add16(1);
    add16(1);
    add32(8000);
    add32(16000);
    add16(2);
    add16(16);
    wave.append("data");
    add32(samples.size());
    return wave + samples;
}

struct Fixture
{
    TempTree tree;
    QString config = tree.makeFolder(u"config"_qs);
    QString runtime = [this] {
        const QString folder = tree.makeFolder(u"laufzeit"_qs);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }();
    QString profile = [this] {
        tree.writeFile(u"quelle/brief.txt"_qs, "Brief");
        return tree.writeFile(u"Woche.kvx"_qs, "[Options]\nBackupDir=" + tree.filePath(u"ziel/"_qs).toUtf8()
                                                   + "\n[Info]\nLblLastDate=keine\nLblCount=0\n[Backup]\n0="
                                                   + tree.filePath(u"quelle/"_qs).toUtf8() + "|*.*||Ja|\n");
    }();

    QStringList unattended() const { return {u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs}; }

    void setEndSound()
    {
        const QString sound = tree.writeFile(u"ende.wav"_qs, silentWave());
        tree.writeFile(u"config/Sarvento/Sarvento.ini"_qs, "[Options]\nEdtSoundFinish=" + sound.toUtf8() + "\n");
    }

    // Starts the program, with the loader's file log on stderr when
    // `loaderLog`; a display (offscreen) only when `withDisplay`.
    void start(QProcess &process, const QStringList &arguments, bool withDisplay, bool loaderLog = true,
               const QString &program = QStringLiteral(SARVENTO_BINARY))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_qs);
        env.remove(u"WAYLAND_DISPLAY"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        if (withDisplay)
            env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.remove(u"LD_DEBUG"_qs);
        if (loaderLog)
            env.insert(u"LD_DEBUG"_qs, u"files"_qs);
        env.insert(u"XDG_CONFIG_HOME"_qs, config);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        env.insert(u"HOME"_qs, tree.makeFolder(u"heim"_qs));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(tree.path());
        process.start(program, arguments);
    }

    // The program's executable alone in a folder of its own, with the module
    // folder where the executable looks for it (empty).
    QString lonelyCopy()
    {
        const QString binary = tree.makeFolder(u"bin"_qs) + u"/Sarvento"_qs;
        if (!QFile::copy(QStringLiteral(SARVENTO_BINARY), binary))
            return {};
        const QString buildModules = QFileInfo(QStringLiteral(SARVENTO_WINDOWS_MODULE)).absolutePath();
        const QString relative = QDir(QFileInfo(QStringLiteral(SARVENTO_BINARY)).absolutePath()).relativeFilePath(buildModules);
        QDir().mkpath(QDir::cleanPath(tree.filePath(u"bin/"_qs) + relative));
        moduleFolder = QDir::cleanPath(tree.filePath(u"bin/"_qs) + relative);
        return binary;
    }
    QString moduleFolder;
};

} // namespace

class TestSarventoModules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"), "runs under scripts/with-test-dbus");
    }

    // Start-up time matters most for runs without a window: they must not
    // map Qt Widgets, Gui, Multimedia, Network or the windows module; the end
    // sound brings Qt Multimedia (and what it needs), nothing of the windows.
    void librariesOfRunsWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("endSound");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        const QStringList unattended = {u"/P:%1"_qs, u"/S"_qs, u"/X"_qs};
        QTest::newRow("--version") << QStringList{u"--version"_qs} << false << QStringList{u"libQt6Core.so.6"_qs}
                                   << WindowLibraries;
        QTest::newRow("--help") << QStringList{u"--help"_qs} << false << QStringList{u"libQt6Core.so.6"_qs}
                                << WindowLibraries;
        QTest::newRow("unattended run") << unattended << false << QStringList{u"libQt6DBus.so.6"_qs}
                                        << WindowLibraries;
        QTest::newRow("unattended run ending with a sound")
            << unattended << true << QStringList{u"libsarvento-sound.so"_qs, u"libQt6Multimedia.so.6"_qs}
            << QStringList{u"libQt6Widgets.so.6"_qs, u"libsarvento-windows.so"_qs};
    }
    void librariesOfRunsWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, endSound);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        Fixture f;
        if (endSound)
            f.setEndSound();
        if (!arguments.isEmpty())
            arguments.first() = arguments.first().arg(f.profile);

        QProcess process;
        f.start(process, arguments, false);
        QVERIFY(process.waitForFinished(60000));
        const QString log = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 0);
        const QSet<QString> loaded = loadedLibraries(log);
        for (const QString &library : expected)
            QVERIFY2(loaded.contains(library), qPrintable(library + u" not loaded"_qs));
        for (const QString &library : absent)
            QVERIFY2(!loaded.contains(library), qPrintable(library + u" loaded"_qs));
        if (arguments.size() == 3)
            QCOMPARE(f.tree.readFile(u"ziel"_qs + f.tree.filePath(u"quelle/brief.txt"_qs)), "Brief");
    }

    // With a display the window comes from its module: it loads with all its
    // symbols taken from the executable, and the application it creates gets
    // as far as its platform plugin and keeps running with the window open.
    void windowComesFromItsModule()
    {
        Fixture f;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setReadChannel(QProcess::StandardError);
        f.start(process, {}, true);
        QVERIFY(process.waitForStarted());
        QString log;
        const QDeadlineTimer deadline(30000);
        while (!loadedLibraries(log).contains(u"libqoffscreen.so"_qs) && process.state() == QProcess::Running
               && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            log += QString::fromLocal8Bit(process.readAllStandardError());
        }
        QTest::qWait(500);
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        const QSet<QString> loaded = loadedLibraries(log);
        QVERIFY(loaded.contains(u"libsarvento-windows.so"_qs));
        QVERIFY(loaded.contains(u"libQt6Widgets.so.6"_qs));
    }

    // A missing or broken module is named on stderr in German: the window
    // does not open (exit code 6); an unattended run still backs up and only
    // its end sound is missing.
    void missingOrBrokenModule_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QByteArray>("moduleContents");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("window, module missing")
            << true << QByteArray() << 6 << u"Das Programmfenster kann nicht geöffnet werden. Der Programmteil %1/libsarvento-windows.so fehlt."_qs;
        QTest::newRow("window, module broken")
            << true << QByteArray("kein Modul") << 6 << u"Der Programmteil %1/libsarvento-windows.so lässt sich nicht laden: "_qs;
        QTest::newRow("end sound, module missing")
            << false << QByteArray() << 0 << u"Der Ton am Ende der Sicherung kann nicht abgespielt werden. Der Programmteil %1/libsarvento-sound.so fehlt."_qs;
        QTest::newRow("end sound, module broken")
            << false << QByteArray("kein Modul") << 0 << u"Der Programmteil %1/libsarvento-sound.so lässt sich nicht laden: "_qs;
    }
    void missingOrBrokenModule()
    {
        QFETCH(bool, window);
        QFETCH(QByteArray, moduleContents);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Fixture f;
        const QString binary = f.lonelyCopy();
        QVERIFY(!binary.isEmpty());
        if (!moduleContents.isEmpty()) {
            QFile module(f.moduleFolder + (window ? u"/libsarvento-windows.so"_qs : u"/libsarvento-sound.so"_qs));
            QVERIFY(module.open(QIODevice::WriteOnly));
            module.write(moduleContents);
        }
        if (!window)
            f.setEndSound();

        QProcess process;
        f.start(process, window ? QStringList() : f.unattended(), window, false, binary);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(message.arg(f.moduleFolder)), qPrintable(err.right(2000)));
        if (!window)
            QCOMPARE(f.tree.readFile(u"ziel"_qs + f.tree.filePath(u"quelle/brief.txt"_qs)), "Brief");
    }
};

QTEST_GUILESS_MAIN(TestSarventoModules)
#include "tst_SarventoModules.moc"
