// Tests of starting programs and documents: real child processes, a stub xdg-open first on PATH.
#include "ProcessLauncher.h"
#include "ShellOpen.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Writes its session id, working folder and each argument on a line of its own.
const QByteArray ArgvWriter =
    "#!/bin/sh\n"
    "out=\"$OUT_FILE.tmp\"\n"
    "set -- \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$(pwd)\" \"$@\"\n"
    "printf '%s\\n' \"$@\" > \"$out\"\n"
    "mv \"$out\" \"$OUT_FILE\"\n";

// Returns the file's lines without the empty entry that split() leaves after the final newline, so
// "a\nb\n" gives a and b; a missing or unreadable file gives an empty list, so callers wait for
// the file to exist before indexing into the result.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Every test removes the shared output file and then waits for a child to create it again, so the
// tests rely on the OUT_FILE and PATH settings made in initTestCase.
class TestLauncher final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void programReceivesSplitArguments_data();
    void programReceivesSplitArguments();
    void bareNameIsFoundInWorkDirAndPath();
    void failuresGiveTheSystemText_data();
    void failuresGiveTheSystemText();
    void documentsFoldersAndAddressesGoToXdgOpen_data();
    void documentsFoldersAndAddressesGoToXdgOpen();
    void optionLikeTargetIsRefused();
    void longRunningProgramIsNotAwaitedAndLeavesNoChild();

private:
    // Marks the file executable for its owner and for others, so it can be started directly or
    // found through PATH; returns the absolute path that TempTree wrote to.
    QString writeScript(const QString &relativePath, const QByteArray &text);

    // Temporary folder holding the scripts, the output file and the documents; its bin subfolder
    // is put first on PATH.
    TempTree m_tree;
    // PATH as found at start, restored by cleanupTestCase.
    QByteArray m_oldPath;
    // Absolute path of out.txt, which both scripts write to through the OUT_FILE variable.
    QString m_outFile;
};

QString TestLauncher::writeScript(const QString &relativePath, const QByteArray &text)
{
    const QString path = m_tree.writeFile(relativePath, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    return path;
}

void TestLauncher::initTestCase()
{
    QVERIFY(m_tree.isValid());
    m_outFile = m_tree.filePath(QStringLiteral("out.txt"));
    // Set in the test's own environment so that every started child inherits it.
    qputenv("OUT_FILE", QFile::encodeName(m_outFile));
    writeScript(QStringLiteral("bin/argv-writer"), ArgvWriter);
    // The stub records what it was asked to open, instead of starting a desktop application.
    writeScript(QStringLiteral("bin/xdg-open"), ArgvWriter);
    m_oldPath = qgetenv("PATH");
    // Prepending bin makes the stub xdg-open win over any installed one and lets the bare name
    // argv-writer resolve through PATH; a PATH of /usr/bin becomes <tree>/bin:/usr/bin.
    qputenv("PATH", QFile::encodeName(m_tree.filePath(QStringLiteral("bin"))) + ':' + m_oldPath);
}

void TestLauncher::cleanupTestCase()
{
    // Restores PATH so that nothing started later in this process finds the stub xdg-open.
    qputenv("PATH", m_oldPath);
}

// Each row pairs a parameter string, as typed, with the argument list the child must receive; the
// rows with $, backquotes, ;, | and redirections check that the text is split into words without
// any shell expanding it.
void TestLauncher::programReceivesSplitArguments_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("quoted path and switches")
        << QStringLiteral("\"/P:/home/anna/Meine Daten/Woche.kvx\" /S /X")
        << QStringList{"/P:/home/anna/Meine Daten/Woche.kvx", "/S", "/X"};
    QTest::newRow("shell characters arrive unchanged")
        << QStringLiteral("$HOME `id` '*' a;b \\\"x\\\"") << QStringList{"$HOME", "`id`", "'*'", "a;b", "\"x\""};
    QTest::newRow("substitutions, pipes and redirections arrive unchanged")
        << QStringLiteral("$(id) \"a;b|c\" >out <in 2>&1 `uname` ${HOME}|tee")
        << QStringList{"$(id)", "a;b|c", ">out", "<in", "2>&1", "`uname`", "${HOME}|tee"};
    // An empty parameter string must give no arguments at all, not one empty argument.
    QTest::newRow("no parameters") << QString() << QStringList{};
}

