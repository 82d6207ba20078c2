// Cases for the modal-dialog helper, run as a child by tst_modaldialog: some must fail.
#include "ModalDialog.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

// A dialog type that is never opened here.
class OtherDialog final : public QDialog
{
    Q_OBJECT
};

class ModalDialogCases final : public QObject
{
    Q_OBJECT

private slots:
    // Must fail: the expected dialog is never opened.
    void dialogNeverOpens()
    {
        const auto dialog = onModal<QDialog>([](QDialog &d) { d.accept(); });
    }
    // Must fail: a dialog of another type opens.
    void otherDialogOpens()
    {
        const auto dialog = onModal<OtherDialog>([](OtherDialog &d) { d.accept(); });
        QDialog other;
        QTimer::singleShot(50, &other, &QDialog::reject);
        other.exec();
    }
    void dialogOpens()
    {
        QDialog shown;
        const auto dialog = onModal<QDialog>([](QDialog &d) { d.accept(); });
        QCOMPARE(shown.exec(), int(QDialog::Accepted));
        QVERIFY(dialog.waitShown());
    }
    // The dialog opens after the test body moved on: the end of the expectation waits for it.
    void dialogOpensLater()
    {
        QDialog shown;
        const auto dialog = onModal<QDialog>([](QDialog &d) { d.accept(); });
        QTimer::singleShot(200, &shown, [&shown] { shown.exec(); });
    }
};

QTEST_MAIN(ModalDialogCases)
#include "modaldialog_cases.moc"
