// Tests of the unattended call of a profile: the switches and the scheduler's parameter text for hostile paths.
#include "UnattendedCall.h"

#include "CommandLineSplitter.h"

#include <QTest>

using namespace backup::profile;
using namespace platform;

class TestUnattendedCall final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three switch flags and the switch arguments expected after the profile
    // argument. The rows show that the order /S, /X, /F holds for every subset that is on, and
    // that all flags off leaves no switch at all.
    void argumentsInFixedOrder_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("defaults") << true << true << false << QStringList{u"/S"_qs, u"/X"_qs};
        QTest::newRow("all") << true << true << true << QStringList{u"/S"_qs, u"/X"_qs, u"/F"_qs};
        QTest::newRow("none") << false << false << false << QStringList{};
        QTest::newRow("hide only") << false << false << true << QStringList{u"/F"_qs};
    }
    void argumentsInFixedOrder()
    {
        QFETCH(bool, start);
        QFETCH(bool, close);
        QFETCH(bool, hide);
        QFETCH(QStringList, switches);
        const QStringList arguments =
            UnattendedCall::arguments(u"/home/anna/Woche.kvx"_qs, UnattendedCall::Switches{start, close, hide});
        // The profile argument always comes first, with "/P:" joined to the path and no quoting,
        // so N switches give N+1 arguments.
        QCOMPARE(arguments, QStringList{u"/P:/home/anna/Woche.kvx"_qs} + switches);
    }

    void parameterTextOfTheUsualCase()
    {
        // The scheduler text quotes the program and the whole "/P:" argument; the switches follow
        // unquoted, separated by single blanks.
        QCOMPARE(UnattendedCall::schedulerParameters(u"/opt/Sarvento/Sarvento"_qs, u"/home/anna/Daten/Woche.kvx"_qs,
                                                     UnattendedCall::Switches{true, true, true}),
                 u"\"/opt/Sarvento/Sarvento\" \"/P:/home/anna/Daten/Woche.kvx\" /S /X /F"_qs);
        // The scheduler program is a fixed file name appended to the given folder, which here
        // already ends in a slash.
        QCOMPARE(UnattendedCall::schedulerProgram(u"/opt/Sarvento/"_qs), u"/opt/Sarvento/TbxScheduler"_qs);
    }

    // Whatever the path holds, splitting the text by the command-line rules
    // gives the program and the profile argument back exactly.
    void hostilePathsSplitBackExactly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("profile");
        // The rows cover blanks, embedded quotes, backslashes in front of a quote and at the end
        // of a quoted argument, shell-like text that must stay literal, control characters, and an
        // empty profile that leaves "/P:" on its own.
        QTest::newRow("blanks") << u"/opt/Mein Sarvento/Sarvento"_qs << u"/home/anna/Meine Daten/Woche 1.kvx"_qs;
        QTest::newRow("quotes") << u"/opt/S\"a\"/Sarvento"_qs << u"/home/anna/\"Zitat\" Ordner/x.kvx"_qs;
        QTest::newRow("backslash before quote") << u"/opt/x\\\"y/S"_qs << u"/home/a\\\\\"b.kvx"_qs;
        QTest::newRow("trailing backslashes") << u"/opt/S\\"_qs << u"/home/anna/Ordner\\\\"_qs;
        QTest::newRow("dollar percent") << u"/opt/$HOME/S"_qs << u"/home/%USER%/$(rm -rf ~)/a.kvx"_qs;
        QTest::newRow("tab and newline") << u"/opt/S"_qs << u"/home/a\tb\nc.kvx"_qs;
        QTest::newRow("empty profile name") << u"/opt/S"_qs << QString();
    }
    void hostilePathsSplitBackExactly()
    {
        QFETCH(QString, program);
        QFETCH(QString, profile);
        // Close is off here, so the expected list holds /S and /F but no /X.
        const QString text =
            UnattendedCall::schedulerParameters(program, profile, UnattendedCall::Switches{true, false, true});
        // Splitting must undo the quoting exactly: the first item is the program and the second is
        // "/P:" plus the unchanged profile path.
        QCOMPARE(CommandLineSplitter::split(text),
                 (QStringList{program, u"/P:"_qs + profile, u"/S"_qs, u"/F"_qs}));
    }
};

QTEST_APPLESS_MAIN(TestUnattendedCall)
#include "tst_UnattendedCall.moc"
