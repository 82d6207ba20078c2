// The preview window: what "Starten" would do now, as a table with a filter by reason, and the start of the real run.
#pragma once

#include "BackupPreview.h"

#include <QDialog>

#include <memory>

class QSortFilterProxyModel;

namespace backup::ui {

class PreviewTableModel;

namespace Ui {
class TFrmPreview;
}

// Accepted ("Sicherung starten"): the caller starts the run. The preview is
// shown as it was made; nothing in the window looks at the disks again.
class TFrmPreview final : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPreview(const run::BackupPreview &preview, QWidget *parent = nullptr);
    ~TFrmPreview() override;

    // Shows only the files of the reason in the combo box ("Alle Gründe": every file).
    void CbxReasonChange();

private:
    void showSummary(const run::BackupPreview &preview);

    std::unique_ptr<Ui::TFrmPreview> ui;
    PreviewTableModel *m_model;
    QSortFilterProxyModel *m_sorted;
};

} // namespace backup::ui
