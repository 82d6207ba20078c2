/*
 * Builds the entry page: a file explorer with its folder box, and an entry list whose rows mirror
 * m_entries in sorted order. Each change to the entries goes through resort(), which reorders
 * m_entries and maps old row numbers to new ones, and then show(), which hands the entries, the
 * selection and the focus row to the view and emits stateChanged(). bind() has to run before any
 * command, because showError() and the edit dialog dereference the services it stores. The "Pfad"
 * column is widened to fill the viewport, and a flag keeps that resize from being taken for the
 * user's own.
 */
#include "DirListPage.h"
#include "ui_DirListPage.h"

#include "EntryListView.h"
#include "FileExplorerList.h"
#include "TFrmEdit.h"

#include "MessageService.h"
#include "OkMessage.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>

namespace backup::ui {

namespace {

// The folders offered in the explorer's folder box below the current folder's own chain.
QList<QPair<QString, QString>> places()
{
    // Home folder and file system root come first; the mount points found below follow them.
    QList<QPair<QString, QString>> list{{QStringLiteral("Persönlicher Ordner"), QDir::homePath()},
                                        {QStringLiteral("Dateisystem"), QStringLiteral("/")}};
    // An unset USER gives an empty name, so the bases become "/media/" and "/run/media/"
    // themselves and their subfolders are listed.
    const QString user = qEnvironmentVariable("USER");
    for (const QString &base : {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user,
                                QStringLiteral("/mnt")}) {
        // A base folder that does not exist lists no entries, so it adds nothing.
        for (const QFileInfo &mount : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            list.append({mount.fileName(), mount.absoluteFilePath()});
    }
    return list;
}

} // namespace

DirListPage::DirListPage(QWidget *parent) : QWidget(parent), ui(new Ui::DirListPage)
{
    ui->setupUi(this);
    // setLeftWidth() passes whether the page is visible, and showEvent() calls apply(), so a width
    // set before the page shows is applied once it does.
    m_paneSize = std::make_unique<PendingSplitterSize>(ui->SplDirList, 0);
    // Explorer and entry list both give and take when the window changes
    // width, so neither is squeezed to a sliver while the other keeps all.
    ui->SplDirList->setStretchFactor(0, 1);
    ui->SplDirList->setStretchFactor(1, 1);
    ui->ListView->header()->setSectionsClickable(true);
    ui->ListView->header()->setStretchLastSection(false);
    // The designer's starting width of "Pfad" is its least width until the user resizes that
    // column.
    m_pathWidth = ui->ListView->header()->sectionSize(0);
    // Viewport resizes reach eventFilter(), so "Pfad" follows the list's width.
    ui->ListView->viewport()->installEventFilter(this);
    connect(ui->ListView->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // resizeSection() in fitPathColumn() emits sectionResized again; without the flag that
        // width would replace the user's and the fit would run recursively.
        if (m_fittingPath)
            return;
        if (column == 0)
            m_pathWidth = width;
        // A resized other column changes the room left for "Pfad", so it is fitted again.
        fitPathColumn();
    });
    ui->TbrShell->setFloatable(false);
    ui->TbrShell->setMovable(false);
    ui->TbrEntries->setFloatable(false);
    ui->TbrEntries->setMovable(false);

