// The real scheduler main window over a real core and store in a temporary tree, with messages, dialogs and "now" scripted.
#pragma once

#include "TFrmTbxSchedulerMain.h"

#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "InstalledHelp.h"
#include "ModalDialog.h"
#include "RecordingMessageService.h"
#include "TempTree.h"

#include "CommandLine.h"
#include "SchedulerApp.h"
#include "TTask.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <source_location>

struct SchedulerWindowFixture
{
    enum class Help {
        None,
        BesideProgram, // the one German page beside the program, as in a build tree
        Installed      // the project's pages installed per topic (share/sarvento/hilfe)
    };

    // With help, the help commands are on.
    explicit SchedulerWindowFixture(bool withHelp = false)
        : SchedulerWindowFixture(withHelp ? Help::BesideProgram : Help::None)
    {
    }
    explicit SchedulerWindowFixture(Help help) : m_help(help)
    {
        // The autostart entry goes below the temporary tree.
        qputenv("XDG_CONFIG_HOME", tree.filePath(QStringLiteral("config")).toUtf8());
        tree.makeFolder(QStringLiteral("config/Tembrix"));
    }

private:
    Help m_help;

public:
    TempTree tree;
    FakeClock clock{shared::DateTime::encode(2024, 5, 17, 8, 5, 33)};
    RecordingMessageService messages;
    FakeFileDialogService dialogs;
    QStringList opened;
    const QString storeFile = tree.filePath(QStringLiteral("config/Tembrix/registry.json"));
    scheduler::app::SchedulerApp app{{messages, clock, storeFile, tree.filePath(QStringLiteral("config/Tembrix/Scheduler/TbxScheduler.ini")),
                      {}, {}}};
    scheduler::app::widgets::TFrmTbxSchedulerMain window{{app, messages, dialogs, clock,
                                 [this](const QString &target) {
                                     opened << target;
                                     return QString();
                                 },
                                 installProgram()}};

    QString installProgram()
    {
        if (m_help == Help::Installed)
            return InstalledHelp::install(tree) + QStringLiteral("TbxScheduler");
        if (m_help == Help::BesideProgram) {
            QFile page(QStringLiteral(SCHEDULER_HELP_PAGE));
            tree.writeFile(QStringLiteral("bin/hilfe/TbxScheduler.html"),
                           page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray("<html></html>"));
        }
        return tree.filePath(QStringLiteral("bin/TbxScheduler"));
    }

    // Start-up as the program does it, then the window shown.
    void start()
    {
        app.StartUp(scheduler::app::CommandLine{});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // A task put straight into the list (not through the editor), planned from "now".
    scheduler::tasks::TTask &addTask(const QString &name, scheduler::recurrence::TExecItv kind, int count = 1,
                                     const QString &cmd = QString())
    {
        auto task = std::make_unique<scheduler::tasks::TTask>(clock);
        task->SetName(name);
        task->SetCmd(cmd);
        task->SetExecItv(kind);
        task->SetItvCount(count);
        task->SetStartTime(shared::DateTime::encode(2024, 5, 17, 20, 0));
        task->Reset();
        scheduler::tasks::TTask &added = app.state().tasks.append(std::move(task));
        return added;
    }
    // Shows the tasks added with addTask, sorted as the store's loading would.
    void showTasks() { app.StateReloaded(); }

    template <class T>
    T *child(const char *name) const
    {
        T *widget = window.findChild<T *>(QLatin1String(name));
        if (widget == nullptr)
            qFatal("no child %s", name);
        return widget;
    }
    QAction *action(const char *name) const { return child<QAction>(name); }

    // Runs `act` on the next modal dialog once it is open; the caller then
    // starts what opens it. The dialog must be closed by `act`; the test
    // fails when it never opens (see onModal).
    static ModalExpectation<QWidget> whenModal(std::function<void(QWidget *dialog)> act,
                                               std::source_location where = std::source_location::current())
    {
        return ModalExpectation<QWidget>([act = std::move(act)](QWidget &dialog) { act(&dialog); }, where);
    }
};
