// Saves pictures of the Sarvento windows with a real profile: each page, the progress window, the report, the settings.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "DirListPage.h"
#include "DlgCopyFoldersToClipboard.h"
#include "EntryListView.h"
#include "FileExplorerList.h"
#include "ProgressModel.h"
#include "ProgressSteps.h"
#include "TFrmCheck.h"
#include "TFrmCreateTask.h"
#include "TFrmEdit.h"
#include "TFrmInfo.h"
#include "TFrmPreview.h"
#include "TFrmProgress.h"
#include "UnattendedStart.h"

#include "Clock.h"

#include "ErrorCatchingApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDir>
#include <QTabWidget>
#include <QScreen>
#include <QTextStream>

#include <functional>
#include <memory>

using namespace backup::profile;
using namespace backup::run;
using namespace backup::ui;
using namespace platform;
using namespace shared;
using namespace shared::widgets;

namespace {

// The size asked for, but never more than the screen offers (a small screen, a large scale).
void resizeOnScreen(QWidget &window, const QSize &size)
{
    window.resize(size.boundedTo(window.screen()->availableGeometry().size()));
}

// The widget as it is drawn now, without letting events run first.
bool saveAsShown(QWidget &widget, const QString &folder, const QString &name)
{
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    const bool ok = widget.grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "gespeichert: " : "FEHLER: ") << path << '\n';
    return ok;
}

bool save(QWidget &widget, const QString &folder, const QString &name)
{
    // Layouts settle over several passes of the event loop (a page just
    // switched to, a longer text); the picture shows them settled.
    QTest::qWait(100);
    return saveAsShown(widget, folder, name);
}

// The entry page with a dozen entries and the dialogs of the entry commands.
bool saveEntryPictures(WindowFixture &f, const QString &folder)
{
    const QString anna = f.tree.filePath(QStringLiteral("home/anna"));
    for (const char *name : {"Dokumente/Steuer 2023/Belege.pdf", "Dokumente/Verträge/Miete.pdf", "Musik/a.mp3",
                             "Projekte/sarvento/README.md", "Projekte/website/index.html", "Schreibtisch/notiz.txt",
                             "Videos/urlaub.mp4", "Vorlagen/brief.odt", "adressen.csv", "haushalt.ods",
                             "passwoerter.kdbx", ".bashrc", ".profile"})
        f.tree.writeFile(QStringLiteral("home/anna/") + QLatin1String(name), QByteArray(1000, 'x'));
    const QList<BackupEntry> entries{
        {anna + QStringLiteral("/Dokumente/"), QStringLiteral("*.*"), QStringLiteral("*.tmp;*.bak"), QStringLiteral("Ja"), QStringLiteral("Alle Dokumente")},
        {anna + QStringLiteral("/Dokumente/Steuer 2023/"), QStringLiteral("*.pdf"), QString(), QStringLiteral("Nein"), QStringLiteral("Belege")},
        {anna + QStringLiteral("/Bilder/"), QStringLiteral("*.jpg;*.png"), QString(), QStringLiteral("Ja"), QString()},
        {anna + QStringLiteral("/Musik/"), QStringLiteral("*.mp3"), QString(), QStringLiteral("Ja"), QString()},
        {anna + QStringLiteral("/Projekte/"), QStringLiteral("*.*"), QStringLiteral("*.o"), QStringLiteral("Ja"), QStringLiteral("ohne Build")},
        {anna + QStringLiteral("/Schreibtisch/"), QStringLiteral("*.*"), QString(), QStringLiteral("Nein"), QString()},
        {anna + QStringLiteral("/Videos/"), QStringLiteral("urlaub.mp4"), QString(), QStringLiteral("Nein"), QString()},
        {anna + QStringLiteral("/Vorlagen/"), QStringLiteral("*.odt"), QString(), QStringLiteral("Ja"), QString()},
        {anna + QStringLiteral("/"), QStringLiteral("adressen.csv"), QString(), QStringLiteral("Nein"), QString()},
        {anna + QStringLiteral("/"), QStringLiteral("haushalt.ods"), QString(), QStringLiteral("Nein"), QString()},
        {anna + QStringLiteral("/"), QStringLiteral("passwoerter.kdbx"), QString(), QStringLiteral("Nein"), QStringLiteral("täglich")},
        {QStringLiteral("/etc/"), QStringLiteral("fstab"), QString(), QStringLiteral("Nein"), QStringLiteral("Systemeinstellung")}};
    f.window.setPage(TFrmMain::PageDirList);
    resizeOnScreen(f.window, {1180, 660});
    DirListPage *page = f.window.entryPage();
    page->setEntries(entries);
    page->setSort(0, sdDescending);
    page->listView()->setColumnWidth(0, 250);
    FileExplorerList *shell = page->shellList();
    shell->setFolder(anna);
    QTest::qWaitFor([shell] { return shell->isLoaded(); }, 5000);
    QTest::qWait(200);
    shell->selectRow(3);
    page->listView()->topLevelItem(4)->setSelected(true);
    page->listView()->topLevelItem(5)->setSelected(true);
    bool ok = save(f.window, folder, QStringLiteral("sarvento-eintraege"));

    TFrmEdit edit(f.messages, f.dialogs, &f.window);
    edit.setFields(EntryFields::of(entries.at(4)));
    edit.show();
    ok = save(edit, folder, QStringLiteral("sarvento-eintrag-bearbeiten")) && ok;
    edit.hide();

    TFrmCheck check(f.messages, f.dialogs, &f.window);
    check.SetPrompt(TFrmCheck::promptFor(EntryCheck::Finding::Duplicate));
    check.setFieldText(entries.at(3).Pfad + entries.at(3).Auswahl);
    check.show();
    ok = save(check, folder, QStringLiteral("sarvento-verzeichnisse-pruefen")) && ok;
    check.hide();

    TFrmCreateTask task(&f.window);
    task.show();
    ok = save(task, folder, QStringLiteral("sarvento-zeitsteuerung")) && ok;
    task.hide();

    DlgCopyFoldersToClipboard copy(&f.window);
    copy.show();
    ok = save(copy, folder, QStringLiteral("sarvento-eintraege-kopieren")) && ok;
    copy.hide();
    return ok;
}

