// The run's destination folder name for each date option at fixed clock readings, and its slashes.
#include "DestinationPath.h"
#include "FakeClock.h"

#include <QTest>

using namespace backup::engine;
using namespace shared;

class TestDestinationPath final : public QObject
{
    Q_OBJECT

private slots:
    void suffixes_data();
    void suffixes();
    void repeatedSlashesCollapse_data();
    void repeatedSlashesCollapse();
};

void TestDestinationPath::suffixes_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<bool>("withDateTime");
    QTest::addColumn<double>("now");
    QTest::addColumn<QString>("expected");

    // The seconds (33) never appear in any suffix, which shows hours and minutes only.
    const double morning = DateTime::encode(2024, 5, 17, 8, 5, 33).value();
    QTest::newRow("date gives a subfolder")
        << "/srv/Sicherung/" << true << false << morning << "/srv/Sicherung/2024-05-17/";
    QTest::newRow("date and time, minutes after the hours")
        << "/srv/Sicherung/" << false << true << morning << "/srv/Sicherung/2024-05-17_08-05/";
    // The suffix is added to the text as it stands, so a missing slash glues the date onto the
    // last name.
    QTest::newRow("no separator is added")
        << "/srv/Sicherung" << true << false << morning << "/srv/Sicherung2024-05-17/";
    // With both options set, the date option wins and the time is left out.
    QTest::newRow("both options: the date alone")
        << "/srv/Sicherung/" << true << true << morning << "/srv/Sicherung/2024-05-17/";
    // The path is returned unchanged, including its missing final slash.
    QTest::newRow("no option: text unchanged")
        << "/srv/Sicherung" << false << false << morning << "/srv/Sicherung";
    QTest::newRow("hours 00 to 23")
        << "/z/" << false << true << DateTime::encode(2024, 12, 31, 23, 59, 0).value() << "/z/2024-12-31_23-59/";
    // On this day in central Europe 02:30 does not exist. The suffix still shows the encoded
    // reading as it is.
    QTest::newRow("time that does not exist on the spring DST day")
        << "/z/" << false << true << DateTime::encode(2024, 3, 31, 2, 30).value() << "/z/2024-03-31_02-30/";
    // A reading 0.4 ms before midnight rounds to the next day as a whole,
    // never to the old date with the hour 24 or 00.
    QTest::newRow("date and time from one rounded reading")
        << "/z/" << false << true << DateTime::encode(2024, 5, 18).value() - 0.4 / 86400000.0
        << "/z/2024-05-18_00-00/";
    QTest::newRow("blanks and umlauts stay as typed")
        << "/srv/Meine Sicherung/Bücher " << true << false << morning << "/srv/Meine Sicherung/Bücher 2024-05-17/";
}

void TestDestinationPath::suffixes()
{
    QFETCH(QString, destination);
    QFETCH(bool, withDate);
    QFETCH(bool, withDateTime);
    QFETCH(double, now);
    QFETCH(QString, expected);

    // The path is built from this fixed clock reading only.
    const FakeClock clock{DateTime(now)};
    QCOMPARE(BuildDestinationPath(destination, withDate, withDateTime, clock), expected);
}

// A destination typed with "//" names the same folder as with one "/"; the
// final "/" stays, so a date suffix still makes a subfolder.
void TestDestinationPath::repeatedSlashesCollapse_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected");
    QTest::newRow("doubled final slash") << "/media/anna/Ziel//" << "/media/anna/Ziel/";
    // Runs of slashes at the front and inside both shrink to one.
    QTest::newRow("slashes inside and in front") << "//srv///Sicherung" << "/srv/Sicherung";
    QTest::newRow("single slashes unchanged") << "/srv/Sicherung/" << "/srv/Sicherung/";
    // Only slashes collapse to a single root slash.
    QTest::newRow("root") << "///" << "/";
    QTest::newRow("relative stays relative") << "Ziel//" << "Ziel/";
}

void TestDestinationPath::repeatedSlashesCollapse()
{
    QFETCH(QString, destination);
    QFETCH(QString, expected);
    QCOMPARE(NormalizedDestination(destination), expected);
}

QTEST_GUILESS_MAIN(TestDestinationPath)
#include "tst_destinationpath.moc"