    connect(ui->ListView->header(), &QHeaderView::sectionClicked, this, &DirListPage::ListViewColumnClick);
    connect(ui->ListView, &QTreeWidget::itemSelectionChanged, this, &DirListPage::stateChanged);
    connect(ui->ListView, &EntryListView::urlsDropped, this, &DirListPage::addDroppedUrls);
    connect(ui->ShellList, &FileExplorerList::selectionChanged, this, &DirListPage::stateChanged);
    // The path label and the folder box follow every folder the explorer shows.
    connect(ui->ShellList, &FileExplorerList::folderChanged, this, [this](const QString &path) {
        ui->LblPath->setPath(path);
        updateShellFolderBox(path);
    });
    // Each item's data is the full folder path stored by updateShellFolderBox().
    connect(ui->CbxShell, &QComboBox::activated, this, [this](int index) {
        setShellFolder(ui->CbxShell->itemData(index).toString());
    });
}

DirListPage::~DirListPage() = default;

void DirListPage::bind(platform::MessageService &messages, platform::FileDialogService &dialogs, const Actions &actions)
{
    m_messages = &messages;
    m_dialogs = &dialogs;

    ui->TbrShell->addAction(actions.goUp);
    ui->TbrShell->addSeparator();
    // The group is exclusive, so exactly one of the three view actions stays checked.
    auto *views = new QActionGroup(this);
    const QList<QPair<QAction *, FileExplorerList::ViewStyle>> styles{
        {actions.largeIcons, FileExplorerList::LargeIcons}, {actions.list, FileExplorerList::List}, {actions.details, FileExplorerList::Details}};
    for (const auto &[action, style] : styles) {
        action->setCheckable(true);
        views->addAction(action);
        ui->TbrShell->addAction(action);
        // The structured binding is copied through an init-capture, which also compiles before
        // C++20.
        connect(action, &QAction::triggered, this, [this, style = style] { ui->ShellList->setViewStyle(style); });
    }
    // setChecked() does not emit triggered, so this only marks the button and leaves the
    // explorer's view style as it is.
    actions.details->setChecked(true);
    connect(actions.goUp, &QAction::triggered, this, [this] { ui->ShellList->goUp(); });

    ui->BtnAddFolder->setDefaultAction(actions.addFolder);
    ui->BtnAddFile->setDefaultAction(actions.addFile);
    ui->BtnAddFileType->setDefaultAction(actions.addFileType);
    ui->BtnFindItem->setDefaultAction(actions.find);

    for (QAction *action : {actions.insert, actions.remove, actions.edit, actions.duplicate})
        ui->TbrEntries->addAction(action);
    ui->TbrEntries->addSeparator();
    for (QAction *action : {actions.check, actions.copy, actions.paste})
        ui->TbrEntries->addAction(action);

    ui->ListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    ui->ListView->addActions(
        {actions.insert, actions.remove, actions.duplicate, actions.edit, actions.find, separator, actions.check});
    // The double click edits only while the action is enabled; with the action as context object
    // the connection ends when the action is destroyed.
    connect(ui->ListView, &QTreeWidget::itemDoubleClicked, actions.edit, [edit = actions.edit] {
        if (edit->isEnabled())
            edit->trigger();
    });
    // Entries dragged onto the explorer are removed, after the question of Eintrag entfernen.
    connect(ui->ShellList, &FileExplorerList::entriesDropped, actions.remove, &QAction::trigger, Qt::QueuedConnection);
}

void DirListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The pending pane width is applied on each show, after the base class has handled the event.
    m_paneSize->apply();
}

bool DirListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListView->viewport() && event->type() == QEvent::Resize)
        fitPathColumn();
    // The base result is returned, so the resize still reaches the viewport.
    return QWidget::eventFilter(watched, event);
}

// "Pfad" takes the width the other columns leave; the width the user gave it is its least.
void DirListPage::fitPathColumn()
{
    QHeaderView *header = ui->ListView->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column)
        others += header->sectionSize(column);
    // Example: viewport 800, other columns 300, user width 350 gives 500; with a 600 viewport
    // max(350, 300) keeps 350, and the columns then exceed the viewport.
    const int width = qMax(m_pathWidth, ui->ListView->viewport()->width() - others);
    // An unchanged width is not set again, so no sectionResized is emitted.
    if (header->sectionSize(0) == width)
        return;
    m_fittingPath = true;
    header->resizeSection(0, width);
    m_fittingPath = false;
}

// ---- entries and order ------------------------------------------------------

void DirListPage::show(const QList<int> &selected, int current)
{
    ui->ListView->showEntries(m_entries, selected, current);
    emit stateChanged();
}

