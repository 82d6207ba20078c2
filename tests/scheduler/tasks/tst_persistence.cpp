// Tests of a task's stored values: written order and types, round trips, defaults, conversion failures.
#include "FakeClock.h"
#include "RegistryStoreError.h"
#include "RegistryStoreIniFile.h"
#include "TTask.h"
#include "TaskPersistence.h"
#include "TaskPersistenceError.h"
#include "TempTree.h"
#include "TtbxIniFile.h"

#include <QTest>

using namespace platform;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// The key is passed together with the file path to every RegistryStoreIniFile opened in these
// tests.
const QString Key = QStringLiteral("Software\\Tembrix\\TembrixScheduler");
const QString Section = QStringLiteral("Task0");

using Type = RegistryStoreValue::Type;

// This is one expected stored value: its name, its type, and its text. The text is compared only
// for String values.
struct Stored
{
    QString name;
    Type type;
    QString text;
};

} // namespace

class TestPersistence final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writtenValuesInOrder_data();
    void writtenValuesInOrder();
    void roundTripKeepsEveryField_data();
    void roundTripKeepsEveryField();
    void kindChangeLeavesNoStaleValues();
    void sparseSectionsTakeDefaults_data();
    void sparseSectionsTakeDefaults();
    void impossibleDatesFailTheRead_data();
    void impossibleDatesFailTheRead();
    void olderIniFileIsRead();

private:
    RegistryStoreIniFile &ini() { return *m_ini; }
    // This writes one value straight into the task section, bypassing WriteProfile, to build
    // hand-made or damaged sections.
    void writeRaw(const QString &name, const RegistryStoreValue &value) { m_ini->WriteValue(Section, name, value); }

    // init resets the clock, because the round trip test moves it forward to 2025.
    FakeClock m_clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
    std::unique_ptr<TempTree> m_tree;
    // Declared after m_tree, so the store is destroyed before its folder.
    std::unique_ptr<RegistryStoreIniFile> m_ini;
};

// Qt Test runs this before every test function and every data row. impossibleDatesFailTheRead also
// calls it midway to start again from an empty section.
void TestPersistence::init()
{
    m_clock.setNow(DateTime::encode(2024, 5, 17, 8, 5, 33));
    // The old store is dropped before the tree is replaced, so it never outlives the folder that
    // holds its file.
    m_ini.reset();
    m_tree = std::make_unique<TempTree>();
    m_ini = std::make_unique<RegistryStoreIniFile>(m_tree->filePath(QStringLiteral("registry.json")), Key);
}

// The last column lists the values expected between ExecItv and NextExec. A monthly task stores
// ItvCount for 15 and for -1, but WeekCount and DayOfWeek for 0 and for -2. A log-off task stores
// none.
void TestPersistence::writtenValuesInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("itvCount");
    QTest::addColumn<QStringList>("scheduleValues");
    QTest::newRow("minutely") << int(eiMinutely) << 15 << QStringList{"ItvCount"};
    QTest::newRow("daily") << int(eiDaily) << 2 << QStringList{"ItvCount"};
    QTest::newRow("weekly") << int(eiWeekly) << 1 << QStringList{"ItvCount", "DaysOfWeek"};
    QTest::newRow("monthly on day 15") << int(eiMonthly) << 15 << QStringList{"ItvCount"};
    QTest::newRow("monthly on the last day") << int(eiMonthly) << -1 << QStringList{"ItvCount"};
    QTest::newRow("monthly second Tuesday") << int(eiMonthly) << 0 << QStringList{"WeekCount", "DayOfWeek"};
    QTest::newRow("monthly below -1") << int(eiMonthly) << -2 << QStringList{"WeekCount", "DayOfWeek"};
    QTest::newRow("once") << int(eiOnce) << 1 << QStringList{"StartDate"};
    QTest::newRow("log-on") << int(eiLogin) << 30 << QStringList{"ItvCount"};
    QTest::newRow("log-off") << int(eiLogoff) << 1 << QStringList{};
}

