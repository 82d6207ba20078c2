// Tests of the entry check: which findings are shown in which order, and what each answer does to the entries.
#include "EntryCheck.h"

#include "TempTree.h"

#include <QTest>

using namespace backup::profile;

// Lets BackupEntry serve as a QTest data column.
Q_DECLARE_METATYPE(BackupEntry)

namespace {

using Finding = EntryCheck::Finding;
using Answer = EntryCheck::Answer;

// One recorded call of the Ask callback: the key text shown and the kind of finding.
struct Question
{
    QString field;
    Finding finding;
};

// Answers the check from a script and records each question.
struct ScriptedUser
{
    QList<EntryCheck::Reply> replies;
    QList<Question> questions;

    EntryCheck::Ask ask()
    {
        // The lambda captures this, so the ScriptedUser must outlive the run call. Replies are
        // used in order, and once they run out every further question is answered Cancel, which
        // ends the check.
        return [this](const BackupEntry &, Finding finding, const QString &field) {
            questions.append({field, finding});
            return replies.isEmpty() ? EntryCheck::Reply{Answer::Cancel, {}} : replies.takeFirst();
        };
    }
    QStringList fields() const
    {
        // Fields in the order the questions were asked.
        QStringList list;
        for (const Question &q : questions)
            list << q.field;
        return list;
    }
};

// Default selection "*.*". One flag field is "Ja" and the rest are empty.
BackupEntry entry(const QString &path, const QString &selection = u"*.*"_qs)
{
    return BackupEntry{path, selection, QString(), u"Ja"_qs, QString()};
}

EntryCheck::Reply keep()
{
    // The text part of a Keep reply is left empty.
    return {Answer::Keep, {}};
}

} // namespace

class TestEntryCheck final : public QObject
{
    Q_OBJECT

private slots:
    // Both folders exist and end in "/", so entries on them raise no missing-folder finding.
    void init()
    {
        m_tree = std::make_unique<TempTree>();
        m_daten = m_tree->makeFolder(u"Daten"_qs) + u"/"_qs;
        m_archiv = m_tree->makeFolder(u"Archiv"_qs) + u"/"_qs;
    }

    void noFindingsShowsNothing()
    {
        ScriptedUser user;
        const EntryCheck::Result result =
            EntryCheck::run({entry(m_daten), entry(m_daten, u"*.doc"_qs), entry(m_archiv)}, user.ask());
        QVERIFY(!result.findingShown);
        QVERIFY(!result.modified);
        QCOMPARE(result.entries.size(), 3);
    }

    void duplicateKeyRules_data()
    {
        QTest::addColumn<BackupEntry>("a");
        QTest::addColumn<BackupEntry>("b");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("case of a-z") << entry(u"/Daten/"_qs) << entry(u"/daten/"_qs) << true;
        QTest::newRow("other selection") << entry(u"/Daten/"_qs) << entry(u"/Daten/"_qs, u"*.doc"_qs) << false;
        // Only a-z is compared without case, so "Ä" and "ä" give different keys.
        QTest::newRow("umlaut case counts") << entry(u"/Ärger/"_qs) << entry(u"/ärger/"_qs) << false;
        BackupEntry other = entry(u"/Daten/"_qs);
        other.Ausnahme = u"*.tmp"_qs;
        other.Untervz = u"Nein"_qs;
        other.Bemerkung = u"x"_qs;
        QTest::newRow("exclusion, flag, remark do not count") << entry(u"/Daten/"_qs) << other << true;
        // The key is path + selection: the split point does not matter.
        QTest::newRow("joined key") << entry(u"/a/b"_qs, u"c"_qs) << entry(u"/a/"_qs, u"bc"_qs) << true;
    }
    void duplicateKeyRules()
    {
        QFETCH(BackupEntry, a);
        QFETCH(BackupEntry, b);
        QTEST(EntryCheck::isDuplicate(a, b), "duplicate");
    }

    // The field shown is the joined key, path plus selection. Keeping every entry leaves the list
    // unmodified.
    void threeIdenticalKeptAsksTwiceForTheFirst()
    {
        ScriptedUser user;
        user.replies = {keep(), keep(), keep()};
        const EntryCheck::Result result =
            EntryCheck::run({entry(m_daten), entry(m_daten), entry(m_daten)}, user.ask());
        // First against second and third, second against third.
        QCOMPARE(user.fields(), (QStringList{m_daten + u"*.*"_qs, m_daten + u"*.*"_qs, m_daten + u"*.*"_qs}));
        QVERIFY(result.findingShown);
        QVERIFY(!result.modified);
        QCOMPARE(result.entries.size(), 3);
    }

    // The deleted first entry is not compared with the third. The remaining question is about the
    // second against the third.
    void deleteAtFirstQuestionMovesOn()
    {
        ScriptedUser user;
        user.replies = {{Answer::Delete, {}}, keep()};
        const EntryCheck::Result result =
            EntryCheck::run({entry(m_daten), entry(m_daten), entry(m_daten)}, user.ask());
        // The deleted first entry is asked about once; then the second against the third.
        QCOMPARE(user.questions.size(), 2);
        QCOMPARE(result.entries.size(), 2);
        QVERIFY(result.modified);
    }

