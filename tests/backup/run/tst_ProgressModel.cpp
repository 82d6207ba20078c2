// The progress display's texts, its 250 ms throttle, the elapsed and remaining time, the cancel question, and the hand-over from the run's thread.
#include "FakeClock.h"
#include "ProgressModel.h"
#include "RecordingMessageService.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace backup::engine;
using namespace backup::run;
using namespace platform;
using namespace shared;

namespace {

// Shared setup of most tests: a model over a fake clock and a recording message service, with an
// update hook that only counts its calls.
struct Fixture
{
    FakeClock clock;
    RecordingMessageService messages;
    // Declared after clock and messages, so both exist before the model's constructor gets
    // references to them; members are built in declaration order.
    ProgressModel model{clock, messages};
    // How often the model called the hook; the tests compare it with the number of shown updates.
    int hookCalls = 0;

    Fixture() { model.setUpdateHook([this] { ++hookCalls; }); }

    void show(int index, qint64 size, CopyCounters &counters, const QString &source = u"/d/a.txt"_qs)
    {
        counters.FFileSizeAll += size; // the engine adds before it reports
        // The third argument is the count of failed files: 0 here, while the large-counts test
        // passes 7 and reads it back as LblFileFail.
        model.ShowFileProgress(index, source, 0, size, counters);
    }
};

// Answers through another service after the user thought for 10 seconds.
struct SlowAnswer final : MessageService
{
    FakeClock &clock;
    MessageService &inner;
    SlowAnswer(FakeClock &c, MessageService &i) : clock(c), inner(i) {}
    MessageButton show(const MessageRequest &request) override
    {
        // Moving the fake clock before handing the question on makes the question itself take 10 s
        // of the model's time, which cancelQuestion expects to be kept or removed depending on the
        // answer.
        clock.advanceSeconds(10);
        return inner.show(request);
    }
};

} // namespace

class TestProgressModel final : public QObject
{
    Q_OBJECT
private slots:
    // Worked numbers: index 0 reads as "1 von 3" with 33%, the file's 1,572,864 bytes read as
    // 1.536 KB, 1536 of the 3072 KB maximum gives 50%, and the 1023 updated bytes round down to 0
    // KB.
    void firstUpdateOfThreeFiles()
    {
        Fixture f;
        // Before any action is set, the model shows the selection text.
        QCOMPARE(f.model.LblAktion, u"Ermittlung der zu sichernden Dateien"_qs);
        CopyCounters counters;
        counters.FFileSizeMax = 3 * 1024 * 1024;
        counters.FFileCountNew = 1234;
        counters.FFileSizeNew = 5 * 1024 * 1024;
        counters.FFileCountUpdated = 2;
        counters.FFileSizeUpdated = 1023;
        f.model.SetActionText(ProgressModel::ActionCopy);
        f.model.CopyPhaseStarted(3, counters);
        f.show(0, 1536 * 1024, counters, u"/home/anna/Daten/a.doc"_qs);

        QCOMPARE(f.model.LblAktion, u"Kopieren"_qs);
        QCOMPARE(f.model.LblNr, u"1 von 3 (33%)"_qs);
        QCOMPARE(f.model.LblFile, u"/home/anna/Daten/a.doc"_qs);
        QCOMPARE(f.model.LblFileSize, u"1.536 KB"_qs);
        QCOMPARE(f.model.LblSize, u"1.536 von 3.072 (50%)"_qs);
        QCOMPARE(f.model.LblFileNew, u"1.234"_qs);
        QCOMPARE(f.model.LblSizeNew, u"5.120 KB"_qs);
        QCOMPARE(f.model.LblFileUpdated, u"2"_qs);
        QCOMPARE(f.model.LblSizeUpdated, u"0 KB"_qs);
        QCOMPARE(f.model.LblFileFail, u"0"_qs);
        // position counts shown files, so the first file moves it to 1.
        QCOMPARE(f.model.position(), 1);
        QCOMPARE(f.hookCalls, 1);
    }

