// Tests of the single-instance election and the requests of a second start: real lock files and local sockets.
#include "CommandLine.h"
#include "CommandLineSplitter.h"
#include "InstanceMessage.h"
#include "SingleInstance.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTest>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace scheduler::app;

class TestInstance final : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void hostileParametersSplitBackExactly_data();
    void hostileParametersSplitBackExactly();
    void framesSurviveTheRoundTrip();
    void namedTaskReachesTheRunningScheduler_data();
    void namedTaskReachesTheRunningScheduler();
    void malformedFramesAreRefused();
    void secondStartHandsItsRequestToTheFirst();
    void staleLockAndSocketAreTakenOver();
    void nobodyListening();
    void anotherUserIsRefused_data();
    void anotherUserIsRefused();
    void withoutRuntimeDirAPrivateFolderInTemp();
    void withoutRuntimeDirAForeignFolderIsRefused_data();
    void withoutRuntimeDirAForeignFolderIsRefused();
};

namespace {

// XDG_RUNTIME_DIR unset and TMPDIR set for as long as the object lives.
class NoRuntimeDir final
{
public:
    // Both the old value and whether each variable was set at all are read before anything
    // changes, so the destructor can tell an unset variable from one set to an empty value.
    explicit NoRuntimeDir(const QString &temp)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
          m_temp(qgetenv("TMPDIR")), m_hadTemp(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temp.toLocal8Bit());
    }
    // Puts both variables back in any case, also when a test aborts early, since later tests in
    // the same process read them.
    ~NoRuntimeDir()
    {
        restore("XDG_RUNTIME_DIR", m_runtime, m_hadRuntime);
        restore("TMPDIR", m_temp, m_hadTemp);
    }

private:
    // A variable that was not set is removed rather than set to an empty value, because some
    // readers treat "set but empty" differently from "unset".
    static void restore(const char *name, const QByteArray &value, bool wasSet)
    {
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QByteArray m_runtime;
    bool m_hadRuntime;
    QByteArray m_temp;
    bool m_hadTemp;
};

} // namespace

// Each row gives the arguments and the expected autostart flag, close flag and new-task text,
// written as program, bar, then the parameters joined by blanks.
void TestInstance::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("newTask");
    QTest::newRow("none") << QStringList{} << false << false << QString();
    // Switches match in any case and start with either "/" or "-"; "/a", "/A" and "-a" all set
    // autostart.
    QTest::newRow("/a") << QStringList{"/a"} << true << false << QString();
    QTest::newRow("/A") << QStringList{"/A"} << true << false << QString();
    QTest::newRow("-a") << QStringList{"-a"} << true << false << QString();
    QTest::newRow("/CLOSE") << QStringList{"/CLOSE"} << false << true << QString();
    QTest::newRow("both") << QStringList{"/close", "-A"} << true << true << QString();
    // After a program everything is the program's, switches of the scheduler included.
    QTest::newRow("program, then /close") << QStringList{"/usr/bin/prog", "/close"} << false << false
                                          << QStringLiteral("/usr/bin/prog|/close");
    // The first argument that is no switch becomes the program; everything after it, "/close -A"
    // here, is its parameter text.
    QTest::newRow("program, then -a and more") << QStringList{"x", "/close", "-A"} << false << false
                                               << QStringLiteral("x|/close -A");
    // "-a" after rsync is rsync's own option and must not set the scheduler's autostart.
    QTest::newRow("rsync with a dash switch")
        << QStringList{"/usr/bin/rsync", "-a", "/home/x/", "/backup/"} << false << false
        << QStringLiteral("/usr/bin/rsync|-a /home/x/ /backup/");
    // Only exact switch words count: "/abc" is taken as a program with an empty parameter text,
    // hence the trailing bar.
    QTest::newRow("/abc is no switch") << QStringList{"/abc"} << false << false << QStringLiteral("/abc|");
    QTest::newRow("bare a is a program") << QStringList{"a"} << false << false << QStringLiteral("a|");
    // A parameter holding a blank is quoted in the parameter text, while the other switches stay
    // bare.
    QTest::newRow("backup hand-off")
        << QStringList{"/opt/Sarvento/Sarvento", "/P:/home/anna/Meine Daten/Woche.kvx", "/S", "/X", "/F"} << false
        << false << QStringLiteral("/opt/Sarvento/Sarvento|\"/P:/home/anna/Meine Daten/Woche.kvx\" /S /X /F");
    // The program part before the bar stays unquoted even with a blank in it; only parameters are
    // quoted.
    QTest::newRow("program with blanks stays unquoted")
        << QStringList{"/opt/Mein Programm/run", "x y"} << false << false
        << QStringLiteral("/opt/Mein Programm/run|\"x y\"");
}