void TestLauncher::programReceivesSplitArguments()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    // Removing the file first makes the wait below see this row's result and not the previous
    // row's.
    QFile::remove(m_outFile);
    // The folder name contains a blank, so the working folder must also reach the child unsplit.
    const QString workDir = m_tree.makeFolder(QStringLiteral("Arbeits Ordner"));

    const auto result = ShellOpen::open(m_tree.filePath(QStringLiteral("bin/argv-writer")), parameters, workDir);
    QVERIFY2(result.ok(), qPrintable(result.errorText()));
    // The script writes to a .tmp name and then renames it, so the file is complete once it
    // exists; the test polls because the program is not awaited.
    QTRY_VERIFY(QFile::exists(m_outFile));
    const QStringList lines = readLines(m_outFile);
    // The session id and the working folder always come before the arguments, so indices 0 and 1
    // below are in range.
    QVERIFY(lines.size() >= 2);
    // The sixth field of /proc/<pid>/stat is the shell's session id, and it is compared with the
    // test's own session id from getsid(0).
    QVERIFY2(lines[0] != QString::number(::getsid(0)), "the program runs in a session of its own");
    QCOMPARE(lines[1], workDir);
    QCOMPARE(lines.mid(2), arguments);
}

// Starts a script that lives only in the working folder and one that lives only on PATH, both by
// bare name; each must run in the working folder and receive its single argument.
void TestLauncher::bareNameIsFoundInWorkDirAndPath()
{
    const QString workDir = m_tree.makeFolder(QStringLiteral("skripte"));
    writeScript(QStringLiteral("skripte/lokal.sh"), ArgvWriter);
    for (const QString &name : {QStringLiteral("lokal.sh"), QStringLiteral("argv-writer")}) {
        QFile::remove(m_outFile);
        const auto result = ShellOpen::open(name, QStringLiteral("eins"), workDir);
        QVERIFY2(result.ok(), qPrintable(name + QLatin1Char(' ') + result.errorText()));
        QTRY_VERIFY(QFile::exists(m_outFile));
        // mid(1) skips the session id, which leaves the working folder and the one argument.
        QCOMPARE(readLines(m_outFile).mid(1), QStringList({workDir, QStringLiteral("eins")}));
    }
}

void TestLauncher::failuresGiveTheSystemText_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("text");
    const QString missing = QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    QTest::newRow("missing program path") << QStringLiteral("/gibt/es/nicht") << QString() << ENOENT << missing;
    QTest::newRow("missing bare name") << QStringLiteral("gibt-es-nicht-xyz") << QString() << ENOENT << missing;
    // The program exists on PATH and only the working folder is missing, and this must still
    // report ENOENT.
    QTest::newRow("missing working folder") << QStringLiteral("argv-writer") << QStringLiteral("/gibt/es/nicht")
                                            << ENOENT << missing;
    // The interpreter is missing: only exec itself can tell, through the pipe.
    QTest::newRow("missing interpreter") << QStringLiteral("bin/broken") << QString() << ENOENT << missing;
    // A name with a dot that does not start like a host must fail as a missing program and must
    // not be handed on as an address.
    QTest::newRow("dotted name, no host") << QStringLiteral("wwwexample.de") << QString() << ENOENT << missing;
}

void TestLauncher::failuresGiveTheSystemText()
{
    QFETCH(QString, command);
    QFETCH(QString, workDir);
    QFETCH(int, errorNumber);
    QFETCH(QString, text);
    // Written before every row so that the missing-interpreter row finds its script; the other
    // rows ignore it.
    writeScript(QStringLiteral("bin/broken"), "#!/gibt/es/nicht/sh\n");
    // Only commands starting with bin/ are made absolute under the tree; the others are passed as
    // written, so bare names go through the lookup.
    const QString program = command.startsWith(QLatin1String("bin/")) ? m_tree.filePath(command) : command;
    QFile::remove(m_outFile);

    const auto result = ShellOpen::open(program, QStringLiteral("a"), workDir);
    QCOMPARE(result.errorNumber, errorNumber);
    QCOMPARE(result.errorText(), text);
    QVERIFY(!QFile::exists(m_outFile)); // xdg-open was not asked either
}

