// The scheduler's store and its older ini file with hostile contents: garbage, NUL bytes, invalid UTF-8,
// a byte-order mark, CRLF, a 1 MB line, 100,000 tasks, a Count far beyond the tasks or beyond an int, names
// differing only in case, fields missing or extra.
// Each loads or is refused with a German message naming the file; none crashes or hangs.
#include "AppError.h"
#include "FakeClock.h"
#include "SchedulerState.h"
#include "TaskListStore.h"
#include "TempTree.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scheduler::app;
using namespace shared;

namespace {

// Fills 64 KiB with pseudo-random bytes from a fixed seed, so every run feeds the reader the same
// bytes and any failure can be reproduced.
QByteArray garbage()
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(4711);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The bytes go in unescaped, so invalid UTF-8 or a megabyte of one character reaches the reader
// exactly as given; a name holding a quote or backslash would make the JSON itself invalid.
QByteArray jsonText(const QByteArray &text)
{
    return '"' + text + '"';
}

// A store file: the scheduler's key holding `taskKeys` (JSON objects) and a TaskList key with Count.
QByteArray store(const QByteArrayList &taskKeys, qint64 count, const QByteArray &lineEnd = "\n")
{
    // Count is written as a raw JSON number via QByteArray::number, so values beyond int such as
    // 2147483648 land in the file as given; the TaskList key always comes after the task keys.
    const QByteArray taskList = R"({"name": "TaskList", "keys": [], "values": [{"name": "Count", "type": "dword", "data": )"
        + QByteArray::number(count) + "}]}";
    QByteArrayList keys = taskKeys;
    keys.append(taskList);
    // lineEnd sits only between JSON tokens, where it counts as whitespace, so the CRLF row
    // changes line ends without changing the document's meaning.
    return R"({"format": "Tembrix registry store", "version": 1,)" + lineEnd
        + R"( "HKEY_CURRENT_USER": {"name": "HKEY_CURRENT_USER", "values": [], "keys": [)" + lineEnd
        + R"({"name": "Software", "values": [], "keys": [{"name": "Tembrix", "values": [], "keys": [)" + lineEnd
        + R"({"name": "TembrixScheduler", "values": [], "keys": [)" + lineEnd + keys.join("," + lineEnd)
        + "]}]}]}]}}" + lineEnd;
}

// A task key with string values; `values` holds "name": "text" pairs already written as JSON.
QByteArray task(int index, const QByteArrayList &values)
{
    QByteArrayList objects;
    for (const QByteArray &pair : values) {
        // Each pair is split at its first colon, so the value name before it must hold none; the
        // data after it may.
        const qsizetype colon = pair.indexOf(':');
        objects.append(R"({"name": )" + pair.left(colon) + R"(, "type": "string", "data": )" + pair.mid(colon + 1) + "}");
    }
    // Keys are named "Task" plus the index, e.g. index 3 gives "Task3".
    return R"({"name": "Task)" + QByteArray::number(index) + R"(", "keys": [], "values": [)" + objects.join(", ") + "]}";
}

QByteArray namedTask(int index, const QByteArray &name)
{
    // A minimal task as three string values: the given name, /bin/true as the command and ExecItv
    // "D".
    return task(index, {R"("Name":)" + jsonText(name), R"("Cmd":"/bin/true")", R"("ExecItv":"D")"});
}

// Tasks as the older ini file holds them.
QByteArray iniTasks(int count, qint64 storedCount, const QByteArray &lineEnd = "\n")
{
    // storedCount goes into Count independently of how many sections follow, so the rows can make
    // Count and the real tasks disagree; each task gets Name "Aufgabe i", Cmd, ExecItv and
    // StartTime.
    QByteArray text = "[TaskList]" + lineEnd + "Count=" + QByteArray::number(storedCount) + lineEnd;
    for (int i = 0; i < count; ++i)
        text += "[Task" + QByteArray::number(i) + "]" + lineEnd + "Name=Aufgabe " + QByteArray::number(i) + lineEnd
            + "Cmd=/bin/true" + lineEnd + "ExecItv=D" + lineEnd + "StartTime=20:00" + lineEnd;
    return text;
}

} // namespace

class TestHostileStores final : public QObject
{
    Q_OBJECT
private slots:
    void storeFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // With -1 the load must throw an AppError; otherwise the number is how many tasks must be
        // loaded.
        QTest::addColumn<int>("tasks");        // -1: refused
        QTest::addColumn<QString>("message");  // part of the refusal, or the first task's name

