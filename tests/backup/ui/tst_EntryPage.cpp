// The entry page driven through its widgets: explorer, add commands and drops, entry dialog, sort, find, delete.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "DirListPage.h"
#include "EntryListView.h"
#include "FileExplorerList.h"
#include "PathLabel.h"
#include "ProfileOptionsPage.h"
#include "TFrmEdit.h"
#include "TtbxIniFile.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

using namespace backup::profile;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// Path plus selection of each entry, in list order, so comparisons also check the sort.
QStringList paths(const QList<BackupEntry> &entries)
{
    QStringList list;
    for (const BackupEntry &entry : entries)
        list << entry.Pfad + entry.Auswahl;
    return list;
}

// Sends a drag of `data` onto `target` and drops it; returns whether the drop was accepted.
bool dropOnto(QWidget *target, QMimeData *data)
{
    // Every event goes to the centre of the widget, as one pointer position of a single drag.
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter means a real drag would get no drop on this widget, so the drop is not sent.
    if (!enter.isAccepted())
        return false;
    // A move event comes between enter and drop, as in a real drag.
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The result is the widget's acceptance of the drop itself, not of the enter.
    return drop.isAccepted();
}

} // namespace

class TestEntryPage final : public QObject
{
    Q_OBJECT

private:
    // A window whose explorer shows <tree>/home/anna with two folders and three files.
    struct Page
    {
        // The fixture is built first, so the tree exists when the constructor writes the files
        // into it.
        WindowFixture f;
        DirListPage *page = nullptr;
        FileExplorerList *shell = nullptr;
        EntryListView *list = nullptr;
        QString anna;

        // The files are written before start, so the window opens on a filled folder; ".versteckt"
        // checks hidden files.
        Page()
        {
            f.tree.writeFile(u"home/anna/Briefe/brief 1.txt"_qs, "1");
            f.tree.writeFile(u"home/anna/Briefe/brief 2.doc"_qs, "2");
            f.tree.writeFile(u"home/anna/Bilder/urlaub.jpg"_qs, "j");
            f.tree.writeFile(u"home/anna/a.txt"_qs, "a");
            f.tree.writeFile(u"home/anna/b.tar.gz"_qs, "b");
            f.tree.writeFile(u"home/anna/.versteckt"_qs, "v");
            anna = f.tree.filePath(u"home/anna"_qs);
            f.start();
            page = f.window.entryPage();
            shell = f.child<FileExplorerList>("ShellList");
            list = f.child<EntryListView>("ListView");
        }
        bool showFolder(const QString &path)
        {
            // setFolder returning false means the folder cannot be shown, and no wait is made.
            if (!shell->setFolder(path))
                return false;
            // Listing the folder finishes later; isLoaded is polled for up to 5 seconds.
            return QTest::qWaitFor([this] { return shell->isLoaded(); }, 5000);
        }
        // Linear search by displayed name; -1 when no row has it.
        int rowOf(const QString &name) const
        {
            const QList<ExplorerEntry::Item> items = shell->items();
            for (int row = 0; row < items.size(); ++row) {
                if (items.at(row).displayedName == name)
                    return row;
            }
            return -1;
        }
        void selectInShell(const QStringList &names)
        {
            // Cleared first, so only the named rows end up selected.
            shell->clearSelection();
            for (const QString &name : names)
                shell->selectRow(rowOf(name));
        }
        // selectedRows are indexes into entries(), so each is looked up there.
        QStringList selectedPaths() const
        {
            QStringList selected;
            for (int row : page->selectedRows())
                selected << page->entries().at(row).Pfad + page->entries().at(row).Auswahl;
            return selected;
        }
    };

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sarvento")); }

