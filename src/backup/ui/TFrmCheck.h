// The correction dialog of the entry check: delete, keep or correct one finding, or end the check.
#pragma once

#include "EntryCheck.h"

#include <QDialog>

#include <memory>

namespace platform { class FileDialogService; class MessageService; }

namespace backup::ui {

namespace Ui {
class TFrmCheck;
}

class TFrmCheck final : public QDialog
{
    Q_OBJECT
public:
    TFrmCheck(platform::MessageService &messages, platform::FileDialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmCheck() override;

    void SetPrompt(const QString &prompt);
    void setFieldText(const QString &text);
    QString fieldText() const;

    // Shows the dialog modally; Esc and closing the window count as Abbrechen.
    profile::EntryCheck::Reply ask();

    // Korrigieren: a text whose folder part does not exist is taken only after "Ja".
    void BtnCorrectClick();

    // The prompts of the two findings.
    static QString promptFor(profile::EntryCheck::Finding finding);

private:
    void finish(profile::EntryCheck::Answer answer);

    std::unique_ptr<Ui::TFrmCheck> ui;
    platform::MessageService &m_messages;
    platform::FileDialogService &m_dialogs;
    profile::EntryCheck::Answer m_answer = profile::EntryCheck::Answer::Cancel;
};

} // namespace backup::ui
