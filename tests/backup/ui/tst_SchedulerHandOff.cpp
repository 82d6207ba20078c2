// The hand-off from the Sarvento window to the real TbxScheduler program: a running scheduler and one started by it.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "SchedulerState.h"
#include "TFrmCreateTask.h"
#include "TaskListStore.h"
#include "UnattendedCallCommands.h"
#include "tbxGlobals.h"

#include <QCheckBox>
#include <QPushButton>
#include <QProcess>

using namespace backup::ui;
using namespace platform;
using namespace scheduler::app;
using namespace scheduler::tasks;
using namespace shared;

class TestSchedulerHandOff final : public QObject
{
    Q_OBJECT

private:
    // Where the scheduler is: beside the program, only on PATH, or nowhere to be found.
    enum class Place { Beside, OnPath, Nowhere };

    struct Setup
    {
        WindowFixture f;
        QString logFile;
        QString profile;
        const QByteArray savedPath = qgetenv("PATH");

        explicit Setup(Place place = Place::Beside)
        {
            // PATH holds only the folders of the test's choice.
            const QString bin = f.tree.makeFolder(u"bin"_qs);
            qputenv("PATH", bin.toLocal8Bit());
            // The scheduler keeps its store, lock and socket below these folders.
            qputenv("XDG_CONFIG_HOME", f.tree.makeFolder(u"config"_qs).toLocal8Bit());
            qputenv("XDG_RUNTIME_DIR", f.tree.makeFolder(u"run"_qs).toLocal8Bit());
            logFile = f.tree.filePath(u"log.csv"_qs);
            SchedulerState state;
            state.settings = SchedulerSettings{0, 0, true, true, logFile};
            const QString store = f.tree.filePath(u"config/Tembrix/registry.json"_qs);
            QDir().mkpath(QFileInfo(store).absolutePath());
            TaskListStore(state, SystemClock::instance(), store).SaveTaskList(TaskListStore::MainKey);
            // Beside the program, as it is installed, or in a folder on PATH.
            if (place == Place::Beside)
                QFile::link(QStringLiteral(TBXSCHEDULER_PATH), f.tree.filePath(u"TbxScheduler"_qs));
            else if (place == Place::OnPath)
                QFile::link(QStringLiteral(TBXSCHEDULER_PATH), f.tree.filePath(u"bin/TbxScheduler"_qs));
            profile = f.tree.writeFile(u"Meine Daten/Woche.kvx"_qs, "[Options]\n[Backup]\n0=/a/|*.*||Ja|\n");
            f.start({u"/P:"_qs + profile});
        }
        ~Setup() { qputenv("PATH", savedPath); }
        QString log() const { return QString::fromUtf8(f.tree.readFile(u"log.csv"_qs)); }
        // The task arrived, named after the profile file.
        bool taskArrives() const
        {
            return QTest::qWaitFor([this] { return log().contains(expectedTask()); }, 20000)
                   && log().contains(u"Name der neuen Aufgabe: Woche"_qs);
        }
        QString expectedTask() const
        {
            return u"Neue Aufgabe übergeben: "_qs + f.tree.path() + u"/"_qs + ExecutableFileName()
                   + u"|\"/P:"_qs + profile + u"\" /S /X"_qs;
        }
        void handOff()
        {
            const auto taskDialog = onModal<TFrmCreateTask>(
                [](TFrmCreateTask &dialog) { dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click(); });
            f.action("ActExtrasScheduler")->trigger();
        }
        // Ends the scheduler through its own "close" request and waits for its last log line.
        bool closeScheduler()
        {
            QProcess close;
            close.start(QStringLiteral(TBXSCHEDULER_PATH), {u"/close"_qs});
            return close.waitForFinished(20000)
                   && QTest::qWaitFor([this] { return log().contains(u"Tembrix Scheduler beendet"_qs); }, 20000);
        }
    };

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sarvento")); }

    void runningSchedulerReceivesTheTask()
    {
        Setup s;
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(TBXSCHEDULER_PATH), {u"/a"_qs});
        QTRY_VERIFY_WITH_TIMEOUT(s.log().contains(u"Tembrix Scheduler gestartet"_qs), 20000);
        s.handOff();
        QVERIFY(s.taskArrives());
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(s.closeScheduler());
        QVERIFY(first.waitForFinished(20000));
    }

    void startedSchedulerProposesTheTask()
    {
        Setup s;
        s.handOff();
        // The scheduler started by the hand-off logs the task it proposes in its editor.
        QTRY_VERIFY_WITH_TIMEOUT(s.log().contains(u"Tembrix Scheduler gestartet"_qs), 20000);
        QVERIFY(s.taskArrives());
        QVERIFY(s.closeScheduler());
    }

    void schedulerOnPathIsStarted()
    {
        Setup s(Place::OnPath);
        s.handOff();
        QVERIFY(s.taskArrives());
        QVERIFY(s.closeScheduler());
        QVERIFY(s.f.messages.headings().isEmpty());
    }

    // In the build tree the scheduler is neither beside the program nor on PATH.
    void schedulerOfTheBuildTreeIsFound()
    {
        Setup s(Place::Nowhere);
        QCOMPARE(QFileInfo(UnattendedCallCommands::schedulerProgram(QStringLiteral(SARVENTO_FOLDER))).canonicalFilePath(),
                 QFileInfo(QStringLiteral(TBXSCHEDULER_PATH)).canonicalFilePath());
    }

    void missingSchedulerIsReported()
    {
        Setup s(Place::Nowhere);
        s.f.messages.setNextAnswer(MessageButton::Ok);
        s.handOff();
        QCOMPARE(s.f.messages.headings(), QStringList{u"Fehler"_qs});
        QCOMPARE(s.f.messages.last().kind, MessageKind::Error);
        QCOMPARE(s.f.messages.last().text, u"Die Zeitsteuerung \""_qs + s.f.tree.filePath(u"TbxScheduler"_qs)
                                                + u"\" konnte nicht gestartet werden: Datei oder Verzeichnis nicht gefunden"_qs);
    }
};

QTEST_MAIN(TestSchedulerHandOff)
#include "tst_SchedulerHandOff.moc"
