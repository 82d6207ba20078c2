/*
 * Binds each control of the settings page to one member of a BackupProfile through tables of
 * member pointers built in the constructor. connectChanges turns each control's change signal into
 * an edit of the bound document followed by changed(). showProfile writes a profile back into the
 * controls with every signal blocked, so loading does not count as an edit.
 * updateDependentControls reads the document's profile to enable controls and to caption the
 * date-suffix boxes, and the left width of the options splitter goes through a PendingSplitterSize
 * that is applied on show.
 */
#include "ProfileOptionsPage.h"
#include "ui_ProfileOptionsPage.h"

#include "BackupProfile.h"
#include "Clock.h"
#include "DestinationPath.h"
#include "LocaleFormat.h"
#include "ProfileDocument.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <vector>

namespace backup::ui {

namespace {

// The position of each entry is its value: connectChanges casts a combo index to ReportChoice and
// showProfile casts back, so this order must match that enumeration.
const QStringList ReportChoices{QStringLiteral("Nie"), QStringLiteral("Immer"), QStringLiteral("Nur bei Fehlern")};

} // namespace

ProfileOptionsPage::ProfileOptionsPage(QWidget *parent) : QWidget(parent), ui(new Ui::ProfileOptionsPage)
{
    ui->setupUi(this);
    // Pane 0 is the left pane, whose width leftWidth and setLeftWidth read and set.
    m_paneSize = std::make_unique<PendingSplitterSize>(ui->SplOptions, 0);
    // The inner panel's layout requests are watched and passed on; see eventFilter.
    ui->PnlOptions->installEventFilter(this);
    // All three report boxes offer the same choices in the same order.
    for (QComboBox *box : {ui->CbxShowProt, ui->CbxSaveProt, ui->CbxOpenProt})
        box->addItems(ReportChoices);
    // Only digits can be typed; Backspace and editing keys still work.
    ui->EdtLastXDays->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->EdtLastXDays));
    // Both date fields show dates in the user's short locale format.
    const QString dateFormat = shared::LocaleFormat::user().shortDateFormat();
    ui->EdtFromDate->setDisplayFormat(dateFormat);
    ui->EdtToDate->setDisplayFormat(dateFormat);
    // When the page grows, the right pane takes all the extra space and the left pane keeps its
    // width.
    ui->SplOptions->setStretchFactor(0, 0);
    ui->SplOptions->setStretchFactor(1, 1);

    // connectChanges and showProfile both walk these tables, so adding a pair here covers both
    // directions, control to profile and profile to control.
    m_checkBoxes = {
        {ui->ChkDate, &profile::BackupProfile::appendDate},
        {ui->ChkDateTime, &profile::BackupProfile::appendDateTime},
        {ui->ChkDeleteDestination, &profile::BackupProfile::deleteInDestination},
        {ui->ChkCopyFullPathName, &profile::BackupProfile::copyFullPath},
        {ui->ChkVerifyCopies, &profile::BackupProfile::verifyCopies},
        {ui->ChkIncludeSysFiles, &profile::BackupProfile::includeSystemFiles},
        {ui->ChkIncludeHiddenFiles, &profile::BackupProfile::includeHiddenFiles},
        {ui->ChkArchiveOnly, &profile::BackupProfile::archiveOnly},
        {ui->ChkResetArchive, &profile::BackupProfile::resetArchive},
        {ui->ChkFromDate, &profile::BackupProfile::fromDateOn},
        {ui->ChkToDate, &profile::BackupProfile::toDateOn},
        {ui->ChkLastXDays, &profile::BackupProfile::lastDaysOn},
        {ui->ChkCreateEmptyDirs, &profile::BackupProfile::createEmptyFolders},
        {ui->ChkProtForCopiedFiles, &profile::BackupProfile::reportCopiedFiles},
        {ui->ChkShutdown, &profile::BackupProfile::shutdownAfterRun},
    };
    m_lineEdits = {{ui->EdtZiel, &profile::BackupProfile::destination}, {ui->EdtLastXDays, &profile::BackupProfile::lastDaysText}};
    m_dateEdits = {{ui->EdtFromDate, &profile::BackupProfile::fromDate}, {ui->EdtToDate, &profile::BackupProfile::toDate}};
    m_reportChoices = {{ui->CbxShowProt, &profile::BackupProfile::showReport},
                       {ui->CbxSaveProt, &profile::BackupProfile::saveReport},
                       {ui->CbxOpenProt, &profile::BackupProfile::openReport}};
    m_memos = {{ui->EdtIgnore, &profile::BackupProfile::ignoredFileMasks},
               {ui->EdtIgnoreFolders, &profile::BackupProfile::ignoredFolders}};
    // This runs only after every table is filled, because each loop copies its pairs into the
    // connected lambdas.
    connectChanges();
}

