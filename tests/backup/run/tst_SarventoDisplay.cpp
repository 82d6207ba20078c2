// An unattended run of the real program on a display: its progress window and boxes, cancelling it, and "/F" showing nothing.
#include "SarventoUnderTest.h"

#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/syscall.h>

namespace {

// Key codes of the X server's standard keyboard (evdev): Escape and Return.
constexpr xcb_keycode_t EscapeKey = 9;
constexpr xcb_keycode_t ReturnKey = 36;

// A client connection of the test to the X server the program shows its windows on.
class XDisplay final
{
public:
    XDisplay() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XDisplay() { xcb_disconnect(m_connection); }
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const { return m_root != XCB_NONE; }

    // The titles of the windows on the screen (no window manager: the root's mapped children).
    QStringList visibleTitles() { return titlesOf(visibleWindows()); }

    // The visible window titled `title`, or XCB_NONE.
    xcb_window_t window(const QString &title)
    {
        for (const xcb_window_t window : visibleWindows()) {
            if (titleOf(window) == title)
                return window;
        }
        return XCB_NONE;
    }

    // A key press and release sent to `window`; the program hands it to its focused widget.
    void typeKey(xcb_window_t window, xcb_keycode_t key)
    {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
    }

private:
    QList<xcb_window_t> visibleWindows()
    {
        QList<xcb_window_t> windows;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &std::free);
        if (!tree)
            return windows;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]),
                                                nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                windows.append(children[i]);
        }
        return windows;
    }

    QStringList titlesOf(const QList<xcb_window_t> &windows)
    {
        QStringList titles;
        for (const xcb_window_t window : windows)
            titles.append(titleOf(window));
        return titles;
    }

    QString titleOf(xcb_window_t window)
    {
        const xcb_atom_t name = atom("_NET_WM_NAME");
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &std::free);
        if (!property)
            return {};
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(property.get())),
                                 xcb_get_property_value_length(property.get()));
    }

    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
};

// A system call that strace makes wait, so that one phase of the run lasts
// long enough for the test to act in it.
struct Slowdown
{
    QString syscall;
    long number = -1; // the call's number on this machine, as /proc shows it
    int microseconds = 0;
};

const Slowdown SlowCopies{u"copy_file_range"_qs, SYS_copy_file_range, 300000};

// Whether a thread of process `pid` waits at the entry of system call `number`
// (where strace holds it for its slowdown).
bool waitsInSyscall(qint64 pid, long number)
{
    const QDir tasks(u"/proc/%1/task"_qs.arg(pid));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile syscall(tasks.filePath(thread + u"/syscall"_qs));
        if (syscall.open(QIODevice::ReadOnly) && syscall.readAll().split(' ').value(0).toLong() == number)
            return true;
    }
    return false;
}

// The program under strace, with the slowdown of one system call.
class SlowRun final
{
public:
    SarventoUnderTest sarvento;
    QProcess process;

    // 40 small source files, each copy slowed down.
    explicit SlowRun(const QStringList &extraArguments = {})
    {
        for (int i = 0; i < 40; ++i)
            SarventoUnderTest::writeFile(sarvento.path(u"quelle/datei%1.txt"_qs.arg(i)), QByteArray(8192, 'x'),
                                         QDateTime::currentDateTime().addDays(-1));
        sarvento.writeProfile();
        start(SlowCopies, extraArguments);
    }
    // A disk of `diskSize` without files: the caller writes them before start().
    struct EmptyDisk
    {
        QString size;
    };
    explicit SlowRun(const EmptyDisk &disk) : sarvento(disk.size) {}

    void start(const Slowdown &slowdown, const QStringList &extraArguments = {})
    {
        m_slowdown = slowdown;
        QProcessEnvironment env = sarvento.environment();
        env.insert(u"DISPLAY"_qs, qEnvironmentVariable("DISPLAY"));
        env.insert(u"XAUTHORITY"_qs, qEnvironmentVariable("XAUTHORITY"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(sarvento.path(QString()));
        process.start(u"strace"_qs, QStringList{u"-f"_qs, u"-qq"_qs, u"--seccomp-bpf"_qs, u"-o"_qs, u"/dev/null"_qs,
                                                u"-e"_qs, u"trace="_qs + slowdown.syscall, u"-e"_qs,
                                                u"inject=%1:delay_enter=%2"_qs.arg(slowdown.syscall)
                                                    .arg(slowdown.microseconds),
                                                QStringLiteral(SARVENTO_BINARY)}
                                        + sarvento.arguments() + extraArguments);
    }
    ~SlowRun()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        // A killed strace lets its tracee go on: the program is ended first,
        // so that no window of it stays for the next test.
        for (const qint64 pid : programProcesses())
            ::kill(pid_t(pid), SIGKILL);
        process.kill();
        process.waitForFinished(10000);
    }

    // Waits until the program is held in its slowed system call, so that
    // what the test does next happens in that phase however fast or slow
    // the machine reached it.
    bool waitUntilSlowed(int milliseconds = 30000)
    {
        return QTest::qWaitFor(
            [this] {
                for (const qint64 pid : programProcesses()) {
                    if (waitsInSyscall(pid, m_slowdown.number))
                        return true;
                }
                return false;
            },
            milliseconds);
    }

private:
    // The processes strace started: the program.
    QList<qint64> programProcesses() const
    {
        QList<qint64> pids;
        QFile children(u"/proc/%1/task/%1/children"_qs.arg(process.processId()));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray &pid : children.readAll().split(' ')) {
                if (pid.trimmed().toLongLong() > 0)
                    pids.append(pid.trimmed().toLongLong());
            }
        }
        return pids;
    }

    Slowdown m_slowdown;
};

