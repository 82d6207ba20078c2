// Both programs' libraries linked into one binary: their same-named classes and forms stay apart.
#include "FakeFileDialogService.h"
#include "RecordingMessageService.h"
#include "TempTree.h"

#include "backup/run/CommandLine.h"
#include "backup/ui/TFrmInfo.h"
#include "scheduler/app/CommandLine.h"
#include "scheduler/tasks/ui/TFrmInfo.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

class TestBothPrograms final : public QObject
{
    Q_OBJECT
private slots:
    // Each settings dialog is built from its own form: a form class shared by name would give one of them
    // the other's controls.
    void settingsDialogsKeepTheirOwnForms()
    {
        TempTree tree;
        RecordingMessageService messages;
        FakeFileDialogService dialogs;
        backup::ui::TFrmInfo backupInfo({messages, dialogs, nullptr, {}, tree.filePath(u"Sarvento.ini"_qs),
                                         tree.path() + u"/"_qs, {}});
        scheduler::tasks::ui::TFrmInfo schedulerInfo({messages, dialogs, {}, {}, tree.path()});

        QVERIFY(backupInfo.findChild<QLineEdit *>(u"EdtSoundFinish"_qs));
        QVERIFY(!backupInfo.findChild<QSpinBox *>(u"EdtDelay"_qs));
        QVERIFY(schedulerInfo.findChild<QSpinBox *>(u"EdtDelay"_qs));
        QVERIFY(!schedulerInfo.findChild<QLineEdit *>(u"EdtSoundFinish"_qs));
    }

    // Each program's command line reads its own switches.
    void commandLinesReadTheirOwnSwitches()
    {
        const backup::run::CommandLineOptions backupOptions =
            backup::run::CommandLine(u"/daten"_qs, u"/programm"_qs).parse({u"/S"_qs, u"/X"_qs});
        QVERIFY(backupOptions.autoStart);
        QVERIFY(backupOptions.autoClose);

        const scheduler::app::CommandLine schedulerSwitches = scheduler::app::CommandLine::parse({u"/close"_qs});
        QVERIFY(schedulerSwitches.close);
        QVERIFY(!schedulerSwitches.autostart);
    }
};

QTEST_MAIN(TestBothPrograms)
#include "tst_bothprograms.moc"