    void percentageOfLargeCountsAndSizes()
    {
        Fixture f;
        CopyCounters counters;
        counters.FFileSizeMax = qint64(40) * 1024 * 1024 * 1024; // 40 GiB: the percentage needs 64 bits
        f.model.CopyPhaseStarted(12000, counters);
        counters.FFileSizeAll = qint64(30) * 1024 * 1024 * 1024;
        f.model.ShowFileProgress(9999, u"/x"_qs, 7, 0, counters);
        QCOMPARE(f.model.LblNr, u"10.000 von 12.000 (83%)"_qs);
        // 30 GiB is 31,457,280 KB and 40 GiB is 41,943,040 KB; 31,457,280 × 100 is beyond the
        // 32-bit signed range; 10,000 of 12,000 gives 83%.
        QCOMPARE(f.model.LblSize, u"31.457.280 von 41.943.040 (75%)"_qs);
        QCOMPARE(f.model.LblFileFail, u"7"_qs);
    }

    // The rows test both limits: 200 ms after the first update stays hidden while 250 ms is shown,
    // and only a file larger than 100,000,000 bytes is shown without waiting.
    void throttle_data()
    {
        QTest::addColumn<double>("secondsLater");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("shown");
        QTest::newRow("within 250 ms") << 0.2 << qint64(10) << false;
        QTest::newRow("at 250 ms") << 0.25 << qint64(10) << true;
        QTest::newRow("large file at once") << 0.0 << qint64(100000001) << true;
        QTest::newRow("exactly 100 MB waits") << 0.0 << qint64(100000000) << false;
    }
    // The second file either replaces the first everywhere (labels, position, display count, hook)
    // or nowhere.
    void throttle()
    {
        QFETCH(double, secondsLater);
        QFETCH(qint64, size);
        QFETCH(bool, shown);
        Fixture f;
        CopyCounters counters;
        f.model.CopyPhaseStarted(2, counters);
        f.show(0, 10, counters);
        f.clock.advanceSeconds(secondsLater);
        f.show(1, size, counters, u"/d/b.bin"_qs);
        QCOMPARE(f.model.displayCount(), shown ? 2 : 1);
        QCOMPARE(f.hookCalls, shown ? 2 : 1);
        QCOMPARE(f.model.LblFile, shown ? u"/d/b.bin"_qs : u"/d/a.txt"_qs);
        QCOMPARE(f.model.position(), shown ? 2 : 1);
    }

    void elapsedAndRemainingTime()
    {
        Fixture f;
        CopyCounters counters;
        f.model.CopyPhaseStarted(4, counters);
        // Starting the copy phase starts the timer and takes the start time from the fake clock.
        QVERIFY(f.model.timerActive());
        QCOMPARE(f.model.copyStartTime(), DateTime::encode(2024, 5, 17, 8, 5, 33));
        // Called directly in place of the timer's tick, so each reading happens at a known clock
        // time.
        f.model.TimerTimer();
        QCOMPARE(f.model.LblTime, u"00:00"_qs);
        QCOMPARE(f.model.LblTimeToGo, QString()); // nothing shown before the first file
        f.clock.advanceSeconds(30);
        f.show(0, 10, counters);
        f.clock.advanceSeconds(45);
        f.model.TimerTimer();
        // 75 s for 1 of 4 files: 3 more files at that pace.
        QCOMPARE(f.model.LblTime, u"01:15"_qs);
        QCOMPARE(f.model.LblTimeToGo, u"03:45"_qs);
        f.clock.advanceSeconds(3600);
        f.model.TimerTimer();
        // 75 + 3600 = 3675 s reads 1:01:15; the remaining time stays three times the elapsed one,
        // 11,025 s, shown as 3:03:45; from an hour on, the hours have no leading zero.
        QCOMPARE(f.model.LblTime, u"1:01:15"_qs);
        QCOMPARE(f.model.LblTimeToGo, u"3:03:45"_qs);
    }