void TestInstance::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autostart);
    QFETCH(bool, close);
    QFETCH(QString, newTask);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.autostart, autostart);
    QCOMPARE(line.close, close);
    QCOMPARE(line.newTask, newTask);
}

void TestInstance::hostileParametersSplitBackExactly_data()
{
    // Parameters with blanks, quotes, trailing backslashes, tabs and shell characters, each a case
    // where quoting and splitting could disagree.
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("blank") << QStringList{"/P:/home/anna/Meine Daten/Woche.kvx", "/S"};
    QTest::newRow("quote in a path with blank") << QStringList{"/P:/home/anna/\"Neu\" Daten/W.kvx", "/X"};
    QTest::newRow("quote without blank") << QStringList{"/P:/tmp/a\"b.kvx"};
    QTest::newRow("final backslash with blank") << QStringList{"/P:/tmp/Meine Daten\\", "/S"};
    // The literal is a, two backslashes, a quote, then "b c": the backslashes before the quote
    // must survive quoting and splitting back.
    QTest::newRow("backslashes before a quote") << QStringList{"a\\\\\"b c"};
    QTest::newRow("tab, dollar, percent") << QStringList{"/P:/tmp/a\tb $HOME %d.kvx"};
    QTest::newRow("plain backslashes") << QStringList{"/P:C:\\Daten\\x.kvx"};
}

void TestInstance::hostileParametersSplitBackExactly()
{
    // The hand-off's task text is later split into the started program's
    // arguments; every parameter must arrive as it was given.
    QFETCH(QStringList, parameters);
    const CommandLine line = CommandLine::parse(QStringList{u"/opt/Sarvento"_qs} + parameters);
    // section from field 1 to the end takes everything after the first bar, so a bar inside a
    // parameter stays in the text.
    const QString parameterText = line.newTask.section(QLatin1Char('|'), 1);
    QCOMPARE(CommandLineSplitter::split(parameterText), parameters);
}

// Two encoded frames are concatenated; a 7-byte prefix must read as incomplete (no frame,
// malformed still false), then takeFrame returns the frames in order and removes their bytes from
// the buffer until it is empty.
void TestInstance::framesSurviveTheRoundTrip()
{
    // Umlaut, emoji, bar and quotes check that the text survives encoding with nothing lost or
    // altered.
    const InstanceMessage sent{InstanceMessage::Type::NewTask, QStringLiteral("/opt/ä b|\"x\" 😀")};
    QByteArray buffer = sent.encode() + InstanceMessage{InstanceMessage::Type::Close, {}}.encode();
    // whole is a separate copy because takeFrame consumes from the buffer it is given.
    const QByteArray whole = buffer;
    bool malformed = false;
    QByteArray partial = whole.left(7);
    QVERIFY(!InstanceMessage::takeFrame(partial, &malformed));
    QVERIFY(!malformed);
    const auto first = InstanceMessage::takeFrame(buffer, &malformed);
    QVERIFY(first);
    QCOMPARE(first->type, InstanceMessage::Type::NewTask);
    QCOMPARE(first->text, sent.text);
    const auto second = InstanceMessage::takeFrame(buffer, &malformed);
    QVERIFY(second);
    QCOMPARE(second->type, InstanceMessage::Type::Close);
    QVERIFY(buffer.isEmpty());
}