// Files of a folder, hidden ones too, without "." and "..".
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Types `key` into `window` once a second until `answered` holds (at most 20 times).
template <typename Condition>
bool typeUntil(XDisplay &display, xcb_window_t window, xcb_keycode_t key, Condition answered)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        display.typeKey(window, key);
        if (QTest::qWaitFor(answered, 1000))
            return true;
    }
    return false;
}

} // namespace

class TestSarventoDisplay final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!SyscallFaults::available())
            QSKIP("needs strace");
        if (!XDisplay().isOpen())
            QSKIP("needs an X server (the test runs under xvfb-run)");
    }

    // The progress window shows, never the main window; Escape asks, Ja ends the run as cancelled.
    void progressWindowCancelledWithEscapeAndJa()
    {
        SlowRun run;
        QVERIFY(run.sarvento.isReady());
        XDisplay display;
        xcb_window_t progress = XCB_NONE;
        QVERIFY(QTest::qWaitFor([&] { return (progress = display.window(u"Sicherung wird durchgeführt"_qs)); },
                                30000));
        QCOMPARE(display.visibleTitles(), QStringList{u"Sicherung wird durchgeführt"_qs});

        // A key typed while a window is still being mapped can reach no
        // widget yet: each one is typed again until its window answers.
        xcb_window_t question = XCB_NONE;
        QVERIFY(typeUntil(display, progress, EscapeKey,
                          [&] { return (question = display.window(u"Bestätigen"_qs)) != XCB_NONE; }));
        // "Ja", the box's first button.
        QVERIFY(typeUntil(display, question, ReturnKey,
                          [&] { return display.window(u"Bestätigen"_qs) == XCB_NONE; }));
        // The run's error lines come as a box too, and on stderr.
        xcb_window_t errors = XCB_NONE;
        QVERIFY(QTest::qWaitFor([&] { return (errors = display.window(u"Fehler"_qs)); }, 30000));
        QCOMPARE(run.process.state(), QProcess::Running);
        QVERIFY(typeUntil(display, errors, ReturnKey,
                          [&] { return run.process.state() == QProcess::NotRunning; }));

        const QString err = QString::fromUtf8(run.process.readAllStandardError());
        QCOMPARE(run.process.exitCode(), 4);
        QVERIFY2(err.contains(u"Die Sicherung wurde abgebrochen."_qs), qPrintable(err));
        // The question is for the person at the display only.
        QVERIFY2(!err.contains(u"Sicherung abbrechen?"_qs), qPrintable(err));
        QVERIFY(QDir(run.sarvento.copyFolder()).entryList(QDir::Files).size() < 40);
    }

    // Each long phase runs while the window answers: Escape asks at once,
    // and "Ja" stops the phase where it stands.
    void cancelledInEachPhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("Zielverzeichnis löschen") << u"delete"_qs;
        QTest::newRow("Ermittlung der zu sichernden Dateien") << u"select"_qs;
        QTest::newRow("Kopieren einer großen Datei") << u"large"_qs;
        QTest::newRow("Schreiben auf den Datenträger") << u"sync"_qs;
    }
    void cancelledInEachPhase()
    {
        QFETCH(QString, phase);
        SlowRun run(SlowRun::EmptyDisk{u"160m"_qs});
        QVERIFY(run.sarvento.isReady());
        SarventoUnderTest &s = run.sarvento;
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        const QByteArray large(48 * 1024 * 1024, 'n');
        if (phase == u"delete"_qs) {
            // 60 old files, each removal slowed down: the deletion lasts 12 seconds.
            for (int i = 0; i < 60; ++i)
                SarventoUnderTest::writeFile(s.path(u"ziel/alt/datei%1.txt"_qs.arg(i)), "alt", yesterday);
            SarventoUnderTest::writeFile(s.path(u"quelle/neu.txt"_qs), "neu", yesterday);
            s.writeProfile("ChkDeleteDestination=1\n");
            run.start({u"unlinkat"_qs, SYS_unlinkat, 200000});
        } else if (phase == u"select"_qs) {
            // 60 folders, each listing slowed down: the selection lasts 24 seconds.
            for (int i = 0; i < 60; ++i)
                SarventoUnderTest::writeFile(s.path(u"quelle/ordner%1/datei.txt"_qs.arg(i)), "neu", yesterday);
            s.writeProfile();
            run.start({u"getdents64"_qs, SYS_getdents64, 200000});
        } else if (phase == u"sync"_qs) {
            // Three small copies, each sync of the destination lasts 6 seconds.
            for (int i = 0; i < 3; ++i)
                SarventoUnderTest::writeFile(s.path(u"quelle/datei%1.txt"_qs.arg(i)), "neu", yesterday);
            s.writeProfile();
            run.start({u"syncfs"_qs, SYS_syncfs, 6000000});
        } else {
            // Six chunks of 8 MiB, a second each; the old copy is older.
            SarventoUnderTest::writeFile(s.path(u"quelle/gross.bin"_qs), large, yesterday);
            SarventoUnderTest::writeFile(s.copyPath(u"gross.bin"_qs), "alte Kopie", yesterday.addDays(-1));
            s.writeProfile();
            run.start({u"copy_file_range"_qs, SYS_copy_file_range, 1000000});
        }
        XDisplay display;
        xcb_window_t progress = XCB_NONE;
        QVERIFY(QTest::qWaitFor([&] { return (progress = display.window(u"Sicherung wird durchgeführt"_qs)); },
                                30000));
        // The window may show before the run reaches the phase: Escape waits for it.
        QVERIFY(run.waitUntilSlowed());
        xcb_window_t question = XCB_NONE;
        QVERIFY(typeUntil(display, progress, EscapeKey,
                          [&] { return (question = display.window(u"Bestätigen"_qs)) != XCB_NONE; }));
        QVERIFY(typeUntil(display, question, ReturnKey,
                          [&] { return display.window(u"Bestätigen"_qs) == XCB_NONE; }));
        // A sync under way is not stopped: the window stays until it ended.
        if (phase == u"sync"_qs)
            QVERIFY(display.window(u"Sicherung wird durchgeführt"_qs) != XCB_NONE);
        xcb_window_t errors = XCB_NONE;
        QVERIFY(QTest::qWaitFor([&] { return (errors = display.window(u"Fehler"_qs)); }, 60000));
        QVERIFY(typeUntil(display, errors, ReturnKey,
                          [&] { return run.process.state() == QProcess::NotRunning; }));

        const QString err = QString::fromUtf8(run.process.readAllStandardError());
        QCOMPARE(run.process.exitCode(), 4);
        QVERIFY2(err.contains(u"Die Sicherung wurde abgebrochen."_qs), qPrintable(err));
        if (phase == u"delete"_qs) {
            // The deletion stopped: old files stay, nothing was copied.
            QVERIFY(!filesIn(s.path(u"ziel/alt"_qs)).isEmpty());
            QVERIFY(!QFileInfo::exists(s.copyPath(u"neu.txt"_qs)));
        } else if (phase == u"select"_qs) {
            // The selection stopped: no file reached the copy phase.
            QVERIFY(QDir(s.copyFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name).isEmpty());
            QVERIFY(!QDir(s.copyFolder()).exists()
                    || QDir(s.copyFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() < 60);
        } else if (phase == u"sync"_qs) {
            // The copies written before the cancel were synced and took their names.
            QCOMPARE(filesIn(s.copyFolder()),
                     (QStringList{u"datei0.txt"_qs, u"datei1.txt"_qs, u"datei2.txt"_qs}));
            QCOMPARE(SarventoUnderTest::readFile(s.copyPath(u"datei2.txt"_qs)), QByteArray("neu"));
        } else {
            // The large copy stopped between two chunks: the old copy is as it
            // was, and neither a temporary nor a partial copy stays.
            QCOMPARE(SarventoUnderTest::readFile(s.copyPath(u"gross.bin"_qs)), QByteArray("alte Kopie"));
            QCOMPARE(filesIn(s.copyFolder()), QStringList{u"gross.bin"_qs});
        }
    }

    // "/F": the run shows nothing and ends as usual.
    void hiddenProgressShowsNothing()
    {
        SlowRun run(QStringList{u"/F"_qs});
        QVERIFY(run.sarvento.isReady());
        XDisplay display;
        QStringList seen;
        while (!run.process.waitForFinished(200))
            seen += display.visibleTitles();
        QCOMPARE(seen, QStringList());
        QCOMPARE(run.process.exitCode(), 0);
        QCOMPARE(QDir(run.sarvento.copyFolder()).entryList(QDir::Files).size(), 40);
    }
};

QTEST_GUILESS_MAIN(TestSarventoDisplay)
#include "tst_SarventoDisplay.moc"
