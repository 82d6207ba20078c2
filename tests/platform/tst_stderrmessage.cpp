// Messages without a display: the text on stderr and the answer nobody had to give.
#include "StderrCapture.h"
#include "StderrMessageService.h"

#include <QtTest>

using namespace platform;

// Declared as metatypes so these enum and flag types can serve as QTest data columns and be taken
// with QFETCH.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageButton)
Q_DECLARE_METATYPE(MessageKind)

class TestStderrMessage final : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutWaiting_data();
    void answersWithoutWaiting();
    void printsTitleHeadingAndText_data();
    void printsTitleHeadingAndText();
};

void TestStderrMessage::answersWithoutWaiting_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageButton>("defaultButton");
    QTest::addColumn<MessageButton>("expected");

    using B = MessageButton;
    // With no interaction the answer is the default button when the box offers it; otherwise these
    // rows expect the first offered one, with Yes and Ok before No and No before Cancel.
    QTest::newRow("ok") << MessageButtons(B::Ok) << B::None << B::Ok;
    QTest::newRow("yes/no") << (B::Yes | B::No) << B::None << B::Yes;
    QTest::newRow("yes/no, default no") << (B::Yes | B::No) << B::No << B::No;
    QTest::newRow("ok/cancel") << (B::Ok | B::Cancel) << B::None << B::Ok;
    QTest::newRow("yes/no/cancel, default cancel") << (B::Yes | B::No | B::Cancel) << B::Cancel << B::Cancel;
    QTest::newRow("no/cancel") << (B::No | B::Cancel) << B::None << B::No;
    // A default that the box does not offer cannot be the answer.
    QTest::newRow("default not offered") << (B::Yes | B::No) << B::Ok << B::Yes;
    QTest::newRow("no buttons means OK, as on screen") << MessageButtons() << B::None << B::Ok;
}

void TestStderrMessage::answersWithoutWaiting()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageButton, defaultButton);
    QFETCH(MessageButton, expected);
    MessageRequest request;
    request.heading = QStringLiteral("Frage");
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    // Captures stderr for the scope, so the message that show() prints goes there and not to the
    // test log.
    StderrCapture capture;
    StderrMessageService service;
    // show() returns without waiting for input, so the call completes in a test without a display.
    QCOMPARE(service.show(request), expected);
}

void TestStderrMessage::printsTitleHeadingAndText_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Each row expects a line of the kind's German word, a colon and the heading, then the text
    // with a newline after each line, and nothing more when the text is empty.
    QTest::newRow("error") << MessageKind::Error << "Fehler beim Kopieren"
                           << "Die Datei /home/anna/ä.txt fehlt."
                           << QByteArray("Fehler: Fehler beim Kopieren\nDie Datei /home/anna/ä.txt fehlt.\n");
    // A lone CR and a CR LF pair each count as one line break, so "\r\n\r" gives the empty line
    // between Zeile 2 and Ende.
    QTest::newRow("warning, carriage returns") << MessageKind::Warning << "Achtung" << "Zeile 1\rZeile 2\r\n\rEnde"
                                               << QByteArray("Warnung: Achtung\nZeile 1\nZeile 2\n\nEnde\n");
    QTest::newRow("information, no text") << MessageKind::Information << "Fertig" << QString()
                                          << QByteArray("Informationen: Fertig\n");
    QTest::newRow("confirmation") << MessageKind::Confirmation << "Speichern?" << "Profil wurde geändert."
                                  << QByteArray("Bestätigen: Speichern?\nProfil wurde geändert.\n");
}

void TestStderrMessage::printsTitleHeadingAndText()
{
    QFETCH(MessageKind, kind);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    MessageRequest request;
    request.kind = kind;
    request.heading = heading;
    request.text = text;
    QByteArray written;
    {
        StderrCapture capture;
        StderrMessageService().show(request);
        // Read inside the scope, while the capture still exists.
        written = capture.text();
    }
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(TestStderrMessage)
#include "tst_stderrmessage.moc"
