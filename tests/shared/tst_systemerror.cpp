// System error texts in the user's language, with every character intact.
#include "SystemError.h"

#include <QtTest>

#include <cerrno>

using namespace shared;

class TestSystemError final : public QObject
{
    Q_OBJECT

private slots:
    // The text is made once per process, so the language is set before the
    // first call, as a German desktop or cron with LANG would set it.
    void initTestCase()
    {
        qunsetenv("LC_ALL");
        qunsetenv("LANGUAGE");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "de_DE.UTF-8");
    }

    void germanTextsKeepTheirUmlauts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << ENOSPC << u"Auf dem Gerät ist kein Speicherplatz mehr verfügbar"_qs;
        QTest::newRow("missing file") << ENOENT << u"Datei oder Verzeichnis nicht gefunden"_qs;
        QTest::newRow("busy") << EAGAIN << u"Die Ressource ist zur Zeit nicht verfügbar"_qs;
    }
    void germanTextsKeepTheirUmlauts()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        if (!QFile::exists(u"/usr/share/locale/de/LC_MESSAGES/libc.mo"_qs))
            QSKIP("the C library's German texts are not installed");
        QCOMPARE(SystemErrorText(error), text);
    }
};

QTEST_GUILESS_MAIN(TestSystemError)
#include "tst_systemerror.moc"
