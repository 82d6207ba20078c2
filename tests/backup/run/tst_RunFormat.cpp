// Number and duration texts of the run.
#include "RunFormat.h"

#include <QTest>

using namespace backup::run;

class TestRunFormat final : public QObject
{
    Q_OBJECT
private slots:
    // The rows cover the group boundaries: 999 has none and 1000 gets one; values beyond 32 bits
    // and the qint64 maximum keep grouping in threes, and the minus sign stays before the first
    // group.
    void thousands_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << u"0"_qs;
        QTest::newRow("three digits") << qint64(999) << u"999"_qs;
        QTest::newRow("four digits") << qint64(1000) << u"1.000"_qs;
        QTest::newRow("seven digits") << qint64(1234567) << u"1.234.567"_qs;
        QTest::newRow("six digits") << qint64(123456) << u"123.456"_qs;
        QTest::newRow("beyond 32 bits") << qint64(5000000000) << u"5.000.000.000"_qs;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"9.223.372.036.854.775.807"_qs;
        QTest::newRow("negative") << qint64(-1234) << u"-1.234"_qs;
    }
    void thousands()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        // The separator is passed explicitly, so these rows do not depend on the locale.
        QCOMPARE(FormatThousands(value, QLatin1Char('.')), expected);
    }

    void thousandsFollowsTheUserLocale()
    {
        // The tests run in de_DE.UTF-8, whose separator is ".".
        QCOMPARE(FormatThousands(1234567), u"1.234.567"_qs);
    }

    // Below an hour, minutes and seconds take two digits each; from 3,600,000 ms on, unpadded
    // hours come first and are never folded into days (25 h reads 25:00:00). Partial seconds are
    // dropped (999 ms reads 00:00), and negative input reads as zero.
    void duration_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << qint64(0) << u"00:00"_qs;
        QTest::newRow("under a second") << qint64(999) << u"00:00"_qs;
        QTest::newRow("75 s") << qint64(75000) << u"01:15"_qs;
        QTest::newRow("59:59") << qint64(3599999) << u"59:59"_qs;
        QTest::newRow("one hour") << qint64(3600000) << u"1:00:00"_qs;
        QTest::newRow("3:04:05") << qint64((3 * 3600 + 4 * 60 + 5) * 1000) << u"3:04:05"_qs;
        QTest::newRow("a day and an hour keeps the day") << qint64(25 * 3600 * 1000) << u"25:00:00"_qs;
        QTest::newRow("negative reads as zero") << qint64(-5000) << u"00:00"_qs;
    }
    void duration()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, expected);
        QCOMPARE(FormatDurationMs(milliseconds), expected);
        // The same value as a fraction of a day (86,400,000 ms per day) must give the same text.
        QCOMPARE(FormatDuration(double(milliseconds) / 86400000.0), expected);
    }
};

QTEST_GUILESS_MAIN(TestRunFormat)
#include "tst_RunFormat.moc"
