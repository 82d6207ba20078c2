// The list of copied files kept in a temporary file: order and text kept, nothing lost when the file fails.
#include "CopiedFileList.h"

#include "TempTree.h"

#include <QDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Paths of every length from empty to longer than the list's write buffer
// (64 KiB), in several scripts, enough of them to fill the buffer many times.
QStringList samplePaths()
{
    QStringList paths{QString(), QString(70000, u'x') + u"/lang"_qs};
    for (int i = 0; i < 6000; ++i)
        paths.append(u"/home/anna/Dokumente/Ordner %1/Größe ✓ 日本 %2.txt"_qs.arg(i / 100).arg(i));
    paths.insert(3000, QString(100000, u'ü'));
    return paths;
}

// Files larger than `bytes` cannot be written while the object lives
// (writes beyond it fail with EFBIG instead of ending the process).
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

class TestCopiedFileList final : public QObject
{
    Q_OBJECT
private slots:
    // Everything appended comes back once, in order, and the file leaves no name behind.
    void pathsComeBackInOrder()
    {
        TempTree tree;
        QVERIFY(tree.isValid());
        const QStringList paths = samplePaths();
        CopiedFileList list(tree.path());
        for (const QString &path : paths)
            list.append(path);
        QCOMPARE(list.size(), paths.size());
        QCOMPARE(QDir(tree.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

        QCOMPARE(list.takeAll(), paths);
        QCOMPARE(list.errorText(), QString());
        QVERIFY(list.isEmpty());
        // Used again after being read: only the new paths.
        list.append(u"/neu"_qs);
        QCOMPARE(list.takeAll(), QStringList{u"/neu"_qs});
    }

    // A temporary folder that is missing: the paths stay in memory, and the error says where and why.
    void missingFolderKeepsPathsAndSaysSo()
    {
        TempTree tree;
        const QString missing = tree.filePath(u"gibt es nicht"_qs);
        CopiedFileList list(missing);
        const QStringList paths = samplePaths();
        for (const QString &path : paths)
            list.append(path);
        QCOMPARE(list.takeAll(), paths);
        QVERIFY2(list.errorText().contains(missing), qPrintable(list.errorText()));
        QVERIFY2(list.errorText().contains(u"nicht angelegt"_qs), qPrintable(list.errorText()));
    }

    // A write that fails part way (the file may grow no further): the paths
    // already in the file and all later ones still come back, in order.
    void failedWriteKeepsEveryPath()
    {
        TempTree tree;
        const QStringList paths = samplePaths();
        CopiedFileList list(tree.path());
        {
            FileSizeLimit limit(200 * 1024);
            if (!limit.isSet())
                QSKIP("the file size limit cannot be set");
            for (const QString &path : paths)
                list.append(path);
        }
        QCOMPARE(list.takeAll(), paths);
        QVERIFY2(list.errorText().contains(u"nicht geschrieben"_qs), qPrintable(list.errorText()));
    }
};

QTEST_GUILESS_MAIN(TestCopiedFileList)
#include "tst_copiedfilelist.moc"
