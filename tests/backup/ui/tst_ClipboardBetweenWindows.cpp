// Entries through the desktop's real clipboard between two Sarvento windows in two processes, and from another program.
#include "WindowFixture.h"

#include "DirListPage.h"
#include "EntryClipboardText.h"

#include <QGuiApplication>
#include <QProcess>

using namespace backup::profile;
using namespace platform;

// Each test passes entries through the real X clipboard to a probe program run as its own process,
// so this process must keep its event loop running whenever the probe has to read from it.
class TestClipboardBetweenWindows final : public QObject
{
    Q_OBJECT

private:
    // Starts the probe; for the modes that stay, waits for "kopiert".
    std::unique_ptr<QProcess> startProbe(const QStringList &arguments)
    {
        auto probe = std::make_unique<QProcess>();
        // Keeps stderr apart, so readAllStandardOutput returns only what the probe writes to
        // stdout and the parse sees nothing else.
        probe->setProcessChannelMode(QProcess::SeparateChannels);
        probe->start(QStringLiteral(CLIPBOARD_PROBE_PATH), arguments);
        return probe;
    }
    // Waits with our own event loop running, so this process can serve its clipboard meanwhile.
    static bool waitFinished(QProcess &probe)
    {
        // qWaitFor processes events between checks, for at most 20 seconds, and returns false on
        // timeout; callers wrap it in QVERIFY so a hung probe fails the test.
        return QTest::qWaitFor([&probe] { return probe.state() == QProcess::NotRunning; }, 20000);
    }
    static bool waitForLine(QProcess &probe, const QByteArray &line)
    {
        // Each check consumes one line, so lines before the awaited one are read and dropped; the
        // match is exact, trailing newline included.
        return QTest::qWaitFor([&probe, &line] { return probe.canReadLine() && probe.readLine() == line; }, 20000);
    }

private slots:
    void initTestCase()
    {
        // Any other platform gives no clipboard shared with a second process, so the test is
        // skipped rather than failed.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (the test runs under xvfb-run)");
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
    }

    void copiedHereIsPastedInAnotherWindow()
    {
        WindowFixture f(true);
        f.start();
        const QString profile = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs,
                                               {u"/home/anna/Meine Daten/"_qs, u"/home/anna/Bilder/"_qs});
        // The file dialog's answer is queued before the load action runs, so loading reads this
        // profile without a real dialog.
        f.dialogs.setNextResult(profile);
        f.action("ActFileLoad")->trigger();
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActCopyFileList")->trigger();

        // Paste mode: the probe reads the clipboard this window now owns and writes its text to
        // stdout; waitFinished keeps this process serving the clipboard meanwhile.
        std::unique_ptr<QProcess> probe = startProbe({u"paste"_qs});
        QVERIFY(waitFinished(*probe));
        QCOMPARE(probe->exitCode(), 0);
        // A full round trip: parsing the probe's text must give back the page's entries in the
        // same order.
        QCOMPARE(EntryClipboardText::parse(QString::fromUtf8(probe->readAllStandardOutput())),
                 f.window.entryPage()->entries());
    }

    void copiedInAnotherWindowIsPastedHere()
    {
        WindowFixture f(true);
        const QString profile =
            f.writeProfile(u"Quelle.kvx"_qs, u"/ziel/"_qs, {u"/srv/Fotos 2024/"_qs, u"/srv/Texte/"_qs, u"/srv/Ä/"_qs});
        std::unique_ptr<QProcess> probe = startProbe({u"copy"_qs, profile});
        // Starting the window only after this line means the clipboard already holds the probe's
        // data when the paste runs.
        QVERIFY(waitForLine(*probe, "kopiert\n"));
        f.start();
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActPasteFoldersFromClipboard")->trigger();
        // The probe's stdin is closed only after the paste has run; waitFinished then expects the
        // probe to end.
        probe->closeWriteChannel();
        QVERIFY(waitFinished(*probe));
        QCOMPARE(f.messages.last().text, u"Es wurden 3 Einträge aus der Zwischenablage eingefügt."_qs);
        QCOMPARE(f.window.entryPage()->entries().size(), 3);
        // The start order is Z to A, so "/srv/Ä/" comes before "/srv/Texte/" and "/srv/Fotos
        // 2024/".
        QCOMPARE(f.window.entryPage()->entries().first().Pfad, u"/srv/Ä/"_qs);
    }

    void textFromAnotherProgram()
    {
        WindowFixture f(true);
        // A table typed in an editor: header, two entries with LF line ends, one line with five TABs.
        const QString file = f.tree.writeFile(u"tabelle.txt"_qs, "Spalten\n/a/\t*.txt\t*.tmp\tNein\tvon Hand\n"
                                                                  "/b/\t*\t\tJa\t\tzuviel\n/c/\t*\t\tJa\t\n");
        std::unique_ptr<QProcess> probe = startProbe({u"text"_qs, file});
        QVERIFY(waitForLine(*probe, "kopiert\n"));
        f.start();
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActPasteFoldersFromClipboard")->trigger();
        probe->closeWriteChannel();
        QVERIFY(waitFinished(*probe));
        // The header line is dropped and the /b/ row with six fields is refused; /c/ keeps empty
        // exclusion and remark and sorts before /a/.
        QCOMPARE(f.window.entryPage()->entries(),
                 (QList<BackupEntry>{{u"/c/"_qs, u"*"_qs, {}, u"Ja"_qs, {}},
                                     {u"/a/"_qs, u"*.txt"_qs, u"*.tmp"_qs, u"Nein"_qs, u"von Hand"_qs}}));
    }
};

QTEST_MAIN(TestClipboardBetweenWindows)
#include "tst_ClipboardBetweenWindows.moc"