void TestInstance::namedTaskReachesTheRunningScheduler_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("task");
    QTest::newRow("backup hand-off")
        << QStringList{"/Name:Meine Woche", "/opt/Sarvento/Sarvento", "/P:/home/anna/Meine Woche.kvx", "/S"}
        << QStringLiteral("Meine Woche") << QStringLiteral("/opt/Sarvento/Sarvento|\"/P:/home/anna/Meine Woche.kvx\" /S");
    // The name switch matches in any case and with a dash, and a bar inside the name is kept, so
    // the name travels separately from the task text.
    QTest::newRow("any case, dash") << QStringList{"-NAME:a|b", "/bin/x"} << QStringLiteral("a|b")
                                    << QStringLiteral("/bin/x|");
    // "/Name:" after the program belongs to the program, so the task has no name.
    QTest::newRow("unnamed") << QStringList{"/bin/x", "/Name:y"} << QString() << QStringLiteral("/bin/x|/Name:y");
    // A name with no program gives an empty task text.
    QTest::newRow("a name alone is no task") << QStringList{"/Name:x"} << QStringLiteral("x") << QString();
}

void TestInstance::namedTaskReachesTheRunningScheduler()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QString, task);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.newTaskName, name);
    QCOMPARE(line.newTask, task);
    // newTask packs text and name into one frame; taskName and taskText must split them back
    // exactly after decoding.
    QByteArray buffer = InstanceMessage::newTask(line.newTask, line.newTaskName).encode();
    bool malformed = false;
    const auto received = InstanceMessage::takeFrame(buffer, &malformed);
    QVERIFY(received);
    QCOMPARE(received->type, InstanceMessage::Type::NewTask);
    QCOMPARE(received->taskName(), name);
    QCOMPARE(received->taskText(), task);
}

// Each buffer must be refused outright, takeFrame returning nothing and setting malformed, where
// an incomplete frame would leave malformed false and wait for more bytes.
void TestInstance::malformedFramesAreRefused()
{
    bool malformed = false;
    QByteArray unknownType = QByteArray::fromHex("0000000109");
    QVERIFY(!InstanceMessage::takeFrame(unknownType, &malformed));
    QVERIFY(malformed);
    QByteArray huge = QByteArray::fromHex("7fffffff01");
    QVERIFY(!InstanceMessage::takeFrame(huge, &malformed));
    QVERIFY(malformed);
}

void TestInstance::secondStartHandsItsRequestToTheFirst()
{
    TempTree tree;
    // The folder does not exist yet; claim creates it.
    const QString folder = tree.filePath(QStringLiteral("run/TbxScheduler"));
    SingleInstance first(folder);
    QVERIFY(first.claim());
    // Masking with 0x0077 keeps only the group and other bits, so the created folder must grant
    // nothing to anyone but its owner.
    QCOMPARE(QFile::permissions(folder) & 0x0077, QFile::Permissions());
    SingleInstance second(folder);
    QString error;
    QVERIFY(!second.claim(&error));
    // Losing the election is no error: the second start gets false with an empty error text and
    // then hands over its request.
    QVERIFY(error.isEmpty());

    QList<InstanceMessage> received;
    connect(&first, &SingleInstance::messageReceived, this, [&](const InstanceMessage &m) { received << m; });
    bool sent = false;
    const QString text = QStringLiteral("/opt/Sarvento/Sarvento|\"/P:/home/anna/Meine Daten/Woche.kvx\" /S");
    // send with true waits for the answer, so it runs on its own thread; this thread's event loop,
    // spun by the QTRY macros, is where the first instance receives and answers.
    std::thread sender([&] {
        sent = SingleInstance::send(folder, {InstanceMessage::Type::NewTask, text}, true);
    });
    QTRY_VERIFY_WITH_TIMEOUT(received.size() == 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sent, 10000); // answered once handled
    // The thread is joined before received is read; both lambdas capture locals by reference.
    sender.join();
    QCOMPARE(received.first().type, InstanceMessage::Type::NewTask);
    QCOMPARE(received.first().text, text);
}

