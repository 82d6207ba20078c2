// The save dialog on the (offscreen) screen: a real dialog answered by a timer.
#include "QtFileDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace platform;
using namespace platform::widgets;

namespace {

// Acts on the modal dialog once it is open; the test then waits for the call to return.
void whenDialogOpens(std::function<void(QFileDialog *)> action)
{
    // A zero timeout fires once an event loop runs, which is inside the dialog's own modal loop
    // because the call that opens it does not return until it closes; QTRY_VERIFY keeps processing
    // events until the dialog is the active modal widget.
    QTimer::singleShot(0, [action] {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        action(dialog);
    });
}

// Types a name into the dialog's name field and presses Enter, as a user would.
void typeNameAndAccept(QFileDialog *dialog, const QString &name)
{
    // The name field is looked up by its object name; a failing QVERIFY here leaves only this
    // helper, not the test.
    QLineEdit *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

// Watches for a question box for a second and answers it with "Yes".
struct QuestionWatch
{
    bool asked = false;
    bool done = false;

    // Must be started before the action that opens the box, and the object must outlive its timer
    // because the lambda keeps this.
    void start()
    {
        QTimer::singleShot(0, [this] {
            QDeadlineTimer deadline(1000);
            // Polls for up to 1000 ms, handing events on in 20 ms slices, and presses Yes on the
            // first QMessageBox that becomes the active modal widget.
            while (!deadline.hasExpired()) {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    asked = true;
                    box->button(QMessageBox::Yes)->click();
                    break;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            // Set whether or not a box came, so the test can wait for the watch to finish either
            // way.
            done = true;
        });
    }
};

} // namespace

class TestQtFileDialogService final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveAppendsTheDefaultSuffix_data();
    void saveAppendsTheDefaultSuffix();
    void cancelledSaveGivesEmptyPath();
    void existingFileQuestionFollowsTheOption_data();
    void existingFileQuestionFollowsTheOption();

private:
    // One temporary directory shared by all tests and rows, removed when the test object goes
    // away.
    QTemporaryDir m_dir;
};

void TestQtFileDialogService::initTestCase()
{
    // The widget dialog, the same on every desktop and drivable in tests.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestQtFileDialogService::saveAppendsTheDefaultSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    // The default suffix is appended only to a name without an extension, as the second row shows.
    QTest::newRow("bare name gets the suffix") << "bericht" << "LOG" << "bericht.LOG";
    QTest::newRow("own extension kept") << "bericht.txt" << "LOG" << "bericht.txt";
    QTest::newRow("no default suffix") << "bericht" << QString() << "bericht";
}

void TestQtFileDialogService::saveAppendsTheDefaultSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QtFileDialogService dialogs;
    whenDialogOpens([&](QFileDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Protokoll speichern"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        typeNameAndAccept(dialog, typed);
    });
    const QString path = dialogs.getSaveFileName(QStringLiteral("Protokoll speichern"), m_dir.path() + "/",
                                                 QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"), suffix);
    QCOMPARE(QFileInfo(path).fileName(), expected);
    // The file lands in the directory the dialog was opened in.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
}

void TestQtFileDialogService::cancelledSaveGivesEmptyPath()
{
    QtFileDialogService dialogs;
    // Rejecting the dialog makes getSaveFileName return an empty string.
    whenDialogOpens([](QFileDialog *dialog) { dialog->reject(); });
    QCOMPARE(dialogs.getSaveFileName(QStringLiteral("Speichern"), m_dir.path(), QString(), QStringLiteral("LOG")),
             QString());
}

void TestQtFileDialogService::existingFileQuestionFollowsTheOption_data()
{
    QTest::addColumn<FileDialogService::Overwrite>("overwrite");
    QTest::addColumn<bool>("asks");
    QTest::newRow("ask") << FileDialogService::Overwrite::Ask << true;
    QTest::newRow("do not ask") << FileDialogService::Overwrite::DoNotAsk << false;
}

void TestQtFileDialogService::existingFileQuestionFollowsTheOption()
{
    QFETCH(FileDialogService::Overwrite, overwrite);
    QFETCH(bool, asks);
    const QString existing = m_dir.filePath(QStringLiteral("vorhanden.csv"));
    QFile file(existing);
    // Opened for writing to create an empty file, so the name typed below names an existing file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QtFileDialogService dialogs;
    QuestionWatch question;
    whenDialogOpens([&](QFileDialog *dialog) {
        // The watch is started before typing, because pressing Return may open the question box
        // modally, and its timer then fires inside that box's loop.
        question.start();
        typeNameAndAccept(dialog, QStringLiteral("vorhanden.csv"));
    });
    QCOMPARE(dialogs.getSaveFileName(QStringLiteral("Logdatei"), m_dir.path() + "/",
                                     QStringLiteral("Logdatei (*.csv);;Alle Dateien (*)"), QStringLiteral("csv"),
                                     overwrite),
             existing);
    // Waits for the watch to finish its second even when no box came, so asked is final.
    QTRY_VERIFY(question.done);
    QCOMPARE(question.asked, asks);
}

QTEST_MAIN(TestQtFileDialogService)
#include "tst_qtfiledialogservice.moc"