    void cancelQuestion_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("Ja") << MessageButton::Yes << true;
        QTest::newRow("Nein") << MessageButton::No << false;
    }
    // Of the 30 s on the clock at the tick, 10 s belong to the question: after "Ja" they stay in
    // the elapsed time and the start time is unchanged, after "Nein" they drop out by moving the
    // start 10 s later.
    void cancelQuestion()
    {
        QFETCH(MessageButton, answer);
        QFETCH(bool, cancelled);
        FakeClock clock;
        RecordingMessageService messages;
        messages.setNextAnswer(answer);
        // The user thinks for 10 seconds before answering.
        SlowAnswer slow(clock, messages);
        ProgressModel model(clock, slow);
        CopyCounters counters;
        model.CopyPhaseStarted(4, counters);
        const DateTime start = model.copyStartTime();
        clock.advanceSeconds(20);
        model.BtnCancelClick();

        QCOMPARE(messages.requests().size(), 1);
        const MessageRequest request = messages.last();
        QCOMPARE(request.heading, u"Sicherung abbrechen?"_qs);
        QCOMPARE(request.text, u"Soll der Sicherungsvorgang wirklich abgebrochen werden?"_qs);
        QCOMPARE(request.kind, MessageKind::Confirmation);
        QCOMPARE(request.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(model.CancelRequested(), cancelled);
        // "Ja" stops the timer, "Nein" leaves it running.
        QCOMPARE(model.timerActive(), !cancelled);
        model.TimerTimer();
        if (cancelled) {
            QCOMPARE(model.LblTime, u"00:30"_qs);
            QCOMPARE(model.copyStartTime(), start);
        } else {
            // The 10 seconds of the question count neither for the elapsed
            // time nor for the start time of the report.
            QCOMPARE(model.LblTime, u"00:20"_qs);
            QCOMPARE(model.elapsedMs(), qint64(20000));
            // DateTime values count days, so the difference times 86,400 gives seconds; the 1 ms
            // tolerance covers floating-point error.
            const double shiftSeconds = (model.copyStartTime().value() - start.value()) * 86400.0;
            QVERIFY2(qAbs(shiftSeconds - 10.0) < 0.001, qPrintable(QString::number(shiftSeconds)));
        }
    }

    void largeFileCallsTheHookEvery250Ms()
    {
        // A large file reports its bytes every few MiB; the hook hears of it
        // at most every 250 ms.
        Fixture f;
        CopyCounters counters;
        f.model.CopyPhaseStarted(1, counters);
        f.show(0, 500000000, counters);
        QCOMPARE(f.hookCalls, 1);
        // 8 << 20 is 8 MiB of the 500,000,000-byte file.
        f.model.FileBytesCopied(8 << 20, 500000000);
        QCOMPARE(f.hookCalls, 1); // right after the file's own update
        f.clock.advanceSeconds(0.3);
        f.model.FileBytesCopied(16 << 20, 500000000);
        QCOMPARE(f.hookCalls, 2);
        f.clock.advanceSeconds(0.1);
        f.model.FileBytesCopied(24 << 20, 500000000);
        QCOMPARE(f.hookCalls, 2);
        // At 0.6 s, 0.3 s have passed since the hook's last call at 0.3 s, so the 250 ms count
        // from the last call and not from the file's update; the call at 0.4 s stayed silent.
        f.clock.advanceSeconds(0.2);
        f.model.FileBytesCopied(32 << 20, 500000000);
        QCOMPARE(f.hookCalls, 3);
        QCOMPARE(f.model.displayCount(), 1); // the labels stay those of the file
    }

    // Both counters share the throttle: the first count is shown at once, later ones only after
    // 250 ms; texts use the singular for 1 and thousands separators for 12.345.
    void countsOfDeletionAndSelection_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::newRow("deletion") << true << ProgressModel::ActionDelete << u"1 Eintrag gelöscht"_qs
                                  << u"12.345 Einträge gelöscht"_qs;
        QTest::newRow("selection") << false << ProgressModel::ActionSelect << u"1 Verzeichnis durchsucht"_qs
                                   << u"12.345 Verzeichnisse durchsucht"_qs;
    }
    void countsOfDeletionAndSelection()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, action);
        QFETCH(QString, first);
        QFETCH(QString, later);
        Fixture f;
        // Picks the counter under test once, so the steps below are the same for both rows.
        const auto count = [&](qint64 n) { deleting ? f.model.EntriesDeleted(n) : f.model.FoldersSearched(n); };
        f.model.SetActionText(action);
        count(1);
        QCOMPARE(f.model.LblAktion, action);
        QCOMPARE(f.model.LblNr, first);
        count(2); // within 250 ms: not shown
        QCOMPARE(f.model.LblNr, first);
        f.clock.advanceSeconds(0.25);
        count(12345);
        QCOMPARE(f.model.LblNr, later);
        // The next phase starts without the count of this one.
        f.model.SetActionText(ProgressModel::ActionCopy);
        QCOMPARE(f.model.LblNr, QString());
    }

    void runThreadUpdatesReachTheModelThreadCoalesced()
    {
        // The run's thread reports 100,000 files and an error line; the
        // model's thread takes the latest texts over in few signals.
        Fixture f;
        // Records how often the model announces texts taken over from the run's thread.
        QSignalSpy changed(&f.model, &ProgressModel::changed);
        std::thread run([&] {
            CopyCounters counters;
            f.model.SetActionText(ProgressModel::ActionCopy);
            f.model.CopyPhaseStarted(100000, counters);
            for (int i = 0; i < 100000; ++i)
                f.model.ShowFileProgress(i, u"/d/%1"_qs.arg(i), 0, 10, counters);
            f.model.LogError(u"/d/x - Keine Berechtigung"_qs);
        });
        run.join();
        QCOMPARE(f.model.LblAktion, u"Ermittlung der zu sichernden Dateien"_qs); // nothing taken over yet
        // QTRY_COMPARE runs the event loop until the error line arrives; only then do the texts
        // come over, in the model's thread.
        QTRY_COMPARE(f.model.EdtErrors, QStringList{u"/d/x - Keine Berechtigung"_qs});
        QCOMPARE(f.model.LblAktion, u"Kopieren"_qs);
        QCOMPARE(f.model.LblNr, u"1 von 100.000 (0%)"_qs); // the fake clock stands: only the first file was shown
        QCOMPARE(f.model.maximum(), 100000);
        QVERIFY(f.model.timerActive());
        // 100,000 file updates and an error line must reach the model in at most two changed
        // signals.
        QVERIFY2(changed.size() <= 2, qPrintable(QString::number(changed.size())));
    }

    void runThreadWaitsWhileTheQuestionIsOpen_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::newRow("Ja") << MessageButton::Yes;
        QTest::newRow("Nein") << MessageButton::No;
    }
    // Checks that CancelRequested holds the calling thread while the question is open and lets it
    // go with the user's answer.
    void runThreadWaitsWhileTheQuestionIsOpen()
    {
        QFETCH(MessageButton, answer);
        FakeClock clock;
        // Looks at the run's thread while the question is open.
        struct WatchingAnswer final : MessageService
        {
            // The run thread's loop count, read twice during the question.
            std::atomic<long> &asked;
            MessageButton answer;
            long before = 0;
            long after = 0;
            WatchingAnswer(std::atomic<long> &a, MessageButton b) : asked(a), answer(b) {}
            MessageButton show(const MessageRequest &) override
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a question already being asked ends
                // before and after are read 100 ms apart; equal values mean the run thread made no
                // step while the question was open.
                before = asked;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                after = asked;
                return answer;
            }
        };
        std::atomic<long> asked = 0;
        std::atomic<bool> stop = false;
        WatchingAnswer messages(asked, answer);
        ProgressModel model(clock, messages);
        std::thread run([&] {
            // Each pass asks the model once; the thread leaves on "Ja" or when the test sets stop.
            while (!stop && !model.CancelRequested())
                ++asked;
        });
        // Waits until the thread is really running before the question opens.
        QTRY_VERIFY(asked > 0);
        model.BtnCancelClick();
        QCOMPARE(messages.after, messages.before);
        if (answer == MessageButton::No) {
            QTRY_VERIFY(asked > messages.after); // it goes on after "Nein"
            // After "Nein" CancelRequested stays false, so only stop ends the loop.
            stop = true;
        }
        run.join();
        QCOMPARE(model.CancelRequested(), answer == MessageButton::Yes);
    }

    // Error lines are kept in order of arrival, one entry per call.
    void logErrorAppendsLines()
    {
        Fixture f;
        f.model.LogError(u"/d/a - Keine Berechtigung"_qs);
        f.model.LogError(u"/d/b - Eingabe-/Ausgabefehler"_qs);
        QCOMPARE(f.model.EdtErrors, (QStringList{u"/d/a - Keine Berechtigung"_qs, u"/d/b - Eingabe-/Ausgabefehler"_qs}));
    }
};

// Runs the tests with a QCoreApplication, whose events the QTRY macros process while they wait.
QTEST_GUILESS_MAIN(TestProgressModel)
#include "tst_ProgressModel.moc"
