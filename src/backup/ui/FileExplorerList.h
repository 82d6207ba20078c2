// The file explorer of the entry page (the shell list): one folder's items in large icons, list or details, with the parent item.
#pragma once

#include "ExplorerEntry.h"

#include <QWidget>

class QAbstractItemView;
class QFileSystemModel;
class QItemSelectionModel;
class QListView;
class QModelIndex;
class QStackedWidget;
class QTreeView;

namespace backup::ui {

class ShellSortModel;

// Read-only: no renaming, no drops from outside. Items are dragged out as
// file addresses (text/uri-list). Hidden files are shown. A double-click on a
// folder or the parent item opens it. Dropping entries of the entry list
// here emits entriesDropped().
class FileExplorerList final : public QWidget
{
    Q_OBJECT
public:
    // The view styles by the tag of their command.
    enum ViewStyle { LargeIcons = 0, List = 2, Details = 3 };

    // The drag format of the entry list, the only one this list takes.
    static const QString EntriesMimeType;

    explicit FileExplorerList(QWidget *parent = nullptr);

    // Shows `path`; false (and nothing changes) when it is not a folder that can be read.
    bool setFolder(const QString &path);
    QString folder() const;
    // The parent of the current folder; false at the root.
    bool goUp();

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }

    // The items in the order shown, the parent item first.
    QList<profile::ExplorerEntry::Item> items() const;
    // The selected items in the order shown.
    QList<profile::ExplorerEntry::Item> selectedItems() const;
    bool hasSelection() const;
    // Selects (adding to the selection) the item at `row` of items().
    void selectRow(int row);
    void clearSelection();
    // True once the current folder has been read.
    bool isLoaded() const { return m_loaded; }

    QAbstractItemView *currentView() const;

signals:
    void folderChanged(const QString &path);
    void selectionChanged();
    void entriesDropped();
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupView(QAbstractItemView *view);
    void openIndex(const QModelIndex &index);
    profile::ExplorerEntry::Item itemAt(const QModelIndex &index) const;
    QModelIndex rootIndex() const;

    QFileSystemModel *m_files;
    ShellSortModel *m_sorted;
    QItemSelectionModel *m_selection;
    QStackedWidget *m_stack;
    QListView *m_listView;
    QTreeView *m_detailsView;
    ViewStyle m_style = Details;
    bool m_loaded = false;
};

} // namespace backup::ui
