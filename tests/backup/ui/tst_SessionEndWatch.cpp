// The main window in GNOME's end-of-session conversation, against a mocked session manager: refusal during a run, a cancelled log-out.
#include "SessionEndWatch.h"
#include "WindowFixture.h"
#include "tst_logindmock.h"

#include "GnomeSessionClient.h"
#include "ProgressModel.h"

#include <QCheckBox>
#include <QSignalSpy>

using namespace backup::run;
using namespace backup::ui;
using namespace platform;

namespace {

// The service and the manager interface share one name.
const QString ManagerService = QStringLiteral("org.gnome.SessionManager");
const QString ManagerInterface = QStringLiteral("org.gnome.SessionManager");
const QString ClientPath = QStringLiteral("/org/gnome/SessionManager/Client1");
const QString ClientInterface = QStringLiteral("org.gnome.SessionManager.ClientPrivate");

// The session manager with one registered client: Sarvento's window.
struct SessionFixture
{
    SessionBusMock manager{ManagerService, QStringLiteral("/org/gnome/SessionManager"), ManagerInterface};
    // Addresses the client path, which exists only after the mocked RegisterClient has created it.
    DBusMockObject clientObject{QDBusConnection::sessionBus(), ManagerService, ClientPath};
    std::unique_ptr<GnomeSessionClient> client;

    bool registerWindow(TFrmMain &window)
    {
        // The manager must be on the bus before methods are added; the RegisterClient body adds a
        // client object whose EndSessionResponse takes (bool, string) and returns its path, so the
        // window's answers land on clientObject.
        if (!manager.waitUntilRegistered()
            || !manager.object.addMethod(
                ManagerInterface, QStringLiteral("RegisterClient"), QStringLiteral("ss"), QStringLiteral("o"),
                QStringLiteral("self.AddObject('%1', '%2', {}, [('EndSessionResponse', 'bs', '', '')])\n"
                               "ret = dbus.ObjectPath('%1')\n")
                    .arg(ClientPath, ClientInterface))
            || !manager.object.addMethod(ManagerInterface, QStringLiteral("UnregisterClient"), QStringLiteral("o"),
                                         QString(), QString()))
            return false;
        // Created only after both methods exist, as registerClient calls RegisterClient on the
        // manager.
        client = std::make_unique<GnomeSessionClient>(QStringLiteral("Sarvento"));
        if (!client->registerClient())
            return false;
        SessionEndWatch::bind(*client, window);
        return true;
    }
    bool emitSignal(const QString &name, const QVariantList &arguments = {}) const
    {
        // QueryEndSession and EndSession carry one uint argument; CancelEndSession carries none,
        // hence the empty signature.
        const QString signature = arguments.isEmpty() ? QString() : QStringLiteral("u");
        return clientObject.mockCall(QStringLiteral("EmitSignal"), {ClientInterface, name, signature, arguments})
                   .type()
            == QDBusMessage::ReplyMessage;
    }
    // The desktop cancels the log-out; true once the window has heard it.
    bool cancelEndSession() const
    {
        // The spy is set up before the signal goes out; size() > 0 covers delivery before wait()
        // is entered.
        QSignalSpy heard(client.get(), &GnomeSessionClient::cancelEndSession);
        return emitSignal(QStringLiteral("CancelEndSession")) && (heard.size() > 0 || heard.wait(5000));
    }
    // The arguments of each EndSessionResponse call, e.g. {true, ""} for an agreement.
    QList<QVariantList> responses() const { return clientObject.callsOf(QStringLiteral("EndSessionResponse")); }
};

} // namespace

class TestSessionEndWatch final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        qRegisterMetaType<ProgressModel *>();
    }

    // TbxScheduler refuses the first request while it has log-off tasks: the
    // log-out is cancelled after this window agreed, and the session goes on.
    void cancelledLogoutGivesTheSaveQuestionBack()
    {
        WindowFixture f;
        SessionFixture session;
        const QString path = f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/quelle/"_qs});
        f.start({u"/P:"_qs + path});
        QVERIFY(session.registerWindow(f.window));
        // Clicking the checkbox marks the profile modified, so closing asks the save question.
        f.child<QCheckBox>("ChkResetArchive")->click();

        QVERIFY(session.emitSignal(u"QueryEndSession"_qs, {0u}));
        // Answers arrive over the bus asynchronously, hence QTRY; agreement is true with an empty
        // reason.
        QTRY_COMPARE(session.responses(), (QList<QVariantList>{{true, QString()}}));
        QVERIFY(session.cancelEndSession());

        // Cancel on the save question keeps the window open, so close() returns false.
        f.messages.setNextAnswer(MessageButton::Cancel);
        QVERIFY(!f.window.close());
        QCOMPARE(f.messages.headings(), QStringList{u"Änderungen speichern?"_qs});
        QVERIFY(f.window.isModified());
    }

    // The window's own agreement (as X11 session management asks it through
    // commitData) is taken back by the desktop's cancel just the same; an
    // end that goes through closes without the question.
    void agreementHoldsUntilCancelled()
    {
        WindowFixture f;
        SessionFixture session;
        f.start();
        QVERIFY(session.registerWindow(f.window));
        f.child<QCheckBox>("ChkResetArchive")->click();

        // Called directly, in the way X11 session management reaches the window.
        QVERIFY(f.window.queryEndSession());
        QVERIFY(session.cancelEndSession());
        f.messages.setNextAnswer(MessageButton::Cancel);
        QVERIFY(!f.window.close());
        QCOMPARE(f.messages.headings(), QStringList{u"Änderungen speichern?"_qs});

        QVERIFY(session.emitSignal(u"QueryEndSession"_qs, {0u}));
        QTRY_COMPARE(session.responses().size(), 1);
        QVERIFY(session.emitSignal(u"EndSession"_qs, {0u}));
        // EndSession also gets an answer, the second recorded call.
        QTRY_COMPARE(session.responses().size(), 2);
        QCOMPARE(session.responses().at(1), (QVariantList{true, QString()}));
        QVERIFY(f.window.close());
        // Still one heading: the close after the ended session asked nothing.
        QCOMPARE(f.messages.headings().size(), 1);
    }

    void refusedWhileABackupRuns()
    {
        WindowFixture f;
        SessionFixture session;
        f.tree.writeFile(u"quelle/a.txt"_qs, "a");
        const QString path = f.writeProfile(u"Lauf.kvx"_qs, f.tree.filePath(u"ziel"_qs) + u"/"_qs,
                                            {f.tree.filePath(u"quelle"_qs) + u"/"_qs});
        f.start({u"/P:"_qs + path});
        QVERIFY(session.registerWindow(f.window));
        bool asked = false;
        // While the run shows its progress, the session manager asks.
        QObject::connect(&f.run, &BackupRun::progressStarted, &f.window, [&](ProgressModel *, bool) {
            // Sent from inside progressStarted, so the question reaches the window while the run
            // is active; QTRY spins the event loop until the reply is recorded.
            asked = session.emitSignal(u"QueryEndSession"_qs, {0u});
            QTRY_COMPARE(session.responses().size(), 1);
        });
        f.action("ActEditExecute")->trigger();
        QVERIFY(asked);
        // The refusal carries the same reason text that the run passes when it blocks session end.
        QCOMPARE(session.responses(),
                 (QList<QVariantList>{{false, u"Es wird eine Sicherung durchgeführt."_qs}}));
    }
};

QTEST_MAIN(TestSessionEndWatch)
#include "tst_SessionEndWatch.moc"