QList<int> DirListPage::resort(QList<int> rows)
{
    // order holds, for each new position, the old index of the entry that goes there.
    const QList<int> order = profile::EntrySort::sortedOrder(m_entries, m_sortColumn, m_sortDirection);
    QList<profile::BackupEntry> sorted;
    QList<int> newPosition(order.size());
    for (int position = 0; position < order.size(); ++position) {
        sorted.append(m_entries.at(order.at(position)));
        // The inverse permutation: order [2,0,1] gives newPosition [1,2,0], so old row 0 becomes
        // row 1.
        newPosition[order.at(position)] = position;
    }
    m_entries = sorted;
    for (int &row : rows)
        row = row >= 0 && row < newPosition.size() ? newPosition.at(row) : -1;
    return rows;
}

void DirListPage::setEntries(const QList<profile::BackupEntry> &entries)
{
    m_entries = entries;
    // The mapped rows are not needed; the new list starts with nothing selected.
    resort({});
    show({}, -1);
}

void DirListPage::replaceEntries(const QList<profile::BackupEntry> &entries, bool sortAgain)
{
    m_entries = entries;
    // Without resorting, the entries are shown in the order the caller gives.
    if (sortAgain)
        resort({});
    show({}, -1);
}

void DirListPage::appendEntries(const QList<profile::BackupEntry> &entries)
{
    QList<int> rows = selectedRows();
    // The focus row rides at the end of the list so resort() maps it with the selection;
    // takeLast() then takes it back off.
    rows.append(ui->ListView->currentRow());
    m_entries += entries;
    rows = resort(rows);
    const int current = rows.takeLast();
    show(rows, current);
}

QList<int> DirListPage::selectedRows() const
{
    return ui->ListView->selectedRows();
}

bool DirListPage::hasSelection() const
{
    return !selectedRows().isEmpty();
}

bool DirListPage::shellHasSelection() const
{
    return ui->ShellList->hasSelection();
}

void DirListPage::setSort(int column, profile::TSortDirection direction)
{
    // Column clamped to the sort columns; any direction but sdDescending becomes sdAscending.
    m_sortColumn = qBound(0, column, profile::EntrySort::ColumnCount - 1);
    m_sortDirection = direction == profile::sdDescending ? profile::sdDescending : profile::sdAscending;
    QList<int> rows = selectedRows();
    rows.append(ui->ListView->currentRow());
    rows = resort(rows);
    const int current = rows.takeLast();
    show(rows, current);
    UpdateSortIndicator();
}

void DirListPage::ListViewColumnClick(int column)
{
    // A click on the sort column turns the direction round; another column keeps the direction.
    if (column == m_sortColumn)
        setSort(column, m_sortDirection == profile::sdAscending ? profile::sdDescending : profile::sdAscending);
    else
        setSort(column, m_sortDirection);
}

void DirListPage::UpdateSortIndicator()
{
    // The arrow points up while the list runs from A to Z (sdDescending).
    // Qt draws its ascending marker as a down arrow and its descending marker
    // as an up arrow, so sdDescending takes Qt's descending marker.
    QHeaderView *header = ui->ListView->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn,
                             m_sortDirection == profile::sdDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- explorer ---------------------------------------------------------------

QString DirListPage::shellFolder() const
{
    return ui->ShellList->folder();
}

bool DirListPage::setShellFolder(const QString &path)
{
    // On failure the error message is shown and false returned.
    if (ui->ShellList->setFolder(path))
        return true;
    showError(QStringLiteral("Verzeichnis nicht lesbar"),
              QStringLiteral("Das Verzeichnis \"%1\" ist nicht vorhanden oder kann nicht gelesen werden.").arg(path));
    return false;
}

void DirListPage::updateShellFolderBox(const QString &path)
{
    // The blocker keeps the refill from emitting the box's change signals.
    const QSignalBlocker block(ui->CbxShell);
    ui->CbxShell->clear();
    // The chain from the root down to the folder shown.
    QStringList chain;
    // Climbs with cdUp() until it fails at the root; prepending puts the root first, e.g.
    // "/home/a" gives "/", "/home", "/home/a".
    for (QDir dir(path);; ) {
        chain.prepend(dir.absolutePath());
        if (!dir.cdUp())
            break;
    }
    for (const QString &folder : std::as_const(chain)) {
        // The root has an empty file name, so it is shown as "/".
        const QString name = folder == QStringLiteral("/") ? folder : QFileInfo(folder).fileName();
        ui->CbxShell->addItem(style()->standardIcon(QStyle::SP_DirIcon), name, folder);
        ui->CbxShell->setItemData(ui->CbxShell->count() - 1, folder, Qt::ToolTipRole);
    }
    // The last chain item is the folder shown; it becomes current after the places are added below
    // the separator.
    const int current = ui->CbxShell->count() - 1;
    ui->CbxShell->insertSeparator(ui->CbxShell->count());
    for (const auto &[caption, folder] : places())
        ui->CbxShell->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), caption, folder);
    ui->CbxShell->setCurrentIndex(current);
}

