// The modal-dialog helper of the tests fails a test whose expected dialog never opens.
#include <QProcess>
#include <QTest>

class TestModalDialog final : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
};

void TestModalDialog::cases_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("passes");

    QTest::newRow("never opens") << u"dialogNeverOpens"_qs << false;
    QTest::newRow("another dialog opens") << u"otherDialogOpens"_qs << false;
    QTest::newRow("opens") << u"dialogOpens"_qs << true;
    QTest::newRow("opens after the body") << u"dialogOpensLater"_qs << true;
}

void TestModalDialog::cases()
{
    QFETCH(QString, function);
    QFETCH(bool, passes);

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(MODALDIALOG_CASES), {function});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // A Qt test's exit code is its number of failed functions.
    QVERIFY2((child.exitCode() == 0) == passes, qPrintable(output));
    QVERIFY2(output.contains(u"FAIL!  : ModalDialogCases::"_qs + function) != passes, qPrintable(output));
    if (!passes) {
        QVERIFY2(output.contains(u"the expected modal dialog never opened"_qs), qPrintable(output));
        // The failure points at the test's own line, not into the helper.
        QVERIFY2(output.contains(u"modaldialog_cases.cpp("_qs), qPrintable(output));
    }
}

QTEST_GUILESS_MAIN(TestModalDialog)
#include "tst_modaldialog.moc"
