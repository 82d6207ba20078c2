// logind and desktop inhibitors against python3-dbusmock on private buses (run through scripts/with-test-dbus).
#include "LogindManager.h"
#include "LogindSystemSession.h"
#include "tst_logindmock.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Passed to inhibitShutdown and compared with the why that the mocks record.
const QString Reason = QStringLiteral("Es wird eine Sicherung durchgeführt.");

} // namespace

// All tests use the private buses; init resets the logind mock before each test, so a replaced
// method or a call log from one test cannot reach the next.
class TestLogind final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void reachableOnlyWhereLogindAnswers();
    void inhibitorIsARealDescriptorUntilReleased();
    void refusedBlockFallsBackToDelay_data();
    void refusedBlockFallsBackToDelay();
    void portalLogoutInhibitor();
    void gnomeSessionManagerWhenNoPortal();
    void prepareForShutdownSignal();
};

void TestLogind::initTestCase()
{
    // Fails the whole run at once when the mock is absent, instead of letting every test fail on
    // its own.
    if (!QDBusConnection::systemBus().isConnected() || !logindMock().reset())
        QFAIL("no mocked logind on the system bus: run this test through scripts/with-test-dbus");
}

void TestLogind::init()
{
    // Restores the template's Inhibit, which refusedBlockFallsBackToDelay replaces, and clears the
    // call log that several tests read.
    QVERIFY(logindMock().reset());
}

void TestLogind::reachableOnlyWhereLogindAnswers()
{
    // The default LogindManager talks to the system bus, where the mock answers.
    QVERIFY(LogindManager().isReachable());
    // The session bus has no logind.
    QVERIFY(!LogindManager(QDBusConnection::sessionBus()).isReachable());
}

void TestLogind::inhibitorIsARealDescriptorUntilReleased()
{
    LogindSystemSession session(QStringLiteral("Sarvento"));

    QVERIFY(session.inhibitShutdown(Reason));

    QCOMPARE(session.logindMode(), QStringLiteral("block"));
    // The descriptor handed back by Inhibit; the mock returns the write end of a pipe, so fstat
    // must report a FIFO.
    const int fd = session.logindLock().descriptor();
    struct stat info;
    QCOMPARE(::fstat(fd, &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    // Programs started while the lock is held must not inherit it.
    QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // One lock must cover both shutdown and sleep, in block mode, under the given name and reason.
    const QList<MockInhibitor> held = logindInhibitors();
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.first().what, QStringLiteral("shutdown:sleep"));
    QCOMPARE(held.first().who, QStringLiteral("Sarvento"));
    QCOMPARE(held.first().why, Reason);
    QCOMPARE(held.first().mode, QStringLiteral("block"));

    // A new reason replaces the old lock instead of piling up locks.
    QVERIFY(session.inhibitShutdown(QStringLiteral("Zweiter Grund")));
    // Polls because the old lock may still be listed right after the call; the count must settle
    // at one and not two.
    QTRY_COMPARE(logindInhibitors().size(), 1);
    QCOMPARE(logindInhibitors().first().why, QStringLiteral("Zweiter Grund"));

    session.releaseInhibitors();
    QVERIFY(!session.hasInhibitors());
    // logind drops the lock once every copy of the descriptor is closed.
    QTRY_COMPARE(logindInhibitors().size(), 0);
}

// refused is a Python list literal placed into the mock's Inhibit code; expectedModesAsked lists
// the mode argument of each Inhibit call, in call order.
void TestLogind::refusedBlockFallsBackToDelay_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("expectedHeld");
    QTest::addColumn<QString>("expectedMode");
    QTest::addColumn<QStringList>("expectedModesAsked");

    // With block refused, a second call asking for delay must succeed and be kept; with both modes
    // refused, no logind lock is held and the mode is empty.
    QTest::newRow("block refused outside an active session")
        << "['block']" << true << "delay" << QStringList{"block", "delay"};
    QTest::newRow("both refused") << "['block', 'delay']" << false << "" << QStringList{"block", "delay"};
}

void TestLogind::refusedBlockFallsBackToDelay()
{
    QFETCH(QString, refused);
    QFETCH(bool, expectedHeld);
    QFETCH(QString, expectedMode);
    QFETCH(QStringList, expectedModesAsked);
    const DBusMockObject mock = logindMock();
    // Replaces Inhibit for this test only; the reset in init restores it before the next test.
    QVERIFY(mock.addMethod(QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"),
                           QStringLiteral("ssss"), QStringLiteral("h"), refusingInhibitCode(refused)));
    LogindSystemSession session(QStringLiteral("Sarvento"));

    const bool held = session.inhibitShutdown(Reason);

    QCOMPARE(held, expectedHeld);
    QCOMPARE(session.logindLock().isHeld(), expectedHeld);
    QCOMPARE(session.logindMode(), expectedMode);
    QStringList modesAsked;
    // Argument 3 of Inhibit(what, who, why, mode) is the mode that was asked for.
    for (const QVariantList &call : mock.callsOf(QStringLiteral("Inhibit")))
        modesAsked << call.value(3).toString();
    QCOMPARE(modesAsked, expectedModesAsked);
}