int DirListPage::leftWidth() const
{
    return m_paneSize->size();
}

void DirListPage::setLeftWidth(int width)
{
    m_paneSize->set(width, isVisible());
}

int DirListPage::columnWidth(int column) const
{
    // For "Pfad" the user's width is returned, not the fitted one, so a stored width does not grow
    // with the window.
    return column == 0 ? m_pathWidth : ui->ListView->columnWidth(column);
}

void DirListPage::setColumnWidth(int column, int width)
{
    ui->ListView->setColumnWidth(column, width);
}

FileExplorerList *DirListPage::shellList() const
{
    return ui->ShellList;
}

EntryListView *DirListPage::listView() const
{
    return ui->ListView;
}

void DirListPage::showError(const QString &heading, const QString &text)
{
    showOkMessage(*m_messages, platform::MessageKind::Error, heading, text);
}

// ---- commands ---------------------------------------------------------------

void DirListPage::createAndComplete(const profile::BackupEntry &entry)
{
    m_entries.append(entry);
    int row = int(m_entries.size()) - 1;
    // Setting a path re-sorts; an empty path stays where it was put.
    if (!entry.Pfad.isEmpty())
        row = resort({row}).first();
    show({row}, row);
    // With byUser false, cancelling the dialog removes this new entry again.
    ActEditItemExecute(false);
}

void DirListPage::ActInsertExecute()
{
    // The empty path keeps the new entry at the end rather than sorting it in.
    createAndComplete(profile::BackupEntry{QString(), QStringLiteral("*.*"), QString(), QStringLiteral("Ja"), QString()});
}

void DirListPage::ActDuplicateExecute()
{
    const QList<int> rows = selectedRows();
    // Only the first selected entry is duplicated.
    if (!rows.isEmpty())
        createAndComplete(m_entries.at(rows.first()));
}

void DirListPage::ActEditItemExecute(bool byUser)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    TFrmEdit dialog(*m_messages, *m_dialogs, window());
    dialog.setFields(profile::EntryFields::of(m_entries.at(row)));
    if (dialog.exec() == QDialog::Accepted) {
        const profile::BackupEntry entry = dialog.fields().toEntry();
        const bool pathChanged = entry.Pfad != m_entries.at(row).Pfad;
        m_entries[row] = entry;
        QList<int> keep = selectedRows();
        keep.append(ui->ListView->currentRow());
        // Only a changed path re-sorts; otherwise every row keeps its place.
        if (pathChanged)
            keep = resort(keep);
        const int current = keep.takeLast();
        show(keep, current);
        emit modified();
    } else if (!byUser) {
        // The row is the new entry createAndComplete() selected alone; it goes, and nothing stays
        // selected.
        m_entries.removeAt(row);
        show({}, -1);
    }
    // Also emitted when the user cancels an edit, after which nothing changed.
    emit stateChanged();
}

