// Tests of the desktop launcher: Exec quoting read back by the Desktop Entry rules, desktop-file-validate, a real launch through gio.
#include "DesktopShortcut.h"

#include "DesktopEntryWriter.h"

#include "TempTree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace backup::profile;
using namespace shared;

namespace {

// The Desktop Entry rules from the reading side, written apart from the
// writer: string unescaping of the value, then the quoting of the Exec key,
// then "%%" as a literal "%". Returns nothing for a malformed line.
std::optional<QStringList> parseExecValue(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        // The pre-increment consumes the escaped character, so the loop resumes after it.
        const QChar next = value[++i];
        if (next == u's') unescaped += u' ';
        else if (next == u'n') unescaped += u'\n';
        else if (next == u't') unescaped += u'\t';
        else if (next == u'r') unescaped += u'\r';
        else if (next == u'\\') unescaped += u'\\';
        else return std::nullopt;
    }
    // Second pass splits on blanks. inArgument tells "no argument yet" apart from an empty
    // argument, so a lone "" still yields one empty argument, which the "empty" row of
    // quoteExecArgument relies on.
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Runs of blanks give no empty arguments, because current is appended only while
        // inArgument is set.
        if (c == u' ') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            inArgument = true;
            for (++i; i < unescaped.size() && unescaped[i] != u'"'; ++i) {
                if (unescaped[i] == u'\\') {
                    if (++i == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                        return std::nullopt;
                } else if (unescaped[i] == u'`' || unescaped[i] == u'$') {
                    return std::nullopt;  // must be escaped inside quotes
                }
                current += unescaped[i];
            }
            // Reaching the end means no closing quote was found. Otherwise i sits on the closing
            // quote and the outer ++i steps past it.
            if (i == unescaped.size())
                return std::nullopt;  // unclosed quote
        } else {
            // Unquoted reserved characters are not allowed.
            if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").contains(c))
                return std::nullopt;
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    // Third pass turns each "%%" into "%". Any other "%" is a field code or a dangling percent and
    // rejects the line. Example: "50%%" gives "50%".
    for (QString &argument : arguments) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                if (i + 1 == argument.size() || argument[i + 1] != u'%')
                    return std::nullopt;  // a field code: never written by us
                ++i;
            }
            plain += argument[i];
        }
        argument = plain;
    }
    return arguments;
}

