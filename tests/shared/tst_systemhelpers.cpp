// The system helpers: session-manager test, version limit, shutdown block reason and power-off, on a mocked logind.
#include "LogindSystemSession.h"
#include "RecordingMessageService.h"
#include "SystemHelpers.h"
#include "tst_logindmock.h"

#include <QTest>

using namespace platform;

namespace {

// A session whose services cannot be reached at all (no logind, no desktop).
class UnreachableSession final : public SystemSession
{
public:
    // Every query reports failure; endSession writes a D-Bus ServiceUnknown error name through
    // errorText, so callers must pass a non-null pointer.
    bool isSessionManagerReachable() override { return false; }
    bool inhibitShutdown(const QString &) override { return false; }
    void releaseInhibitors() override {}
    bool hasInhibitors() const override { return false; }
    bool endSession(PowerAction, QString *errorText) override
    {
        *errorText = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
        return false;
    }
};

// Interface under which the mock methods in errorBoxOnlyWhenLogindAnswersButRefuses and
// exitWindows are added.
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

// Runs against a mocked logind on the system bus; m_messages records each message box instead of
// showing it and answers it from queued buttons.
class TestSystemHelpers final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void vistaOrLaterMeansLogindAnswers();
    void blockReasonHeldUntilCleared_data();
    void blockReasonHeldUntilCleared();
    void errorBoxOnlyWhenLogindAnswersButRefuses();
    void versionLimit_data();
    void versionLimit();
    void exitWindows_data();
    void exitWindows();

private:
    // Shared by all test functions; init clears it, so each function starts with no recorded
    // requests or queued answers.
    RecordingMessageService m_messages;
};

// Stops the whole run up front when there is no system bus or the mock cannot be reset, instead of
// letting every function fail on its own.
void TestSystemHelpers::initTestCase()
{
    if (!QDBusConnection::systemBus().isConnected() || !logindMock().reset())
        QFAIL("no mocked logind on the system bus: run this test through scripts/with-test-dbus");
}

void TestSystemHelpers::init()
{
    // Resetting before each function drops methods added by an earlier one, such as the refusing
    // Inhibit, and any inhibitors still held.
    QVERIFY(logindMock().reset());
    m_messages.clear();
}

void TestSystemHelpers::vistaOrLaterMeansLogindAnswers()
{
    // logindReachable is expected true for the logind-backed session and false for a session whose
    // isSessionManagerReachable returns false.
    LogindSystemSession session(QStringLiteral("Sarvento"));
    UnreachableSession nothing;

    QVERIFY(SystemHelpers(session, m_messages).logindReachable());
    QVERIFY(!SystemHelpers(nothing, m_messages).logindReachable());
}

void TestSystemHelpers::blockReasonHeldUntilCleared_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expectedHeld");

    const QString backup = QStringLiteral("Es wird eine Sicherung durchgeführt.");
    QTest::newRow("backup run") << backup << backup;
    // A 300-character reason is cut to its first 255 characters, and the mock's inhibitor carries
    // the same cut text.
    const QString longReason = QString(300, QLatin1Char('x'));
    QTest::newRow("300 characters are cut to 255") << longReason << longReason.left(255);
    // A character outside the BMP that would straddle the limit goes whole.
    const QString straddling = QString(254, QLatin1Char('a')) + QStringLiteral("\U0001F4BE") + QStringLiteral("b");
    // 254 letters plus a two-unit surrogate pair make 256 UTF-16 units; keeping the pair would
    // exceed 255 and keeping one half would leave a lone surrogate, so the held text ends after
    // the 254 letters and the trailing b is dropped too.
    QTest::newRow("no half surrogate pair") << straddling << QString(254, QLatin1Char('a'));
}

void TestSystemHelpers::blockReasonHeldUntilCleared()
{
    QFETCH(QString, reason);
    QFETCH(QString, expectedHeld);
    LogindSystemSession session(QStringLiteral("Sarvento"));
    SystemHelpers helpers(session, m_messages);

    // Setting the reason must leave exactly one inhibitor in the mock, whose why field equals the
    // text the helpers report as held.
    helpers.SetShutdownBlockReason(reason);

    QCOMPARE(helpers.shutdownBlockReason(), expectedHeld);
    const QList<MockInhibitor> held = logindInhibitors();
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.first().why, expectedHeld);

    helpers.ClearShutdownBlockReason();

    QVERIFY(helpers.shutdownBlockReason().isEmpty());
    // QTRY_COMPARE polls, so the mock's count may fall to zero a little after the clearing call
    // returns.
    QTRY_COMPARE(logindInhibitors().size(), 0);
    // A reason that was held and released raises no message box.
    QVERIFY(m_messages.requests().isEmpty());
}

