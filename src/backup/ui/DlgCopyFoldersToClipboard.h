// The task dialog that asks which entries go to the clipboard: all, the selected ones, or none.
#pragma once

#include <QDialog>

namespace backup::ui {

class DlgCopyFoldersToClipboard final : public QDialog
{
    Q_OBJECT
public:
    // The results of the three command links; Esc or closing gives Cancelled.
    static constexpr int AllEntries = 100;
    static constexpr int SelectedEntries = 101;
    static constexpr int Abort = 102;
    static constexpr int Cancelled = 2;

    explicit DlgCopyFoldersToClipboard(QWidget *parent = nullptr);

    // Shows the dialog modally and returns one of the four results.
    int choose();
};

} // namespace backup::ui
