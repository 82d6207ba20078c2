// Names as bytes through QString and back: every byte sequence comes back unchanged; display text has no escapes
// and is one line.
#include "NativePath.h"

#include <QTest>

using namespace shared;

class TestNativePath final : public QObject
{
    Q_OBJECT
private slots:
    void bytesComeBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("display");
        QTest::newRow("ASCII") << QByteArray("Brief.txt") << u"Brief.txt"_qs;
        QTest::newRow("UTF-8 umlauts") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e") << u"Größe"_qs;
        QTest::newRow("Latin-1 bytes") << QByteArray("Gr\xf6\xdf" "e") << u"Gr\uFFFD\uFFFDe"_qs;
        // Found by the ini fuzz target: Qt's decoder drops a leading byte-order mark.
        QTest::newRow("leading byte-order mark") << QByteArray("\xef\xbb\xbfname") << u"\uFEFFname"_qs;
        QTest::newRow("byte-order mark inside") << QByteArray("a\xef\xbb\xbf" "b") << u"a\uFEFFb"_qs;
        QTest::newRow("leading byte-order mark and Latin-1") << QByteArray("\xef\xbb\xbf\xff") << u"\uFEFF\uFFFD"_qs;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << u"a\uFFFD\uFFFDb"_qs;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << u"\uFFFD\uFFFD\uFFFD"_qs;
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80") << u"\U0001F600"_qs;
        QTest::newRow("cut sequence at the end") << QByteArray("ab\xe2\x82") << u"ab\uFFFD\uFFFD"_qs;
        // One name is one line of a report: line breaks and control characters show as "?".
        QTest::newRow("line feed") << QByteArray("zwei\nZeilen.txt") << u"zwei?Zeilen.txt"_qs;
        QTest::newRow("carriage return and tab") << QByteArray("a\r\tb") << u"a??b"_qs;
        QTest::newRow("escape and delete") << QByteArray("a\x1b[2Jb\x7f") << u"a?[2Jb?"_qs;
        QTest::newRow("C1 next line") << QByteArray("a\xc2\x85" "b") << u"a?b"_qs;
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << u"a?b"_qs;
    }

    void bytesComeBackUnchanged()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, display);
        const QString text = NativePath::decode(name);
        QCOMPARE(NativePath::encode(text), name);
        QCOMPARE(NativePath::display(text), display);
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