void TestSystemHelpers::errorBoxOnlyWhenLogindAnswersButRefuses()
{
    // logind answers but refuses both modes, and the session bus offers no
    // desktop inhibitor: nothing can hold the reason.
    QVERIFY(logindMock().addMethod(Manager, QStringLiteral("Inhibit"), QStringLiteral("ssss"), QStringLiteral("h"),
                                   refusingInhibitCode(QStringLiteral("['block', 'delay']"))));
    // The session is built after the refusing Inhibit is added, so its calls reach the refusing
    // method.
    LogindSystemSession session(QStringLiteral("Sarvento"));
    SystemHelpers helpers(session, m_messages);
    // One Ok answer is queued for each of the two error boxes expected below.
    m_messages.setNextAnswer(MessageButton::Ok);
    m_messages.setNextAnswer(MessageButton::Ok);

    helpers.SetShutdownBlockReason(QStringLiteral("Es wird eine Sicherung durchgeführt."));
    helpers.ClearShutdownBlockReason();

    // Setting and clearing each report the refusal once, naming ShutdownBlockReasonCreate and
    // ShutdownBlockReasonDestroy respectively.
    QCOMPARE(m_messages.requests().size(), 2);
    QCOMPARE(m_messages.requests().at(0).text,
             QStringLiteral("Funktion ShutdownBlockReasonCreate oder user32.dll nicht gefunden!"));
    QCOMPARE(m_messages.requests().at(1).text,
             QStringLiteral("Funktion ShutdownBlockReasonDestroy oder user32.dll nicht gefunden!"));
    for (const MessageRequest &box : m_messages.requests()) {
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    }

    // Without any session manager there is nobody to refuse: no boxes.
    m_messages.clear();
    // With a session that reports no session manager, the same two calls are expected to fail
    // without any box.
    UnreachableSession nothing;
    SystemHelpers quiet(nothing, m_messages);
    quiet.SetShutdownBlockReason(QStringLiteral("Es werden geplante Aufgaben ausgeführt."));
    quiet.ClearShutdownBlockReason();
    QVERIFY(m_messages.requests().isEmpty());
}

void TestSystemHelpers::versionLimit_data()
{
    // An empty value leaves hooks.systemVersion unset, so the helpers query the real system, which
    // the first row expects to be supported.
    QTest::addColumn<QString>("running");        // empty: this system, no limit
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<bool>("terminate");
    // Stored as the int value of a MessageButton; None means no box is expected and no answer is
    // queued.
    QTest::addColumn<int>("answer");             // MessageButton, when a box is expected
    QTest::addColumn<bool>("expectedSupported");
    QTest::addColumn<bool>("expectedOpened");

    const int none = int(MessageButton::None);
    const int yes = int(MessageButton::Yes);
    const int no = int(MessageButton::No);
    // The limit passed in versionLimit is 10.0: 6.1 and 10.0 pass, 10.1 and 11.0 fail; a box
    // appears only for a failing version with showMessage true, and only Yes opens the home page.
    QTest::newRow("Linux has no limit") << "" << true << true << none << true << false;
    QTest::newRow("10.0 is supported") << "10.0" << true << true << none << true << false;
    QTest::newRow("6.1 is supported") << "6.1" << true << true << none << true << false;
    QTest::newRow("10.1 is newer, Yes opens the home page") << "10.1" << true << true << yes << false << true;
    // terminate is false in this row, so no exit request is expected although the version fails.
    QTest::newRow("11.0 is newer, No") << "11.0" << true << false << no << false << false;
    QTest::newRow("newer without message") << "11.0" << false << true << none << false << false;
}