        QTest::newRow("garbage bytes") << garbage() << -1 << u"ist beschädigt: kein gültiges JSON"_qs;
        QByteArray withNul = store({namedTask(0, "a")}, 1);
        // The explicit length of 5 is needed because a plain literal would end at the NUL and lose
        // the "b\"" after it.
        withNul.replace("\"a\"", QByteArray("\"a\0b\"", 5));
        // Qt's reader takes a raw NUL inside a string as a character.
        QTest::newRow("NUL byte in a name") << withNul << 1 << QString::fromUtf8("a\0b", 3);
        // The store reader refuses the whole file for invalid UTF-8 inside a string, unlike the
        // ini reader below, which substitutes U+FFFD.
        QTest::newRow("invalid UTF-8 in a name")
            << store({namedTask(0, "M\xfc\xfcller")}, 1) << -1 << u"ist beschädigt: kein gültiges JSON"_qs;
        QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + store({namedTask(0, "Mit BOM")}, 1) << 1 << u"Mit BOM"_qs;
        QTest::newRow("CRLF") << store({namedTask(0, "Windows")}, 1, "\r\n") << 1 << u"Windows"_qs;
        // 1 << 20 is 1,048,576 characters; the store must return the name whole, whereas the ini
        // reader cuts it to 2047.
        QTest::newRow("1 MB name") << store({namedTask(0, QByteArray(1 << 20, 'n'))}, 1) << 1 << QString(1 << 20, u'n');
        QByteArrayList many;
        for (int i = 0; i < 100000; ++i)
            many.append(namedTask(i, "Aufgabe " + QByteArray::number(i)));
        QTest::newRow("100,000 tasks") << store(many, 100000) << 100000 << u"Aufgabe 0"_qs;
        // Count 2147483647 is the largest int; only the two tasks present are loaded, so Count is
        // not taken as the number of tasks to create.
        QTest::newRow("Count far beyond the tasks")
            << store({namedTask(0, "eins"), namedTask(1, "zwei")}, 2147483647) << 2 << u"eins"_qs;
        // 2147483648 and 4294967295 lie just beyond int; both must be refused rather than wrapped
        // to a negative or small number.
        for (const qint64 count : {Q_INT64_C(2147483648), Q_INT64_C(4294967295)})
            QTest::addRow("Count %lld, no int", count)
                << store({namedTask(0, "eins")}, count) << -1 << u"ist beschädigt: ungültige Anzahl der Aufgaben"_qs;
        // "task0" differs from "Task0" only in case and is still reported as a duplicate: key
        // names are compared without regard to case.
        QTest::newRow("task keys differing in case")
            << store({namedTask(0, "eins"), R"({"name": "task0", "keys": [], "values": []})"}, 1) << -1
            << u"ist beschädigt: Unterschlüssel \"task0\" kommt in \"TembrixScheduler\" doppelt vor"_qs;
        // Value names are compared the same way: "NAME" collides with "Name" in Task0.
        QTest::newRow("value names differing in case")
            << store({task(0, {R"("Name":"eins")", R"("NAME":"zwei")"})}, 1) << -1
            << u"ist beschädigt: Wert \"NAME\" kommt in Schlüssel \"Task0\" doppelt vor"_qs;
        QTest::newRow("fields missing") << store({task(0, {R"("Name":"nur Name")"})}, 1) << 1 << u"nur Name"_qs;
        QTest::newRow("fields and keys extra")
            << store({task(0, {R"("Name":"extra")", R"("Fremd":"x")", R"("Zukunft":"y")"}),
                      R"({"name": "Unbekannt", "keys": [], "values": []})"},
                     1)
            << 1 << u"extra"_qs;
        QTest::newRow("value of the wrong type")
            << store({task(0, {R"("Name":"x")", R"("DatErst":"gestern")"})}, 1) << -1 << u"Ungültiger Datentyp für 'DatErst'"_qs;
        // A complete document whose only value lacks "data": refused even though the format and
        // version are right.
        QTest::newRow("value without data")
            << QByteArray(R"({"format": "Tembrix registry store", "version": 1, "HKEY_CURRENT_USER": {"name": "HKEY_CURRENT_USER",
                 "keys": [], "values": [{"name": "a", "type": "string"}]}})")
            << -1 << u"ist beschädigt: Ungültiger Wert"_qs;
        QTest::newRow("other format") << QByteArray(R"({"format": "anders", "version": 1})") << -1
                                      << u"ist beschädigt: unbekanntes Format"_qs;
    }

    // Writes the contents as registry.json in a fresh temporary tree and loads the main key with a
    // fake clock; a throw must match a refusal row, anything else must match a task row.
    void storeFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, tasks);
        QFETCH(QString, message);
        TempTree tree;
        const QString file = tree.writeFile(u"registry.json"_qs, contents);
        FakeClock clock;
        SchedulerState state;
        try {
            TaskListStore(state, clock, file).LoadTaskList(TaskListStore::MainKey);
        } catch (const AppError &error) {
            QVERIFY2(tasks < 0, qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QVERIFY2(error.message().contains(file) || message.startsWith(u"Ungültiger Datentyp"_qs), qPrintable(error.message()));
            // A refused load leaves state.tasks empty: no half-read list survives the error.
            QCOMPARE(state.tasks.size(), 0);
            return;
        }
        QCOMPARE(state.tasks.size(), tasks);
        // For task rows the message column holds the first task's expected name.
        QCOMPARE(state.tasks.at(0).Name(), message);
    }

    void olderIniFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("firstName"); // or part of the refusal when tasks is -1

        // The older ini file is read leniently: random bytes yield zero tasks and no error, where
        // the store refuses them.
        QTest::newRow("garbage bytes") << garbage() << 0 << QString();
        QTest::newRow("NUL byte in a name")
            << QByteArray("[TaskList]\nCount=1\n[Task0]\nName=a\0b\nCmd=/bin/true\n", 44) << 1 << u"a"_qs;
        QTest::newRow("invalid UTF-8 in a name")
            << QByteArray("[TaskList]\nCount=1\n[Task0]\nName=M\xfcller\n") << 1 << u"M\uFFFDller"_qs;
        QTest::newRow("byte-order mark and CRLF") << "\xef\xbb\xbf" + iniTasks(1, 1, "\r\n") << 1 << u"Aufgabe 0"_qs;
        // Only 2047 of the 1,048,576 characters survive: the ini reader caps a value at that
        // length.
        QTest::newRow("1 MB line") << "[TaskList]\nCount=1\n[Task0]\nName=" + QByteArray(1 << 20, 'n') + "\n" << 1
                                   << QString(2047, u'n');
        QTest::newRow("100,000 tasks") << iniTasks(100000, 100000) << 100000 << u"Aufgabe 0"_qs;
        QTest::newRow("Count far beyond the tasks") << iniTasks(2, 2147483647) << 2 << u"Aufgabe 0"_qs;
        // A section with no fields still counts as a task; its name is empty, matching the default
        // QString.
        QTest::newRow("fields missing") << QByteArray("[TaskList]\nCount=1\n[Task0]\n") << 1 << QString();
        QTest::newRow("Count below zero") << iniTasks(1, -1) << -1 << u"ist beschädigt: ungültige Anzahl der Aufgaben"_qs;
        QTest::newRow("impossible date")
            << QByteArray("[TaskList]\nCount=1\n[Task0]\nName=x\nExecItv=O\nStartDate=2024-02-30\n") << -1 << u"2024-02-30"_qs;
    }

    // No registry.json is written in the tree; the ini file's path goes in as the last argument of
    // LoadTaskList. Refusals here are checked for their text only, not for the file's path.
    void olderIniFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, tasks);
        QFETCH(QString, firstName);
        TempTree tree;
        const QString file = tree.writeFile(u"TbxScheduler.ini"_qs, contents);
        FakeClock clock;
        SchedulerState state;
        try {
            TaskListStore(state, clock, tree.filePath(u"registry.json"_qs)).LoadTaskList(TaskListStore::MainKey, false, file);
        } catch (const AppError &error) {
            QVERIFY2(tasks < 0, qPrintable(error.message()));
            QVERIFY2(error.message().contains(firstName), qPrintable(error.message()));
            QCOMPARE(state.tasks.size(), 0);
            return;
        }
        QCOMPARE(state.tasks.size(), tasks);
        // With zero tasks at(0) would be out of range, so the name check is skipped.
        if (tasks > 0)
            QCOMPARE(state.tasks.at(0).Name(), firstName);
    }
};

QTEST_GUILESS_MAIN(TestHostileStores)
#include "tst_hostilestores.moc"
