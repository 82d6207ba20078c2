#include "ProfileOptionsPage.h"
#include "ui_ProfileOptionsPage.h"

#include "BackupProfile.h"
#include "Clock.h"
#include "DestinationPath.h"
#include "LocaleFormat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <vector>

namespace {

const QStringList ReportChoices{QStringLiteral("Nie"), QStringLiteral("Immer"), QStringLiteral("Nur bei Fehlern")};

} // namespace

ProfileOptionsPage::ProfileOptionsPage(QWidget *parent) : QWidget(parent), ui(new Ui::ProfileOptionsPage)
{
    ui->setupUi(this);
    m_paneSize = std::make_unique<PendingSplitterSize>(ui->SplOptions, 0);
    ui->PnlOptions->installEventFilter(this);
    for (QComboBox *box : {ui->CbxShowProt, ui->CbxSaveProt, ui->CbxOpenProt})
        box->addItems(ReportChoices);
    // Only digits can be typed; Backspace and editing keys still work.
    ui->EdtLastXDays->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->EdtLastXDays));
    const QString dateFormat = LocaleFormat::user().shortDateFormat();
    ui->EdtFromDate->setDisplayFormat(dateFormat);
    ui->EdtToDate->setDisplayFormat(dateFormat);
    ui->SplOptions->setStretchFactor(0, 0);
    ui->SplOptions->setStretchFactor(1, 1);
    connectChanges();
}

ProfileOptionsPage::~ProfileOptionsPage() = default;

void ProfileOptionsPage::connectChanges()
{
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, &ProfileOptionsPage::changed);
    for (QRadioButton *button : {ui->RadProtDstPath, ui->RadProtUserPath})
        connect(button, &QRadioButton::toggled, this, &ProfileOptionsPage::changed);
    for (QComboBox *box : {ui->CbxShowProt, ui->CbxSaveProt, ui->CbxOpenProt})
        connect(box, &QComboBox::currentIndexChanged, this, &ProfileOptionsPage::changed);
    connect(ui->CbxProtPath, &QComboBox::editTextChanged, this, &ProfileOptionsPage::changed);
    for (QLineEdit *edit : {ui->EdtZiel, ui->EdtLastXDays})
        connect(edit, &QLineEdit::textChanged, this, &ProfileOptionsPage::changed);
    for (QDateEdit *edit : {ui->EdtFromDate, ui->EdtToDate})
        connect(edit, &QDateEdit::dateChanged, this, &ProfileOptionsPage::changed);
    for (QPlainTextEdit *memo : {ui->EdtIgnore, ui->EdtIgnoreFolders})
        connect(memo, &QPlainTextEdit::textChanged, this, &ProfileOptionsPage::changed);
}

void ProfileOptionsPage::addIgnoredFileNames(const QStringList &names)
{
    QStringList lines = memoLines(ui->EdtIgnore->toPlainText());
    const int before = int(lines.size());
    for (const QString &name : names) {
        if (!lines.contains(name, Qt::CaseInsensitive))
            lines.append(name);
    }
    if (lines.size() != before)
        ui->EdtIgnore->setPlainText(lines.join(QLatin1Char('\n')));
}