    void explorerShowsFolderParentItemAndHiddenFiles()
    {
        Page p;
        QVERIFY(p.showFolder(p.anna));
        QCOMPARE(p.f.child<PathLabel>("LblPath")->path(), p.anna);
        const QList<ExplorerEntry::Item> items = p.shell->items();
        // The first row is "..", whose path is the parent folder.
        QCOMPARE(items.first().displayedName, u".."_qs);
        QCOMPARE(items.first().path, p.f.tree.filePath(u"home"_qs));
        // The hidden file is listed, at a row after "..".
        QVERIFY(p.rowOf(u".versteckt"_qs) > 0);
        // Folders before files.
        QVERIFY(p.rowOf(u"Briefe"_qs) < p.rowOf(u"a.txt"_qs));

        // Aufwärts and the views.
        p.f.action("ActGoUp")->trigger();
        QCOMPARE(p.shell->folder(), p.f.tree.filePath(u"home"_qs));
        QCOMPARE(p.f.child<PathLabel>("LblPath")->path(), p.f.tree.filePath(u"home"_qs));
        // Details is the start view, and its action is checked to match.
        QCOMPARE(p.shell->viewStyle(), FileExplorerList::Details);
        QVERIFY(p.f.action("ActDisplayDetails")->isChecked());
        p.f.action("ActDisplayLargeIcons")->trigger();
        QCOMPARE(p.shell->viewStyle(), FileExplorerList::LargeIcons);
        QCOMPARE(p.shell->currentView()->objectName(), u"ShellListIcons"_qs);
        p.f.action("ActDisplayListe")->trigger();
        QCOMPARE(p.shell->viewStyle(), FileExplorerList::List);
        // A double-click (activation) on a folder opens it.
        QVERIFY(p.showFolder(p.anna));
        QAbstractItemView *view = p.shell->currentView();
        // Emitting activated stands for the double-click of a real user.
        emit view->activated(view->model()->index(p.rowOf(u"Briefe"_qs), 0, view->rootIndex()));
        QCOMPARE(p.shell->folder(), p.anna + u"/Briefe"_qs);
        // A folder that cannot be shown is reported.
        p.f.messages.setNextAnswer(MessageButton::Ok);
        // A missing folder makes setShellFolder return false and shows an error box.
        QVERIFY(!p.page->setShellFolder(p.anna + u"/fehlt"_qs));
        QCOMPARE(p.f.messages.last().heading, u"Verzeichnis nicht lesbar"_qs);
    }