// Every schedule field is set whatever the kind. Any value that should not be written for that
// kind would then show up in the section list.
void TestPersistence::writtenValuesInOrder()
{
    QFETCH(int, kind);
    QFETCH(int, itvCount);
    QFETCH(QStringList, scheduleValues);
    TTask task(m_clock);
    task.SetName(QStringLiteral("Sicherung"));
    task.SetExecItv(TExecItv(kind));
    task.SetItvCount(itvCount);
    task.SetWeekCount(2);
    task.SetDayOfWeek(2);
    task.SetStartDate(DateTime::encode(2024, 6, 3));
    // The time is given on 1899-12-30, the date that reads back as value 0 in the checks at the
    // end of this test.
    task.SetStartTime(DateTime::encode(1899, 12, 30, 20, 0));
    WriteProfile(task, ini(), Section);

    const QStringList expected = QStringList{"Name", "Cmd", "ConfirmExecution", "ConfirmExecutionText", "Params",
                                             "WorkDir", "Remark", "Active", "StartTime", "ExecDelayed", "ExecItv"}
                                 + scheduleValues
                                 + QStringList{"NextExec", "LastExec", "LastExecResult", "DatErst", "DatAend", "CountExec"};
    // The section is read from a newly opened store, so the checks cover what actually reached the
    // file.
    RegistryStoreIniFile reopened(m_tree->filePath(QStringLiteral("registry.json")), Key);
    QCOMPARE(reopened.ReadSection(Section), expected);

    // Booleans are stored as "1" or "0" text and times as text without seconds. NextExec and
    // LastExec were never set, so they appear as the zero date. The creation date is stored as
    // Binary and the run count as DWord.
    const QList<Stored> typed = {
        {"Active", Type::String, "1"},
        {"ConfirmExecution", Type::String, "0"},
        {"StartTime", Type::String, "20:00"},
        {"ExecItv", Type::String, QString(QLatin1Char("IDWMOLF"[kind]))},
        {"NextExec", Type::String, "1899-12-30 00:00"},
        {"LastExec", Type::String, "1899-12-30 00:00"},
        {"DatErst", Type::Binary, {}},
        {"CountExec", Type::DWord, {}},
    };
    for (const Stored &value : typed) {
        const auto read = reopened.ReadValue(Section, value.name);
        QVERIFY2(read && read->type() == value.type, qPrintable(value.name));
        if (value.type == Type::String)
            QCOMPARE(read->text(), value.text);
    }
    // The number is compared as quint32. For the -1 row the stored value is therefore 4294967295.
    if (scheduleValues.contains(QStringLiteral("ItvCount")))
        QCOMPARE(reopened.ReadValue(Section, QStringLiteral("ItvCount"))->number(), quint32(itvCount));
    if (scheduleValues.contains(QStringLiteral("WeekCount"))) {
        QCOMPARE(reopened.ReadInteger(Section, QStringLiteral("WeekCount"), 0), 2);
        QCOMPARE(reopened.ReadInteger(Section, QStringLiteral("DayOfWeek"), 0), 2);
    }
    // Only a once task stores its date, as yyyy-MM-dd.
    if (kind == eiOnce)
        QCOMPARE(reopened.ReadString(Section, QStringLiteral("StartDate"), QString()), QStringLiteral("2024-06-03"));

    // "1899-12-30 00:00" of a task that never ran reads back as no run at all.
    TTask read(m_clock);
    ReadProfile(read, reopened, Section);
    QCOMPARE(read.LastExec().value(), 0.0);
    QCOMPARE(read.NextExec().value(), 0.0);
    // A zero LastExec is shown as the text "Nie".
    QCOMPARE(read.LastExecText(), QStringLiteral("Nie"));
}