void DirListPage::ActDeleteExecute()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    platform::MessageRequest request;
    request.heading = QStringLiteral("Einträge löschen?");
    request.text = QStringLiteral("Sollen alle markierten Einträge gelöscht werden?");
    request.kind = platform::MessageKind::Confirmation;
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    if (m_messages->show(request) != platform::MessageButton::Yes)
        return;
    // Walking ascending rows backwards, each removal leaves the lower rows still to remove at
    // their indices.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_entries.removeAt(*it);
    // Example: rows 2 and 3 of 5 removed leaves 3 entries, next = min(2, 2) = 2, the entry that
    // followed them; with all removed, next is -1 and nothing is selected.
    const int next = qMin(rows.first(), int(m_entries.size()) - 1);
    show(next >= 0 ? QList<int>{next} : QList<int>{}, next);
    emit modified();
}

void DirListPage::ActFindItemExecute()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const profile::BackupEntry entry = m_entries.at(rows.first());
    // A search still waiting for an earlier folder is dropped, so only the latest find selects
    // anything.
    disconnect(m_pendingFind);
    if (!setShellFolder(entry.Pfad))
        return;
    // A folder already read is searched at once.
    if (ui->ShellList->isLoaded()) {
        selectFoundItem(entry.Auswahl);
        return;
    }
    // The folder is read in the background; search once it is there.
    m_pendingFind = connect(ui->ShellList, &FileExplorerList::loaded, this, [this, selection = entry.Auswahl] {
        disconnect(m_pendingFind);
        selectFoundItem(selection);
    });
}

void DirListPage::selectFoundItem(const QString &selection)
{
    const QList<profile::ExplorerEntry::Item> items = ui->ShellList->items();
    // The parent item is not searched; the search does not wrap.
    const int first = !items.isEmpty() && items.first().displayedName == QStringLiteral("..") ? 1 : 0;
    for (int row = first; row < items.size(); ++row) {
        // Case-insensitive prefix match in the explorer's order; an empty selection matches the
        // first item searched.
        if (items.at(row).displayedName.startsWith(selection, Qt::CaseInsensitive)) {
            ui->ShellList->selectRow(row);
            return;
        }
    }
}

void DirListPage::ActAddFolderExecute(profile::ExplorerEntry::AddKind kind)
{
    addEntries(ui->ShellList->selectedItems(), kind);
}

void DirListPage::addDroppedUrls(const QList<QUrl> &urls)
{
    QList<profile::ExplorerEntry::Item> items;
    for (const QUrl &url : urls) {
        // Dropped URLs that are not local files are skipped.
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // cleanPath() removes doubled separators and "." or ".." parts from the absolute path.
        items.append({QDir::cleanPath(info.absoluteFilePath()), info.isDir(), info.fileName()});
    }
    // Drops always add with the File kind.
    addEntries(items, profile::ExplorerEntry::AddKind::File);
}

void DirListPage::addEntries(const QList<profile::ExplorerEntry::Item> &items, profile::ExplorerEntry::AddKind kind)
{
    // Emitted first, even when no item yields an entry.
    emit modified();
    QList<int> rows = selectedRows();
    int current = ui->ListView->currentRow();
    QStringList refused;
    for (const profile::ExplorerEntry::Item &item : items) {
        // Items for which entryFor() gives no entry are skipped without a message.
        const std::optional<profile::BackupEntry> entry = profile::ExplorerEntry::entryFor(kind, item, shellFolder());
        if (!entry)
            continue;
        if (entry->containsFieldSeparator()) {
            refused.append(item.path);
            continue;
        }
        m_entries.append(*entry);
        // Selected together with what was selected before; the last one added gets the focus mark.
        current = int(m_entries.size()) - 1;
        rows.append(current);
    }
    // With nothing added, the earlier focus row is kept; otherwise the last entry added gets it.
    rows.append(current);
    rows = resort(rows);
    current = rows.takeLast();
    show(rows, current);
    if (!refused.isEmpty()) {
        // The refused paths are listed one per line, joined with "\r".
        showError(QStringLiteral("Ungültiges Zeichen"),
                  QStringLiteral("Folgende Pfade enthalten das Zeichen \"|\", das im Sicherungsprofil die Spalten "
                                 "trennt, und wurden nicht übernommen:\r\r")
                      + refused.join(QLatin1Char('\r')));
    }
}

} // namespace backup::ui