// Returns the text after "key=" on the first line that starts with it, or an empty string. There
// is no section or whitespace handling, which is enough for the single-group files written here.
QString keyValue(const QString &fileText, const QString &key)
{
    for (const QString &line : fileText.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Gives an empty string when the file cannot be opened, so a missing launcher fails the later
// comparisons instead of aborting.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestDesktopShortcut final : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh tree. HOME and XDG_CONFIG_HOME point into it, and user-dirs.dirs
    // names "Schreibtisch" as the desktop. The expected paths therefore only match if
    // CreateShortcut reads the XDG setting.
    void init()
    {
        m_tree = std::make_unique<TempTree>();
        // The desktop folder as the user's XDG settings name it.
        qputenv("HOME", m_tree->makeFolder(u"home"_qs).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_tree->makeFolder(u"home/.config"_qs).toLocal8Bit());
        m_tree->writeFile(u"home/.config/user-dirs.dirs"_qs, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        m_desktop = m_tree->filePath(u"home/Schreibtisch"_qs);
    }

    void quoteExecArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"/S"_qs << u"/S"_qs;
        QTest::newRow("blank") << u"/P:/a b/c.kvx"_qs << u"\"/P:/a b/c.kvx\""_qs;
        QTest::newRow("percent unquoted") << u"50%"_qs << u"50%%"_qs;
        QTest::newRow("dollar") << u"$HOME"_qs << u"\"\\$HOME\""_qs;
        QTest::newRow("quote and backtick") << u"a\"`b"_qs << u"\"a\\\"\\`b\""_qs;
        QTest::newRow("backslash") << u"a\\b"_qs << u"\"a\\\\b\""_qs;
        QTest::newRow("empty") << QString() << u"\"\""_qs;
    }
    void quoteExecArgument()
    {
        QFETCH(QString, argument);
        QTEST(DesktopEntryWriter::quoteExecArgument(argument), "quoted");
    }

    // Each row holds characters that a shell, the Exec quoting or the field codes would otherwise
    // interpret. A row passes only if parsing the written Exec line returns exactly the argument
    // list that was given.
    void hostileProfilePathsArriveExactly_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("blanks") << u"/home/anna/Meine Daten/Woche 1.kvx"_qs;
        QTest::newRow("quotes") << u"/home/anna/\"Zitat\" und 'so'/x.kvx"_qs;
        QTest::newRow("dollar backtick") << u"/home/$USER/`id`/$(rm -rf ~).kvx"_qs;
        QTest::newRow("percent") << u"/home/anna/100% %f %U/x.kvx"_qs;
        QTest::newRow("backslashes") << u"/home/anna/a\\b\\\\c\\/x\\.kvx"_qs;
        QTest::newRow("leading blank") << u" /home/anna/x.kvx"_qs;
        QTest::newRow("tab, semicolon, hash") << u"/home/a\tb;c#d&e|f/x.kvx"_qs;
    }
    void hostileProfilePathsArriveExactly()
    {
        QFETCH(QString, profile);
        // The blank in "bin dir" means the program path itself must be quoted as well.
        const QString target = m_tree->filePath(u"bin dir/Sarvento"_qs);
        const QStringList arguments{u"/P:"_qs + profile, u"/S"_qs, u"/X"_qs};
        const QString path =
            DesktopShortcut::CreateShortcut(target, slDesktop, {}, u"/irgendwo/Woche.kvx"_qs, {}, arguments, {});
        // The launcher is named after the profile argument's base name, not after the /P:
        // argument.
        QCOMPARE(path, m_desktop + u"/Woche.desktop"_qs);
        const QString text = readText(path);
        const std::optional<QStringList> parsed = parseExecValue(keyValue(text, u"Exec"_qs));
        QVERIFY2(parsed.has_value(), qPrintable(text));
        QCOMPARE(*parsed, QStringList{target} + arguments);
        // Path is the target's folder with a trailing slash.
        QCOMPARE(keyValue(text, u"Path"_qs), m_tree->filePath(u"bin dir/"_qs));
        QCOMPARE(keyValue(text, u"Name"_qs), u"Woche"_qs);
        QVERIFY(QFileInfo(path).permissions().testFlag(QFile::ExeOwner));
        // validate may skip the test, so it comes last, after every other check has already run.
        validate(path);
    }

    // gio starts the launcher as a desktop would; the program writes what it
    // received. (GLib looks the program up before expanding "%%", so the
    // program's own folder here holds no "%".)
    void gioLaunchPassesTheExactArguments()
    {
        const QString gio = QStandardPaths::findExecutable(u"gio"_qs);
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        const QString received = m_tree->filePath(u"received"_qs);
        // The script writes each argument followed by a NUL byte, so arguments containing blanks
        // or quotes can be compared exactly. The folder name tests quoting of the program path
        // itself.
        const QString target = m_tree->writeFile(
            u"bin $dir `x`/Sarvento"_qs,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + received.toUtf8() + "'\n");
        // Owner read, write and execute, so gio can start the script.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString profile = u"/home/anna/\"Meine\" $Daten\\ 100%/Wo che.kvx"_qs;
        const QString path = DesktopShortcut::CreateShortcut(target, slDesktop, {}, profile, {},
                                                             {u"/P:"_qs + profile, u"/S"_qs}, {});
        QVERIFY(!path.isEmpty());
        QCOMPARE(QProcess::execute(gio, {u"launch"_qs, path}), 0);
        // The launched program runs apart from gio's exit, so the test first waits for output to
        // appear and then for its full content. "$@" does not include the program path, so the
        // expected text starts with /P:.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(received).size() > 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(m_tree->readFile(u"received"_qs)),
                                  u"/P:"_qs + profile + QChar(0) + u"/S"_qs + QChar(0), 5000);
    }

    void nameAndReplacement()
    {
        // Only the last suffix is removed ("x.y.kvx" gives "x.y.desktop"). With no profile, the
        // target's file name is used.
        QCOMPARE(DesktopShortcut::fileName(u"/daten/Woche.kvx"_qs, u"/opt/S"_qs), u"Woche.desktop"_qs);
        QCOMPARE(DesktopShortcut::fileName({}, u"/opt/Sarvento"_qs), u"Sarvento.desktop"_qs);
        QCOMPARE(DesktopShortcut::fileName(u"/a/x.y.kvx"_qs, {}), u"x.y.desktop"_qs);
        // Two profiles of the same name share one launcher; the later replaces the earlier.
        const QString first = DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slDesktop, {}, u"/a/Woche.kvx"_qs, {},
                                                              {u"/P:/a/Woche.kvx"_qs}, {});
        const QString second = DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slDesktop, {}, u"/b/Woche.kvx"_qs, {},
                                                               {u"/P:/b/Woche.kvx"_qs}, {});
        QCOMPARE(first, second);
        // No quotes appear because neither "/opt/S" nor "/P:/b/Woche.kvx" contains a reserved
        // character.
        QCOMPARE(keyValue(readText(second), u"Exec"_qs), u"/opt/S /P:/b/Woche.kvx"_qs);
        QCOMPARE(QDir(m_desktop).entryList(QDir::Files).size(), 1);
    }

    void locations()
    {
        // No quick-launch bar and no send-to menu here: nothing is written.
        QVERIFY(DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slQuickLaunch, {}, {}, {}, {}, {}).isEmpty());
        QVERIFY(DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slSendTo, {}, {}, {}, {}, {}).isEmpty());
        // With slFolder the third argument is the folder itself. With slDesktop it names a
        // subfolder below the desktop, and that subfolder is created by the call.
        const QString folder = m_tree->makeFolder(u"eigen"_qs);
        QCOMPARE(DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slFolder, folder, {}, u"Beschreibung"_qs, {}, {}),
                 folder + u"/S.desktop"_qs);
        QCOMPARE(keyValue(readText(folder + u"/S.desktop"_qs), u"Comment"_qs), u"Beschreibung"_qs);
        QCOMPARE(DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slDesktop, u"Sicherung"_qs, {}, {}, {}, {}),
                 m_desktop + u"/Sicherung/S.desktop"_qs);
    }

    void unwritableFolderReportsTheReason()
    {
        // A plain file passed as the folder makes creation fail. The call returns an empty path
        // and fills the optional error text.
        const QString file = m_tree->writeFile(u"kein Ordner"_qs, "x");
        QString error;
        QVERIFY(DesktopShortcut::CreateShortcut(u"/opt/S"_qs, slFolder, file, {}, {}, {}, {}, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

private:
    void validate(const QString &path)
    {
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        // Channels are merged and the output must be empty, so warnings and hints also fail the
        // test, not only errors.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {path});
        QVERIFY(process.waitForFinished(10000));
        const QString output = QString::fromUtf8(process.readAll());
        QVERIFY2(process.exitCode() == 0 && output.isEmpty(), qPrintable(output));
    }

    // Recreated by init for every test. m_desktop is the desktop folder that user-dirs.dirs names.
    std::unique_ptr<TempTree> m_tree;
    QString m_desktop;
};

QTEST_GUILESS_MAIN(TestDesktopShortcut)
#include "tst_DesktopShortcut.moc"
