// The entry page: the file explorer, the add buttons, and the sorted entry list with its editing commands.
#pragma once

#include "EntrySort.h"
#include "ExplorerEntry.h"
#include "PendingSplitterSize.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class QAction;
namespace platform { class FileDialogService; class MessageService; }

namespace backup::ui {

class EntryListView;
class FileExplorerList;

namespace Ui {
class DirListPage;
}

// Holds the profile's entries in the order shown. Every path set to a new
// text re-sorts the list by the sort column; the selection and the focus
// mark follow their entries. Changes a person makes emit modified().
class DirListPage final : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *insert, *remove, *edit, *duplicate, *find;
        QAction *addFolder, *addFile, *addFileType;
        QAction *goUp, *largeIcons, *list, *details;
        QAction *check, *copy, *paste;
    };

    explicit DirListPage(QWidget *parent = nullptr);
    ~DirListPage() override;

    void bind(platform::MessageService &messages, platform::FileDialogService &dialogs, const Actions &actions);

    // Shows `entries`, sorted, nothing selected.
    void setEntries(const QList<profile::BackupEntry> &entries);
    const QList<profile::BackupEntry> &entries() const { return m_entries; }
    // The check's result: the entries replaced, sorted again when a path changed.
    void replaceEntries(const QList<profile::BackupEntry> &entries, bool resort);
    // Appended, then sorted; not selected.
    void appendEntries(const QList<profile::BackupEntry> &entries);
    QList<int> selectedRows() const;
    bool hasSelection() const;
    bool shellHasSelection() const;

    int sortColumn() const { return m_sortColumn; }
    profile::TSortDirection sortDirection() const { return m_sortDirection; }
    // Sorts once with these values and shows the arrow.
    void setSort(int column, profile::TSortDirection direction);

    QString shellFolder() const;
    bool setShellFolder(const QString &path);

    int leftWidth() const;
    void setLeftWidth(int width);
    // The width of a column of the entry list as the user set it; "Pfad"
    // shows wider where the list has room to spare.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    FileExplorerList *shellList() const;
    EntryListView *listView() const;

    // The commands of the entry list.
    void ActInsertExecute();
    void ActDuplicateExecute();
    void ActDeleteExecute();
    // `byUser`: edit the first selected entry; otherwise complete the new,
    // selected entry, which goes again when the dialog is cancelled.
    void ActEditItemExecute(bool byUser = true);
    void ActFindItemExecute();
    void ActAddFolderExecute(profile::ExplorerEntry::AddKind kind);
    void ListViewColumnClick(int column);
    // Folders and files dropped from the explorer or a file manager: added as Datei hinzufügen does.
    void addDroppedUrls(const QList<QUrl> &urls);

signals:
    void modified();
    // The selection of the entry list or of the explorer, or the number of entries, changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addEntries(const QList<profile::ExplorerEntry::Item> &items, profile::ExplorerEntry::AddKind kind);
    // Inserts a new entry, selected alone and focused, and completes it in the dialog.
    void createAndComplete(const profile::BackupEntry &entry);
    void show(const QList<int> &selected, int current);
    // Sorts m_entries; returns the new positions of the given ones.
    QList<int> resort(QList<int> rows);
    void UpdateSortIndicator();
    void updateShellFolderBox(const QString &path);
    void selectFoundItem(const QString &selection);
    void showError(const QString &heading, const QString &text);
    void fitPathColumn();

    std::unique_ptr<Ui::DirListPage> ui;
    std::unique_ptr<PendingSplitterSize> m_paneSize;
    int m_pathWidth = 0;
    bool m_fittingPath = false;
    platform::MessageService *m_messages = nullptr;
    platform::FileDialogService *m_dialogs = nullptr;
    QList<profile::BackupEntry> m_entries;
    int m_sortColumn = 0;
    profile::TSortDirection m_sortDirection = profile::sdAscending;
    QMetaObject::Connection m_pendingFind;
};

} // namespace backup::ui
