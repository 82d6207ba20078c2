// Help in the TbxScheduler windows: F1, the Hilfe command and the dialogs' Hilfe buttons open the installed page of their topic.
#include "SchedulerWindowFixture.h"

#include "HelpKeys.h"
#include "InstalledHelp.h"
#include "StoreCommands.h"
#include "TDlgTask.h"
#include "TFrmInfo.h"
#include "TaskListView.h"

#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QUrl>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::app::widgets;
using namespace scheduler::tasks::ui;

namespace {

// Program name passed to both InstalledHelp::page and InstalledHelp::hasPage, so the expected
// addresses and the page check look in the same program's installed help.
const QString Program = QStringLiteral("TbxScheduler");

// Fixture that starts the scheduler with Help::Installed and turns a topic number into the address
// the tests expect to find in `opened`.
struct InstalledScheduler : SchedulerWindowFixture
{
    InstalledScheduler() : SchedulerWindowFixture(Help::Installed) {}

    QString address(int topic) const
    {
        // The expected address is the installed page's local-file URL in string form, so it can be
        // compared directly with the strings in `opened`.
        return QUrl::fromLocalFile(InstalledHelp::page(tree, Program, topic)).toString();
    }
};

// Asks for help in the modal dialog that `open` shows, by F1 or its Hilfe button, then cancels it.
void helpInDialog(QAction *open, bool key)
{
    // Set only inside the callback, so the QVERIFY after trigger() proves the dialog really came
    // up and help was asked for.
    bool acted = false;
    // The callback is registered before open->trigger() runs the dialog, and `modal` holds it
    // until this function returns.
    const auto modal = SchedulerWindowFixture::whenModal([&](QWidget *dialog) {
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("BtnHelp"));
        // A failure here returns from the callback before `acted` is set, so QVERIFY(acted) below
        // fails as well.
        QVERIFY(button->isEnabled());
        if (key)
            HelpKeys::pressF1(button);
        else
            button->click();
        acted = true;
        // Closing the dialog ends its modal run, so open->trigger() can return.
        dialog->close();
    });
    open->trigger();
    QVERIFY(acted);
}


} // namespace

class TestSchedulerHelp final : public QObject
{
    Q_OBJECT
private slots:
    void mainWindow()
    {
        InstalledScheduler f;
        f.start();
        // F1 is the window's topic; the tool bar's Hilfe has a topic of its own.
        HelpKeys::pressF1(f.child<QTreeWidget>("LvTasks"));
        // F1 comes first, then the Hilfe command, and `opened` must hold exactly these two
        // addresses in that order. Each request therefore opens exactly one page.
        f.action("ActHelp")->trigger();
        QCOMPARE(f.opened, (QStringList{f.address(TFrmTbxSchedulerMain::HelpContextMain),
                                        f.address(TFrmTbxSchedulerMain::HelpContextHelpCommand)}));
    }

    void dialogs_data()
    {
        // Each dialog appears twice, once for F1 and once for its Hilfe button. Both rows of a
        // dialog expect the same topic.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("topic");
        QTest::newRow("task editor, F1") << u"ActAdd"_qs << true << TDlgTask::DialogHelpContext;
        QTest::newRow("task editor, Hilfe") << u"ActAdd"_qs << false << TDlgTask::DialogHelpContext;
        QTest::newRow("settings, F1") << u"ActInfo"_qs << true << TFrmInfo::DialogHelpContext;
        QTest::newRow("settings, Hilfe") << u"ActInfo"_qs << false << TFrmInfo::DialogHelpContext;
    }

    void dialogs()
    {
        QFETCH(QString, command);
        QFETCH(bool, key);
        QFETCH(int, topic);
        InstalledScheduler f;
        f.start();
        // The action is looked up on the window by its object name and triggered inside
        // helpInDialog.
        helpInDialog(f.window.findChild<QAction *>(command), key);
        // Exactly one page may open, and it must be the dialog's own topic.
        QCOMPARE(f.opened, QStringList{f.address(topic)});
    }

    void everyTopicInUseHasItsOwnPage()
    {
        InstalledScheduler f;
        f.start();
        // The export's boxes carry the topic the message service's F1 opens.
        f.dialogs.setNextResult(f.tree.filePath(u"Aufgaben.reg"_qs));
        // Ok answers the box the export shows.
        f.messages.setNextAnswer(MessageButton::Ok);
        f.action("ActSaveTasks")->trigger();
        // Only the success box was shown, so messages.last() below is that box.
        QCOMPARE(f.messages.headings(), QStringList{u"Aufgabenliste gespeichert"_qs});
        // The set starts with the topic the export box carries and the Hilfe command's topic. The
        // widget topics of the window and the settings dialog are added next.
        QSet<int> topics{f.messages.last().helpContext, TFrmTbxSchedulerMain::HelpContextHelpCommand};
        topics += HelpKeys::contextsIn(f.window) + HelpKeys::contextsIn(f.window.settingsDialog());
        // The editor is built directly with a callback that ignores its int, so its topics can be
        // read without opening it through ActAdd.
        TDlgTask editor({f.clock, f.dialogs, [](int) {}}, &f.window);
        topics += HelpKeys::contextsIn(editor);
        const QSet<int> declared{TFrmTbxSchedulerMain::HelpContextMain, TFrmTbxSchedulerMain::HelpContextHelpCommand,
                                 TDlgTask::DialogHelpContext, TFrmInfo::DialogHelpContext,
                                 StoreCommands::ExportHelpContext};
        // Set equality works both ways: a topic in use that is not declared fails, and so does a
        // declared topic found nowhere.
        QCOMPARE(topics, declared);
        for (const int topic : topics)
            QVERIFY2(InstalledHelp::hasPage(Program, topic), qPrintable(QString::number(topic)));
    }
};

QTEST_MAIN(TestSchedulerHelp)
#include "tst_SchedulerHelp.moc"
