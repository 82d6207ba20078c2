// Shared helpers: settings-file location through Pfad.ini, special folders, version texts, debug log, text helpers.
#include "AppError.h"
#include "StderrCapture.h"
#include "tbxGlobals.h"

#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace shared;

class TestGlobals final : public QObject
{
    Q_OBJECT

private slots:
    void dataFilePathFollowsPfadIni_data();
    void dataFilePathFollowsPfadIni();
    void dataFilePathWithoutPfadIniIsTheDefault();
    void configFolderFollowsXdgConfigHome_data();
    void configFolderFollowsXdgConfigHome();
    void versionInfo();
    void debugLogLine_data();
    void debugLogLine();
    void appendBackslash_data();
    void appendBackslash();
    void delimitedField_data();
    void delimitedField();
    void writeCheckAsAnotherUser_data();
    void writeCheckAsAnotherUser();

private:
    // One temporary folder serves all rows; each row recreates the same Pfad.ini with Truncate.
    QTemporaryDir m_dir;
};

void TestGlobals::dataFilePathFollowsPfadIni_data()
{
    QTest::addColumn<QByteArray>("pfadIni");
    QTest::addColumn<QString>("expected"); // "<exe>" stands for the executable folder

    // Without an Ini key in the Pfad section, the default path given to GetDataFilePath comes back
    // unchanged.
    QTest::newRow("no key") << QByteArray("[Pfad]\r\nAnders=1\r\n") << "/home/anna/.config/Sarvento/Sarvento.ini";
    QTest::newRow("other section") << QByteArray("[Sonst]\r\nIni=/x\r\n")
                                   << "/home/anna/.config/Sarvento/Sarvento.ini";
    // A star at the start of the value stands for the executable folder, and the default's file
    // name is joined to the resulting folder.
    QTest::newRow("lone star") << QByteArray("[Pfad]\r\nIni=*\r\n") << "<exe>/Sarvento.ini";
    QTest::newRow("star slash folder") << QByteArray("[Pfad]\r\nIni=*/Daten\r\n") << "<exe>/Daten/Sarvento.ini";
    // A slash after the star is optional, and a trailing slash on the folder is not doubled.
    QTest::newRow("star folder") << QByteArray("[Pfad]\r\nIni=*Daten\r\n") << "<exe>/Daten/Sarvento.ini";
    QTest::newRow("star folder slash") << QByteArray("[Pfad]\r\nIni=*Daten/\r\n") << "<exe>/Daten/Sarvento.ini";
    QTest::newRow("absolute") << QByteArray("[Pfad]\r\nIni=/srv/Einstellungen\r\n")
                              << "/srv/Einstellungen/Sarvento.ini";
    // The section and key names match regardless of case.
    QTest::newRow("absolute with slash") << QByteArray("[pfad]\r\nini=/srv/Einstellungen/\r\n")
                                         << "/srv/Einstellungen/Sarvento.ini";
    // An empty folder value still yields a path: a single slash followed by the default's file
    // name.
    QTest::newRow("empty value") << QByteArray("[Pfad]\r\nIni=\r\n") << "/Sarvento.ini";
    // Blanks around both the key and the value are dropped.
    QTest::newRow("blanks around value") << QByteArray("[Pfad]\r\nIni =  /srv/x  \r\n") << "/srv/x/Sarvento.ini";
    // A star later in the value stays literal. Yet when the value starts with a star, every star
    // in it is replaced, as the next row shows.
    QTest::newRow("star not first is literal") << QByteArray("[Pfad]\r\nIni=/srv/*/x\r\n")
                                               << "/srv/*/x/Sarvento.ini";
    QTest::newRow("every star replaced") << QByteArray("[Pfad]\r\nIni=*/a/*/b\r\n") << "<exe>/a/<exe>/b/Sarvento.ini";
    // Only one slash after the star is dropped, so the second one stays.
    QTest::newRow("only one slash after a star dropped") << QByteArray("[Pfad]\r\nIni=*//Daten\r\n")
                                                          << "<exe>//Daten/Sarvento.ini";
}