void TestPersistence::roundTripKeepsEveryField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("itvCount");
    QTest::addColumn<int>("daysOfWeek");
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<int>("dayOfWeek");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("storedParams");
    // Each double quote in Params is stored as the [quotation_mark] token, and reading turns each
    // token back into a quote.
    QTest::newRow("minutely, quoted path") << int(eiMinutely) << 15 << 1 << 0 << 0
                                           << QStringLiteral("\"/P:/home/anna/Meine Daten/Woche.kvx\" /S")
                                           << QStringLiteral("[quotation_mark]/P:/home/anna/Meine Daten/Woche.kvx[quotation_mark] /S");
    QTest::newRow("weekly Mon+Fri every 2nd week") << int(eiWeekly) << 2 << 0x11 << 0 << 0 << QStringLiteral("/S /X")
                                                   << QStringLiteral("/S /X");
    QTest::newRow("monthly last Sunday") << int(eiMonthly) << 0 << 1 << 5 << 7 << QString() << QString();
    // Two adjacent quotes become two tokens; they are not merged.
    QTest::newRow("monthly day 31") << int(eiMonthly) << 31 << 1 << 0 << 0 << QStringLiteral("a\"\"b") << QStringLiteral("a[quotation_mark][quotation_mark]b");
    QTest::newRow("once") << int(eiOnce) << 1 << 1 << 0 << 0 << QString() << QString();
    QTest::newRow("log-on after 60 s") << int(eiLogin) << 60 << 1 << 0 << 0 << QString() << QString();
    QTest::newRow("log-off") << int(eiLogoff) << 1 << 1 << 0 << 0 << QString() << QString();
}

void TestPersistence::roundTripKeepsEveryField()
{
    QFETCH(int, kind);
    QFETCH(int, itvCount);
    QFETCH(int, daysOfWeek);
    QFETCH(int, weekCount);
    QFETCH(int, dayOfWeek);
    QFETCH(QString, params);
    QFETCH(QString, storedParams);

    TTask task(m_clock);
    // The name contains a semicolon and quotes, and the remark contains CR LF, so both must
    // survive storage unchanged.
    task.SetName(QStringLiteral("Büro; \"Woche\""));
    task.SetCmd(QStringLiteral("/usr/bin/sarvento"));
    task.SetParams(params);
    task.SetWorkDir(QStringLiteral("/home/anna"));
    task.SetRemark(QStringLiteral("Zeile 1\r\nZeile 2"));
    task.SetActive(false);
    task.SetConfirmExecution(true);
    task.SetConfirmExecutionText(QStringLiteral("Bitte Festplatte anschließen"));
    task.SetExecDelayed(false);
    task.SetExecItv(TExecItv(kind));
    task.SetItvCount(itvCount);
    task.SetDaysOfWeek(daysOfWeek);
    task.SetWeekCount(weekCount);
    task.SetDayOfWeek(dayOfWeek);
    task.SetStartDate(DateTime::encode(2024, 12, 24));
    task.SetStartTime(DateTime::encode(1899, 12, 30, 18, 45));
    task.RestoreNextExec(DateTime::encode(2024, 12, 24, 18, 45));
    task.SetLastExec(DateTime::encode(2024, 12, 17, 18, 45, 12));
    task.SetLastExecResult(QStringLiteral("Datei oder Verzeichnis nicht gefunden"));
    // The milliseconds, 678, must come back unchanged; the equality check on DatErst below shows
    // that this binary value keeps them.
    task.SetDatErst(DateTime::encode(2023, 1, 2, 3, 4, 5, 678));
    task.SetDatAend(DateTime::encode(2024, 2, 29, 23, 59, 59));
    task.SetCountExec(42);
    WriteProfile(task, ini(), Section);
    // Checks the stored form of Params before any reading, so the token replacement is seen
    // directly.
    QCOMPARE(ini().ReadString(Section, QStringLiteral("Params"), QString()), storedParams);

    // The clock moves to 2025-07-01 before reading, so a date taken from the clock rather than the
    // store shows up in the StartDate check.
    m_clock.setNow(DateTime::encode(2025, 7, 1, 6, 7, 8));
    RegistryStoreIniFile reopened(m_tree->filePath(QStringLiteral("registry.json")), Key);
    TTask read(m_clock);
    ReadProfile(read, reopened, Section);

    QCOMPARE(read.Name(), task.Name());
    QCOMPARE(read.Cmd(), task.Cmd());
    QCOMPARE(read.Params(), params);
    QCOMPARE(read.WorkDir(), task.WorkDir());
    QCOMPARE(read.Remark(), task.Remark());
    QCOMPARE(read.Active(), false);
    QCOMPARE(read.ConfirmExecution(), true);
    QCOMPARE(read.ConfirmExecutionText(), task.ConfirmExecutionText());
    QCOMPARE(read.ExecDelayed(), false);
    QCOMPARE(int(read.ExecItv()), kind);
    // Schedule fields are compared only for the kinds and layouts that store them.
    if (kind != eiOnce && kind != eiLogoff)
        QCOMPARE(read.ItvCount(), itvCount);
    if (kind == eiWeekly)
        QCOMPARE(read.DaysOfWeek(), daysOfWeek);
    if (kind == eiMonthly && itvCount == 0) {
        QCOMPARE(read.WeekCount(), weekCount);
        QCOMPARE(read.DayOfWeek(), dayOfWeek);
    }
    // Start time without seconds; the date only travels for a once task.
    QCOMPARE(read.StartDate().time(), QTime(18, 45));
    // For example, with a weekly task StartDate reads back as 2025-07-01 18:45: the date comes
    // from the moved clock and the time from the stored StartTime.
    QCOMPARE(read.StartDate().date(), kind == eiOnce ? QDate(2024, 12, 24) : QDate(2025, 7, 1));
    QCOMPARE(read.NextExec(), task.NextExec());
    QCOMPARE(read.LastExec(), DateTime::encode(2024, 12, 17, 18, 45)); // seconds are lost
    QCOMPARE(read.LastExecResult(), task.LastExecResult());
    // Binary dates come back exactly, unlike LastExec, which is stored as text without seconds.
    QCOMPARE(read.DatErst(), task.DatErst());
    QCOMPARE(read.DatAend(), task.DatAend());
    QCOMPARE(read.CountExec(), 42);
}

