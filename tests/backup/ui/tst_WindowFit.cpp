// Every Sarvento window and dialog is whole on the screen it runs on: as it opens and made as small as it lets itself be.
// Registered once per screen (tst_WindowFit.cmake): 1920x1080 at scale 1 and 2, 1024x600 at scale 1.
#include "WindowFixture.h"

#include "DirListPage.h"
#include "DlgCopyFoldersToClipboard.h"
#include "ErrorCatchingApplication.h"
#include "ProgressModel.h"
#include "ProgressSteps.h"
#include "SmallScreen.h"
#include "TFrmCheck.h"
#include "TFrmCreateTask.h"
#include "TFrmEdit.h"
#include "TFrmInfo.h"
#include "TFrmProgress.h"
#include "WindowFitFaults.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace backup::profile;
using namespace backup::run;
using namespace backup::ui;

namespace {

enum class Size { AsOpened, Smallest };

// The faults of a shown window, made smallest first when asked; each one is
// printed, as a test message would cut a long list.
QStringList faultsOf(QWidget &window, Size size)
{
    if (size == Size::Smallest)
        window.resize(window.minimumSize());
    QCoreApplication::processEvents();
    const QStringList faults = windowFitFaults(window);
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    return faults;
}

} // namespace

Q_DECLARE_METATYPE(Size)

class TestWindowFit final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        qRegisterMetaType<ProgressModel *>();
    }

    void windowIsWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Size>("size");
        const QStringList windows{u"Hauptfenster Verzeichnisse"_qs, u"Hauptfenster Profileinstellungen"_qs,
                                  u"Hauptfenster Protokoll"_qs, u"Hauptfenster neues Ziel"_qs, u"Eintrag bearbeiten"_qs, u"Verzeichnisse prüfen"_qs,
                                  u"Zeitsteuerung"_qs, u"Einträge kopieren"_qs, u"Einstellungen Info"_qs,
                                  u"Einstellungen Allgemein"_qs, u"Einstellungen Sicherung"_qs, u"Fortschritt"_qs};
        for (const QString &window : windows) {
            QTest::newRow(qPrintable(window + u" wie geöffnet"_qs)) << window << Size::AsOpened;
            QTest::newRow(qPrintable(window + u" kleinste Größe"_qs)) << window << Size::Smallest;
        }
    }

    void windowIsWhole()
    {
        QFETCH(QString, window);
        QFETCH(Size, size);
        WindowFixture f;
        startWithProfile(f);
        QStringList faults;
        if (window.startsWith(u"Hauptfenster"_qs))
            faults = mainWindowFaults(f, window, size);
        else if (window == u"Fortschritt"_qs)
            faults = progressFaults(f, size);
        else if (window.startsWith(u"Einstellungen"_qs))
            faults = settingsFaults(f, window, size);
        else
            faults = dialogFaults(f, window, size);
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 Mängel, siehe oben"_qs.arg(faults.size())));
    }

private:
    static void startWithProfile(WindowFixture &f)
    {
        for (int i = 0; i < 5; ++i)
            f.tree.writeFile(u"quelle/Brief %1.txt"_qs.arg(i), "text");
        // A destination as long as a stick's: the date check boxes show it whole.
        const QString profile = f.writeProfile(u"Woche.kvx"_qs, f.tree.filePath(u"media/anna/Sicherung"_qs) + u"/"_qs,
                                               {f.tree.filePath(u"quelle"_qs) + u"/"_qs},
                                               "ChkDate=1\nCbxSaveProt=2\nCbxShowProt=1\n");
        f.start({u"/P:"_qs + profile});
    }

    static QStringList mainWindowFaults(WindowFixture &f, const QString &window, Size size)
    {
        if (window.endsWith(u"Protokoll"_qs)) {
            f.action("ActEditExecute")->trigger();
            f.window.setPage(TFrmMain::PageProtokoll);
        } else if (window.endsWith(u"neues Ziel"_qs)) {
            // The date previews grow while the page is shown.
            f.window.setPage(TFrmMain::PageOptions);
            QCoreApplication::processEvents();
            auto *destination = f.child<QLineEdit>("EdtZiel");
            destination->selectAll();
            QTest::keyClicks(destination, u"/media/anna/Sicherungen der ganzen Familie/Wochenende/"_qs);
            // The new minimum travels up through the layouts one posted request at a time.
            for (int pass = 0; pass < 5; ++pass)
                QCoreApplication::processEvents();
        } else {
            f.window.setPage(window.endsWith(u"Verzeichnisse"_qs) ? TFrmMain::PageDirList : TFrmMain::PageOptions);
        }
        return faultsOf(f.window, size);
    }

    static QStringList settingsFaults(WindowFixture &f, const QString &window, Size size)
    {
        TFrmInfo &info = *f.window.infoDialog();
        const QStringList pages{u"Einstellungen Info"_qs, u"Einstellungen Allgemein"_qs, u"Einstellungen Sicherung"_qs};
        info.findChild<QTabWidget *>(u"PageControl"_qs)->setCurrentIndex(int(pages.indexOf(window)));
        info.show();
        const QStringList faults = faultsOf(info, size);
        info.hide();
        return faults;
    }

    static QStringList dialogFaults(WindowFixture &f, const QString &window, Size size)
    {
        std::unique_ptr<QWidget> dialog;
        if (window == u"Eintrag bearbeiten"_qs)
            dialog = std::make_unique<TFrmEdit>(f.messages, f.dialogs, &f.window);
        else if (window == u"Verzeichnisse prüfen"_qs) {
            auto check = std::make_unique<TFrmCheck>(f.messages, f.dialogs, &f.window);
            check->SetPrompt(TFrmCheck::promptFor(EntryCheck::Finding::Duplicate));
            dialog = std::move(check);
        } else if (window == u"Zeitsteuerung"_qs)
            dialog = std::make_unique<TFrmCreateTask>(&f.window);
        else
            dialog = std::make_unique<DlgCopyFoldersToClipboard>(&f.window);
        dialog->show();
        return faultsOf(*dialog, size);
    }

    // The progress window lives only during a run: it is looked at, on the
    // window's thread, at a file update the run shows.
    static QStringList progressFaults(WindowFixture &f, Size size)
    {
        QStringList faults{u"kein Fortschrittsfenster"_qs};
        onEachShownUpdate(f.run, f.window, [&](ProgressModel &) {
            TFrmProgress *progress = f.window.progressWindow();
            if (progress != nullptr && progress->isVisible() && faults == QStringList{u"kein Fortschrittsfenster"_qs})
                faults = faultsOf(*progress, size);
        });
        f.action("ActEditExecute")->trigger();
        return faults;
    }
};

ENVIRONMENT_SCREEN_TEST_MAIN(TestWindowFit)
#include "tst_WindowFit.moc"