// Leaves behind what a crashed instance would: a lock naming an ended process, and at the socket's
// path a file nobody listens on; claim must take both over and then serve a request.
void TestInstance::staleLockAndSocketAreTakenOver()
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("run/TbxScheduler"));
    // A lock of a process that has ended, and a socket file nobody listens on.
    QProcess ended;
    // /bin/true ends at once, so its pid names a process that is known to have finished.
    ended.start(QStringLiteral("/bin/true"));
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    // The lock holds the pid, the program name and the host name, one per line.
    const QByteArray lock = QByteArray::number(endedPid) + "\nTbxScheduler\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    tree.writeFile(QStringLiteral("run/TbxScheduler/instance.lock"), lock);
    {
        // The server listens and is destroyed at the closing brace, leaving the socket path
        // unused.
        QLocalServer dead;
        QVERIFY(dead.listen(folder + QStringLiteral("/instance.socket")));
    }
    // The socket path is then overwritten with an ordinary file, which claim must also replace.
    tree.writeFile(QStringLiteral("run/TbxScheduler/instance.socket"), "alt");
    SingleInstance first(folder);
    QVERIFY(first.claim());
    bool got = false;
    connect(&first, &SingleInstance::messageReceived, this, [&](const InstanceMessage &) { got = true; });
    std::thread sender([&] { SingleInstance::send(folder, {InstanceMessage::Type::Show, {}}, false); });
    QTRY_VERIFY_WITH_TIMEOUT(got, 10000);
    sender.join();
}

void TestInstance::nobodyListening()
{
    TempTree tree;
    QString error;
    // An empty folder has no socket: send must give up after the given wait of 300, return false
    // and explain why in error.
    QVERIFY(!SingleInstance::send(tree.path(), {InstanceMessage::Type::Show, {}}, false, 300, &error));
    QVERIFY(!error.isEmpty());
}

void TestInstance::anotherUserIsRefused_data()
{
    QTest::addColumn<bool>("folderOpened");
    // Each row pairs an opened or private folder with whether the peer shares this process's
    // group.
    QTest::addColumn<bool>("sameGroup"); // the peer runs with this user's group id
    // As made: the folder's mode keeps the other user from the socket.
    QTest::newRow("private folder") << false << false;
    // Opened by mistake: the peer's user id, which it cannot forge, still refuses it.
    QTest::newRow("folder opened to everybody") << true << false;
    // Opened to the group only, the peer a member of it: only the user id tells them apart.
    QTest::newRow("folder opened to the group, peer in the group") << true << true;
}