    void deletedEntryIsNotTestedForItsFolder()
    {
        const QString missing = m_tree->filePath(u"fehlt/"_qs);
        ScriptedUser user;
        user.replies = {{Answer::Delete, {}}, keep()};
        // Both entries point to the same folder, which does not exist.
        const EntryCheck::Result result = EntryCheck::run({entry(missing), entry(missing)}, user.ask());
        // Duplicate question for the first (deleted), then only the second's missing folder.
        QCOMPARE(user.questions.size(), 2);
        QCOMPARE(user.questions[0].finding, Finding::Duplicate);
        QCOMPARE(user.questions[1].finding, Finding::MissingFolder);
        QCOMPARE(user.questions[1].field, missing);
        QCOMPARE(result.entries, QList<BackupEntry>{entry(missing)});
    }

    void correctionsSplitOrAppendSlash()
    {
        const QString missing = m_tree->filePath(u"fehlt/"_qs);
        ScriptedUser user;
        // The first reply, given at the duplicate question, holds a mask and is split into folder
        // and selection. The second, given at the missing-folder question, is a bare name and gets
        // a trailing slash.
        user.replies = {{Answer::Correct, m_archiv + u"*.txt"_qs}, {Answer::Correct, m_tree->filePath(u"Neu"_qs)}};
        const EntryCheck::Result result = EntryCheck::run({entry(m_daten), entry(m_daten), entry(missing)}, user.ask());
        QCOMPARE(result.entries[0], entry(m_archiv, u"*.txt"_qs));
        QCOMPARE(result.entries[2].Pfad, m_tree->filePath(u"Neu/"_qs));
        QVERIFY(result.modified);
        QVERIFY(result.pathChanged);
    }

    void cancelStopsButKeepsEarlierDecisions()
    {
        const QString missing = m_tree->filePath(u"fehlt/"_qs);
        ScriptedUser user;
        // Delete answers the first duplicate question. Cancel answers the missing-folder question
        // for the third entry, so the fourth entry is never asked about.
        user.replies = {{Answer::Delete, {}}, {Answer::Cancel, {}}};
        const EntryCheck::Result result =
            EntryCheck::run({entry(m_daten), entry(m_daten), entry(missing), entry(missing, u"x"_qs)}, user.ask());
        QCOMPARE(user.questions.size(), 2);
        // The deletion chosen before the cancel is carried out; nothing after it is asked.
        QCOMPARE(result.entries.size(), 3);
        QCOMPARE(result.entries.first(), entry(m_daten));
    }

    void correctedEntryIsComparedWithTheRestAsCorrected()
    {
        // The first entry, corrected at its first duplicate question into the
        // key of the third, is then reported as a duplicate of the third.
        ScriptedUser user;
        user.replies = {{Answer::Correct, m_archiv + u"*.doc"_qs}, keep()};
        const EntryCheck::Result result =
            EntryCheck::run({entry(m_daten), entry(m_daten), entry(m_archiv, u"*.doc"_qs)}, user.ask());
        // The second question already shows the corrected key.
        QCOMPARE(user.fields(), (QStringList{m_daten + u"*.*"_qs, m_archiv + u"*.doc"_qs}));
        QCOMPARE(result.entries[0], entry(m_archiv, u"*.doc"_qs));
    }

    // A path ending in "/" must exist itself. Otherwise only its parent folder must exist, as the
    // "Neu" and "*.txt" rows show.
    void correctionTest_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("passes");
        QTest::newRow("existing folder with slash") << u"Daten/"_qs << true;
        QTest::newRow("new name below existing") << u"Neu"_qs << true;
        QTest::newRow("mask below existing") << u"Daten/*.txt"_qs << true;
        QTest::newRow("missing parent") << u"fehlt/Neu"_qs << false;
        QTest::newRow("missing with slash") << u"fehlt/"_qs << false;
    }
    void correctionTest()
    {
        QFETCH(QString, relative);
        QTEST(EntryCheck::correctionFolderExists(m_tree->filePath(relative)), "passes");
    }

    void fileIsNotAFolder()
    {
        const QString file = m_tree->writeFile(u"Daten/a.txt"_qs, "a");
        // An ordinary file and an empty path are both rejected.
        QVERIFY(!EntryCheck::isAccessibleFolder(file));
        QVERIFY(!EntryCheck::isAccessibleFolder(QString()));
        QVERIFY(EntryCheck::isAccessibleFolder(m_daten));
    }

private:
    // Recreated by init for every test.
    std::unique_ptr<TempTree> m_tree;
    QString m_daten;
    QString m_archiv;
};

QTEST_APPLESS_MAIN(TestEntryCheck)
#include "tst_EntryCheck.moc"