void TestGlobals::dataFilePathFollowsPfadIni()
{
    QFETCH(QByteArray, pfadIni);
    QFETCH(QString, expected);
    // The executable folder is passed in explicitly, so the rows never depend on where this test
    // binary lives.
    const QString exeFolder = m_dir.filePath(QStringLiteral("Prog"));
    QVERIFY(QDir().mkpath(exeFolder));
    QFile file(exeFolder + QStringLiteral("/Pfad.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pfadIni);
    file.close();

    const QString result =
        GetDataFilePath(QStringLiteral("/home/anna/.config/Sarvento/Sarvento.ini"), exeFolder);
    // replace() edits the fetched copy, substituting the real folder for the placeholder.
    QCOMPARE(result, expected.replace(QStringLiteral("<exe>"), exeFolder));
}

void TestGlobals::dataFilePathWithoutPfadIniIsTheDefault()
{
    const QString exeFolder = m_dir.filePath(QStringLiteral("Leer"));
    QVERIFY(QDir().mkpath(exeFolder));
    QCOMPARE(GetDataFilePath(QStringLiteral("/home/anna/.config/Sarvento/Sarvento.ini"), exeFolder),
             QStringLiteral("/home/anna/.config/Sarvento/Sarvento.ini"));
    // A folder called Pfad.ini is not the file.
    QVERIFY(QDir().mkpath(exeFolder + QStringLiteral("/Pfad.ini")));
    QCOMPARE(GetDataFilePath(QStringLiteral("/a/b.ini"), exeFolder), QStringLiteral("/a/b.ini"));
    // The overload without folder looks beside this test executable, which has no Pfad.ini.
    QCOMPARE(GetDataFilePath(QStringLiteral("/a/b.ini")), QStringLiteral("/a/b.ini"));
}

void TestGlobals::configFolderFollowsXdgConfigHome_data()
{
    // An empty value means unset for XDG_CONFIG_HOME, but leave as it is for HOME; ScopedEnv's
    // third argument makes that difference.
    QTest::addColumn<QByteArray>("xdgConfigHome"); // empty: unset
    QTest::addColumn<QByteArray>("home");          // empty: as it is
    QTest::addColumn<QString>("expected");

    // Read before any row changes HOME, so rows that leave HOME alone compare against the real
    // home folder.
    const QString home = QDir::homePath();
    QTest::newRow("set") << QByteArray("/srv/conf") << QByteArray() << "/srv/conf";
    QTest::newRow("trailing slash dropped") << QByteArray("/srv/conf/") << QByteArray() << "/srv/conf";
    QTest::newRow("unset") << QByteArray() << QByteArray() << home + "/.config";
    QTest::newRow("unset, other home") << QByteArray() << QByteArray("/home/anna") << "/home/anna/.config";
    // With home at the root, the result has no doubled slash.
    QTest::newRow("unset, home is the root") << QByteArray() << QByteArray("/") << "/.config";
    // A relative XDG_CONFIG_HOME is not used; the result falls back to HOME plus /.config.
    QTest::newRow("relative is ignored") << QByteArray("conf") << QByteArray() << home + "/.config";
}

namespace {

// Sets (or, with an empty value, unsets) an environment variable for one scope.
class ScopedEnv final
{
public:
    // Whether the variable was set, and its value, are recorded before it is changed, so that the
    // destructor can restore it.
    ScopedEnv(const char *name, const QByteArray &value, bool unsetWhenEmpty)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        if (!value.isEmpty())
            qputenv(name, value);
        else if (unsetWhenEmpty)
            qunsetenv(name);
    }
    // Restores the previous value, or unsets the variable again if it had not been set before.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; here it is always a string
    // literal.
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

} // namespace

void TestGlobals::configFolderFollowsXdgConfigHome()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    // `config` is declared first, so it is destroyed last and both variables are restored in
    // reverse order.
    const ScopedEnv config("XDG_CONFIG_HOME", xdgConfigHome, true);
    const ScopedEnv homeVariable("HOME", home, false);
    QCOMPARE(userConfigFolder(), expected);
}

void TestGlobals::versionInfo()
{
    // Setting the application name first is what makes ProductName read it back.
    QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("Sarvento"));
    const QString version = GetVersionInfoValue(QStringLiteral("ProductVersion"));
    // The product version must be digits separated by dots; the version read is printed if the
    // match fails.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)*$")).match(version).hasMatch(), qPrintable(version));
    // An unknown key gives the fallback text, and so does a known key written with different case.
    QCOMPARE(GetVersionInfoValue(QStringLiteral("CompanyName")), QStringLiteral("Undefiniert"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("productname")), QStringLiteral("Undefiniert"));
}

void TestGlobals::debugLogLine_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("expected");

    // The line consists of the program name, the level tag in brackets and the message, followed
    // by a line feed; the umlaut arrives as UTF-8 bytes.
    QTest::newRow("verbose") << 0 << QByteArray("tst_globals [VERBOSE] Fehler: ä\n");
    QTest::newRow("information") << 1 << QByteArray("tst_globals [INFORMATION] Fehler: ä\n");
    QTest::newRow("warning") << 2 << QByteArray("tst_globals [WARNING] Fehler: ä\n");
    QTest::newRow("error") << 3 << QByteArray("tst_globals [ERROR] Fehler: ä\n");
    QTest::newRow("critical") << 4 << QByteArray("tst_globals [CRITICAL ERROR] Fehler: ä\n");
    // An out-of-range level gives an empty tag, which leaves two blanks between the program name
    // and the message.
    QTest::newRow("out of range") << 5 << QByteArray("tst_globals  Fehler: ä\n");
}

void TestGlobals::debugLogLine()
{
    QFETCH(int, level);
    QFETCH(QByteArray, expected);
    QByteArray written;
    {
        // The text is taken inside this scope, before the capture object is destroyed.
        StderrCapture capture;
        // The cast lets the out-of-range value 5 through to WriteDebugLog.
        WriteDebugLog(static_cast<TLogLevel>(level), QStringLiteral("Fehler: ä"));
        written = capture.text();
    }
    QCOMPARE(written, expected);
}

