// Help in the Sarvento windows: F1, the Hilfe commands and buttons open the installed page of the part in use.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "DesktopOpener.h"
#include "DirListPage.h"
#include "EntryListView.h"
#include "FileExplorerList.h"
#include "HelpKeys.h"
#include "InstalledData.h"
#include "InstalledHelp.h"
#include "SystemHelpers.h"
#include "TFrmInfo.h"
#include "TFrmPreview.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

const QString Program = QStringLiteral("Sarvento");

// The main window of a program installed with the project's real help pages;
// what the desktop was asked to open is recorded.
struct InstalledWindow
{
    WindowFixture f;
    // Installs the help pages into the fixture's tree and returns the program folder that the
    // window gets as `bin`, so the window looks up its help beside that folder.
    QString bin = InstalledHelp::install(f.tree);
    QStringList opened;
    // Members are built in declaration order, so `f`, `bin` and `opened` exist before the window
    // that uses them. The callback only records each target in `opened` and launches nothing.
    TFrmMain window{{f.clock, f.messages, f.dialogs, f.clipboard, f.run, &f.sound, f.settingsFile, bin,
                     [this](const QString &target) { opened << target; }}};

    InstalledWindow()
    {
        // Starts with an empty argument list. A false result from `prepareFirstShow` means the
        // window ended at start. A constructor cannot use QVERIFY, so `qFatal` aborts the whole
        // run instead.
        window.startWith({});
        if (!window.prepareFirstShow())
            qFatal("the window ended at start");
        window.show();
        window.activateWindow();
        // The tests set focus and send keys, so the window must be active before any of them runs.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
    }

    // The page the window should open for `helpContext`, looked up in the same tree the help was
    // installed into.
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
        // Switches to the options page first, so the edit box is on the page being shown before it
        // gets the focus.
        window.setPage(TFrmMain::PageOptions);
        return window.findChild<QWidget *>(name);
    }
    // May return null for an unknown name; the caller checks for that.
    return window.findChild<QWidget *>(name);
}


