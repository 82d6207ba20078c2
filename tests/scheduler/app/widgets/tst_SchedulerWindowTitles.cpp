// The titles the desktop shows for TbxScheduler's dialogs and message boxes: exactly the program's own texts.
#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "QtMessageService.h"
#include "SchedulerApplicationSetup.h"
#include "TDlgTask.h"
#include "TTask.h"

#include <QMessageBox>
#include <QTest>

#include <memory>

#include <qpa/qplatformwindow.h>

using namespace platform;
using namespace platform::widgets;
using namespace scheduler::app::widgets;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;
using namespace shared;

namespace {

// The title a platform window puts into its frame on the desktop (xcb and
// Wayland format it this way; the offscreen platform does not).
struct ShownTitle final : QPlatformWindow
{
    static QString of(const QString &title) { return formatWindowTitle(title, QStringLiteral(" \u2014 ")); }
};

} // namespace

class TestSchedulerWindowTitles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetUpSchedulerApplication(QStringLiteral("TbxScheduler")); }

    void messageBoxTitles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("Bestätigen") << int(MessageKind::Confirmation) << QStringLiteral("Bestätigen");
        QTest::newRow("Fehler") << int(MessageKind::Error) << QStringLiteral("Fehler");
    }

    void messageBoxTitles()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        MessageRequest request;
        request.heading = QStringLiteral("Aufgabe löschen?");
        request.kind = static_cast<MessageKind>(kind);
        const std::unique_ptr<QMessageBox> box(QtMessageService::createBox(request, nullptr));
        QCOMPARE(ShownTitle::of(box->windowTitle()), title);
    }

    void taskEditorTitle()
    {
        FakeClock clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
        FakeFileDialogService dialogs;
        TDlgTask editor{{clock, dialogs, {}}};
        TTask task(clock);
        editor.SetTask(&task);
        editor.show();
        QCOMPARE(ShownTitle::of(editor.windowTitle()), QStringLiteral("Geplante Aufgabe - Neue Aufgabe"));
    }
};

QTEST_MAIN(TestSchedulerWindowTitles)
#include "tst_SchedulerWindowTitles.moc"
