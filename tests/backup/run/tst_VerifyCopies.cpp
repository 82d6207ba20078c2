// The copy check of the real program: each new or updated copy is read back after its sync and compared with
// the data copied. A copy read back garbled or not at all keeps the old copy, is an error line naming the file,
// and the run ends with 4; with the check off nothing is read back.
#include "PatternBytes.h"
#include "SarventoUnderTest.h"
#include "SystemError.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>

using namespace shared;

namespace {

const QDateTime SourceTime(QDate(2024, 5, 17), QTime(8, 5));
const QDateTime OldCopyTime(QDate(2024, 5, 10), QTime(8, 5));

// Each file in a folder of its own, so that a fault can be armed for one
// copy: a small one (written by the data worker), a large one (written by
// the run itself), one without an old copy, and one beside them.
struct CheckFixture
{
    SarventoUnderTest sarvento;
    const QList<std::pair<QString, QByteArray>> files{{u"klein/datei"_qs, QByteArray(1000, 'k')},
                                                      {u"gross/datei"_qs, patternBytes(3 * 1024 * 1024)},
                                                      {u"neu/datei"_qs, "neu"},
                                                      {u"andere"_qs, "andere"}};

    explicit CheckFixture(bool check)
    {
        for (const auto &[name, bytes] : files) {
            SarventoUnderTest::writeFile(sarvento.path(u"quelle/"_qs + name), bytes, SourceTime);
            if (!name.startsWith(u"neu/"_qs))
                SarventoUnderTest::writeFile(sarvento.copyPath(name), oldCopy(name), OldCopyTime);
        }
        QDir().mkpath(sarvento.copyPath(u"neu"_qs)); // the new copy's folder is there already
        sarvento.writeProfile(check ? "ChkVerifyCopies=1\n" : "");
    }

    static QByteArray oldCopy(const QString &name) { return "alte Kopie von " + name.toUtf8(); }
    QString source(const QString &name) const { return sarvento.path(u"quelle/"_qs + name); }

    // Reads back below `folder` of the copies (empty: the whole destination) fail or are garbled.
    void armFault(const char *variable, const QString &folder)
    {
        sarvento.extraEnvironment.insert(u"LD_PRELOAD"_qs, qEnvironmentVariable("FAULTINJECT_LIBRARY"));
        sarvento.extraEnvironment.insert(QString::fromLatin1(variable),
                                         folder.isEmpty() ? sarvento.destination() : sarvento.copyPath(folder));
    }

    bool newCopyArrived(const QString &name, const QByteArray &bytes) const
    {
        return SarventoUnderTest::readFile(sarvento.copyPath(name)) == bytes
            && modificationTime(sarvento.copyPath(name)).tv_sec == SourceTime.toSecsSinceEpoch();
    }
    bool oldCopyKept(const QString &name) const
    {
        return SarventoUnderTest::readFile(sarvento.copyPath(name)) == oldCopy(name)
            && modificationTime(sarvento.copyPath(name)).tv_sec == OldCopyTime.toSecsSinceEpoch();
    }
};

} // namespace

class TestVerifyCopies final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("FAULTINJECT_LIBRARY"))
            QSKIP("the fault-injection library is not built");
    }

    void faultyReadBackKeepsTheOldCopy_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString differs = u"Die Kopie stimmt nach dem Schreiben nicht mit der Quelle überein"_qs;
        const QString unreadable = u"Die Kopie kann nach dem Schreiben nicht gelesen werden: "_qs + SystemErrorText(EIO);
        for (const QString &file : {u"klein/datei"_qs, u"gross/datei"_qs, u"neu/datei"_qs}) {
            QTest::addRow("%s, byte flipped", qPrintable(file)) << QByteArray("FAULTINJECT_READBACK_FLIP") << file << differs;
            QTest::addRow("%s, read fails", qPrintable(file)) << QByteArray("FAULTINJECT_READBACK_EIO") << file << unreadable;
        }
    }

    void faultyReadBackKeepsTheOldCopy()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        CheckFixture f(true);
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        f.armFault(fault.constData(), file.section(u'/', 0, 0));

        const TracedOutcome run = f.sarvento.run();
        QCOMPARE(run.exitCode, 4);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(f.source(file) + u" - "_qs + reason), qPrintable(err));
        if (file.startsWith(u"neu/"_qs))
            QVERIFY(!QFile::exists(f.sarvento.copyPath(file)));
        else
            QVERIFY(f.oldCopyKept(file));
        const QString copied = f.sarvento.copiedListOfTheReport();
        QVERIFY2(!copied.contains(f.source(file)), qPrintable(copied));
        for (const auto &[name, bytes] : f.files) {
            if (name != file) {
                QVERIFY2(f.newCopyArrived(name, bytes), qPrintable(name));
                QVERIFY2(copied.contains(f.source(name)), qPrintable(copied));
            }
        }
        QCOMPARE(f.sarvento.temporaries(), QStringList());
    }

    // With the check on, every copy is opened once more to be read back
    // (O_DIRECT) and passes; with it off nothing is read back, so a failing
    // read-back armed for the whole destination never shows.
    void readBackOnlyWithTheCheck_data()
    {
        QTest::addColumn<bool>("check");
        QTest::newRow("check on, nothing garbled") << true;
        QTest::newRow("check off, every read-back would fail") << false;
    }

    void readBackOnlyWithTheCheck()
    {
        QFETCH(bool, check);
        if (!SyscallFaults::available())
            QSKIP("strace is missing (scripts/install-deps installs it)");
        CheckFixture f(check);
        if (!f.sarvento.isReady())
            QSKIP("mounting a tmpfs needs root");
        if (!check)
            f.armFault("FAULTINJECT_READBACK_EIO", QString());

        TracedOutcome run;
        const QList<TracedCall> calls = f.sarvento.faults().record({u"openat"_qs}, QString(), &run);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains("Kopie"), run.err.constData());
        for (const auto &[name, bytes] : f.files)
            QVERIFY2(f.newCopyArrived(name, bytes), qPrintable(name));
        QCOMPARE(f.sarvento.temporaries(), QStringList());
        qsizetype readBacks = 0;
        static const QRegularExpression direct(QStringLiteral("O_DIRECT(?!ORY)"));
        for (const TracedCall &call : calls)
            readBacks += call.line.contains(direct) ? 1 : 0;
        QCOMPARE(readBacks, check ? f.files.size() : 0);
    }
};

QTEST_GUILESS_MAIN(TestVerifyCopies)
#include "tst_VerifyCopies.moc"
