#include "TFrmProgress.h"
#include "ui_TFrmProgress.h"

#include "ProgressModel.h"

#include "AppError.h"
#include "FormPlacementWidgets.h"
#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace backup::ui {

namespace {

// A profile that was never saved has no file name; the window names it as such
// instead of leaving "Profil:" empty.
const QString UnsavedProfileName = QStringLiteral("Unbenannt");

} // namespace

TFrmProgress::TFrmProgress(run::ProgressModel &model, QString settingsFileName, const QWidget *owner)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_model(model),
      m_settingsFileName(std::move(settingsFileName)), ui(new Ui::TFrmProgress)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const shared::TtbxIniFile ini(m_settingsFileName);
    shared::widgets::RestoreFormPlacement(this, ini, owner);
    connect(&m_model, &run::ProgressModel::changed, this, &TFrmProgress::refresh);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TFrmProgress::BtnCancelClick);
    refresh();
}

TFrmProgress::~TFrmProgress()
{
    try {
        shared::TtbxIniFile ini(m_settingsFileName);
        shared::widgets::SaveFormPlacement(this, ini);
    } catch (const shared::AppError &error) {
        // A destructor must not throw; the placement is simply not kept.
        shared::WriteDebugLog(shared::llError, error.message());
    }
}

void TFrmProgress::refresh()
{
    const run::ProgressModel &m = m_model;
    ui->LblAktion->setText(m.LblAktion);
    ui->LblProfilName->setPath(m.LblProfilName.isEmpty() ? UnsavedProfileName : m.LblProfilName);
    ui->LblDestinationPath->setPath(m.LblDestinationPath);
    ui->LblNr->setText(m.LblNr);
    ui->LblSize->setText(m.LblSize);
    ui->LblTime->setText(m.LblTime);
    ui->LblTimeToGo->setText(m.LblTimeToGo);
    ui->LblFileNew->setText(m.LblFileNew);
    ui->LblSizeNew->setText(m.LblSizeNew);
    ui->LblFileUpdated->setText(m.LblFileUpdated);
    ui->LblSizeUpdated->setText(m.LblSizeUpdated);
    ui->LblFile->setPath(m.LblFile);
    ui->LblFileSize->setText(m.LblFileSize);
    ui->LblFileFail->setText(m.LblFileFail);
    // Lines are only ever added during a run.
    for (; m_shownErrors < m.EdtErrors.size(); ++m_shownErrors)
        ui->EdtErrors->appendPlainText(m.EdtErrors.at(m_shownErrors));
    ui->Progress->setMaximum(qMax(1, m.maximum()));
    ui->Progress->setValue(m.position());
}

void TFrmProgress::BtnCancelClick()
{
    m_model.BtnCancelClick();
}

void TFrmProgress::closeEvent(QCloseEvent *event)
{
    // Only the run closes this window; the user cancels with the button.
    event->ignore();
}

void TFrmProgress::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ui->BtnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace backup::ui
