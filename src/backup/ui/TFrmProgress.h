// The progress window of a backup run, bound to its ProgressModel; its cancel button is the only way to stop a run.
#pragma once

#include <QWidget>

#include <memory>

namespace backup::run { class ProgressModel; }

namespace backup::ui {

namespace Ui {
class TFrmProgress;
}

// It cannot be closed or minimised by the user; Escape presses "Abbrechen".
// Its placement is restored from the settings file when it is created (the
// first time centred over `owner`, the main window) and saved there when it is destroyed.
class TFrmProgress final : public QWidget
{
    Q_OBJECT
public:
    // A window of its own, not a child of `owner`: it stays usable while the owner is disabled.
    TFrmProgress(run::ProgressModel &model, QString settingsFileName, const QWidget *owner = nullptr);
    ~TFrmProgress() override;

    // Shows the model's current texts.
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BtnCancelClick();

    run::ProgressModel &m_model;
    QString m_settingsFileName;
    std::unique_ptr<Ui::TFrmProgress> ui;
    qsizetype m_shownErrors = 0;
};

} // namespace backup::ui
