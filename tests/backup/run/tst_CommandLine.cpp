// Evaluation of the unattended-run and preview switches and the lookup of the named profile.
#include "CommandLine.h"
#include "UnattendedStart.h"
#include "TempTree.h"

#include <QTest>

using namespace backup::run;

// Each data function below fills a table whose rows Qt Test feeds one by one to the slot of the
// same name without the suffix, where QFETCH reads the columns by name and type.
class TestCommandLine final : public QObject
{
    Q_OBJECT
private slots:
    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("autoClose");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("preview");
        QTest::newRow("none") << QStringList() << false << false << false << false;
        // Each switch letter sets its own flag, so S, X and F together set all three run flags but
        // leave preview off.
        QTest::newRow("all three") << QStringList{u"/S"_qs, u"/X"_qs, u"/F"_qs} << true << true << true << false;
        // Case is ignored, and a backslash works as the switch prefix just like a slash.
        QTest::newRow("lower case and backslash") << QStringList{u"/s"_qs, u"\\x"_qs} << true << true << false << false;
        // Only the first letter after the prefix is read, so "/Start" counts as S and "/Fenster"
        // counts as F.
        QTest::newRow("only the beginning counts") << QStringList{u"/Start"_qs, u"/Fenster"_qs} << true << false << true
                                                   << false;
        // A switch needs exactly one slash or backslash in front of it: a bare letter, a dash or a
        // doubled slash sets nothing, so the bare "V" here does not mean preview either.
        QTest::newRow("other arguments ignored") << QStringList{u"S"_qs, u"-S"_qs, u"//S"_qs, u"V"_qs} << false << false
                                                 << false << false;
        // The profile argument is read by its P letter alone, so the "Start" in its path does not
        // set autoStart.
        QTest::newRow("profile is no switch") << QStringList{u"/P:/tmp/Start.kvx"_qs} << false << false << false
                                              << false;
        QTest::newRow("preview") << QStringList{u"/P:/tmp/Woche.kvx"_qs, u"/V"_qs} << false << false << false << true;
        QTest::newRow("preview, long and lower case") << QStringList{u"\\vorschau"_qs} << false << false << false
                                                      << true;
        // The parser keeps the run flags next to the preview; only isUnattended lets the preview
        // block the run.
        QTest::newRow("preview beside a run") << QStringList{u"/S"_qs, u"/X"_qs, u"/V"_qs} << true << true << false
                                              << true;
    }
    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, autoStart);
        QFETCH(bool, autoClose);
        QFETCH(bool, hide);
        QFETCH(bool, preview);
        // The folders do not exist, because only the profile lookup of a bare name touches them
        // and these rows give no bare name.
        const CommandLineOptions options = CommandLine(u"/nirgends/daten"_qs, u"/nirgends/prog"_qs).parse(arguments);
        QCOMPARE(options.autoStart, autoStart);
        QCOMPARE(options.autoClose, autoClose);
        QCOMPARE(options.hideProgressDialog, hide);
        QCOMPARE(options.preview, preview);
        // The preview wins: with "/V" nothing runs.
        QCOMPARE(UnattendedStart::isUnattended(arguments), autoStart && autoClose && !preview);
        QCOMPARE(UnattendedStart::isPreview(arguments), preview);
    }

    void profileWithFolder_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        // A lower-case p is accepted, and a name without an extension gets ".kvx" added.
        QTest::newRow("no extension, lower case") << u"/p:/daten/Woche"_qs << u"/daten/Woche.kvx"_qs;
        QTest::newRow("other extension replaced") << u"/P:/daten/Woche.txt"_qs << u"/daten/Woche.kvx"_qs;
        QTest::newRow("kvx kept") << u"/P:/daten/Woche.kvx"_qs << u"/daten/Woche.kvx"_qs;
        // Only the last path segment is checked for an extension, so the dot in "da.ten" is not
        // replaced and ".kvx" is appended to the file name.
        QTest::newRow("dot in a folder name only") << u"/P:/da.ten/Woche"_qs << u"/da.ten/Woche.kvx"_qs;
        // A name with a folder part is kept as given, even if it is relative, and is not searched
        // in the data or program folder.
        QTest::newRow("backslash switch, relative folder") << u"\\P:profile/Woche"_qs << u"profile/Woche.kvx"_qs;
        QTest::newRow("blanks and umlauts") << u"/P:/home/anna/Meine Daten/Wöche 1.kvx"_qs
                                            << u"/home/anna/Meine Daten/Wöche 1.kvx"_qs;
    }
    void profileWithFolder()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        const CommandLineOptions options = CommandLine(u"/nirgends/daten"_qs, u"/nirgends/prog"_qs).parse({argument});
        QCOMPARE(options.profName, expected);
    }

    // When P is given twice, the last value is kept, and the switches between the two still count.
    void laterProfileReplacesEarlier()
    {
        const CommandLineOptions options =
            CommandLine(u"/d"_qs, u"/p"_qs).parse({u"/P:/a/Erst"_qs, u"/S"_qs, u"/P:/b/Zweit"_qs});
        QCOMPARE(options.profName, u"/b/Zweit.kvx"_qs);
        QVERIFY(options.autoStart);
    }

    void longArgumentIsCutTo255Characters()
    {
        // Here the name is a slash plus 300 letters, so it is 301 characters long and is cut to
        // its first 255.
        const QString name = u"/"_qs + QString(300, QLatin1Char('a'));
        const CommandLineOptions options = CommandLine(u"/d"_qs, u"/p"_qs).parse({u"/P:"_qs + name});
        // 255 characters of the name, then the extension rule.
        QCOMPARE(options.profName, name.left(255) + u".kvx"_qs);
    }

    // A bare name is looked up as typed: first in the data folder, then in the
    // program folder; the extension rule does not apply.
    void bareName_data()
    {
        QTest::addColumn<QStringList>("dataFiles");
        QTest::addColumn<QStringList>("programFiles");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected"); // "data/…" or "prog/…"
        QTest::newRow("kvx in data folder") << QStringList{u"Woche.kvx"_qs} << QStringList{u"Woche.kvx"_qs}
                                            << u"/P:Woche.kvx"_qs << u"data/Woche.kvx"_qs;
        QTest::newRow("kvx only in program folder") << QStringList() << QStringList{u"Woche.kvx"_qs}
                                                    << u"/P:Woche.kvx"_qs << u"prog/Woche.kvx"_qs;
        // A bare name gets no extension, so "Woche" does not find "Woche.kvx" in the data folder
        // and falls through to the program folder.
        QTest::newRow("no extension does not find kvx") << QStringList{u"Woche.kvx"_qs} << QStringList()
                                                        << u"/P:Woche"_qs << u"prog/Woche"_qs;
        QTest::newRow("no extension finds the bare file") << QStringList{u"Woche"_qs} << QStringList()
                                                          << u"/P:Woche"_qs << u"data/Woche"_qs;
        // When the file is in neither folder, the result is still the path in the program folder.
        QTest::newRow("found nowhere: program folder") << QStringList() << QStringList()
                                                       << u"/P:Woche.kvx"_qs << u"prog/Woche.kvx"_qs;
    }
    void bareName()
    {
        QFETCH(QStringList, dataFiles);
        QFETCH(QStringList, programFiles);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        // TempTree provides a scratch folder, and its filePath turns a relative name into a full
        // path inside it.
        TempTree tree;
        tree.makeFolder(u"data"_qs);
        tree.makeFolder(u"prog"_qs);
        for (const QString &file : dataFiles)
            tree.writeFile(u"data/"_qs + file, "[Options]\n");
        for (const QString &file : programFiles)
            tree.writeFile(u"prog/"_qs + file, "[Options]\n");
        // The program folder is passed with a trailing slash and the data folder without one, but
        // each expected path is built as one single path, so both forms must join to the same
        // result.
        const CommandLine commandLine(tree.filePath(u"data"_qs), tree.filePath(u"prog/"_qs));
        QCOMPARE(commandLine.parse({argument}).profName, tree.filePath(expected));
    }
};

// The test runs without a GUI application object, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
