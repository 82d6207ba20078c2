// Message boxes, file dialogs and clipboard on the (offscreen) screen: real boxes answered by a timer.
#include "QtClipboardService.h"
#include "QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace platform;
using namespace platform::widgets;

// Metatypes for the data columns, as in the other message tests.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageButton)
Q_DECLARE_METATYPE(MessageKind)

namespace {

// Acts on the modal box once it is open; the test then waits for show() to return.
void whenBoxOpens(std::function<void(QMessageBox *)> action)
{
    // The zero timeout fires inside the modal loop of show(), and QTRY_VERIFY processes events
    // until the box is the active modal widget.
    QTimer::singleShot(0, [action] {
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        action(box);
    });
}

// Sorted so the comparison does not depend on the order in which the box lays out its buttons.
QStringList captionsOf(const QMessageBox &box)
{
    QStringList captions;
    for (QAbstractButton *button : box.buttons())
        captions.append(button->text());
    captions.sort();
    return captions;
}

} // namespace

class TestQtMessageService final : public QObject
{
    Q_OBJECT

private slots:
    void boxShowsKindAndGermanButtons_data();
    void boxShowsKindAndGermanButtons();
    void textIsShownLiterally();
    void answerIsTheButtonPressed_data();
    void answerIsTheButtonPressed();
    void escapeMeansCancel();
    void f1OpensHelpAtTheContext();
    void clipboardRoundTrip();
};

void TestQtMessageService::boxShowsKindAndGermanButtons_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageButton>("defaultButton");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("defaultCaption");

    using B = MessageButton;
    // Each row names the window title and icon the kind must give, the German button captions, and
    // the caption of the default button.
    QTest::newRow("warning ok") << MessageKind::Warning << MessageButtons(B::Ok) << B::None << "Warnung"
                                << int(QMessageBox::Warning) << QStringList{"OK"} << "OK";
    QTest::newRow("error ok") << MessageKind::Error << MessageButtons(B::Ok) << B::None << "Fehler"
                              << int(QMessageBox::Critical) << QStringList{"OK"} << "OK";
    QTest::newRow("information") << MessageKind::Information << MessageButtons(B::Ok) << B::None << "Informationen"
                                 << int(QMessageBox::Information) << QStringList{"OK"} << "OK";
    QTest::newRow("confirmation yes/no/cancel, default no")
        << MessageKind::Confirmation << (B::Yes | B::No | B::Cancel) << B::No << "Bestätigen"
        << int(QMessageBox::Question) << QStringList{"Abbrechen", "Ja", "Nein"} << "Nein";
    // Without a default the first offered button, Yes, becomes the default.
    QTest::newRow("yes/no without default takes the first") << MessageKind::Confirmation << (B::Yes | B::No)
                                                            << B::None << "Bestätigen" << int(QMessageBox::Question)
                                                            << QStringList{"Ja", "Nein"} << "Ja";
    QTest::newRow("no buttons gives OK") << MessageKind::Information << MessageButtons() << B::None
                                         << "Informationen" << int(QMessageBox::Information) << QStringList{"OK"}
                                         << "OK";
}

void TestQtMessageService::boxShowsKindAndGermanButtons()
{
    QFETCH(MessageKind, kind);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageButton, defaultButton);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QStringList, captions);
    QFETCH(QString, defaultCaption);

    // Aggregate order is heading, text, kind, buttons, default button and help context, here 7.
    MessageRequest request{QStringLiteral("Überschrift"), QStringLiteral("Text"), kind, buttons, defaultButton, 7};
    // createBox builds the box without showing it, and the unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<QMessageBox> box(QtMessageService::createBox(request, nullptr));
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(captionsOf(*box), captions);
    QVERIFY(box->defaultButton());
    QCOMPARE(box->defaultButton()->text(), defaultCaption);
    QVERIFY(box->text().contains(QStringLiteral("Überschrift")));
    QVERIFY(box->informativeText().contains(QStringLiteral("Text")));
    // The help context travels with the box as the dynamic property helpContext.
    QCOMPARE(box->property("helpContext").toInt(), 7);
}