void ProfileOptionsPage::addIgnoredFolder(const QString &folder)
{
    QStringList lines = memoLines(ui->EdtIgnoreFolders->toPlainText());
    lines.append(folder);
    ui->EdtIgnoreFolders->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList ProfileOptionsPage::memoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void ProfileOptionsPage::showProfile(const BackupProfile &p)
{
    // Every control, also the ones a QSignalBlocker on this page would miss.
    std::vector<QSignalBlocker> blockers;
    for (QWidget *child : findChildren<QWidget *>())
        blockers.emplace_back(child);

    ui->EdtZiel->setText(p.destination);
    ui->ChkDate->setChecked(p.appendDate);
    ui->ChkDateTime->setChecked(p.appendDateTime);
    ui->ChkDeleteDestination->setChecked(p.deleteInDestination);
    ui->ChkCopyFullPathName->setChecked(p.copyFullPath);
    ui->ChkVerifyCopies->setChecked(p.verifyCopies);
    ui->ChkIncludeSysFiles->setChecked(p.includeSystemFiles);
    ui->ChkIncludeHiddenFiles->setChecked(p.includeHiddenFiles);
    ui->ChkArchiveOnly->setChecked(p.archiveOnly);
    ui->ChkResetArchive->setChecked(p.resetArchive);
    ui->ChkFromDate->setChecked(p.fromDateOn);
    ui->EdtFromDate->setDate(p.fromDate);
    ui->ChkToDate->setChecked(p.toDateOn);
    ui->EdtToDate->setDate(p.toDate);
    ui->ChkLastXDays->setChecked(p.lastDaysOn);
    ui->EdtLastXDays->setText(p.lastDaysText);
    ui->ChkCreateEmptyDirs->setChecked(p.createEmptyFolders);
    ui->ChkProtForCopiedFiles->setChecked(p.reportCopiedFiles);
    ui->CbxShowProt->setCurrentIndex(int(p.showReport));
    ui->CbxSaveProt->setCurrentIndex(int(p.saveReport));
    ui->CbxOpenProt->setCurrentIndex(int(p.openReport));
    // A group of radio buttons cannot show "both off" once one was on.
    ui->RadProtDstPath->setAutoExclusive(false);
    ui->RadProtUserPath->setAutoExclusive(false);
    ui->RadProtDstPath->setChecked(p.reportInDestination);
    ui->RadProtUserPath->setChecked(p.reportInUserFolder);
    ui->RadProtDstPath->setAutoExclusive(true);
    ui->RadProtUserPath->setAutoExclusive(true);
    ui->CbxProtPath->setEditText(p.reportFolder);
    ui->ChkShutdown->setChecked(p.shutdownAfterRun);
    ui->EdtIgnore->setPlainText(p.ignoredFileMasks.join(QLatin1Char('\n')));
    ui->EdtIgnoreFolders->setPlainText(p.ignoredFolders.join(QLatin1Char('\n')));
    showStatistics(p.lastRunText, p.runCount);
}

void ProfileOptionsPage::showStatistics(const QString &lastDate, const QString &count)
{
    ui->LblLastDate->setText(lastDate);
    ui->LblCount->setText(count);
}

void ProfileOptionsPage::readProfile(BackupProfile &p) const
{
    p.destination = ui->EdtZiel->text();
    p.appendDate = ui->ChkDate->isChecked();
    p.appendDateTime = ui->ChkDateTime->isChecked();
    p.deleteInDestination = ui->ChkDeleteDestination->isChecked();
    p.copyFullPath = ui->ChkCopyFullPathName->isChecked();
    p.verifyCopies = ui->ChkVerifyCopies->isChecked();
    p.includeSystemFiles = ui->ChkIncludeSysFiles->isChecked();
    p.includeHiddenFiles = ui->ChkIncludeHiddenFiles->isChecked();
    p.archiveOnly = ui->ChkArchiveOnly->isChecked();
    p.resetArchive = ui->ChkResetArchive->isChecked();
    p.fromDateOn = ui->ChkFromDate->isChecked();
    p.fromDate = ui->EdtFromDate->date();
    p.toDateOn = ui->ChkToDate->isChecked();
    p.toDate = ui->EdtToDate->date();
    p.lastDaysOn = ui->ChkLastXDays->isChecked();
    p.lastDaysText = ui->EdtLastXDays->text();
    p.createEmptyFolders = ui->ChkCreateEmptyDirs->isChecked();
    p.reportCopiedFiles = ui->ChkProtForCopiedFiles->isChecked();
    p.showReport = ReportChoice(ui->CbxShowProt->currentIndex());
    p.saveReport = ReportChoice(ui->CbxSaveProt->currentIndex());
    p.openReport = ReportChoice(ui->CbxOpenProt->currentIndex());
    p.reportInDestination = ui->RadProtDstPath->isChecked();
    p.reportInUserFolder = ui->RadProtUserPath->isChecked();
    p.reportFolder = ui->CbxProtPath->currentText();
    p.shutdownAfterRun = ui->ChkShutdown->isChecked();
    p.ignoredFileMasks = memoLines(ui->EdtIgnore->toPlainText());
    p.ignoredFolders = memoLines(ui->EdtIgnoreFolders->toPlainText());
}

void ProfileOptionsPage::updateDependentControls(const Clock &clock)
{
    // The rules between the options are the profile's; this page only shows them.
    BackupProfile shown;
    readProfile(shown);
    const BackupProfile::DateFilterRule dates = shown.dateFilterRule();
    ui->ChkFromDate->setEnabled(dates.rangeAllowed);
    ui->ChkToDate->setEnabled(dates.rangeAllowed);
    ui->ChkLastXDays->setEnabled(dates.lastDaysAllowed);
    ui->EdtLastXDays->setEnabled(dates.lastDaysAllowed && shown.lastDaysOn);
    ui->EdtFromDate->setEnabled(shown.fromDateOn);
    ui->EdtToDate->setEnabled(shown.toDateOn);

    const BackupProfile::SuffixRule suffix = shown.suffixRule();
    ui->ChkDate->setEnabled(suffix.dateAllowed);
    ui->ChkDateTime->setEnabled(suffix.dateTimeAllowed);
    const QString destination = ui->EdtZiel->text();
    const QString withDate = BuildDestinationPath(destination, true, false, clock);
    const QString withDateTime = BuildDestinationPath(destination, false, true, clock);
    // "&&" shows as one ampersand; an ampersand of the path must not become a mnemonic.
    ui->ChkDate->setText(QStringLiteral("Um Datum ergänzen (") + QString(withDate).replace(QLatin1Char('&'), QStringLiteral("&&"))
                         + QStringLiteral(")"));
    ui->ChkDate->setToolTip(withDate);
    ui->ChkDateTime->setText(QStringLiteral("Um Datum && Uhrzeit ergänzen (")
                             + QString(withDateTime).replace(QLatin1Char('&'), QStringLiteral("&&")) + QStringLiteral(")"));
    ui->ChkDateTime->setToolTip(withDateTime);

    // Where the report file goes matters only when one is written.
    const bool saving = ui->CbxSaveProt->currentIndex() != 0;
    ui->RadProtDstPath->setEnabled(saving);
    ui->RadProtUserPath->setEnabled(saving);
    ui->CbxProtPath->setEnabled(saving && ui->RadProtUserPath->isChecked());
}

void ProfileOptionsPage::bindActions(QAction *selectDestinationFolder, QAction *openProtFolder,
                                     QAction *addFilesToIgnore, QAction *addFoldersToIgnore)
{
    ui->BtnSelectDestinationFolder->setDefaultAction(selectDestinationFolder);
    ui->BtnOpenProtFolder->setDefaultAction(openProtFolder);
    ui->BtnAddFilesToIgnore->setDefaultAction(addFilesToIgnore);
    ui->BtnAddFoldersToIgnore->setDefaultAction(addFoldersToIgnore);
}

QString ProfileOptionsPage::destination() const
{
    return ui->EdtZiel->text();
}

void ProfileOptionsPage::setDestination(const QString &folder)
{
    ui->EdtZiel->setText(folder);
}

QString ProfileOptionsPage::protPath() const
{
    return ui->CbxProtPath->currentText();
}

int ProfileOptionsPage::leftWidth() const
{
    return m_paneSize->size();
}

void ProfileOptionsPage::setLeftWidth(int width)
{
    m_paneSize->set(width, isVisible());
}

bool ProfileOptionsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The page's minimum grows with a longer date preview. The scroll area
    // does not hear of that by itself; asked to lay out again once the
    // page's layout has, it gives the page that width and scrolls instead of cutting.
    if (watched == ui->PnlOptions && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(ui->ScrOptions, new QEvent(QEvent::LayoutRequest));
    return QWidget::eventFilter(watched, event);
}

void ProfileOptionsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The splitter has its real size only now.
    m_paneSize->apply();
}
