// The entry list: five columns, several rows selectable, rows dragged to the explorer, folders dropped in.
#pragma once

#include "BackupEntry.h"

#include <QList>
#include <QTreeWidget>
#include <QUrl>

namespace backup::ui {

// Shows entries in the given order (the owner sorts them). Drops of file
// addresses (from the explorer or a file manager) emit urlsDropped(); its own
// rows dragged away carry FileExplorerList::EntriesMimeType.
class EntryListView final : public QTreeWidget
{
    Q_OBJECT
public:
    explicit EntryListView(QWidget *parent = nullptr);

    // Rebuilds the rows; `selected` rows (positions in `entries`) are selected,
    // `current` gets the focus mark (-1: none).
    void showEntries(const QList<profile::BackupEntry> &entries, const QList<int> &selected, int current);
    // Selected positions, ascending.
    QList<int> selectedRows() const;
    int currentRow() const;

signals:
    void urlsDropped(const QList<QUrl> &urls);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
};

} // namespace backup::ui
