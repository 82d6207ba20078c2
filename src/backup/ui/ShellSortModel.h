// Order of the file explorer: the parent-folder item first, then folders, then files, by name.
#pragma once

#include <QSortFilterProxyModel>

class QFileSystemModel;

namespace backup::ui {

class ShellSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ShellSortModel(QFileSystemModel *source, QObject *parent = nullptr);

    // Items can be dragged out as file addresses, only ever to be copied.
    Qt::DropActions supportedDragActions() const override;

    static bool isParentItem(const QModelIndex &index);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QFileSystemModel *m_source;
};

} // namespace backup::ui