// Rewriting a section removes values that the new layout does not write, including the foreign
// value "Fremd".
void TestPersistence::kindChangeLeavesNoStaleValues()
{
    TTask task(m_clock);
    task.SetExecItv(eiMonthly);
    task.SetItvCount(15);
    WriteProfile(task, ini(), Section);
    writeRaw(QStringLiteral("Fremd"), RegistryStoreValue::fromString(QStringLiteral("x")));
    QVERIFY(ini().ValueExists(Section, QStringLiteral("ItvCount")));

    // An ItvCount of 0 switches the monthly task to the week-and-day layout, so ItvCount must
    // disappear.
    task.SetItvCount(0);
    task.SetWeekCount(2);
    task.SetDayOfWeek(2);
    WriteProfile(task, ini(), Section);
    QVERIFY(!ini().ValueExists(Section, QStringLiteral("ItvCount")));
    QVERIFY(!ini().ValueExists(Section, QStringLiteral("Fremd")));
    QCOMPARE(ini().ReadString(Section, QStringLiteral("ExecItv"), QString()), QStringLiteral("M"));
    QCOMPARE(ini().ReadInteger(Section, QStringLiteral("WeekCount"), 0), 2);
}

void TestPersistence::sparseSectionsTakeDefaults_data()
{
    QTest::addColumn<QString>("execItv");
    QTest::addColumn<QString>("extraName");
    QTest::addColumn<RegistryStoreValue>("extraValue");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("itvCount");
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<bool>("active");
    // A default-constructed value, used in rows that write no extra value.
    const RegistryStoreValue none;
    // A store value written by hand: a boolean as a number, an integer as text.
    QTest::newRow("only name and command") << QString() << QString() << none << int(eiWeekly) << 1 << 0 << true;
    // The kind letters are matched case-sensitively: an unknown letter falls back to weekly with
    // ItvCount 1, like a missing one.
    QTest::newRow("small letter is unknown") << QStringLiteral("w") << QString() << none << int(eiWeekly) << 1 << 0 << true;
    QTest::newRow("minutely") << QStringLiteral("I") << QString() << none << int(eiMinutely) << 1 << 0 << true;
    // A monthly task without counts reads as ItvCount 0 and WeekCount 1, which is the week-and-day
    // layout.
    QTest::newRow("monthly") << QStringLiteral("M") << QString() << none << int(eiMonthly) << 0 << 1 << true;
    QTest::newRow("log-on") << QStringLiteral("L") << QString() << none << int(eiLogin) << 0 << 0 << true;
    // The DWord 0 reads as false. The text "nein" below is not a number, so Active keeps its
    // default of true.
    QTest::newRow("active as number 0") << QString() << QStringLiteral("Active") << RegistryStoreValue::fromDWord(0) << int(eiWeekly) << 1 << 0 << false;
    QTest::newRow("active as text no number") << QString() << QStringLiteral("Active") << RegistryStoreValue::fromString(QStringLiteral("nein"))
                                              << int(eiWeekly) << 1 << 0 << true;
    // The text "7" is accepted as the integer 7.
    QTest::newRow("count as text") << QStringLiteral("D") << QStringLiteral("ItvCount") << RegistryStoreValue::fromString(QStringLiteral("7"))
                                   << int(eiDaily) << 7 << 0 << true;
}