ProfileOptionsPage::~ProfileOptionsPage() = default;

void ProfileOptionsPage::bind(profile::ProfileDocument &document)
{
    // Only a pointer is kept, so the document must stay alive for as long as the controls can
    // change.
    m_document = &document;
}

void ProfileOptionsPage::edit(const std::function<void(profile::BackupProfile &)> &change)
{
    // Without a document the change is dropped, but changed() is still emitted.
    if (m_document != nullptr)
        m_document->edit(change);
    emit changed();
}

void ProfileOptionsPage::connectChanges()
{
    for (const auto &[box, flag] : m_checkBoxes) {
        // Each pair's member pointer is copied into its own lambda, so every control's connection
        // writes only its own member.
        connect(box, &QCheckBox::toggled, this,
                [this, flag = flag](bool on) { edit([&](profile::BackupProfile &p) { p.*flag = on; }); });
    }
    for (const auto &[lineEdit, text] : m_lineEdits) {
        connect(lineEdit, &QLineEdit::textChanged, this,
                [this, text = text](const QString &value) { edit([&](profile::BackupProfile &p) { p.*text = value; }); });
    }
    for (const auto &[dateEdit, date] : m_dateEdits) {
        connect(dateEdit, &QDateEdit::dateChanged, this,
                [this, date = date](QDate value) { edit([&](profile::BackupProfile &p) { p.*date = value; }); });
    }
    for (const auto &[box, choice] : m_reportChoices) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, choice = choice](int index) {
                    // The combo index becomes the ReportChoice directly, which relies on the order
                    // of ReportChoices.
                    edit([&](profile::BackupProfile &p) { p.*choice = profile::ReportChoice(index); });
                });
    }
    for (const auto &[memo, lines] : m_memos) {
        // textChanged carries no text, so the memo is captured and its whole text is split into
        // lines on every change.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo = memo, lines = lines] {
            edit([&](profile::BackupProfile &p) { p.*lines = memoLines(memo->toPlainText()); });
        });
    }
    // Each button of the group writes its own flag, so a file's "both off" stays possible.
    connect(ui->RadProtDstPath, &QRadioButton::toggled, this,
            [this](bool on) { edit([&](profile::BackupProfile &p) { p.reportInDestination = on; }); });
    connect(ui->RadProtUserPath, &QRadioButton::toggled, this,
            [this](bool on) { edit([&](profile::BackupProfile &p) { p.reportInUserFolder = on; }); });
    connect(ui->CbxProtPath, &QComboBox::editTextChanged, this,
            [this](const QString &folder) { edit([&](profile::BackupProfile &p) { p.reportFolder = folder; }); });
}