// A process of another user (nobody, via setpriv) sends a well-formed
// request: it never arrives, and the sender gets no acknowledgement.
void TestInstance::anotherUserIsRefused()
{
    QFETCH(bool, folderOpened);
    QFETCH(bool, sameGroup);
    if (::getuid() != 0)
        QSKIP("running a process as another user needs root");
    TempTree tree;
    // The tree itself is opened for reading and traversal by group and others, so user 65534 can
    // reach the socket path and only the instance folder's own mode decides.
    QFile::setPermissions(tree.path(), QFile::permissions(tree.path()) | QFile::ExeOther | QFile::ReadOther
                                           | QFile::ExeGroup | QFile::ReadGroup);
    const QString folder = tree.filePath(QStringLiteral("run/TbxScheduler"));
    // 0x7777 sets every permission bit Qt knows, so the run folder above the instance folder
    // stands open to all.
    QFile::setPermissions(tree.filePath(QStringLiteral("run")), QFile::Permissions(0x7777));
    SingleInstance first(folder);
    QVERIFY(first.claim());
    QList<InstanceMessage> received;
    connect(&first, &SingleInstance::messageReceived, this, [&](const InstanceMessage &m) { received << m; });
    if (folderOpened) {
        // To the group only where the peer shares it: what reaches the socket then is a group member.
        const QFile::Permissions opened = sameGroup ? QFile::Permissions(0x7770) : QFile::Permissions(0x7777);
        QVERIFY(QFile::setPermissions(folder, opened));
        QVERIFY(QFile::setPermissions(first.socketPath(), opened));
    }
    // The peer takes this process's group id in the same-group row, otherwise group 65534.
    const QString gid = sameGroup ? QString::number(::getgid()) : QStringLiteral("65534");

    // A well-formed request that would start a command; the assertions show it must never be
    // delivered.
    const QByteArray frame = InstanceMessage{InstanceMessage::Type::NewTask, QStringLiteral("/bin/sh|-c 'id > /tmp/x'")}.encode();
    QProcess other;
    // setpriv runs python3 as user 65534 with the chosen group and no supplementary groups; the
    // script prints "refused" and the errno when connect fails, "answer closed" when the peer
    // closes or resets, the byte in hex if one comes back, and "answer none" after five silent
    // seconds.
    other.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=") + gid, QStringLiteral("--clear-groups"),
                 QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                 QStringLiteral("import socket, sys\n"
                                "s = socket.socket(socket.AF_UNIX)\n"
                                "try:\n"
                                "    s.connect(sys.argv[1])\n"
                                "except OSError as e:\n"
                                "    print('refused', e.errno); sys.exit(0)\n"
                                "try:\n"
                                "    s.sendall(bytes.fromhex(sys.argv[2]))\n"
                                "except OSError:\n"
                                "    print('answer closed'); sys.exit(0)\n"
                                "s.settimeout(5)\n"
                                "try:\n"
                                "    print('answer', s.recv(1).hex() or 'closed')\n"
                                "except ConnectionResetError:\n"
                                "    print('answer closed')\n"
                                "except OSError:\n"
                                "    print('answer none')\n"),
                 first.socketPath(), QString::fromLatin1(frame.toHex())});
    QVERIFY(other.waitForStarted());
    // The event loop must run meanwhile: the first instance answers there.
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 20000);
    const QString said = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
    QCOMPARE(other.exitCode(), 0);
    // With the folder opened the connection gets through but is closed without any
    // acknowledgement; with it private, connect itself fails.
    if (folderOpened)
        QCOMPARE(said, QStringLiteral("answer closed"));
    else
        QVERIFY2(said.startsWith(QStringLiteral("refused")), qPrintable(said));
    // The short wait gives a message that slipped through time to show up before received is
    // checked.
    QTest::qWait(200);
    QVERIFY(received.isEmpty());

    // The instance still serves its own user.
    std::thread sender([&] { SingleInstance::send(folder, {InstanceMessage::Type::Show, {}}, false); });
    QTRY_VERIFY_WITH_TIMEOUT(received.size() == 1, 10000);
    sender.join();
}

void TestInstance::withoutRuntimeDirAPrivateFolderInTemp()
{
    TempTree tree;
    const NoRuntimeDir noRuntime(tree.path());
    // Without XDG_RUNTIME_DIR the default folder is TMPDIR's TbxScheduler- followed by the numeric
    // user id.
    const QString expected = tree.filePath(QStringLiteral("TbxScheduler-%1").arg(::getuid()));
    QCOMPARE(SingleInstance::defaultFolder(), expected);
    SingleInstance first;
    QString error;
    QVERIFY2(first.claim(&error), qPrintable(error));
    QVERIFY(error.isEmpty());
    struct stat info{};
    // lstat rather than stat, so a link put at that path would be examined itself and not the
    // folder it points to.
    QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &info), 0);
    QCOMPARE(info.st_uid, ::getuid());
    // Only mode 0700 passes: owner-only and no special bits.
    QCOMPARE(int(info.st_mode & 07777), 0700);
}

void TestInstance::withoutRuntimeDirAForeignFolderIsRefused_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("made first by another user") << false;
    QTest::newRow("a link to a folder of this user") << true;
}

// Another local user made the folder first (or put a link there): the
// scheduler does not start and says which variable to set.
void TestInstance::withoutRuntimeDirAForeignFolderIsRefused()
{
    // Making a link needs no root; handing a folder to user 65534 does, so only that row is
    // skipped without it.
    QFETCH(bool, asLink);
    if (!asLink && ::getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    TempTree tree;
    const NoRuntimeDir noRuntime(tree.path());
    const QString folder = SingleInstance::defaultFolder();
    if (asLink) {
        // QFile::link makes the default folder's path a symlink to a folder this user owns; claim
        // must still refuse it.
        QVERIFY(QFile::link(tree.makeFolder(QStringLiteral("elsewhere")), folder));
    } else {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The folder now belongs to user and group 65534 with owner-only access.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    SingleInstance first;
    QString error;
    QVERIFY(!first.claim(&error));
    QVERIFY2(error.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(error));
    // No lock file may appear through the foreign folder or link.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/instance.lock")));
}

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
