// The entry dialog: path, selection, exclusion, remark and subfolder flag of one entry, with its checks.
#pragma once

#include "EntryFields.h"

#include <QDialog>

#include <memory>

namespace platform { class FileDialogService; class MessageService; }

namespace backup::ui {

namespace Ui {
class TFrmEdit;
}

class TFrmEdit final : public QDialog
{
    Q_OBJECT
public:
    TFrmEdit(platform::MessageService &messages, platform::FileDialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmEdit() override;

    void setFields(const profile::EntryFields &fields);
    profile::EntryFields fields() const;

    // OK: closes only with a path and a selection that a profile can store.
    void BtnOKClick();
    // Puts the folder part into the path and the file name into the selection.
    void ActSplitPathAndFileNameExecute();
    void ActSelectFolderExecute();

private:
    void showError(const QString &heading, const QString &text);

    std::unique_ptr<Ui::TFrmEdit> ui;
    platform::MessageService &m_messages;
    platform::FileDialogService &m_dialogs;
};

} // namespace backup::ui
