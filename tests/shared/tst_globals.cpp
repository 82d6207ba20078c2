// Shared helpers: settings-file location through Pfad.ini, special folders, version texts, debug log, text helpers.
#include "StderrCapture.h"
#include "tbxGlobals.h"

#include <QtTest>

class TestGlobals final : public QObject
{
    Q_OBJECT

private slots:
    void dataFilePathFollowsPfadIni_data();
    void dataFilePathFollowsPfadIni();
    void dataFilePathWithoutPfadIniIsTheDefault();
    void specialFolderFollowsXdgConfigHome_data();
    void specialFolderFollowsXdgConfigHome();
    void versionInfo();
    void debugLogLine_data();
    void debugLogLine();
    void appendBackslash_data();
    void appendBackslash();
    void delimitedField_data();
    void delimitedField();

private:
    QTemporaryDir m_dir;
};

void TestGlobals::dataFilePathFollowsPfadIni_data()
{
    QTest::addColumn<QByteArray>("pfadIni");
    QTest::addColumn<QString>("expected"); // "<exe>" stands for the executable folder

    QTest::newRow("no key") << QByteArray("[Pfad]\r\nAnders=1\r\n") << "/home/anna/.config/Sarvento/Sarvento.ini";
    QTest::newRow("other section") << QByteArray("[Sonst]\r\nIni=/x\r\n")
                                   << "/home/anna/.config/Sarvento/Sarvento.ini";
    QTest::newRow("lone star") << QByteArray("[Pfad]\r\nIni=*\r\n") << "<exe>/Sarvento.ini";
    QTest::newRow("star slash folder") << QByteArray("[Pfad]\r\nIni=*/Daten\r\n") << "<exe>/Daten/Sarvento.ini";
    QTest::newRow("star folder") << QByteArray("[Pfad]\r\nIni=*Daten\r\n") << "<exe>/Daten/Sarvento.ini";
    QTest::newRow("star folder slash") << QByteArray("[Pfad]\r\nIni=*Daten/\r\n") << "<exe>/Daten/Sarvento.ini";
    QTest::newRow("absolute") << QByteArray("[Pfad]\r\nIni=/srv/Einstellungen\r\n")
                              << "/srv/Einstellungen/Sarvento.ini";
    QTest::newRow("absolute with slash") << QByteArray("[pfad]\r\nini=/srv/Einstellungen/\r\n")
                                         << "/srv/Einstellungen/Sarvento.ini";
    QTest::newRow("empty value") << QByteArray("[Pfad]\r\nIni=\r\n") << "/Sarvento.ini";
    QTest::newRow("blanks around value") << QByteArray("[Pfad]\r\nIni =  /srv/x  \r\n") << "/srv/x/Sarvento.ini";
    QTest::newRow("star not first is literal") << QByteArray("[Pfad]\r\nIni=/srv/*/x\r\n")
                                               << "/srv/*/x/Sarvento.ini";
    QTest::newRow("every star replaced") << QByteArray("[Pfad]\r\nIni=*/a/*/b\r\n") << "<exe>/a/<exe>/b/Sarvento.ini";
    QTest::newRow("only one slash after a star dropped") << QByteArray("[Pfad]\r\nIni=*//Daten\r\n")
                                                          << "<exe>//Daten/Sarvento.ini";
}

void TestGlobals::dataFilePathFollowsPfadIni()
{
    QFETCH(QByteArray, pfadIni);
    QFETCH(QString, expected);
    const QString exeFolder = m_dir.filePath(QStringLiteral("Prog"));
    QVERIFY(QDir().mkpath(exeFolder));
    QFile file(exeFolder + QStringLiteral("/Pfad.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pfadIni);
    file.close();

    const QString result =
        GetDataFilePath(QStringLiteral("/home/anna/.config/Sarvento/Sarvento.ini"), exeFolder);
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

void TestGlobals::specialFolderFollowsXdgConfigHome_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome"); // empty: unset
    QTest::addColumn<int>("csidl");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath();
    QTest::newRow("set") << QByteArray("/srv/conf") << 26 << "/srv/conf";
    QTest::newRow("trailing slash dropped") << QByteArray("/srv/conf/") << 26 << "/srv/conf";
    QTest::newRow("unset") << QByteArray() << 26 << home + "/.config";
    QTest::newRow("relative is ignored") << QByteArray("conf") << 26 << home + "/.config";
    QTest::newRow("unknown folder") << QByteArray("/srv/conf") << 5 << QString();
}

void TestGlobals::specialFolderFollowsXdgConfigHome()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(int, csidl);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    if (xdgConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    const QString result = GetSpecialFolderPath(csidl);
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(result, expected);
}

void TestGlobals::versionInfo()
{
    QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("ProductName")), QStringLiteral("Sarvento"));
    const QString version = GetVersionInfoValue(QStringLiteral("ProductVersion"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)*$")).match(version).hasMatch(), qPrintable(version));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("CompanyName")), QStringLiteral("Undefiniert"));
    QCOMPARE(GetVersionInfoValue(QStringLiteral("productname")), QStringLiteral("Undefiniert"));
}

void TestGlobals::debugLogLine_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("verbose") << 0 << QByteArray("tst_globals [VERBOSE] Fehler: ä\n");
    QTest::newRow("information") << 1 << QByteArray("tst_globals [INFORMATION] Fehler: ä\n");
    QTest::newRow("warning") << 2 << QByteArray("tst_globals [WARNING] Fehler: ä\n");
    QTest::newRow("error") << 3 << QByteArray("tst_globals [ERROR] Fehler: ä\n");
    QTest::newRow("critical") << 4 << QByteArray("tst_globals [CRITICAL ERROR] Fehler: ä\n");
    QTest::newRow("out of range") << 5 << QByteArray("tst_globals  Fehler: ä\n");
}

void TestGlobals::debugLogLine()
{
    QFETCH(int, level);
    QFETCH(QByteArray, expected);
    QByteArray written;
    {
        StderrCapture capture;
        WriteDebugLog(static_cast<TLogLevel>(level), QStringLiteral("Fehler: ä"));
        written = capture.text();
    }
    QCOMPARE(written, expected);
}

void TestGlobals::appendBackslash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("folder") << "/home/anna" << "/home/anna/";
    QTest::newRow("ends with slash") << "/home/anna/" << "/home/anna/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("backslash is a name character here") << "a\\" << "a\\/";
}

void TestGlobals::appendBackslash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AppendBackslash(text), expected);
}

void TestGlobals::delimitedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << "a|b|c" << 1 << "a";
    QTest::newRow("last") << "a|b|c" << 3 << "c";
    QTest::newRow("past the end") << "a|b|c" << 4 << QString();
    QTest::newRow("zero") << "a|b|c" << 0 << QString();
    QTest::newRow("negative") << "a|b|c" << -1 << QString();
    QTest::newRow("no separator") << "abc" << 1 << "abc";
    QTest::newRow("no separator, second") << "abc" << 2 << QString();
    QTest::newRow("empty middle") << "a||c" << 2 << QString();
    QTest::newRow("after empty middle") << "a||c" << 3 << "c";
    QTest::newRow("trailing separator") << "a|" << 2 << QString();
    QTest::newRow("leading separator") << "|b" << 1 << QString();
    QTest::newRow("empty text") << QString() << 1 << QString();
    QTest::newRow("longer fields") << "C:/Daten|*.*||Ja|Bemerkung mit Leer" << 5 << "Bemerkung mit Leer";
}

void TestGlobals::delimitedField()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(GetDelimitedField(text, QLatin1Char('|'), field), expected);
}

QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_globals.moc"
