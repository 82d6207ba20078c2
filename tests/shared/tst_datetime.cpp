// Day-count conversions of the date-time value and the German locale formats.
#include "DateTime.h"
#include "LocaleFormat.h"

#include <QtTest>

using namespace shared;

// The value is a day count from 30 Dec 1899 whose fraction is the time of day. These tests also
// check the German formats for dates, names and thousands.
class TestDateTime final : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void springGapIsAValidWallClockValue();
    void localeFormats();
    void parsing_data();
    void parsing();
    void names();
    void thousands_data();
    void thousands();
};

void TestDateTime::conversions_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("epoch") << 0.0 << QDate(1899, 12, 30) << QTime(0, 0);
    QTest::newRow("noon next day") << 1.5 << QDate(1899, 12, 31) << QTime(12, 0);
    // The fraction 0.3371875 × 86400 gives 29133 seconds, which is 8 h 5 min 33 s.
    QTest::newRow("2024") << 45429.337187500 << QDate(2024, 5, 17) << QTime(8, 5, 33);
    // Before the epoch the whole part counts days back and the fraction's size is still the time
    // of day: -1.25 is one day back, 29 Dec, at 0.25 × 24 = 06:00, not 18:00 on 28 Dec.
    QTest::newRow("before epoch, 6 o'clock") << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
    QTest::newRow("leap day") << 45351.75 << QDate(2024, 2, 29) << QTime(18, 0);
}

void TestDateTime::conversions()
{
    QFETCH(double, value);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    const DateTime encoded = DateTime::fromDateAndTime(date, time);
    // Encoding may differ from the table value by less than one millisecond expressed in days; on
    // failure the encoded value is printed to nine decimals.
    QVERIFY2(qAbs(encoded.value() - value) < DateTime::OneMillisecond, qPrintable(QString::number(encoded.value(), 'f', 9)));
    QCOMPARE(DateTime(value).date(), date);
    QCOMPARE(DateTime(value).time(), time);
    // Round trip through the 8-byte double is exact to the millisecond.
    QCOMPARE(DateTime(encoded.value()).time(), time);
}

void TestDateTime::springGapIsAValidWallClockValue()
{
    // 02:30 on 31 March 2024 does not exist in Berlin; the value still does.
    const DateTime gap = DateTime::encode(2024, 3, 31, 2, 30);
    QCOMPARE(gap.date(), QDate(2024, 3, 31));
    QCOMPARE(gap.time(), QTime(2, 30));
    QVERIFY(gap > DateTime::encode(2024, 3, 31, 2, 0));
    QVERIFY(gap < DateTime::encode(2024, 3, 31, 3, 0));

    // An instant read back as local wall clock on the autumn night.
    const QDateTime secondPass = QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC); // 02:30 CET
    // The expected 02:30 is built by adding 60 minutes to 01:30 on the same date.
    QCOMPARE(DateTime::fromQDateTime(secondPass), DateTime::encode(2024, 10, 27, 1, 30).addMinutes(60));
}

void TestDateTime::localeFormats()
{
    // Expects the process to run in a German locale, as the other checks below on
    // LocaleFormat::user() do.
    const LocaleFormat &format = LocaleFormat::user();
    QCOMPARE(format.shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(format.formatDateTime(DateTime::encode(2024, 5, 17, 8, 5, 33)), QStringLiteral("17.05.2024 08:05:33"));
    QCOMPARE(format.formatShortDate(QDate(2024, 1, 2)), QStringLiteral("02.01.2024"));
    QCOMPARE(format.timeSeparator(), QLatin1Char(':'));
    QCOMPARE(format.dateSeparator(), QLatin1Char('.'));

    const LocaleFormat english = LocaleFormat::forLocale("en_US.UTF-8");
    const LocaleFormat c = LocaleFormat::forLocale("C");
    // Whatever locale is installed, formatting and parsing agree.
    for (const LocaleFormat *other : {&english, &c}) {
        DateTime parsed;
        const DateTime value = DateTime::encode(2023, 11, 4, 17, 6, 5);
        QVERIFY(other->parseDateTime(other->formatDateTime(value), parsed));
        // Only the date part is compared for these locales.
        QCOMPARE(parsed.date(), value.date());
    }
}

void TestDateTime::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("full") << "17.05.2024 08:05:33" << true << QDateTime(QDate(2024, 5, 17), QTime(8, 5, 33));
    QTest::newRow("date only") << "17.05.2024" << true << QDateTime(QDate(2024, 5, 17), QTime(0, 0));
    QTest::newRow("no leading zeros") << "1.5.2024 8:05" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 5));
    // A two-digit year 24 is read as 2024.
    QTest::newRow("two-digit year") << "17.05.24" << true << QDateTime(QDate(2024, 5, 17), QTime(0, 0));
    // Each field is in range on its own, but 30 February does not exist, so parsing fails.
    QTest::newRow("impossible day") << "30.02.2024" << false << QDateTime();
    QTest::newRow("other locale") << "05/17/2024" << false << QDateTime();
    QTest::newRow("other separator") << "01/02/2024" << false << QDateTime();
    QTest::newRow("garbage") << "gestern" << false << QDateTime();
    QTest::newRow("bad time") << "17.05.2024 25:00:00" << false << QDateTime();
    QTest::newRow("foreign time separator") << "17.05.2024 08-05-33" << false << QDateTime();
}

void TestDateTime::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, expected);

    // On a failed parse the result must keep its earlier value, so it starts as a known non-null
    // value that is checked again afterwards.
    const DateTime untouched(12345.5);
    DateTime result = untouched;
    QCOMPARE(LocaleFormat::user().parseDateTime(text, result), ok);
    if (ok) {
        QCOMPARE(result.date(), expected.date());
        QCOMPARE(result.time(), expected.time());
    } else {
        QCOMPARE(result, untouched);
    }
}

void TestDateTime::names()
{
    const LocaleFormat &format = LocaleFormat::user();
    const QStringList shortNames = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    for (int day = 1; day <= 7; ++day)
        QCOMPARE(format.shortDayName(day), shortNames.at(day - 1));
    QCOMPARE(format.longDayName(1), QStringLiteral("Montag"));
    QCOMPARE(format.longMonthName(3), QStringLiteral("März"));
    // Weekdays run 1 to 7 from Monday; day 0 yields an empty string.
    QCOMPARE(format.shortDayName(0), QString());
}

// Groups of three digits are joined with '.' and a minus sign stays in front of the first group.
void TestDateTime::thousands_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("small") << qint64(999) << "999";
    QTest::newRow("thousand") << qint64(1000) << "1.000";
    QTest::newRow("large") << qint64(1234567890123) << "1.234.567.890.123";
    QTest::newRow("negative") << qint64(-1234567) << "-1.234.567";
    QTest::newRow("zero") << qint64(0) << "0";
}

void TestDateTime::thousands()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(LocaleFormat::user().formatThousands(value), text);
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