// The section holds only Name, Cmd and ConfirmExecution written as DWord 1, plus at most one
// ExecItv and one extra value from the row.
void TestPersistence::sparseSectionsTakeDefaults()
{
    QFETCH(QString, execItv);
    QFETCH(QString, extraName);
    QFETCH(RegistryStoreValue, extraValue);
    QFETCH(int, kind);
    QFETCH(int, itvCount);
    QFETCH(int, weekCount);
    QFETCH(bool, active);
    writeRaw(QStringLiteral("Name"), RegistryStoreValue::fromString(QStringLiteral("Nur Name")));
    writeRaw(QStringLiteral("Cmd"), RegistryStoreValue::fromString(QStringLiteral("/bin/true")));
    writeRaw(QStringLiteral("ConfirmExecution"), RegistryStoreValue::fromDWord(1));
    if (!execItv.isEmpty())
        writeRaw(QStringLiteral("ExecItv"), RegistryStoreValue::fromString(execItv));
    if (!extraName.isEmpty())
        writeRaw(extraName, extraValue);

    TTask task(m_clock);
    // NextExec is preset to 45000, so the check that it is empty proves ReadProfile clears it when
    // the section has none.
    task.RestoreNextExec(DateTime(45000));
    ReadProfile(task, ini(), Section);
    QCOMPARE(task.Name(), QStringLiteral("Nur Name"));
    QCOMPARE(task.ConfirmExecution(), true);
    QCOMPARE(int(task.ExecItv()), kind);
    QCOMPARE(task.ItvCount(), itvCount);
    QCOMPARE(task.DaysOfWeek(), 1);
    QCOMPARE(task.WeekCount(), weekCount);
    QCOMPARE(task.Active(), active);
    QCOMPARE(task.ExecDelayed(), false);
    QCOMPARE(task.NextExec(), DateTime());
    QCOMPARE(task.LastExec(), DateTime());
    QCOMPARE(task.CountExec(), 0);
    QCOMPARE(task.StartDate(), m_clock.now()); // no StartTime: the construction moment stays
}

// storeError marks rows that the store itself rejects because the value type is wrong. The other
// rows have well-typed text whose content ReadProfile rejects.
void TestPersistence::impossibleDatesFailTheRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegistryStoreValue>("value");
    QTest::addColumn<bool>("storeError");
    const auto text = [](const char *t) { return RegistryStoreValue::fromString(QString::fromUtf8(t)); };
    // A once task with no StartDate value fails, because it has no date to run on.
    QTest::newRow("once without StartDate") << QStringLiteral("ExecItv") << text("O") << false;
    QTest::newRow("StartDate 30 February") << QStringLiteral("StartDate") << text("2024-02-30") << false;
    QTest::newRow("StartTime 24:00") << QStringLiteral("StartTime") << text("24:00") << false;
    QTest::newRow("StartTime minute 60") << QStringLiteral("StartTime") << text("08:60") << false;
    QTest::newRow("NextExec month 13") << QStringLiteral("NextExec") << text("2024-13-01 00:00") << false;
    QTest::newRow("NextExec garbage") << QStringLiteral("NextExec") << text("morgen") << false;
    QTest::newRow("LastExec hour 25") << QStringLiteral("LastExec") << text("2024-01-01 25:00") << false;
    QTest::newRow("DatErst as text") << QStringLiteral("DatErst") << text("17.05.2024") << true;
    QTest::newRow("DatAend of 4 bytes") << QStringLiteral("DatAend") << RegistryStoreValue::fromBinary(QByteArray(4, 0)) << true;
}