// A session in which xdg-open finds no program for anything: no display,
// no desktop, no handler entries, a browser that does not exist. Restores
// the environment at the end.
class DesktopWithoutPrograms final
{
public:
    DesktopWithoutPrograms()
    {
        // Unsets the display and session variables, so no desktop session is found.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP",
                                 "DBUS_SESSION_BUS_ADDRESS"})
            change(name, std::nullopt);
        // Points every XDG data and config directory at the same empty temporary folder, so no
        // handler entries are found.
        for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            change(name, m_empty.path().toLocal8Bit());
        // The browser names a file inside the empty folder, which does not exist.
        change("BROWSER", m_empty.filePath(u"kein-browser"_qs).toLocal8Bit());
    }
    ~DesktopWithoutPrograms()
    {
        // Restores in reverse order. If a name were changed twice, the value saved first is
        // applied last and wins.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    void change(const char *name, const std::optional<QByteArray> &value)
    {
        // Records whether the variable was set at all. Unset and set-to-empty stay apart, so the
        // destructor can unset a variable rather than leave it empty.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_empty;
    // The names point to string literals, which live for the whole run.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace

class TestHelpFromWindows final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set once, before any window is built by any test function.
        QCoreApplication::setApplicationName(Program);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }

    void mainWindowOpensThePageOfThePartInUse_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("context");
        // `key` true means F1 is pressed on the focused widget. False means the widget only gets
        // the focus and the Hilfe command is triggered. The explorer shares the entry list's
        // context, and the settings page shares the main one.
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
            // Without a key press, the focus alone tells the command which part is in use.
            target->setFocus();
            w.window.findChild<QAction *>(u"ActHelpHelp"_qs)->trigger();
        }
        // Exactly one target may be opened, and it must be the page of the expected context.
        QCOMPARE(w.opened, QStringList{w.page(context)});
    }

    // The preview is described on the page of the main window.
    void previewOpensThePageOfTheMainWindow()
    {
        InstalledWindow w;
        // The handler runs on the dialog the preview command opens. It presses F1 in the file
        // table, then rejects the dialog so the command can return.
        const auto preview1 = onModal<TFrmPreview>([](TFrmPreview &preview) {
            HelpKeys::pressF1(preview.findChild<QWidget *>(u"TblFiles"_qs));
            preview.reject();
        });
        w.window.ActPreviewExecute();
        QCOMPARE(w.opened, QStringList{w.page(TFrmMain::MainHelpContext)});
    }

    void settingsDialogOpensItsPages_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("context");
        // F1 opens the page of the tab shown, while the button always opens the dialog's page.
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
        // Shown without being run modally, so the test keeps control.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // On Info the tab bar has the focus; on the other pages their first control.
        QWidget *target = pages->tabBar();
        for (QWidget *child : pages->currentWidget()->findChildren<QWidget *>()) {
            // `pageIndex != 0` keeps the tab bar as the target on Info. On another page, the first
            // enabled child that accepts focus becomes the target. If there is none, the tab bar
            // stays.
            if (pageIndex != 0 && child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
                target = child;
                break;
            }
        }
        auto *button = dialog.findChild<QPushButton *>(u"BtnHelp"_qs);
        // The button must be enabled, because help is installed.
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
        // No help is installed beside this fixture's program folder, so the command and the button
        // start disabled.
        f.start();
        QVERIFY(!f.action("ActHelpHelp")->isEnabled());
        TFrmInfo &dialog = *f.window.infoDialog();
        QVERIFY(!dialog.findChild<QPushButton *>(u"BtnHelp"_qs)->isEnabled());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The key and the command are both tried anyway. Neither may reach the desktop.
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
        // The contexts collected must equal the declared ones exactly: no undeclared context, and
        // none left unused.
        QCOMPARE(contexts, declared);
        for (const int context : contexts)
            QVERIFY2(InstalledHelp::hasPage(Program, context), qPrintable(QString::number(context)));
    }

    void manualCommandOnlyWhenTheManualExists()
    {
        InstalledWindow w;
        // Installed help alone has no manual, so the command stays hidden.
        QVERIFY(!w.window.findChild<QAction *>(u"ActHelpPdf"_qs)->isVisible());

        // A manual installed with the help pages shows the command, which opens it.
        InstalledWindow withManual;
        // The `withManual` window was started before this file was written. A new window with the
        // same parts is therefore built and started after it exists.
        const QString manual = withManual.f.tree.writeFile(u"bin/Sarvento.pdf"_qs, "%PDF-1.4\n");
        TFrmMain window({withManual.f.clock, withManual.f.messages, withManual.f.dialogs, withManual.f.clipboard,
                         withManual.f.run, &withManual.f.sound, withManual.f.settingsFile, withManual.bin,
                         [&withManual](const QString &target) { withManual.opened << target; }});
        window.startWith({});
        QAction *pdf = window.findChild<QAction *>(u"ActHelpPdf"_qs);
        QVERIFY(pdf->isVisible());
        pdf->trigger();
        // The new window's callback also appends to `withManual.opened`.
        QCOMPARE(withManual.opened, QStringList{manual});
    }

    // The real xdg-open on a system without any browser: the window says so.
    void withoutABrowserTheWindowSaysSo()
    {
        // Declared first so it is destroyed last. The environment is restored only after the
        // opener and the window are gone.
        const DesktopWithoutPrograms desktop;
        WindowFixture f;
        const QString bin = InstalledHelp::install(f.tree);
        DesktopOpener opener;
        TFrmMain window({f.clock, f.messages, f.dialogs, f.clipboard, f.run, &f.sound, f.settingsFile, bin,
                         [&opener](const QString &target) { opener.open(target); }});
        // The opener's `noProgram` signal becomes the window's message box.
        QObject::connect(&opener, &DesktopOpener::noProgram, &window, &TFrmMain::reportNoProgramFor);
        window.startWith({});
        QVERIFY(window.prepareFirstShow());

        // The homepage, then the installed help page (whichever context is current).
        const QString webPages = u"Es ist kein Programm zum Öffnen von Webseiten eingerichtet.\r\r"_qs;
        const struct
        {
            const char *action;
            QString targetStart;
            QString targetEnd;
        } cases[] = {{"ActHelpHomepage", SystemHelpers::makerHomepage(), SystemHelpers::makerHomepage()},
                     {"ActHelpHelp", f.tree.path() + u"/"_qs, u".html"_qs}};
        for (const auto &c : cases) {
            f.messages.setNextAnswer(MessageButton::Ok);
            window.findChild<QAction *>(QLatin1String(c.action))->trigger();
            // The desktop is asked asynchronously, so the test waits up to 20 seconds for the
            // message.
            QTRY_COMPARE_WITH_TIMEOUT(f.messages.headings().size(), 1, 20000);
            QCOMPARE(f.messages.last().heading, u"Kein Programm zum Öffnen"_qs);
            const QString text = f.messages.last().text;
            QVERIFY2(text.startsWith(webPages + c.targetStart) && text.endsWith(c.targetEnd), qPrintable(text));
            // Cleared so the next case waits for a fresh message.
            f.messages.clear();
        }
    }

    // The build puts the help pages where the program in the build tree looks.
    void buildTreeHasTheHelpPages()
    {
        // The program folder is joined with the relative path and then cleaned. For example, a
        // folder `/build/bin/` gives `/build/share/sarvento/hilfe/Sarvento/...`.
        QCOMPARE(InstalledData::helpPage(Program, TFrmMain::MainHelpContext, QStringLiteral(SARVENTO_FOLDER)),
                 QDir::cleanPath(QStringLiteral(SARVENTO_FOLDER "../share/sarvento/hilfe/Sarvento/kontext-3.html")));
    }
};

QTEST_MAIN(TestHelpFromWindows)
#include "tst_HelpFromWindows.moc"