    // The "Typ" column shows its texts in full ("Verzeichnis", not "Verzeichni"),
    // also the long ones such as a compressed archive's.
    void explorerTypeColumnShowsItsTextsInFull()
    {
        Page p;
        QVERIFY(p.showFolder(p.anna));
        auto *details = p.f.child<QTreeView>("ShellListDetails");
        constexpr int typeColumn = 2;
        // Six rows: "..", Briefe, Bilder, a.txt, b.tar.gz and .versteckt.
        QVERIFY(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 6; }, 5000));
        // Queued events run before the widths are measured.
        QCoreApplication::processEvents();
        const QFontMetrics metrics = details->fontMetrics();
        int widest = 0;
        for (int row = 0; row < 6; ++row) {
            const QModelIndex index = details->model()->index(row, typeColumn, details->rootIndex());
            const QString type = index.data().toString();
            QVERIFY2(!type.isEmpty(), qPrintable(QString::number(row)));
            widest = qMax(widest, metrics.horizontalAdvance(type));
            // For every row the column is at least as wide as the view's size hint for that cell.
            QVERIFY2(details->columnWidth(typeColumn) >= details->sizeHintForIndex(index).width(), qPrintable(type));
        }
        // Strictly wider than the widest type text, so none of them is cut.
        QVERIFY(details->columnWidth(typeColumn) > widest);
    }

    void addCommandsFromExplorer()
    {
        Page p;
        QVERIFY(p.showFolder(p.anna));
        // With nothing selected in the explorer, adding a file is disabled.
        QVERIFY(!p.f.action("ActAddFile")->isEnabled());
        p.selectInShell({u"Bilder"_qs});
        QVERIFY(p.f.action("ActAddFolder")->isEnabled());
        p.f.child<QToolButton>("BtnAddFolder")->click();
        // A folder becomes its path with a trailing slash and the selection *.*.
        QCOMPARE(paths(p.page->entries()), QStringList{p.anna + u"/Bilder/*.*"_qs});
        QVERIFY(p.f.window.isModified());

        // Three files with Datei hinzufügen: each its own name, all selected with the one before.
        p.selectInShell({u"a.txt"_qs, u"b.tar.gz"_qs, u".versteckt"_qs});
        // The three files add three entries, 1 + 3 = 4; each splits into folder path and file
        // name.
        p.f.action("ActAddFile")->trigger();
        QCOMPARE(p.page->entries().size(), 4);
        // The new entries are selected along with the one added before, all four.
        QCOMPARE(p.selectedPaths().size(), 4);
        for (const BackupEntry &entry : p.page->entries())
            QCOMPARE(entry.Untervz, u"Ja"_qs);
        QVERIFY(p.selectedPaths().contains(p.anna + u"/b.tar.gz"_qs));

        p.selectInShell({u"b.tar.gz"_qs, u"Briefe"_qs});
        p.f.action("ActAddFileType")->trigger();
        // Only the last extension counts: "b.tar.gz" gives "*.gz".
        QVERIFY(paths(p.page->entries()).contains(p.anna + u"/*.gz"_qs));
        // A folder item with Dateityp gives the folder shown, not the item.
        QCOMPARE(paths(p.page->entries()).count(p.anna + u"/*.*"_qs), 1);
    }

    void dropsFromExplorerAndFileManager()
    {
        Page p;
        QVERIFY(p.showFolder(p.anna));
        // The explorer's own drag data, as its view would start the drag.
        QAbstractItemView *view = p.shell->currentView();
        const QModelIndexList dragged{view->model()->index(p.rowOf(u"Briefe"_qs), 0, view->rootIndex()),
                                      view->model()->index(p.rowOf(u"a.txt"_qs), 0, view->rootIndex())};
        // The model allocates the drag data; unique_ptr frees it when the test ends.
        std::unique_ptr<QMimeData> data(view->model()->mimeData(dragged));
        QVERIFY(dropOnto(p.list->viewport(), data.get()));
        // Start order Z to A, letters compared without case: ".../Briefe/" after ".../a.txt".
        QCOMPARE(paths(p.page->entries()), (QStringList{p.anna + u"/Briefe/*.*"_qs, p.anna + u"/a.txt"_qs}));

        // A file manager's drop of a folder and a file.
        QMimeData fromFileManager;
        fromFileManager.setUrls({QUrl::fromLocalFile(p.anna + u"/Bilder"_qs),
                                 QUrl::fromLocalFile(p.anna + u"/Briefe/brief 2.doc"_qs),
                                 QUrl(u"https://example.org/x"_qs)});
        // The web URL is skipped; the folder and the file are added, 2 + 2 = 4.
        QVERIFY(dropOnto(p.list->viewport(), &fromFileManager));
        QCOMPARE(p.page->entries().size(), 4);
        QVERIFY(paths(p.page->entries()).contains(p.anna + u"/Briefe/brief 2.doc"_qs));

        // Plain text is refused; the explorer takes nothing but entries.
        QMimeData text;
        text.setText(u"/etc"_qs);
        // Plain text is refused already at the enter event.
        QVERIFY(!dropOnto(p.list->viewport(), &text));
        // File manager URLs dropped on the explorer are refused as well.
        QVERIFY(!dropOnto(p.shell->currentView()->viewport(), &fromFileManager));

        // Entries dragged onto the explorer are removed after the question.
        p.list->clearSelection();
        p.list->topLevelItem(0)->setSelected(true);
        // Drag data for the list's row 0, as the list's own drag would carry.
        std::unique_ptr<QMimeData> rows(p.list->model()->mimeData({p.list->model()->index(0, 0)}));
        // Yes answers the "Einträge löschen?" question the drop raises.
        p.f.messages.setNextAnswer(MessageButton::Yes);
        QVERIFY(dropOnto(p.shell->currentView()->viewport(), rows.get()));
        // The removal can take effect after the drop returns, so the count is polled.
        QTRY_COMPARE(p.page->entries().size(), 3);
        QCOMPARE(p.f.messages.last().heading, u"Einträge löschen?"_qs);
    }

    void insertSplitAndChecksOfTheDialog()
    {
        Page p;
        const QString file = p.anna + u"/Briefe/brief 1.txt"_qs;
        // The handler first checks the dialog's start values: selection *.* and subfolders ticked.
        const auto editDialog = onModal<TFrmEdit>([&](TFrmEdit &dialog) {
            QCOMPARE(dialog.windowTitle(), u"Eintrag bearbeiten/hinzufügen"_qs);
            QCOMPARE(dialog.findChild<QLineEdit *>(u"EdtAuswahl"_qs)->text(), u"*.*"_qs);
            QVERIFY(dialog.findChild<QCheckBox *>(u"ChkIncludeSubdirs"_qs)->isChecked());
            // A folder cannot be split: an error, fields unchanged.
            dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(p.anna + u"/Briefe"_qs);
            p.f.messages.setNextAnswer(MessageButton::Ok);
            dialog.findChild<QToolButton *>(u"BtnSplitPathAndFileName"_qs)->click();
            // The split needs a file; a folder path gives an error box and leaves both fields
            // unchanged.
            QCOMPARE(p.f.messages.last().heading, u"Pfad und Dateiname nicht ermittelbar"_qs);
            QCOMPARE(dialog.findChild<QLineEdit *>(u"EdtAuswahl"_qs)->text(), u"*.*"_qs);
            dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(file);
            dialog.findChild<QToolButton *>(u"BtnSplitPathAndFileName"_qs)->click();
            // A file path splits at its last slash: the folder with a trailing slash into the
            // path, the name into the selection.
            QCOMPARE(dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->text(), p.anna + u"/Briefe/"_qs);
            QCOMPARE(dialog.findChild<QLineEdit *>(u"EdtAuswahl"_qs)->text(), u"brief 1.txt"_qs);
            // An empty selection keeps the dialog open.
            dialog.findChild<QLineEdit *>(u"EdtAuswahl"_qs)->clear();
            p.f.messages.setNextAnswer(MessageButton::Ok);
            dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click();
            QCOMPARE(p.f.messages.last().heading, u"Eingabe unvollständig"_qs);
            // OK with an empty selection shows an error box and keeps the dialog open.
            QVERIFY(dialog.isVisible());
            dialog.findChild<QLineEdit *>(u"EdtAuswahl"_qs)->setText(u"brief 1.txt"_qs);
            // The remark "a|b" is stored as "a b": "|" is the field separator of the profile's
            // entry lines.
            dialog.findChild<QLineEdit *>(u"EdtBemerk"_qs)->setText(u"a|b"_qs);
            // The unticked box gives Untervz "Nein".
            dialog.findChild<QCheckBox *>(u"ChkIncludeSubdirs"_qs)->setChecked(false);
            dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click();
        });
        p.f.action("ActInsert")->trigger();
        QCOMPARE(p.page->entries(), (QList<BackupEntry>{{p.anna + u"/Briefe/"_qs, u"brief 1.txt"_qs, QString(),
                                                         u"Nein"_qs, u"a b"_qs}}));
        QVERIFY(p.f.window.isModified());
        // The inserted entry becomes the only selected one.
        QCOMPARE(p.selectedPaths(), QStringList{file});

        // Inserting and cancelling leaves the entries as they were, nothing selected.
        const auto editDialog2 = onModal<TFrmEdit>([](TFrmEdit &dialog) { dialog.reject(); });
        p.f.action("ActInsert")->trigger();
        QVERIFY(editDialog2.waitShown());
        QCOMPARE(p.page->entries().size(), 1);
        QVERIFY(p.page->selectedRows().isEmpty());
        // With nothing selected, editing is disabled.
        QVERIFY(!p.f.action("ActEditItem")->isEnabled());
    }

    void duplicateAndEdit()
    {
        Page p;
        const QString profile = p.f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs, {u"/b/"_qs, u"/a/"_qs, u"/c/"_qs});
        p.f.dialogs.setNextResult(profile);
        p.f.action("ActFileLoad")->trigger();
        // Z to A the rows are /c/, /b/, /a/; row 1 is /b/, the one the dialog is checked for.
        p.list->topLevelItem(1)->setSelected(true);
        const QList<BackupEntry> before = p.page->entries();

        // A cancelled duplicate is removed again.
        const auto editDialog = onModal<TFrmEdit>([](TFrmEdit &dialog) { dialog.reject(); });
        p.f.action("ActDuplicate")->trigger();
        QVERIFY(editDialog.waitShown());
        // Cancelling removes the duplicate again, so the list equals the copy taken before.
        QCOMPARE(p.page->entries(), before);

        // A duplicate given another path is sorted in (start order: Z to A).
        p.list->topLevelItem(1)->setSelected(true);
        const auto editDialog2 = onModal<TFrmEdit>([](TFrmEdit &dialog) {
            QCOMPARE(dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->text(), u"/b/"_qs);
            // "/d" gets a trailing slash and sorts first Z to A.
            dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(u"/d"_qs);
            dialog.accept();
        });
        p.f.action("ActDuplicate")->trigger();
        QCOMPARE(paths(p.page->entries()), (QStringList{u"/d/*.*"_qs, u"/c/*.*"_qs, u"/b/*.*"_qs, u"/a/*.*"_qs}));
        QCOMPARE(p.selectedPaths(), QStringList{u"/d/*.*"_qs});

        // Editing, cancelled: nothing changes; confirmed with a new path: re-sorted, still selected.
        p.f.window.findChild<QAction *>(u"ActFileSave"_qs)->setEnabled(false);
        const auto editDialog3 = onModal<TFrmEdit>([](TFrmEdit &dialog) {
            dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(u"/0/"_qs);
            dialog.reject();
        });
        p.f.action("ActEditItem")->trigger();
        QVERIFY(editDialog3.waitShown());
        // The cancelled edit leaves /d/ at the top.
        QCOMPARE(p.page->entries().first().Pfad, u"/d/"_qs);
        const auto editDialog4 = onModal<TFrmEdit>([](TFrmEdit &dialog) {
            // "/0" becomes "/0/", which sorts last Z to A, below every letter.
            dialog.findChild<QLineEdit *>(u"EdtPfad"_qs)->setText(u"/0"_qs);
            dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click();
        });
        // The list's double-click edits too.
        emit p.list->itemDoubleClicked(p.list->topLevelItem(0), 0);
        QCOMPARE(paths(p.page->entries()).last(), u"/0/*.*"_qs);
        QCOMPARE(p.selectedPaths(), QStringList{u"/0/*.*"_qs});
    }

    void sortByHeaderAndRemembered()
    {
        Page p;
        const QString profile = p.f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs,
                                                 {u"/b/"_qs, u"/Ä/"_qs, u"/a/"_qs, u"/_x/"_qs, u"/Z/"_qs});
        p.f.dialogs.setNextResult(profile);
        p.f.action("ActFileLoad")->trigger();
        // Start values: column 0, sdAscending, Z to A with the down arrow (Qt's ascending marker).
        QCOMPARE(paths(p.page->entries()),
                 (QStringList{u"/Ä/*.*"_qs, u"/_x/*.*"_qs, u"/Z/*.*"_qs, u"/b/*.*"_qs, u"/a/*.*"_qs}));
        QHeaderView *header = p.list->header();
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // A click on the sorted column reverses the order: "/a/" first, indicator descending.
        emit header->sectionClicked(0);
        QCOMPARE(paths(p.page->entries()).first(), u"/a/*.*"_qs);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(p.page->sortDirection(), sdDescending);
        // Another column keeps the direction.
        emit header->sectionClicked(4);
        QCOMPARE(p.page->sortColumn(), 4);
        QCOMPARE(p.page->sortDirection(), sdDescending);
        QCOMPARE(header->sortIndicatorSection(), 4);

        // Closing the window writes the sort to the settings file: column 4 and direction 1 for
        // sdDescending.
        QVERIFY(p.f.window.close());
        const TtbxIniFile ini(p.f.settingsFile);
        QCOMPARE(ini.ReadInteger(u"ListView"_qs, u"SortColumnIndex"_qs, -1), 4);
        QCOMPARE(ini.ReadInteger(u"ListView"_qs, u"SortDirection"_qs, -1), 1);
    }

    void deleteSelectsTheNextEntry()
    {
        Page p;
        const QString profile = p.f.writeProfile(u"Woche.kvx"_qs, u"/ziel/"_qs,
                                                 {u"/1/"_qs, u"/2/"_qs, u"/3/"_qs, u"/4/"_qs, u"/5/"_qs});
        p.f.dialogs.setNextResult(profile);
        p.f.action("ActFileLoad")->trigger();
        // Z to A: 5 4 3 2 1; the last two are 2 and 1.
        p.list->topLevelItem(3)->setSelected(true);
        p.list->topLevelItem(4)->setSelected(true);
        // "No" keeps all five entries and leaves the window unmodified.
        p.f.messages.setNextAnswer(MessageButton::No);
        p.f.action("ActDelete")->trigger();
        QCOMPARE(p.page->entries().size(), 5);
        QVERIFY(!p.f.window.isModified());

        p.f.messages.setNextAnswer(MessageButton::Yes);
        p.f.action("ActDelete")->trigger();
        QCOMPARE(p.f.messages.last().text, u"Sollen alle markierten Einträge gelöscht werden?"_qs);
        QCOMPARE(paths(p.page->entries()), (QStringList{u"/5/*.*"_qs, u"/4/*.*"_qs, u"/3/*.*"_qs}));
        // The deleted rows were the last, so the last remaining entry, /3/, gets selected.
        QCOMPARE(p.selectedPaths(), QStringList{u"/3/*.*"_qs});
        QVERIFY(p.f.window.isModified());

        // Deleting every entry leaves no selection and disables the check and execute commands.
        p.list->selectAll();
        p.f.messages.setNextAnswer(MessageButton::Yes);
        p.f.action("ActDelete")->trigger();
        QVERIFY(p.page->entries().isEmpty());
        QVERIFY(p.page->selectedRows().isEmpty());
        QVERIFY(!p.f.action("ActCheck")->isEnabled());
        QVERIFY(!p.f.action("ActEditExecute")->isEnabled());
    }

    void findShowsTheEntryInTheExplorer()
    {
        Page p;
        QVERIFY(p.showFolder(p.anna));
        // Z to A "Briefe" comes before "Bilder", so row 0 is the Briefe entry.
        p.page->appendEntries({BackupEntry{p.anna + u"/Briefe/"_qs, u"BRIEF 2"_qs, {}, u"Ja"_qs, {}},
                               BackupEntry{p.anna + u"/Bilder/"_qs, u"*.*"_qs, {}, u"Ja"_qs, {}}});
        // Z to A: Briefe before Bilder.
        p.list->topLevelItem(0)->setSelected(true);
        p.f.action("ActFindItem")->trigger();
        // The explorer loads the folder later, so the selection is polled.
        QTRY_COMPARE(p.shell->selectedItems().size(), 1);
        QCOMPARE(p.shell->folder(), p.anna + u"/Briefe"_qs);
        // The selection "BRIEF 2" leads to "brief 2.doc", the only item selected.
        QCOMPARE(p.shell->selectedItems().first().displayedName, u"brief 2.doc"_qs);

        // A mask finds nothing, but the folder is shown.
        p.list->clearSelection();
        p.list->topLevelItem(1)->setSelected(true);
        p.f.action("ActFindItem")->trigger();
        QTRY_COMPARE(p.shell->folder(), p.anna + u"/Bilder"_qs);
        QTRY_VERIFY(p.shell->isLoaded());
        // The *.* selection of the Bilder entry selects no item, but the folder is still opened.
        QVERIFY(p.shell->selectedItems().isEmpty());
    }

    void exclusionListsAddCommands()
    {
        Page p;
        auto *files = p.f.child<QPlainTextEdit>("EdtIgnore");
        auto *folders = p.f.child<QPlainTextEdit>("EdtIgnoreFolders");
        files->setPlainText(u"*.bak"_qs);
        p.f.dialogs.setNextResult(p.anna + u"/a.txt\n"_qs + p.anna + u"/Briefe/A.TXT\n"_qs + p.anna + u"/b.tar.gz"_qs);
        p.f.action("ActAddFilesToIgnore")->trigger();
        QCOMPARE(p.f.dialogs.calls().last().title, u"Dateien hinzufügen"_qs);
        // Only file names are added, without folder; "A.TXT" is left out next to the "a.txt"
        // already there, and "*.bak" stays.
        QCOMPARE(files->toPlainText(), u"*.bak\na.txt\nb.tar.gz"_qs);

        p.f.dialogs.setNextResult(p.anna + u"/Bilder/"_qs);
        p.f.action("ActAddFoldersToIgnore")->trigger();
        p.f.dialogs.setNextResult(p.anna + u"/Bilder"_qs);
        p.f.action("ActAddFoldersToIgnore")->trigger();
        // The trailing slash is dropped, and the same folder chosen twice is added twice.
        QCOMPARE(folders->toPlainText(), p.anna + u"/Bilder\n"_qs + p.anna + u"/Bilder"_qs);
        // The folder browser starts where it was left.
        QCOMPARE(p.f.dialogs.calls().last().folder, p.anna + u"/Bilder/"_qs);
        QVERIFY(p.f.window.isModified());
    }
};

QTEST_MAIN(TestEntryPage)
#include "tst_EntryPage.moc"