void TestPersistence::impossibleDatesFailTheRead()
{
    QFETCH(QString, name);
    QFETCH(RegistryStoreValue, value);
    QFETCH(bool, storeError);
    // A once task is needed so that the bad StartDate is a value the read actually uses.
    if (name == QLatin1String("StartDate"))
        writeRaw(QStringLiteral("ExecItv"), RegistryStoreValue::fromString(QStringLiteral("O")));
    writeRaw(name, value);
    TTask task(m_clock);
    if (storeError)
        QVERIFY_THROWS_EXCEPTION(RegistryStoreError, ReadProfile(task, ini(), Section));
    else
        QVERIFY_THROWS_EXCEPTION(TaskPersistenceError, ReadProfile(task, ini(), Section));

    // Separators are ignored: the digits count by position.
    init();
    // Slash, 'T' and dot stand where the written form has '-', a blank and ':', yet the value
    // still parses to 08:05.
    writeRaw(QStringLiteral("NextExec"), RegistryStoreValue::fromString(QStringLiteral("2024/05/17T08.05")));
    ReadProfile(task, ini(), Section);
    QCOMPARE(task.NextExec(), DateTime::encode(2024, 5, 17, 8, 5));
}

// In the older file every value is text. Counts are accepted in hex, so ItvCount=0x2 reads as 2.
// DatErst is parsed from the dd.MM.yyyy HH:mm:ss form, and an unreadable DatAend gives an empty
// date instead of failing the read.
void TestPersistence::olderIniFileIsRead()
{
    const QString path = m_tree->writeFile(QStringLiteral("TbxScheduler.ini"),
                                           "[Task0]\r\n"
                                           "Name=B\xc3\xbcro\r\n"
                                           "Cmd=/usr/bin/sarvento\r\n"
                                           "Params=[quotation_mark]/P:/a b.kvx[quotation_mark] /S\r\n"
                                           "Active=0\r\n"
                                           "ConfirmExecution=0x1\r\n"
                                           "StartTime=07:30\r\n"
                                           "ExecDelayed=1\r\n"
                                           "ExecItv=W\r\n"
                                           "ItvCount=0x2\r\n"
                                           "DaysOfWeek=0x15\r\n"
                                           "NextExec=2024-05-20 07:30\r\n"
                                           "LastExec=1899-12-30 00:00\r\n"
                                           "DatErst=17.05.2024 08:05:33\r\n"
                                           "DatAend=kein Datum\r\n"
                                           "CountExec=12\r\n");
    TtbxIniFile legacy(path);
    TTask task(m_clock);
    ReadProfile(task, legacy, Section);
    QCOMPARE(task.Name(), QStringLiteral("Büro"));
    QCOMPARE(task.Params(), QStringLiteral("\"/P:/a b.kvx\" /S"));
    QCOMPARE(task.Active(), false);
    QCOMPARE(task.ConfirmExecution(), true);
    QCOMPARE(task.ExecDelayed(), true);
    // No StartDate is stored for a weekly task, so the date comes from the clock (2024-05-17) and
    // the time comes from StartTime.
    QCOMPARE(task.StartDate().date(), QDate(2024, 5, 17));
    QCOMPARE(task.StartDate().time(), QTime(7, 30));
    QCOMPARE(int(task.ExecItv()), int(eiWeekly));
    QCOMPARE(task.ItvCount(), 2);
    QCOMPARE(task.DaysOfWeek(), 0x15);
    QCOMPARE(task.NextExec(), DateTime::encode(2024, 5, 20, 7, 30));
    // The 1899-12-30 00:00 text reads as no run, as in the binary store.
    QCOMPARE(task.LastExec(), DateTime());
    QCOMPARE(task.DatErst(), DateTime::encode(2024, 5, 17, 8, 5, 33));
    // "kein Datum" leaves the date empty. The same kind of text in DatErst of the JSON store makes
    // the read throw.
    QCOMPARE(task.DatAend(), DateTime());
    QCOMPARE(task.CountExec(), 12);
}

QTEST_GUILESS_MAIN(TestPersistence)
#include "tst_persistence.moc"