void TestGlobals::appendBackslash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // An empty text stays empty rather than becoming a lone slash.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("folder") << "/home/anna" << "/home/anna/";
    QTest::newRow("ends with slash") << "/home/anna/" << "/home/anna/";
    QTest::newRow("root") << "/" << "/";
    // A backslash is not treated as a separator, so a slash is still appended after it.
    QTest::newRow("backslash is a name character here") << "a\\" << "a\\/";
}

void TestGlobals::appendBackslash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withTrailingSlash(text), expected);
}

void TestGlobals::delimitedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    // Fields are counted from 1. Field 0, a negative number or a number past the last field gives
    // an empty result.
    QTest::newRow("first") << "a|b|c" << 1 << "a";
    QTest::newRow("last") << "a|b|c" << 3 << "c";
    QTest::newRow("past the end") << "a|b|c" << 4 << QString();
    QTest::newRow("zero") << "a|b|c" << 0 << QString();
    QTest::newRow("negative") << "a|b|c" << -1 << QString();
    QTest::newRow("no separator") << "abc" << 1 << "abc";
    QTest::newRow("no separator, second") << "abc" << 2 << QString();
    // An empty field between two separators is returned as empty, and counting goes on after it.
    QTest::newRow("empty middle") << "a||c" << 2 << QString();
    QTest::newRow("after empty middle") << "a||c" << 3 << "c";
    QTest::newRow("trailing separator") << "a|" << 2 << QString();
    QTest::newRow("leading separator") << "|b" << 1 << QString();
    QTest::newRow("empty text") << QString() << 1 << QString();
    // Blanks inside a field are kept, and an empty fourth field does not shift the count.
    QTest::newRow("longer fields") << "C:/Daten|*.*||Ja|Bemerkung mit Leer" << 5 << "Bemerkung mit Leer";
}

void TestGlobals::delimitedField()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(GetDelimitedField(text, QLatin1Char('|'), field), expected);
}

void TestGlobals::writeCheckAsAnotherUser_data()
{
    // The file is owned by `owner` ("nobody" or "root") with `mode`; the
    // check runs as "nobody". "missing": no file; "no folder": not even its folder.
    QTest::addColumn<QString>("file");
    // The owner decides the uid and gid given to the file, and the mode is written in octal.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");

    QTest::newRow("own writable file") << "p.kvx" << "nobody" << 0644 << false;
    QTest::newRow("own read-only file") << "p.kvx" << "nobody" << 0444 << true;
    QTest::newRow("another user's file") << "p.kvx" << "root" << 0644 << true;
    QTest::newRow("writable for all") << "p.kvx" << "root" << 0666 << false;
    // A missing file, or even a missing folder, is not refused by the check.
    QTest::newRow("missing file") << "missing" << "nobody" << 0 << false;
    QTest::newRow("missing folder") << "no folder" << "nobody" << 0 << false;
}

void TestGlobals::writeCheckAsAnotherUser()
{
    QFETCH(QString, file);
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(bool, refused);

    // Root may write every file, so the check runs in a child as "nobody".
    if (::geteuid() != 0)
        QSKIP("needs root to run the check as another user");
    QTemporaryDir dir;
    // Mode 0777 lets the unprivileged child reach the folder and create in it.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    QString path = dir.filePath(QStringLiteral("p.kvx"));
    if (file == QLatin1String("no folder")) {
        path = dir.filePath(QStringLiteral("fehlt/p.kvx"));
    } else if (file == QLatin1String("p.kvx")) {
        QFile created(path);
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.write("[Options]\n");
        created.close();
        // The same number serves as uid and gid: 65534 for "nobody" and 0 for root.
        const uid_t uid = owner == QLatin1String("nobody") ? 65534 : 0;
        QVERIFY(::chown(QFile::encodeName(path).constData(), uid, uid) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }

    QProcess child;
    // setpriv runs this same binary in its --check-writable mode, with real and effective ids of
    // 65534 and no supplementary groups.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--check-writable"), path});
    // The wait is limited to 20 seconds so that a hung child cannot stall the run.
    QVERIFY(child.waitForFinished(20000));
    // The child exits 3 only when the check raised IniFileError, and 0 when it passed.
    QCOMPARE(child.exitCode(), refused ? 3 : 0);
    const QString message = QString::fromUtf8(child.readAllStandardOutput());
    // On refusal, stdout holds exactly the error message, without a line feed; otherwise it is
    // empty.
    QCOMPARE(message,
             refused ? QStringLiteral("In %1 kann nicht geschrieben werden: Keine Berechtigung").arg(path) : QString());
}

int main(int argc, char **argv)
{
    // Child mode of writeCheckAsAnotherUser: the check under the caller's ids.
    if (argc == 3 && qstrcmp(argv[1], "--check-writable") == 0) {
        QCoreApplication app(argc, argv);
        try {
            CheckIniFileWritable(QFile::decodeName(argv[2]));
        } catch (const IniFileError &error) {
            // fputs adds no line feed, so the parent can compare the message exactly.
            std::fputs(error.message().toUtf8().constData(), stdout);
            return 3;
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestGlobals test;
    // This is needed because main is written by hand instead of coming from QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_globals.moc"
