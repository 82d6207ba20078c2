/*
 * A dialog that shows product name, version, homepage, mail address, install folder and build
 * details, and edits the scheduler's delay, touch mode and logging settings. settings() and
 * setSettings() copy a SchedulerSettings value out of and into the controls, and the dialog keeps
 * no copy of its own. Links, the log file and help go through the injected services. Errors are
 * reported through the message service.
 */
#include "TFrmInfo.h"
#include "ui_TFrmInfo.h"

#include "FileDialogService.h"
#include "HelpContext.h"
#include "MessageService.h"
#include "SchedulerIcons.h"
#include "SystemHelpers.h"
#include "tbxGlobals.h"

#include <QFileInfo>
#include <QFontMetrics>

namespace scheduler::tasks::ui {

const QString TFrmInfo::MakerEMail = QStringLiteral("info@tembrix.de");

namespace {

// Pixel width the install path is shortened to.
constexpr int PathLinkWidth = 320;

} // namespace

TFrmInfo::TFrmInfo(const Services &services, QWidget *parent)
    : QDialog(parent), m_services(services), ui(new Ui::TFrmInfo)
{
    ui->setupUi(this);
    // Only a title and a close button, with no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->ImgApp->setPixmap(SchedulerIcons::programIcon().pixmap(64, 64));
    QFont big = ui->LblProductName->font();
    // Twice the form's point size, in bold.
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    ui->LblProductName->setFont(big);
    ui->LblVersion->setText(QStringLiteral("Version %1").arg(shared::GetVersionInfoValue(QStringLiteral("ProductVersion"))));
    ui->LblHomepage->setText(platform::SystemHelpers::makerHomepage());
    ui->LblEMail->setText(MakerEMail);
    const QString folder = shared::withTrailingSlash(m_services.programFolder);
    ui->LblPathInst->setToolTip(folder);
    // The middle of a long path becomes an ellipsis, so its start and its last folder stay
    // visible. The tooltip keeps the full path, and that full path is what a click opens.
    ui->LblPathInst->setText(QFontMetrics(ui->LblPathInst->font()).elidedText(folder, Qt::ElideMiddle, PathLinkWidth));
    ui->LblTechnicalVersions->setText(QStringLiteral(SCHEDULER_COMPILER_TEXT) + QStringLiteral(", Qt ")
                                      + QString::fromLatin1(qVersion()));
    ui->ActSelectLogfile->setIcon(SchedulerIcons::picture(SchedulerIcons::Browse, 16));
    ui->ActShowLogfile->setIcon(SchedulerIcons::picture(SchedulerIcons::ShowLogfile, 16));
    ui->BtnSelectLogfile->setDefaultAction(ui->ActSelectLogfile);
    ui->BtnShowLogfile->setDefaultAction(ui->ActShowLogfile);
    ui->BtnHelp->setIcon(SchedulerIcons::picture(SchedulerIcons::Help, 16));
    ui->BtnHelp->setEnabled(bool(m_services.showHelp));
    platform::widgets::HelpContext::set(this, DialogHelpContext);
    if (m_services.showHelp)
        platform::widgets::HelpContext::bindKey(this, m_services.showHelp);
    // Enter in the path field chooses a file, as the field's default button does.
    connect(ui->EdtLogfilePath, &QLineEdit::returnPressed, ui->ActSelectLogfile, &QAction::trigger);

    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { m_services.showHelp(DialogHelpContext); });
    connect(ui->ActSelectLogfile, &QAction::triggered, this, &TFrmInfo::ActSelectLogfileExecute);
    connect(ui->ActShowLogfile, &QAction::triggered, this, &TFrmInfo::ActShowLogfileExecute);
    connect(ui->LblHomepage, &shared::widgets::TUrlLbl::clicked, this,
            [this] { open(platform::SystemHelpers::makerHomepage()); });
    connect(ui->LblEMail, &shared::widgets::TUrlLbl::clicked, this, [this] { open(mailAddress()); });
    // The tooltip is opened rather than the label text, because the label may be shortened.
    connect(ui->LblPathInst, &shared::widgets::TUrlLbl::clicked, this, [this] { open(ui->LblPathInst->toolTip()); });
}

TFrmInfo::~TFrmInfo() = default;

SchedulerSettings TFrmInfo::settings() const
{
    SchedulerSettings settings;
    settings.EdtDelay = ui->EdtDelay->value();
    // A checked RadTouchMode1 gives 1, and any other state gives 0.
    settings.RadTouchMode = ui->RadTouchMode1->isChecked() ? 1 : 0;
    settings.ChkUseLogfile = ui->ChkUseLogfile->isChecked();
    settings.ChkDebugLog = ui->ChkDebugLog->isChecked();
    settings.EdtLogfilePath = ui->EdtLogfilePath->text();
    return settings;
}

void TFrmInfo::setSettings(const SchedulerSettings &settings)
{
    // Any RadTouchMode other than 1 checks mode 0.
    ui->EdtDelay->setValue(settings.EdtDelay);
    (settings.RadTouchMode == 1 ? ui->RadTouchMode1 : ui->RadTouchMode0)->setChecked(true);
    ui->ChkUseLogfile->setChecked(settings.ChkUseLogfile);
    ui->ChkDebugLog->setChecked(settings.ChkDebugLog);
    ui->EdtLogfilePath->setText(settings.EdtLogfilePath);
}

QString TFrmInfo::mailAddress() const
{
    QString address = QStringLiteral("mailto:%1?subject=%2 %3")
                          .arg(ui->LblEMail->text(), ui->LblProductName->text(),
                               shared::GetVersionInfoValue(QStringLiteral("ProductVersion")));
    // Spaces are not allowed in a mailto URL, so each one becomes %20. A subject of name and
    // version, two words, becomes name%20version.
    return address.replace(QLatin1Char(' '), QStringLiteral("%20"));
}

void TFrmInfo::ActSelectLogfileExecute()
{
    const QString path = m_services.dialogs.getSaveFileName(
        QStringLiteral("Logdatei"), ui->EdtLogfilePath->text(),
        QStringLiteral("Logdatei (*.csv);;Alle Dateien (*)"), QStringLiteral("csv"),
        platform::FileDialogService::Overwrite::DoNotAsk); // the log is appended to, never replaced
    // An empty path means the dialog was cancelled, and the field keeps its value.
    if (!path.isEmpty())
        ui->EdtLogfilePath->setText(path);
}

void TFrmInfo::ActShowLogfileExecute()
{
    const QString path = ui->EdtLogfilePath->text();
    // The two checks report an unset path and a missing file with separate messages before
    // anything is opened.
    if (path.isEmpty()) {
        showError(QStringLiteral("Keine Logdatei eingestellt"), QStringLiteral("Es wurde noch keine Logdatei eingestellt."));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        showError(QStringLiteral("Logdatei nicht vorhanden"),
                  QStringLiteral("Die eingestellte Logdatei ist nicht vorhanden."));
        return;
    }
    // An empty result counts as success, and any other text is shown as the error.
    const QString error = m_services.openExternal(path);
    if (!error.isEmpty())
        showError(QStringLiteral("Fehler beim Öffnen"), error);
}

void TFrmInfo::open(const QString &target)
{
    // The result is dropped, so a failing link shows no message.
    m_services.openExternal(target);
}

void TFrmInfo::showError(const QString &heading, const QString &text)
{
    platform::MessageRequest request;
    request.heading = heading;
    request.text = text;
    request.kind = platform::MessageKind::Error;
    // An error message with an OK button only.
    request.buttons = platform::MessageButton::Ok;
    m_services.messages.show(request);
}

} // namespace scheduler::tasks::ui
