// The update check against a local HTTP server: version comparison, PAD defaults, broken files and broken servers.
#include "TtbxUpdateCheck.h"

#include "RecordingMessageService.h"
#include "TtbxIniFile.h"
#include "WindowFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// A tiny HTTP server on 127.0.0.1 that answers every request the same way.
class PadServer final : public QObject
{
public:
    // Answer writes m_response as given. NeverAnswer counts the request but writes nothing and
    // leaves the connection open. StreamWithoutLength sends headers without Content-Length, then
    // 1.5 MiB of blanks, so only the byte count can stop the reader.
    enum Mode { Answer, NeverAnswer, StreamWithoutLength };

    explicit PadServer(QByteArray response, Mode mode = Answer) : m_response(std::move(response)), m_mode(mode)
    {
        // Listening without a port lets the system pick a free one. url() reads that port back, so
        // several servers in one test never clash.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, &PadServer::accept);
    }

    // The path is fixed and never looked at: every request on this server gets the same answer.
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/pad/kvx.xml"_qs.arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

    // The Content-Length is the exact body size, and Connection: close ends the exchange after one
    // answer. For example, a body of 10 bytes gives "Content-Length: 10".
    static QByteArray ok(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void accept()
    {
        // The loop takes every pending connection, because one newConnection signal can stand for
        // more than one.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Parented to the server object, each socket is deleted with it at the end of the
            // test.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Bytes are gathered until the blank line that ends the headers. A request that
                // arrives over several reads is therefore counted once, and any body is ignored.
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                ++m_requests;
                // Clearing lets the next request start with an empty buffer.
                m_request.clear();
                // Without an answer or a disconnect, the client can only end the exchange by its
                // own time-out.
                if (m_mode == NeverAnswer)
                    return;
                if (m_mode == StreamWithoutLength) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
                    // 1536 * 1024 bytes is 1.5 MiB, above the 1 MiB that the tests expect the
                    // reader to refuse.
                    socket->write(QByteArray(1536 * 1024, ' '));
                } else {
                    socket->write(m_response);
                }
                // The disconnect comes after the writes, and QAbstractSocket::disconnectFromHost
                // waits for pending data to be written first. Without a length, the close is what
                // marks the end of the body.
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
    Mode m_mode;
    int m_requests = 0;
};

// releaseParts stands in for the month element, so a test can drop it or make it bad. Year 2024
// and day 17 are fixed, which gives the expected date "17.05.2024" with the default month.
QByteArray pad(const QByteArray &version, const QByteArray &releaseParts = "<Program_Release_Month>05</Program_Release_Month>",
               const QByteArray &download = "https://example.invalid/sarvento-setup.exe")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>\n<Program_Info>\n"
           "<Program_Name>Sarvento</Program_Name>\n<Program_Version>" + version + "</Program_Version>\n"
           "<Program_Release_Year>2024</Program_Release_Year>\n" + releaseParts
           + "<Program_Release_Day>17</Program_Release_Day>\n</Program_Info>\n"
             "<Web_Info><Download_URLs><Primary_Download_URL>" + download
           + "</Primary_Download_URL></Download_URLs></Web_Info>\n</XML_DIZ_INFO>\n";
}

// The lambda captures this, so a Check must stay where it was built: a copy would still record
// into the original's list.
struct Check
{
    RecordingMessageService messages;
    QStringList opened;
    TtbxUpdateCheck::Services services{messages, [this](const QString &address) { opened << address; },
                                        u"6.2"_qs, 2000};

    void run(const QUrl &url, bool showMessages) { TtbxUpdateCheck::Check(url, showMessages, services); }
};

} // namespace