// Runs `profile` as an unattended run ("/P:… /S /X") on a desktop does:
// its progress window is a window of its own, without the main window, as
// UnattendedDisplay makes it. `shown` is called on each change of the
// window's texts, `update` at each file update the run shows.
void runUnattended(WindowFixture &f, const Clock &clock, const QString &profile,
                   const std::function<void(TFrmProgress &, ProgressModel &)> &shown,
                   const std::function<void(TFrmProgress &, ProgressModel &)> &update)
{
    BackupRun run{{clock, f.messages, nullptr, f.system, nullptr, f.drive}};
    std::unique_ptr<TFrmProgress> window;
    QObject::connect(&run, &BackupRun::progressStarted, &run, [&](ProgressModel *model, bool visible) {
        window = std::make_unique<TFrmProgress>(*model, f.settingsFile);
        if (visible)
            window->show();
        QObject::connect(model, &ProgressModel::changed, window.get(), [&, model] { shown(*window, *model); });
    });
    QObject::connect(&run, &BackupRun::progressFinished, &run, [&] { window.reset(); });
    onEachShownUpdate(run, run, [&](ProgressModel &model) {
        f.clock.advanceSeconds(1);
        model.TimerTimer();
        update(*window, model);
    });
    UnattendedStart start(run, f.clock, f.messages, f.settingsFile, f.tree.path());
    start.exec({QStringLiteral("/P:") + profile, QStringLiteral("/S"), QStringLiteral("/X")});
}

// The progress window of an unattended run at its 20th file.
bool saveUnattendedPicture(WindowFixture &f, const QString &folder, const QString &source)
{
    const QString profile = f.writeProfile(QStringLiteral("Nachtlauf.kvx"),
                                           f.tree.filePath(QStringLiteral("media/anna/Stick")) + QStringLiteral("/"),
                                           {source});
    bool ok = true;
    int updates = 0;
    runUnattended(f, f.clock, profile, [](TFrmProgress &, ProgressModel &) {}, [&](TFrmProgress &window, ProgressModel &) {
        if (++updates == 20)
            ok = save(window, folder, QStringLiteral("sarvento-fortschritt-unbeaufsichtigt")) && ok;
    });
    if (updates < 20)
        QTextStream(stderr) << "FEHLER: der unbeaufsichtigte Lauf zeigte nur " << updates << " Dateien\n";
    return ok && updates >= 20;
}

