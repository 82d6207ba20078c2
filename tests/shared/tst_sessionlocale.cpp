// The locale of unattended runs: the environment's, else the user's configured one, else German.
#include "LocaleFormat.h"
#include "SessionLocale.h"

#include "TempTree.h"

#include <QtTest>

#include <optional>

using namespace shared;

// Checks three sources of a locale for unattended runs: the files on disk, the process
// environment, and rewriting the environment of a process that has none.
class TestSessionLocale final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the contents of three candidate files and the value fromConfiguration must
    // return after trying them in the order given in configuredLocale.
    void configuredLocale_data()
    {
        QTest::addColumn<QByteArray>("userFile");   // $XDG_CONFIG_HOME/locale.conf, null: missing
        QTest::addColumn<QByteArray>("systemFile"); // /etc/locale.conf, null: missing
        QTest::addColumn<QByteArray>("debianFile"); // /etc/default/locale, null: missing
        QTest::addColumn<QByteArray>("expected");
        // A default-constructed QByteArray is null, and configuredLocale then leaves that file
        // unwritten; an empty but non-null array would create an empty file instead.
        const QByteArray missing;
        QTest::newRow("the user's own file first")
            << QByteArray("LANG=de_DE.UTF-8\n") << QByteArray("LANG=C.UTF-8\n") << missing << QByteArray("de_DE.UTF-8");
        QTest::newRow("quoted, in the system's file")
            << missing << QByteArray("# comment\nLANG=\"de_DE.utf8\"\n") << missing << QByteArray("de_DE.utf8");
        QTest::newRow("Debian's file last") << missing << missing << QByteArray("LANG='de_DE.UTF-8'\n")
                                            << QByteArray("de_DE.UTF-8");
        // Within one file LC_ALL wins over LANG even though LANG comes first, so the lookup is by
        // variable and not by line order.
        QTest::newRow("LC_ALL before LANG")
            << QByteArray("LANG=C\nLC_ALL=de_DE.UTF-8\n") << missing << missing << QByteArray("de_DE.UTF-8");
        // C and POSIX in the first two files count as no locale, so both files are passed over and
        // the third file's value is taken.
        QTest::newRow("C and POSIX name no locale")
            << QByteArray("LANG=C\n") << QByteArray("LANG=POSIX\n") << QByteArray("LANG=de_DE.utf8\n")
            << QByteArray("de_DE.utf8");
        // A name the system has no generated locale for is treated like no locale, so the lookup
        // moves on to the third file.
        QTest::newRow("a locale that is not generated is passed over")
            << QByteArray("LANG=xx_YY.UTF-8\n") << missing << QByteArray("LANG=de_DE.utf8\n") << QByteArray("de_DE.utf8");
        // An empty LANG value counts as nothing configured, which leads to the de_DE.UTF-8
        // fallback.
        QTest::newRow("nothing configured: German") << missing << QByteArray("LANG=\n") << missing
                                                    << QByteArray("de_DE.UTF-8");
    }
    void configuredLocale()
    {
        QFETCH(QByteArray, userFile);
        QFETCH(QByteArray, systemFile);
        QFETCH(QByteArray, debianFile);
        QFETCH(QByteArray, expected);
        // Paths for all three files are passed whether or not the file is written, so a missing
        // file is one that fromConfiguration is given but cannot open.
        TempTree tree;
        // The list order is the lookup order the rows rely on: the user's file, then the system's,
        // then the third.
        const QStringList files{tree.filePath("user/locale.conf"), tree.filePath("etc/locale.conf"),
                                tree.filePath("etc/default/locale")};
        if (!userFile.isNull())
            tree.writeFile("user/locale.conf", userFile);
        if (!systemFile.isNull())
            tree.writeFile("etc/locale.conf", systemFile);
        if (!debianFile.isNull())
            tree.writeFile("etc/default/locale", debianFile);
        QCOMPARE(SessionLocale::fromConfiguration(files), expected);
    }

    // An empty expected value means the environment names no usable locale; the empty inputs are
    // set as empty variables, not removed.
    void environmentWithoutALocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcTime");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("LANG=C") << QByteArray() << QByteArray() << QByteArray("C") << QByteArray();
        QTest::newRow("LANG=POSIX") << QByteArray() << QByteArray() << QByteArray("POSIX") << QByteArray();
        QTest::newRow("LANG=C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << QByteArray();
        // LC_ALL=C overrides a real locale in LANG, so nothing usable is found.
        QTest::newRow("LC_ALL=C hides LANG") << QByteArray("C") << QByteArray() << QByteArray("de_DE.UTF-8")
                                             << QByteArray();
        QTest::newRow("LANG names one") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8")
                                        << QByteArray("de_DE.UTF-8");
        // LC_TIME is consulted before LANG, so a German LC_TIME gives a result even with LANG=C.
        QTest::newRow("LC_TIME before LANG") << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("C")
                                             << QByteArray("de_DE.UTF-8");
    }
    void environmentWithoutALocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcTime);
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, expected);
        // The scope guard writes the saved values back when the function leaves, also when a
        // failing QCOMPARE returns early, so later rows start from the same variables.
        const QByteArray saved[3] = {qgetenv("LC_ALL"), qgetenv("LC_TIME"), qgetenv("LANG")};
        auto restore = qScopeGuard([&] {
            qputenv("LC_ALL", saved[0]);
            qputenv("LC_TIME", saved[1]);
            qputenv("LANG", saved[2]);
        });
        qputenv("LC_ALL", lcAll);
        qputenv("LC_TIME", lcTime);
        qputenv("LANG", lang);
        QCOMPARE(SessionLocale::fromEnvironment(), expected);
    }

    // A process without a locale takes the configured one for every variable
    // that would otherwise leave it without; chosen values stay.
    void adoptedByTheProcess_data()
    {
        // Both lists follow the first four entries of names in adoptedByTheProcess; a null entry
        // means unset, while an empty non-null entry such as LANG in the LC_MESSAGES row is set to
        // the empty string.
        QTest::addColumn<QByteArrayList>("before"); // LC_ALL, LC_MESSAGES, LANG, LC_TIME; null: unset
        QTest::addColumn<QByteArrayList>("after");
        const QByteArray unset;
        const QByteArray german("de_DE.UTF-8");
        // With nothing set, only LANG receives the configured locale; LC_ALL, LC_MESSAGES and
        // LC_TIME stay unset.
        QTest::newRow("nothing set") << QByteArrayList{unset, unset, unset, unset}
                                     << QByteArrayList{unset, unset, german, unset};
        QTest::newRow("LANG=C") << QByteArrayList{unset, unset, "C", unset} << QByteArrayList{unset, unset, german, unset};
        // LC_ALL=POSIX would override every other variable, so LC_ALL itself is replaced and LANG
        // keeps its value.
        QTest::newRow("LC_ALL=POSIX hides LANG") << QByteArrayList{"POSIX", unset, "en_US.UTF-8", unset}
                                                 << QByteArrayList{german, unset, "en_US.UTF-8", unset};
        // LC_MESSAGES=C.UTF-8 is replaced, and the unset LANG is filled as well.
        QTest::newRow("LC_MESSAGES=C.UTF-8") << QByteArrayList{unset, "C.UTF-8", unset, unset}
                                             << QByteArrayList{unset, german, german, unset};
        QTest::newRow("LC_TIME=C") << QByteArrayList{unset, unset, unset, "C"}
                                   << QByteArrayList{unset, unset, german, german};
        QTest::newRow("LC_TIME=C.UTF-8 beside LANG=POSIX") << QByteArrayList{unset, unset, "POSIX", "C.UTF-8"}
                                                           << QByteArrayList{unset, unset, german, german};
        // The empty LANG is filled, while an LC_MESSAGES that names a real locale is left as
        // chosen.
        QTest::newRow("a chosen LC_MESSAGES stays") << QByteArrayList{unset, "en_US.UTF-8", "", unset}
                                                    << QByteArrayList{unset, "en_US.UTF-8", german, unset};
        // Once LANG names a locale, even LC_MESSAGES=C is left alone and adoptForProcess is
        // expected to return a null array.
        QTest::newRow("LANG names one: nothing changes") << QByteArrayList{unset, "C", "de_AT.UTF-8", unset}
                                                         << QByteArrayList{unset, "C", "de_AT.UTF-8", unset};
        // Dates follow LC_TIME before LANG: "C" there leaves them without a locale.
        QTest::newRow("LC_TIME=C hides LANG") << QByteArrayList{unset, unset, "de_AT.UTF-8", "C"}
                                              << QByteArrayList{unset, unset, "de_AT.UTF-8", german};
    }
    void adoptedByTheProcess()
    {
        QFETCH(QByteArrayList, before);
        QFETCH(QByteArrayList, after);
        // XDG_CONFIG_HOME is saved and restored too, but before and after only reach the first
        // four names.
        const char *const names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LC_TIME", "XDG_CONFIG_HOME"};
        QList<std::optional<QByteArray>> saved;
        // std::optional keeps unset apart from set-to-empty, so the guard can unset variables that
        // were unset before instead of leaving them empty.
        for (const char *name : names)
            saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        auto restore = qScopeGuard([&] {
            for (qsizetype i = 0; i < saved.size(); ++i)
                saved[i] ? qputenv(names[i], *saved[i]) : qunsetenv(names[i]);
        });
        TempTree tree;
        // XDG_CONFIG_HOME points at this scratch tree, so the configured locale is de_DE.UTF-8
        // regardless of the machine's own files.
        tree.writeFile("locale.conf", "LANG=de_DE.UTF-8\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tree.path()));
        for (qsizetype i = 0; i < before.size(); ++i)
            before[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], before[i]);

        const QByteArray adopted = SessionLocale::adoptForProcess();
        // The return value is the adopted locale whenever any variable changes, and a null array
        // when the environment stays as it was.
        QCOMPARE(adopted, before == after ? QByteArray() : QByteArray("de_DE.UTF-8"));
        // Each variable is checked for being set and for its value, since qgetenv alone gives the
        // same empty array for unset and set-empty.
        for (qsizetype i = 0; i < after.size(); ++i) {
            QCOMPARE(qEnvironmentVariableIsSet(names[i]), !after[i].isNull());
            QCOMPARE(qgetenv(names[i]), after[i].isNull() ? QByteArray() : after[i]);
        }
    }

    // The formats of a run without a locale are those of the configured one.
    void formatsOfTheConfiguredLocale()
    {
        // An empty file list leaves nothing configured, so this checks the German fallback's
        // formats: 17 May 2024 as 17.05.2024 and 1234567 as 1.234.567.
        const LocaleFormat format = LocaleFormat::forLocale(SessionLocale::fromConfiguration({}));
        QCOMPARE(format.formatShortDate(QDate(2024, 5, 17)), QStringLiteral("17.05.2024"));
        QCOMPARE(format.formatThousands(1234567), QStringLiteral("1.234.567"));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSessionLocale)
#include "tst_sessionlocale.moc"