// Runs a generic dbusmock as the desktop portal; its Inhibit returns the path of a Request object,
// and releasing the inhibitor must call Close on that object.
void TestLogind::portalLogoutInhibitor()
{
    SessionBusMock portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Inhibit"));
    QVERIFY(portal.waitUntilRegistered());
    const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/sarvento");
    // AddObject creates the Request object at the path that Inhibit returns, with no properties
    // and no methods.
    QVERIFY(portal.object.mockCall(QStringLiteral("AddObject"),
                                   {request, QStringLiteral("org.freedesktop.portal.Request"), QVariantMap(),
                                    QVariant::fromValue(QList<QVariant>())})
                .type()
            == QDBusMessage::ReplyMessage);
    QVERIFY(portal.object.addMethod(QString(), QStringLiteral("Inhibit"), QStringLiteral("sua{sv}"),
                                    QStringLiteral("o"),
                                    QStringLiteral("ret = dbus.ObjectPath('%1')").arg(request)));
    // A second handle on the same mock process, aimed at the request path, used to add Close and
    // to read its call log.
    const DBusMockObject requestObject(QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.portal.Desktop"),
                                       request);
    QVERIFY(requestObject.addMethod(QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"),
                                    QString(), QString(), QString()));
    LogindSystemSession session(QStringLiteral("Sarvento"));

    QVERIFY(session.inhibitShutdown(Reason));

    QCOMPARE(session.desktopInhibitor(), DesktopLogoutInhibitor::Via::Portal);
    const QList<QVariantList> calls = portal.object.callsOf(QStringLiteral("Inhibit"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().value(1).toUInt(), 1u | 4u); // log-out and suspend
    // Close must not be called while the inhibitor is held.
    QVERIFY(requestObject.callsOf(QStringLiteral("Close")).isEmpty());

    session.releaseInhibitors();

    QCOMPARE(requestObject.callsOf(QStringLiteral("Close")).size(), 1);
    QCOMPARE(session.desktopInhibitor(), DesktopLogoutInhibitor::Via::None);
}

// With no portal running, the session must use the GNOME session manager, whose Inhibit returns a
// cookie that Uninhibit must get back.
void TestLogind::gnomeSessionManagerWhenNoPortal()
{
    SessionBusMock gnome(QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
                         QStringLiteral("org.gnome.SessionManager"));
    QVERIFY(gnome.waitUntilRegistered());
    // The mock always answers with the cookie 42, so the argument of Uninhibit can be checked
    // against it.
    QVERIFY(gnome.object.addMethod(QString(), QStringLiteral("Inhibit"), QStringLiteral("susu"), QStringLiteral("u"),
                                   QStringLiteral("ret = dbus.UInt32(42)")));
    QVERIFY(gnome.object.addMethod(QString(), QStringLiteral("Uninhibit"), QStringLiteral("u"), QString(), QString()));
    LogindSystemSession session(QStringLiteral("Sarvento"));

    QVERIFY(session.inhibitShutdown(Reason));
    QCOMPARE(session.desktopInhibitor(), DesktopLogoutInhibitor::Via::GnomeSessionManager);
    const QList<QVariantList> calls = gnome.object.callsOf(QStringLiteral("Inhibit"));
    QCOMPARE(calls.size(), 1);
    // Argument 0 is the application name and argument 2 the reason; argument 3 carries the same
    // log-out and suspend flags as the portal call.
    QCOMPARE(calls.first().value(0).toString(), QStringLiteral("Sarvento"));
    QCOMPARE(calls.first().value(2).toString(), Reason);
    QCOMPARE(calls.first().value(3).toUInt(), 1u | 4u);

    session.releaseInhibitors();

    const QList<QVariantList> released = gnome.object.callsOf(QStringLiteral("Uninhibit"));
    QCOMPARE(released.size(), 1);
    QCOMPARE(released.first().value(0).toUInt(), 42u);
}

void TestLogind::prepareForShutdownSignal()
{
    LogindManager logind;
    QVERIFY(logind.watchShutdown());
    // Attached after watchShutdown but before the emission, so the spy catches the signal.
    QSignalSpy spy(&logind, &LogindManager::prepareForShutdown);

    // EmitSignal takes the interface, the signal name, the signature and the argument list; the
    // boolean goes in a QDBusVariant so that it travels as a variant inside the list.
    QVERIFY(logindMock().mockCall(QStringLiteral("EmitSignal"),
                                  {QStringLiteral("org.freedesktop.login1.Manager"),
                                   QStringLiteral("PrepareForShutdown"), QStringLiteral("b"),
                                   QVariant::fromValue(QList<QVariant>{QVariant::fromValue(QDBusVariant(true))})})
                .type()
            == QDBusMessage::ReplyMessage);

    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), true);
}

QTEST_GUILESS_MAIN(TestLogind)
#include "tst_logind.moc"