void TestQtMessageService::textIsShownLiterally()
{
    MessageRequest request;
    // Heading and text hold markup characters, an ampersand and a CR, all of which must appear as
    // typed.
    request.heading = QStringLiteral("<b>Kein Profil</b>");
    request.text = QStringLiteral("Datei <a.kvx> & mehr\rzweite Zeile");
    std::unique_ptr<QMessageBox> box(QtMessageService::createBox(request, nullptr));
    // Shown and waited for until exposed, so the labels are checked as they appear on screen.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QStringList shown;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        QTextDocument document;
        // Each label's text is read as HTML, so the tags and the ampersand survive into the plain
        // text only if the box holds them escaped, that is, shows them literally.
        document.setHtml(label->text());
        shown.append(document.toPlainText());
    }
    QVERIFY2(shown.contains(QStringLiteral("<b>Kein Profil</b>")), qPrintable(shown.join('|')));
    // The text is searched in all labels joined, since the box may split heading and text over
    // several labels.
    QVERIFY2(shown.join('|').contains(QStringLiteral("Datei <a.kvx> & mehr")), qPrintable(shown.join('|')));
    // The part after the CR appears too.
    QVERIFY(shown.join('|').contains(QStringLiteral("zweite Zeile")));
}

void TestQtMessageService::answerIsTheButtonPressed_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<MessageButton>("expected");
    QTest::newRow("Ja") << "Ja" << MessageButton::Yes;
    QTest::newRow("Nein") << "Nein" << MessageButton::No;
    QTest::newRow("Abbrechen") << "Abbrechen" << MessageButton::Cancel;
}

void TestQtMessageService::answerIsTheButtonPressed()
{
    QFETCH(QString, caption);
    QFETCH(MessageButton, expected);
    QString seenTitle;
    whenBoxOpens([&](QMessageBox *box) {
        seenTitle = box->windowTitle();
        // Clicks the button whose caption matches the row; seenTitle is set before show() returns,
        // since this runs inside its loop.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == caption)
                button->click();
        }
    });
    QtMessageService service;
    // A confirmation with no text and no default button.
    const MessageButton answer = service.show({QStringLiteral("Profil speichern?"), QString(),
                                              MessageKind::Confirmation,
                                              MessageButton::Yes | MessageButton::No | MessageButton::Cancel});
    QCOMPARE(answer, expected);
    QCOMPARE(seenTitle, QStringLiteral("Bestätigen"));
}

void TestQtMessageService::escapeMeansCancel()
{
    // Escape on a box that offers Cancel closes it with Cancel.
    whenBoxOpens([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QtMessageService service;
    QCOMPARE(service.show({QStringLiteral("Abbrechen?"), QString(), MessageKind::Warning,
                           MessageButton::Ok | MessageButton::Cancel}),
             MessageButton::Cancel);
}

void TestQtMessageService::f1OpensHelpAtTheContext()
{
    QList<int> contexts;
    whenBoxOpens([](QMessageBox *box) {
        // Sent to the focused button, from which it travels up to the box.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F1);
        // Clicking the default button closes the box, so show() returns Ok.
        box->defaultButton()->click();
    });
    // The second constructor argument is called with the request's help context when F1 reaches
    // the box.
    QtMessageService service(nullptr, [&contexts](int context) { contexts.append(context); });
    QCOMPARE(service.show({QStringLiteral("Hilfe"), QString(), MessageKind::Information, MessageButton::Ok,
                           MessageButton::None, 42}),
             MessageButton::Ok);
    // Exactly one F1 press gave exactly one call, with 42.
    QCOMPARE(contexts, QList<int>{42});
}

void TestQtMessageService::clipboardRoundTrip()
{
    QtClipboardService clipboard;
    // Tabs and line breaks must come back unchanged.
    const QString text = QStringLiteral("Pfad\tAuswahl\n/home/anna/Daten/\t*.*\n");
    clipboard.setText(text);
    QCOMPARE(clipboard.text(), text);
}

QTEST_MAIN(TestQtMessageService)
#include "tst_qtmessageservice.moc"
