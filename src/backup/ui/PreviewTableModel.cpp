/*
 * A read-only table model over preview files it takes by move, one row per file, with reason text,
 * size and path as columns. Display text and sort values come from the same switch; only the size
 * column differs between them.
 */
#include "PreviewTableModel.h"

#include "RunFormat.h"

namespace backup::ui {

PreviewTableModel::PreviewTableModel(std::vector<run::PreviewFile> files, QObject *parent)
    : QAbstractTableModel(parent), m_files(std::move(files))
{
}

int PreviewTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent would be a child level, which has no rows.
    return parent.isValid() ? 0 : int(m_files.size());
}

int PreviewTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_files.size()))
        return {};
    const run::PreviewFile &file = m_files[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == ColumnSize)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    switch (index.column()) {
    case ColumnReason:
        return run::BackupPreview::reasonText(file.reason);
    case ColumnSize:
        // The sort role gets the raw number, so 900 sorts before 1200, whereas the formatted texts
        // would compare the other way round.
        return role == SortRole ? QVariant(file.size) : QVariant(run::FormatThousands(file.size));
    case ColumnPath:
        return file.path;
    }
    return {};
}

QVariant PreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnReason:
        return QStringLiteral("Grund");
    case ColumnSize:
        return QStringLiteral("Größe (Bytes)");
    case ColumnPath:
        return QStringLiteral("Datei");
    }
    return {};
}

} // namespace backup::ui