void ProfileOptionsPage::addIgnoredFileNames(const QStringList &names)
{
    // For example, with existing lines "a.tmp" and "B.log", the names "b.LOG" and "c.bak" add only
    // "c.bak". The memo is rewritten only when a line was added, so no needless edit reaches the
    // document.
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
    // Unlike addIgnoredFileNames, there is no duplicate check here. setPlainText fires
    // textChanged, which writes the new list into the document.
    QStringList lines = memoLines(ui->EdtIgnoreFolders->toPlainText());
    lines.append(folder);
    ui->EdtIgnoreFolders->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList ProfileOptionsPage::memoLines(const QString &text)
{
    // Empty text gives no lines rather than one empty line.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // For example, "a\nb\n" splits into "a", "b" and "", and the trailing empty entry is dropped.
    // An empty line in the middle, as in "a\n\nb", is kept.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void ProfileOptionsPage::showProfile(const profile::BackupProfile &p)
{
    // Every control, also the ones a QSignalBlocker on this page would miss.
    std::vector<QSignalBlocker> blockers;
    // The blockers live until the function returns, so no control signals anything while it is
    // being filled.
    for (QWidget *child : findChildren<QWidget *>())
        blockers.emplace_back(child);

    for (const auto &[box, flag] : m_checkBoxes)
        box->setChecked(p.*flag);
    for (const auto &[lineEdit, text] : m_lineEdits)
        lineEdit->setText(p.*text);
    for (const auto &[dateEdit, date] : m_dateEdits)
        dateEdit->setDate(p.*date);
    for (const auto &[box, choice] : m_reportChoices)
        box->setCurrentIndex(int(p.*choice));
    for (const auto &[memo, lines] : m_memos)
        memo->setPlainText((p.*lines).join(QLatin1Char('\n')));
    // A group of radio buttons cannot show "both off" once one was on.
    ui->RadProtDstPath->setAutoExclusive(false);
    ui->RadProtUserPath->setAutoExclusive(false);
    ui->RadProtDstPath->setChecked(p.reportInDestination);
    ui->RadProtUserPath->setChecked(p.reportInUserFolder);
    // Turning exclusivity back on does not change either button, so the loaded states stay as they
    // were set.
    ui->RadProtDstPath->setAutoExclusive(true);
    ui->RadProtUserPath->setAutoExclusive(true);
    ui->CbxProtPath->setEditText(p.reportFolder);
    // The statistics labels are filled as part of showing the profile.
    showStatistics(p);
}

void ProfileOptionsPage::showStatistics(const profile::BackupProfile &profile)
{
    ui->LblLastDate->setText(profile.lastRunText);
    ui->LblCount->setText(profile.runCount);
}

void ProfileOptionsPage::updateDependentControls(const shared::Clock &clock)
{
    // The rules between the options are the profile's; this page only shows them.
    if (m_document == nullptr)
        return;
    // The rules read the document's profile, not the controls, so they reflect a change only after
    // edit has written it.
    const profile::BackupProfile &shown = m_document->profile();
    const profile::BackupProfile::DateFilterRule dates = shown.dateFilterRule();
    // If a range is not allowed, both range boxes are disabled, while the date fields follow only
    // their own on flags.
    ui->ChkFromDate->setEnabled(dates.rangeAllowed);
    ui->ChkToDate->setEnabled(dates.rangeAllowed);
    ui->ChkLastXDays->setEnabled(dates.lastDaysAllowed);
    // The day count can be typed only when the rule allows it and its box is checked.
    ui->EdtLastXDays->setEnabled(dates.lastDaysAllowed && shown.lastDaysOn);
    ui->EdtFromDate->setEnabled(shown.fromDateOn);
    ui->EdtToDate->setEnabled(shown.toDateOn);

    const profile::BackupProfile::SuffixRule suffix = shown.suffixRule();
    ui->ChkDate->setEnabled(suffix.dateAllowed);
    ui->ChkDateTime->setEnabled(suffix.dateTimeAllowed);
    const QString &destination = shown.destination;
    // The two flag pairs give the destination with a date suffix and with a date-and-time suffix,
    // matching the two captions below.
    const QString withDate = engine::BuildDestinationPath(destination, true, false, clock);
    const QString withDateTime = engine::BuildDestinationPath(destination, false, true, clock);
    // "&&" shows as one ampersand; an ampersand of the path must not become a mnemonic.
    ui->ChkDate->setText(QStringLiteral("Um Datum ergänzen (") + QString(withDate).replace(QLatin1Char('&'), QStringLiteral("&&"))
                         + QStringLiteral(")"));
    // The tooltip gets the path unescaped, since tooltip text has no mnemonics.
    ui->ChkDate->setToolTip(withDate);
    ui->ChkDateTime->setText(QStringLiteral("Um Datum && Uhrzeit ergänzen (")
                             + QString(withDateTime).replace(QLatin1Char('&'), QStringLiteral("&&")) + QStringLiteral(")"));
    ui->ChkDateTime->setToolTip(withDateTime);

    // Where the report file goes matters only when one is written.
    const bool saving = shown.saveReport != profile::ReportChoice::Never;
    ui->RadProtDstPath->setEnabled(saving);
    ui->RadProtUserPath->setEnabled(saving);
    // The folder box needs a report to be saved and the user-folder choice to be on.
    ui->CbxProtPath->setEnabled(saving && shown.reportInUserFolder);
}

void ProfileOptionsPage::bindActions(QAction *selectDestinationFolder, QAction *openProtFolder,
                                     QAction *addFilesToIgnore, QAction *addFoldersToIgnore)
{
    // Each button takes its action's text, icon, enabled state and trigger.
    ui->BtnSelectDestinationFolder->setDefaultAction(selectDestinationFolder);
    ui->BtnOpenProtFolder->setDefaultAction(openProtFolder);
    ui->BtnAddFilesToIgnore->setDefaultAction(addFilesToIgnore);
    ui->BtnAddFoldersToIgnore->setDefaultAction(addFoldersToIgnore);
}

void ProfileOptionsPage::setDestination(const QString &folder)
{
    ui->EdtZiel->setText(folder);
}

int ProfileOptionsPage::leftWidth() const
{
    return m_paneSize->size();
}

void ProfileOptionsPage::setLeftWidth(int width)
{
    // While the page is hidden, the width waits until showEvent applies it.
    m_paneSize->set(width, isVisible());
}

bool ProfileOptionsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The page's minimum grows with a longer date preview. The scroll area
    // does not hear of that by itself; asked to lay out again once the
    // page's layout has, it gives the page that width and scrolls instead of cutting.
    if (watched == ui->PnlOptions && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(ui->ScrOptions, new QEvent(QEvent::LayoutRequest));
    // The event is not consumed, so the panel still lays itself out.
    return QWidget::eventFilter(watched, event);
}

void ProfileOptionsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The splitter has its real size only now.
    m_paneSize->apply();
}

} // namespace backup::ui