void TestSystemHelpers::versionLimit()
{
    QFETCH(QString, running);
    QFETCH(bool, showMessage);
    QFETCH(bool, terminate);
    QFETCH(int, answer);
    QFETCH(bool, expectedSupported);
    QFETCH(bool, expectedOpened);
    UnreachableSession session;
    QStringList opened;
    int exitRequests = 0;
    // The hooks replace opening an address and the exit request, and the version lookup when set,
    // with recorders, so nothing is opened or ended for real.
    SystemHelpers::Hooks hooks;
    if (!running.isEmpty())
        hooks.systemVersion = [running] { return QVersionNumber::fromString(running); };
    hooks.openAddress = [&opened](const QString &address) { opened << address; };
    hooks.requestExit = [&exitRequests] { ++exitRequests; };
    SystemHelpers helpers(session, m_messages, hooks);
    const bool expectBox = answer != int(MessageButton::None);
    if (expectBox)
        m_messages.setNextAnswer(MessageButton(answer));

    // The limit is major 10, minor 0.
    QCOMPARE(helpers.IsOSVersionSupported(10, 0, showMessage, terminate), expectedSupported);

    QCOMPARE(m_messages.requests().size(), expectBox ? 1 : 0);
    if (expectBox) {
        const MessageRequest box = m_messages.last();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(box.text,
                 QStringLiteral("Diese Programmversion ist nicht für den Betrieb unter dem von Ihnen eingesetzten "
                                "Betriebssystem geeignet.\r\rBitte wenden Sie sich an den Hersteller, um eine "
                                "aktualisierte Programmversion zu beziehen.\r\rMöchten Sie nun die Homepage des "
                                "Herstellers (%1) aufrufen, um nach einer neuen Version zu suchen?")
                     .arg(SystemHelpers::makerHomepage()));
    }
    QCOMPARE(opened, expectedOpened ? QStringList{SystemHelpers::makerHomepage()} : QStringList());
    // An exit is requested exactly once when the version fails and terminate is true, with or
    // without a box: the row newer without message expects one request.
    QCOMPARE(exitRequests, !expectedSupported && terminate ? 1 : 0);
}

void TestSystemHelpers::exitWindows_data()
{
    // 1 and 8 both lead to PowerOff, 2 to Reboot, and 0 to no call at all.
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("canAnswer");      // what CanPowerOff / CanReboot say
    QTest::addColumn<bool>("actionFails");       // the action raises a D-Bus error
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QString>("expectedAction"); // the logind method called, empty: none

    QTest::newRow("shut down") << 1u << "yes" << false << true << "PowerOff";
    QTest::newRow("power off flag") << 8u << "yes" << false << true << "PowerOff";
    QTest::newRow("reboot") << 2u << "yes" << false << true << "Reboot";
    QTest::newRow("not allowed: nothing is called") << 1u << "no" << false << false << "";
    QTest::newRow("challenge is tried, refusal reported") << 1u << "challenge" << true << false << "PowerOff";
    QTest::newRow("D-Bus error is a failed call") << 1u << "yes" << true << false << "PowerOff";
    QTest::newRow("log-off alone is not offered") << 0u << "yes" << false << false << "";
}

void TestSystemHelpers::exitWindows()
{
    QFETCH(uint, flags);
    QFETCH(QString, canAnswer);
    QFETCH(bool, actionFails);
    QFETCH(bool, expectedResult);
    QFETCH(QString, expectedAction);
    const DBusMockObject mock = logindMock();
    // With actionFails the mock's action body raises InteractiveAuthorizationRequired; otherwise
    // the empty body returns normally.
    const QString refusal = actionFails ? QStringLiteral("raise dbus.exceptions.DBusException('Interactive "
                                                         "authentication required.', "
                                                         "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')")
                                        : QString();
    // Each action gets a Can method that returns canAnswer and an action method taking one
    // boolean, so the test sees which action was called and with what argument.
    for (const QString &action : {QStringLiteral("PowerOff"), QStringLiteral("Reboot")}) {
        QVERIFY(mock.addMethod(Manager, QStringLiteral("Can") + action, QString(), QStringLiteral("s"),
                               QStringLiteral("ret = '%1'").arg(canAnswer)));
        QVERIFY(mock.addMethod(Manager, action, QStringLiteral("b"), QString(), refusal));
    }
    LogindSystemSession session(QStringLiteral("Sarvento"));
    SystemHelpers helpers(session, m_messages);

    // A true result must come with an empty lastError and a false one with a non-empty text.
    QCOMPARE(helpers.powerOffOrRestart(flags), expectedResult);

    QCOMPARE(helpers.lastError().isEmpty(), expectedResult);
    for (const QString &action : {QStringLiteral("PowerOff"), QStringLiteral("Reboot")}) {
        const QList<QVariantList> calls = mock.callsOf(action);
        // Only the expected action is called, once; no and flag 0 call neither, while challenge
        // still tries the call.
        QCOMPARE(calls.size(), action == expectedAction ? 1 : 0);
        // The one boolean argument is false in every call made.
        if (!calls.isEmpty())
            QCOMPARE(calls.first().value(0).toBool(), false); // never asks for a password
    }
    // No failure here raises a message box; the error shows only through lastError.
    QVERIFY(m_messages.requests().isEmpty());
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSystemHelpers)
#include "tst_systemhelpers.moc"
