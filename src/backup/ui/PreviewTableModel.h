// The files of a preview as a table: reason, size, path; sortable by each, filterable by reason.
#pragma once

#include "BackupPreview.h"

#include <QAbstractTableModel>

namespace backup::ui {

// The sort role gives each column's own value (the size as a number), so
// that a sort proxy orders sizes by value, not as text.
class PreviewTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColumnReason, ColumnSize, ColumnPath, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;

    explicit PreviewTableModel(std::vector<run::PreviewFile> files, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<run::PreviewFile> m_files;
};

} // namespace backup::ui