class TestTtbxUpdateCheck final : public QObject
{
    Q_OBJECT
private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QByteArray>("published");
        QTest::addColumn<QString>("heading");
        QTest::newRow("6.2 < 6.3") << u"6.2"_qs << QByteArray("6.3") << u"Neue Programmversion verfügbar"_qs;
        QTest::newRow("6.2 = 6.2") << u"6.2"_qs << QByteArray("6.2") << u"Keine neue Programmversion verfügbar"_qs;
        QTest::newRow("6.3 > 6.2") << u"6.3"_qs << QByteArray("6.2") << u"Keine neue Programmversion verfügbar"_qs;
        // Compared as numbers: 6.10 is smaller than 6.9.
        QTest::newRow("6.9 > 6.10") << u"6.9"_qs << QByteArray("6.10") << u"Keine neue Programmversion verfügbar"_qs;
        // The published text has a leading blank and an exponent. It still counts as 6.3, newer
        // than 6.2.
        QTest::newRow("Exponent") << u"6.2"_qs << QByteArray(" 6.3e0") << u"Neue Programmversion verfügbar"_qs;
    }

    void versions()
    {
        QFETCH(QString, local);
        QFETCH(QByteArray, published);
        QFETCH(QString, heading);
        // Each row gets its own server, so the request counts and ports of rows never mix.
        PadServer server(PadServer::ok(pad(published)));
        Check check;
        check.services.localVersion = local;
        // Answering Yes to the question makes the check open the download address. That address is
        // what check.opened records.
        check.messages.setNextAnswer(MessageButton::Yes);
        check.run(server.url(), true);
        QCOMPARE(check.messages.headings(), QStringList{heading});
        if (heading.startsWith(u"Neue"_qs)) {
            // The published bytes appear in the text exactly as sent, blank included, and the
            // lines are broken with \r.
            QCOMPARE(check.messages.last().text,
                     u"Sie verwenden derzeit Sarvento "_qs + local + u".\rEs ist eine neue Version "_qs
                         + QString::fromLatin1(published) + u" vom 17.05.2024 erhältlich.\r\r"
                                                            "Möchten Sie die neue Version herunterladen?"_qs);
            QCOMPARE(check.opened, QStringList{u"https://example.invalid/sarvento-setup.exe"_qs});
        } else {
            QCOMPARE(check.messages.last().text, u"Sie verwenden bereits die aktuelle Programmversion."_qs);
            QVERIFY(check.opened.isEmpty());
        }
    }

    void silentCheckShowsOnlyANewerVersion()
    {
        PadServer same(PadServer::ok(pad("6.2")));
        Check check;
        check.run(same.url(), false);
        // One request proves the file was fetched even though the silent check showed nothing for
        // an equal version.
        QCOMPARE(same.requests(), 1);
        QVERIFY(check.messages.requests().isEmpty());

        PadServer newer(PadServer::ok(pad("7.0")));
        // Answering No: the newer version is still announced, but nothing is opened.
        check.messages.setNextAnswer(MessageButton::No);
        check.run(newer.url(), false);
        QCOMPARE(check.messages.headings(), QStringList{u"Neue Programmversion verfügbar"_qs});
        QVERIFY(check.opened.isEmpty());
    }

    // The main window asks once a week, once it is shown, and only with the
    // option on; the time of the check is kept in the settings file.
    void weeklyCheckOfTheMainWindow_data()
    {
        QTest::addColumn<double>("daysSinceLastCheck");
        QTest::addColumn<bool>("optionOn");
        QTest::addColumn<bool>("due");
        // The three rows put the weekly limit somewhere between 6 and 8 days, and make the option
        // a condition of its own.
        QTest::newRow("8 days ago") << 8.0 << true << true;
        QTest::newRow("6 days ago") << 6.0 << true << false;
        QTest::newRow("8 days ago, option off") << 8.0 << false << false;
    }
    void weeklyCheckOfTheMainWindow()
    {
        QFETCH(double, daysSinceLastCheck);
        QFETCH(bool, optionOn);
        QFETCH(bool, due);
        PadServer server(PadServer::ok(pad("0.1")));
        WindowFixture f;
        const DateTime lastCheck = f.clock.now().addDays(-daysSinceLastCheck);
        {
            // The braces end the ini object's life before the window is started and reads the same
            // file.
            TtbxIniFile ini(f.settingsFile);
            ini.WriteString(u"Options"_qs, u"UpdateUrl"_qs, server.url().toString());
            ini.WriteBool(u"Options"_qs, u"ChkAutoCheckUpdates"_qs, optionOn);
            ini.WriteDateTime(u"FrmMain"_qs, u"DatLastUpdateCheck"_qs, lastCheck);
        }
        f.start();
        // The check is posted behind the first showing and waits for its answer.
        QCoreApplication::sendPostedEvents();
        // This second pass lets the posted check run and its network exchange finish before the
        // request count is read.
        QCoreApplication::processEvents();
        QCOMPARE(server.requests(), due ? 1 : 0);
        QVERIFY(f.messages.requests().isEmpty());
        // Closing is what writes the window's settings, so the stored time is read only
        // afterwards.
        QVERIFY(f.window.close());
        const DateTime kept = TtbxIniFile(f.settingsFile)
                                  .ReadDateTime(u"FrmMain"_qs, u"DatLastUpdateCheck"_qs, DateTime());
        // 1.0 / 86400 is one second counted in days. A due check stores "now"; a check that is not
        // due leaves the old time as written.
        QVERIFY(qAbs(kept.value() - (due ? f.clock.now() : lastCheck).value()) < 1.0 / 86400);
    }

    void missingOrBadReleaseMonthMeansJanuary()
    {
        // An empty QByteArray removes the month element entirely. "Mai" is no number. Both must
        // give January, so the date reads 17.01.2024.
        for (const QByteArray &month : {QByteArray(), QByteArray("<Program_Release_Month>Mai</Program_Release_Month>")}) {
            PadServer server(PadServer::ok(pad("6.3", month)));
            Check check;
            check.messages.setNextAnswer(MessageButton::No);
            check.run(server.url(), true);
            QVERIFY2(check.messages.last().text.contains(u" vom 17.01.2024 "_qs), qPrintable(check.messages.last().text));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("messageStart");
        // A version with two dots is no number, so its comparison cannot be made.
        QTest::newRow("Version 6.3.1") << PadServer::ok(pad("6.3.1")) << TtbxUpdateCheck::PublishedVersionUnknown;
        QTest::newRow("kaputtes XML") << PadServer::ok("<XML_DIZ_INFO><Program_Info>")
                                      << u"Die Versionsinformationen sind ungültig"_qs;
        QTest::newRow("kein PAD") << PadServer::ok("<html><body>Hallo</body></html>")
                                  << u"Die Versionsinformationen sind ungültig"_qs;
        QTest::newRow("ohne Version") << PadServer::ok("<XML_DIZ_INFO><Program_Info><Program_Name>S</Program_Name>"
                                                       "</Program_Info></XML_DIZ_INFO>")
                                      << u"Die Versionsinformationen sind unvollständig"_qs;
        // The replace turns day 17 into 31. With month 2 this is 31 February, a date that does not
        // exist.
        QTest::newRow("Datum 31.02.") << PadServer::ok(pad("6.3", "<Program_Release_Month>2</Program_Release_Month>").replace("<Program_Release_Day>17", "<Program_Release_Day>31"))
                                      << u"Das Veröffentlichungsdatum"_qs;
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                             << TtbxUpdateCheck::LoadFailed;
        // Refused by its announced length, before anything is parsed.
        QTest::newRow("2 MiB") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\nConnection: close\r\n\r\n")
                                          + pad("9.9") + QByteArray(2097152 - pad("9.9").size(), ' ')
                               << TtbxUpdateCheck::LoadFailed + u"\r\rDie Datei ist größer als 1 MiB."_qs;
    }

    void failures()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, messageStart);
        PadServer server(response);
        Check check;
        // Ok answers the single error message that each row must show.
        check.messages.setNextAnswer(MessageButton::Ok);
        check.run(server.url(), true);
        QCOMPARE(check.messages.requests().size(), 1);
        QVERIFY2(check.messages.last().text.startsWith(messageStart), qPrintable(check.messages.last().text));
        // Only the kind is checked beyond the start of the text, because each text goes on with
        // details of its own.
        QCOMPARE(check.messages.last().kind, MessageKind::Error);
        // Silent, the same failure shows nothing.
        check.messages.clear();
        check.run(server.url(), false);
        QVERIFY(check.messages.requests().isEmpty());
    }

    void largeFileWithoutLengthIsRefused()
    {
        // The body is empty because this mode writes its own headers and data.
        PadServer server({}, PadServer::StreamWithoutLength);
        QByteArray data;
        // The download is called directly, and on refusal the output stays empty rather than
        // holding the first 1 MiB.
        const QString error = TtbxUpdateCheck::download(server.url(), 5000, data);
        QCOMPARE(error, TtbxUpdateCheck::LoadFailed + u"\r\rDie Datei ist größer als 1 MiB."_qs);
        QVERIFY(data.isEmpty());
    }

    void unreachableAndSilentServers()
    {
        // The probe takes a free port and closes it at the end of the scope, so the connection to
        // it is refused.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        QByteArray data;
        QVERIFY(TtbxUpdateCheck::download(QUrl(u"http://127.0.0.1:%1/pad/kvx.xml"_qs.arg(closedPort)), 2000, data)
                    .startsWith(TtbxUpdateCheck::LoadFailed));

        // Accepts the connection and never answers: a time-out, not a hang.
        PadServer silent({}, PadServer::NeverAnswer);
        // With the short limit of 300, the download gives up and returns the time-out text instead
        // of waiting for an answer that never comes.
        const QString error = TtbxUpdateCheck::download(silent.url(), 300, data);
        QCOMPARE(error, TtbxUpdateCheck::LoadFailed + u"\r\rDer Server hat nicht rechtzeitig geantwortet."_qs);
        // One request shows that the server received the request, so the failure is the missing
        // answer and not the connection.
        QCOMPARE(silent.requests(), 1);
    }

    void onlyWebAddressesAreOpened()
    {
        // None of these addresses is a web address. One has a foreign scheme, one runs script, one
        // reads like an option, one names a network share.
        for (const QByteArray &address : {QByteArray("file:///etc/passwd"), QByteArray("javascript:alert(1)"),
                                          QByteArray("-x"), QByteArray("smb://server/share")}) {
            PadServer server(PadServer::ok(pad("7.0", {}, address)));
            Check check;
            // Two answers are queued: Yes to the new-version question, then Ok to the error shown
            // when the address is refused. A newer version is shown even with showMessages false.
            check.messages.setNextAnswer(MessageButton::Yes);
            check.messages.setNextAnswer(MessageButton::Ok);
            check.run(server.url(), false);
            QVERIFY2(check.opened.isEmpty(), address.constData());
            QCOMPARE(check.messages.requests().size(), 2);
            QCOMPARE(check.messages.last().kind, MessageKind::Error);
        }
        // The file itself only comes from a web address.
        QByteArray data;
        // A file address is refused before anything is read, so the output stays empty.
        QVERIFY(TtbxUpdateCheck::download(QUrl(u"file:///etc/hostname"_qs), 2000, data).startsWith(TtbxUpdateCheck::LoadFailed));
        QVERIFY(data.isEmpty());
    }

    void localVersionThatIsNoNumber()
    {
        PadServer server(PadServer::ok(pad("6.3")));
        Check check;
        // A local version that is no number stops the comparison with its own message, even though
        // the published 6.3 is valid.
        check.services.localVersion = u"Undefiniert"_qs;
        check.messages.setNextAnswer(MessageButton::Ok);
        check.run(server.url(), true);
        QCOMPARE(check.messages.last().text, TtbxUpdateCheck::LocalVersionUnknown);
    }
};

QTEST_MAIN(TestTtbxUpdateCheck)
#include "tst_TtbxUpdateCheck.moc"
