// Help in the Sarvento windows: F1, the Hilfe commands and buttons open the installed page of the part in use.
#include "WindowFixture.h"

#include "DirListPage.h"
#include "EntryListView.h"
#include "FileExplorerList.h"
#include "HelpKeys.h"
#include "InstalledHelp.h"
#include "TFrmInfo.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString Program = QStringLiteral("Sarvento");

// The main window of a program installed with the project's real help pages;
// what the desktop was asked to open is recorded.
struct InstalledWindow
{
    WindowFixture f;
    QString bin = InstalledHelp::install(f.tree);
    QStringList opened;
    TFrmMain window{{f.clock, f.messages, f.dialogs, f.clipboard, f.run, &f.sound, f.settingsFile, bin,
                     [this](const QString &target) { opened << target; }}};

    InstalledWindow()
    {
        window.FormCreate({});
        if (!window.FormShow())
            qFatal("the window ended at start");
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    }

    QString page(int helpContext) const { return InstalledHelp::page(f.tree, Program, helpContext); }

};

// The widget of the main window that gets the focus in a row of the table.
QWidget *focusTarget(TFrmMain &window, const QString &name)
{
    if (name == u"ListView")
        return window.entryPage()->listView();
    if (name == u"ShellList")
        return window.entryPage()->shellList()->currentView();
    if (name == u"EdtZiel") {
        window.setPage(TFrmMain::PageOptions);
        return window.findChild<QWidget *>(name);
    }
    return window.findChild<QWidget *>(name);
}


} // namespace

class TestHelpFromWindows final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(Program);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }

    void mainWindowOpensThePageOfThePartInUse_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("context");
        QTest::newRow("F1 in the navigation") << u"NavBar"_qs << true << TFrmMain::MainHelpContext;
        QTest::newRow("F1 in the entry list") << u"ListView"_qs << true << TFrmMain::EntryListHelpContext;
        QTest::newRow("F1 in the explorer") << u"ShellList"_qs << true << TFrmMain::EntryListHelpContext;
        QTest::newRow("F1 on the settings page") << u"EdtZiel"_qs << true << TFrmMain::MainHelpContext;
        QTest::newRow("Hilfe, focus in the navigation") << u"NavBar"_qs << false << TFrmMain::MainHelpContext;
        QTest::newRow("Hilfe, focus in the entry list") << u"ListView"_qs << false << TFrmMain::EntryListHelpContext;
    }

    void mainWindowOpensThePageOfThePartInUse()
    {
        QFETCH(QString, focus);
        QFETCH(bool, key);
        QFETCH(int, context);
        InstalledWindow w;
        QWidget *target = focusTarget(w.window, focus);
        QVERIFY(target != nullptr);
        if (key) {
            HelpKeys::pressF1(target);
        } else {
            target->setFocus();
            w.window.findChild<QAction *>(u"ActHelpHelp"_qs)->trigger();
        }
        QCOMPARE(w.opened, QStringList{w.page(context)});
    }

    void settingsDialogOpensItsPages_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("context");
        QTest::newRow("F1 on Info") << 0 << true << TFrmInfo::DialogHelpContext;
        QTest::newRow("F1 on Allgemein") << 1 << true << TFrmInfo::GeneralPageHelpContext;
        QTest::newRow("F1 on Sicherung") << 2 << true << TFrmInfo::BackupPageHelpContext;
        // The button stands for the whole dialog, whatever page is shown.
        QTest::newRow("Hilfe on Info") << 0 << false << TFrmInfo::DialogHelpContext;
        QTest::newRow("Hilfe on Allgemein") << 1 << false << TFrmInfo::DialogHelpContext;
        QTest::newRow("Hilfe on Sicherung") << 2 << false << TFrmInfo::DialogHelpContext;
    }

    void settingsDialogOpensItsPages()
    {
        QFETCH(int, pageIndex);
        QFETCH(bool, key);
        QFETCH(int, context);
        InstalledWindow w;
        TFrmInfo &dialog = *w.window.infoDialog();
        auto *pages = dialog.findChild<QTabWidget *>(u"PageControl"_qs);
        pages->setCurrentIndex(pageIndex);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // On Info the tab bar has the focus; on the other pages their first control.
        QWidget *target = pages->tabBar();
        for (QWidget *child : pages->currentWidget()->findChildren<QWidget *>()) {
            if (pageIndex != 0 && child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
                target = child;
                break;
            }
        }
        auto *button = dialog.findChild<QPushButton *>(u"BtnHelp"_qs);
        QVERIFY(button->isEnabled());
        if (key)
            HelpKeys::pressF1(target);
        else
            button->click();
        QCOMPARE(w.opened, QStringList{w.page(context)});
        dialog.hide();
    }

    void withoutHelpNothingIsOffered()
    {
        // The fixture's program folder has no help installed beside it.
        WindowFixture f;
        f.start();
        QVERIFY(!f.action("ActHelpHelp")->isEnabled());
        TFrmInfo &dialog = *f.window.infoDialog();
        QVERIFY(!dialog.findChild<QPushButton *>(u"BtnHelp"_qs)->isEnabled());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        HelpKeys::pressF1(dialog.findChild<QTabWidget *>(u"PageControl"_qs)->tabBar());
        f.action("ActHelpHelp")->trigger();
        QCOMPARE(f.opened, QStringList());
        dialog.hide();
    }

    void everyContextInUseHasItsOwnPage()
    {
        InstalledWindow w;
        // The long-path box carries a context of its own.
        w.f.messages.setNextAnswer(MessageButton::Yes);
        w.window.infoDialog()->ActEnableLongPathsExecute();
        QSet<int> contexts = HelpKeys::contextsIn(w.window) + HelpKeys::contextsIn(*w.window.infoDialog());
        contexts += w.f.messages.last().helpContext;
        const QSet<int> declared{TFrmMain::MainHelpContext, TFrmMain::EntryListHelpContext,
                                 TFrmInfo::DialogHelpContext, TFrmInfo::GeneralPageHelpContext,
                                 TFrmInfo::BackupPageHelpContext};
        QCOMPARE(contexts, declared);
        for (const int context : contexts)
            QVERIFY2(InstalledHelp::hasPage(Program, context), qPrintable(QString::number(context)));
    }

    void manualCommandOnlyWhenTheManualExists()
    {
        InstalledWindow w;
        QVERIFY(!w.window.findChild<QAction *>(u"ActHelpPdf"_qs)->isVisible());

        // A manual installed with the help pages shows the command, which opens it.
        InstalledWindow withManual;
        const QString manual = withManual.f.tree.writeFile(u"bin/Sarvento.pdf"_qs, "%PDF-1.4\n");
        TFrmMain window({withManual.f.clock, withManual.f.messages, withManual.f.dialogs, withManual.f.clipboard,
                         withManual.f.run, &withManual.f.sound, withManual.f.settingsFile, withManual.bin,
                         [&withManual](const QString &target) { withManual.opened << target; }});
        window.FormCreate({});
        QAction *pdf = window.findChild<QAction *>(u"ActHelpPdf"_qs);
        QVERIFY(pdf->isVisible());
        pdf->trigger();
        QCOMPARE(withManual.opened, QStringList{manual});
    }
};

QTEST_MAIN(TestHelpFromWindows)
#include "tst_HelpFromWindows.moc"