void TestLauncher::documentsFoldersAndAddressesGoToXdgOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expectedTarget");
    const QString doc = m_tree.writeFile(QStringLiteral("Daten/Bericht März.txt"), "Text");
    // Executable bit set, but not a program: files on vfat media look like this.
    const QString pdf = writeScript(QStringLiteral("Daten/Handbuch.pdf"), "%PDF-1.4\n");
    QTest::newRow("document") << doc << doc;
    QTest::newRow("executable document") << pdf << pdf;
    // A relative name is resolved against the working folder given to open, here the tree's root,
    // and passed on as the absolute path doc.
    QTest::newRow("document relative to the working folder") << QStringLiteral("Daten/Bericht März.txt") << doc;
    QTest::newRow("folder") << m_tree.filePath(QStringLiteral("Daten")) << m_tree.filePath(QStringLiteral("Daten"));
    QTest::newRow("web address") << QStringLiteral("https://example.org/a?b=1&c") << QStringLiteral("https://example.org/a?b=1&c");
    QTest::newRow("mail address") << QStringLiteral("mailto:anna@example.org") << QStringLiteral("mailto:anna@example.org");
    // Host names without a scheme, as typed into a task.
    QTest::newRow("www host") << QStringLiteral("www.example.de") << QStringLiteral("http://www.example.de");
    QTest::newRow("www host with path") << QStringLiteral("WWW.example.de/seite?x=1")
                                        << QStringLiteral("http://WWW.example.de/seite?x=1");
    QTest::newRow("ftp host") << QStringLiteral("ftp.example.de") << QStringLiteral("ftp://ftp.example.de");
    // A file of that name in the working folder is still the file.
    const QString file = m_tree.writeFile(QStringLiteral("www.notiz.txt"), "Text");
    QTest::newRow("file named like a host") << QStringLiteral("www.notiz.txt") << file;
}

void TestLauncher::documentsFoldersAndAddressesGoToXdgOpen()
{
    QFETCH(QString, command);
    QFETCH(QString, expectedTarget);
    QFile::remove(m_outFile);
    // The parameters must not reach xdg-open, because the compare below expects exactly one line
    // after the session id and the folder.
    const auto result = ShellOpen::open(command, QStringLiteral("/ignored param"), m_tree.path());
    QVERIFY2(result.ok(), qPrintable(result.errorText()));
    QTRY_VERIFY(QFile::exists(m_outFile));
    QCOMPARE(readLines(m_outFile).mid(2), QStringList{expectedTarget});
}

// openWithDesktop must refuse a target starting with - with EINVAL, while open resolves an
// existing file of that name to its absolute path, which starts with / instead.
void TestLauncher::optionLikeTargetIsRefused()
{
    QFile::remove(m_outFile);
    const auto result = ShellOpen::openWithDesktop(QStringLiteral("--help"), QString());
    QCOMPARE(result.errorNumber, EINVAL);
    QVERIFY(!result.errorText().isEmpty());
    // A file whose name starts with "-" is still opened, by its absolute path.
    m_tree.writeFile(QStringLiteral("-x.txt"), "a");
    const auto opened = ShellOpen::open(QStringLiteral("-x.txt"), QString(), m_tree.path());
    QVERIFY(opened.ok());
    QTRY_VERIFY(QFile::exists(m_outFile));
    QCOMPARE(readLines(m_outFile).mid(2), QStringList{m_tree.filePath(QStringLiteral("-x.txt"))});
}

// startDetached must return although the program sleeps for 600 seconds, and it must leave the
// test process with no child to reap.
void TestLauncher::longRunningProgramIsNotAwaitedAndLeavesNoChild()
{
    const QString pidFile = m_tree.filePath(QStringLiteral("sleeper.pid"));
    // The script writes its pid through a .tmp file and a rename and then execs sleep, so the pid
    // it wrote is that of the sleeping process.
    const QString sleeper = writeScript(QStringLiteral("bin/sleeper"),
                                        "#!/bin/sh\necho $$ > \"$PID_FILE.tmp\"\nmv \"$PID_FILE.tmp\" \"$PID_FILE\"\nexec sleep 600\n");
    // Set before the start so that the detached program inherits it.
    qputenv("PID_FILE", QFile::encodeName(pidFile));
    const auto result = ProcessLauncher::startDetached(sleeper, {}, QString());
    QVERIFY(result.ok());
    // The intermediate child is reaped and the program belongs to init: nothing is left to wait for.
    errno = 0;
    // With WNOHANG, waitpid returns -1 with ECHILD only when this process has no children at all;
    // a result of 0 would mean a child is still running.
    QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
    QTRY_VERIFY(QFile::exists(pidFile));
    const pid_t pid = readLines(pidFile).value(0).toInt();
    // Rules out an empty or unreadable file, which toInt turns into 0.
    QVERIFY(pid > 1);
    // Ends the sleeper so that it does not outlive the test; a result of 0 also shows that the pid
    // named a live process.
    QCOMPARE(::kill(pid, SIGTERM), 0);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