// The progress window while the run deletes a destination of 30,000 files
// first: the picture is taken each time the count moves on, the last one
// stays. The count moves on every 250 ms of the real clock.
bool saveDeletionPicture(WindowFixture &f, const QString &folder, const QString &source)
{
    for (int i = 0; i < 30000; ++i)
        f.tree.writeFile(QStringLiteral("media/anna/Alt/Ordner %1/Datei %2.txt").arg(i / 100).arg(i % 100), "x");
    const QString profile = f.writeProfile(QStringLiteral("Aufräumen.kvx"),
                                           f.tree.filePath(QStringLiteral("media/anna/Alt")) + QStringLiteral("/"),
                                           {source}, "ChkDeleteDestination=1\n");
    bool ok = true;
    bool saved = false;
    QString lastCount;
    const SystemClock clock;
    runUnattended(
        f, clock, profile,
        [&](TFrmProgress &window, ProgressModel &model) {
            if (model.LblAktion != ProgressModel::ActionDelete || model.LblNr.isEmpty() || model.LblNr == lastCount)
                return;
            lastCount = model.LblNr;
            saved = true;
            // At once: events let through first could already show the next phase.
            ok = saveAsShown(window, folder, QStringLiteral("sarvento-fortschritt-loeschen")) && ok;
        },
        [](TFrmProgress &, ProgressModel &) {});
    if (!saved)
        QTextStream(stderr) << "FEHLER: keine Anzeige beim Löschen des Zielverzeichnisses\n";
    return ok && saved;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object of the program: it keeps every window inside its screen.
    ErrorCatchingApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Qt's own texts (column captions of the explorer, dialog buttons) in German, as the program loads them.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);

    WindowFixture f;
    f.messages.setUnscriptedAnswer(MessageButton::Ok);
    const QString data = f.tree.filePath(QStringLiteral("home/anna/Dokumente"));
    for (int i = 0; i < 40; ++i)
        f.tree.writeFile(QStringLiteral("home/anna/Dokumente/Briefe/Brief %1 an Müller.txt").arg(i + 1),
                         QByteArray(4096 * (i + 1), 'b'));
    f.tree.writeFile(QStringLiteral("home/anna/Bilder/Urlaub 2024/Strand.jpg"), QByteArray(300000, 'j'));
    const QString pictures = f.tree.filePath(QStringLiteral("home/anna/Bilder"));
    const QString missing = f.tree.filePath(QStringLiteral("mnt/Archiv/Alt"));
    const QString destination = f.tree.filePath(QStringLiteral("media/anna/Sicherung")) + QStringLiteral("/");
    const QString profile = f.writeProfile(
        QStringLiteral("Woche.kvx"), destination, {data + QStringLiteral("/"), pictures + QStringLiteral("/"),
                                                   missing + QStringLiteral("/")},
        "ChkDate=1\nChkIncludeHiddenFiles=1\nCbxSaveProt=2\nCbxShowProt=1\n[Ignore]\n0=*.bak\n1=*.tmp\n"
        "[IgnoreFolders]\n0=.cache\n1=Papierkorb\n");
    // The explorer starts in the home folder: a made-up one, never the machine's own.
    qputenv("HOME", f.tree.makeFolder(QStringLiteral("home/anna")).toLocal8Bit());
    f.start({QStringLiteral("/P:") + profile});
    resizeOnScreen(f.window, {1000, 660});

    bool ok = true;
    const QStringList pages{QStringLiteral("sarvento-main-verzeichnisse"), QStringLiteral("sarvento-main-profileinstellungen"),
                            QStringLiteral("sarvento-main-protokoll-leer")};
    for (int page = 0; page < pages.size(); ++page) {
        f.window.setPage(page);
        ok = save(f.window, folder, pages.at(page)) && ok;
    }

    // The preview before the first run: every file new, one source folder missing.
    const auto previewWindow = onModal<TFrmPreview>([&](TFrmPreview &preview) {
        resizeOnScreen(preview, {900, 560});
        ok = save(preview, folder, QStringLiteral("sarvento-vorschau")) && ok;
        preview.reject();
    });
    f.action("ActPreview")->trigger();

    int updates = 0;
    onEachShownUpdate(f.run, f.window, [&](ProgressModel &model) {
        f.clock.advanceSeconds(1);
        model.TimerTimer();
        if (++updates == 12)
            ok = save(*f.window.progressWindow(), folder, QStringLiteral("sarvento-fortschritt")) && ok;
    });
    f.action("ActEditExecute")->trigger();
    ok = save(f.window, folder, QStringLiteral("sarvento-main-protokoll")) && ok;
    ok = saveUnattendedPicture(f, folder, data + QStringLiteral("/")) && ok;

    TFrmInfo &info = *f.window.infoDialog();
    info.show();
    const QStringList infoPages{QStringLiteral("sarvento-einstellungen-info"), QStringLiteral("sarvento-einstellungen-allgemein"),
                                QStringLiteral("sarvento-einstellungen-sicherung")};
    for (int page = 0; page < infoPages.size(); ++page) {
        info.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(page);
        ok = save(info, folder, infoPages.at(page)) && ok;
    }
    info.hide();
    ok = saveEntryPictures(f, folder) && ok;
    ok = saveDeletionPicture(f, folder, data + QStringLiteral("/")) && ok;
    f.messages.setUnscriptedAnswer(MessageButton::No);
    return ok ? 0 : 1;
}
