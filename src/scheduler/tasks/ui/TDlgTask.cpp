/*
 * Edits one TTask through the dialog's controls. SetTask keeps the pointer, and LoadFromTask
 * copies every value into the controls while m_taskSetting is true, so the change signals wired by
 * connectModified do not mark the dialog modified. The kind combo picks one schedule group through
 * showKindPanel. Each Show*Panel hides the other groups and puts its own controls back to their
 * defaults. OK runs SaveToTask, which zeroes all kind-specific values, writes back only those of
 * the chosen kind and then calls Reset on the task. The dialog does not own the task.
 */
#include "TDlgTask.h"
#include "ui_TDlgTask.h"

#include "Clock.h"
#include "FileDialogService.h"
#include "HelpContext.h"
#include "LocaleFormat.h"
#include "SchedulerIcons.h"
#include "SpinLargeStep.h"
#include "TTask.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace scheduler::tasks::ui {

namespace {

// Linux programs carry no extension, so every file is offered first.
const QString ProgramFilter = QStringLiteral("Alle Dateien (*);;Skripte (*.sh *.py *.pl)");

// The number in a spin editor's text; `fallback` when the text is none.
int spinNumber(const QSpinBox *spin, int fallback)
{
    // The text is read instead of value() so that an editor emptied by clear() yields the
    // fallback. The monthly day editor is emptied this way for the other monthly modes. An empty
    // or non-numeric text gives the fallback.
    bool ok = false;
    const int value = spin->cleanText().toInt(&ok);
    return ok ? value : fallback;
}

// Short date and long time of the locale, the time left out at midnight; "unbekannt" for 0.
QString statisticsMoment(shared::DateTime moment)
{
    // A null moment means the task has no such date recorded.
    if (moment.isNull())
        return QStringLiteral("unbekannt");
    const shared::LocaleFormat &format = shared::LocaleFormat::user();
    const QTime time = moment.time();
    // A time of exactly 00:00 counts as no time of day, so a moment at midnight shows as a date
    // only.
    if (time == QTime(0, 0))
        return format.formatShortDate(moment.date());
    return format.formatShortDate(moment.date()) + QLatin1Char(' ') + format.formatLongTime(time);
}

} // namespace

TDlgTask::TDlgTask(const Services &services, QWidget *parent)
    : QDialog(parent), m_services(services), ui(new Ui::TDlgTask)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DlgTask"));
    ui->BtnCmd->setIcon(SchedulerIcons::picture(SchedulerIcons::Browse, 16));
    ui->BtnHelp->setIcon(SchedulerIcons::picture(SchedulerIcons::Help, 16));
    // Without a help callback the button is disabled, and no help key is bound below.
    ui->BtnHelp->setEnabled(bool(m_services.showHelp));
    platform::widgets::HelpContext::set(this, DialogHelpContext);
    if (m_services.showHelp)
        platform::widgets::HelpContext::bindKey(this, m_services.showHelp);
    // The start time shows hours and minutes joined by the user's own time separator.
    ui->EdtStartTime->setDisplayFormat(QStringLiteral("HH") + shared::LocaleFormat::user().timeSeparator()
                                       + QStringLiteral("mm"));
    // The groups share one spot: room for the tallest keeps the page still when the kind changes.
    int tallest = 0;
    // The groups are measured here while none has been hidden yet.
    for (const QWidget *group : scheduleGroups())
        tallest = qMax(tallest, group->sizeHint().height());
    ui->PnlSchedule->setMinimumHeight(tallest);
    // An hour at a time with Page Up / Page Down.
    SpinLargeStep::install(ui->EdtMinutely, 60);
    SpinLargeStep::install(ui->EdtLoginDelay, 60);

    // FormCreate: the controls of a new weekly task.
    m_taskSetting = true;
    ui->EdtCmd->clear();
    ui->EdtWorkDir->clear();
    ui->MemoRemark->clear();
    ui->EdtConfirmExecution->clear();
    ui->ChkActive->setChecked(true);
    // CbxExecChange is connected only further down, so the weekly panel has to be shown by hand
    // here.
    ui->CbxExec->setCurrentIndex(recurrence::eiWeekly);
    ShowWeeklyPanel();
    ui->EdtStartTime->setTime(m_services.clock.now().time());
    ui->ChkConfirmExecution->setChecked(false);
    ui->PageControl->setCurrentIndex(0);
    m_taskSetting = false;

    // The signals are connected after the defaults are set, so filling the controls neither
    // switches panels nor marks the dialog modified.
    connect(ui->CbxExec, &QComboBox::currentIndexChanged, this, &TDlgTask::CbxExecChange);
    for (QRadioButton *radio : {ui->RadMonthly1, ui->RadMonthly2, ui->RadMonthly3})
        connect(radio, &QRadioButton::clicked, this, &TDlgTask::RadMonthlyClick);
    connect(ui->BtnCmd, &QPushButton::clicked, this, &TDlgTask::BtnCmdClick);
    connect(ui->BtnOK, &QPushButton::clicked, this, &TDlgTask::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] { m_services.showHelp(DialogHelpContext); });
    connect(ui->BtnOnceToday, &QToolButton::clicked, this,
            [this] { ui->EdtOnce->setDate(m_services.clock.now().date()); });
    connectModified();
}

TDlgTask::~TDlgTask() = default;

void TDlgTask::connectModified()
{
    // Changes made while m_taskSetting is set, as during LoadFromTask, are ignored. Every other
    // change marks the dialog modified.
    const auto modified = [this] {
        if (!m_taskSetting)
            SetModified(true);
    };
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // The spin and date editors' inner line edits report through their owners.
        if (qobject_cast<QAbstractSpinBox *>(edit->parent()) == nullptr)
            connect(edit, &QLineEdit::textChanged, this, modified);
    }
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, modified);
    // textChanged covers both typing and stepping. The time and date editors are not QSpinBox, so
    // they get their own connections below.
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        connect(spin, &QSpinBox::textChanged, this, modified);
    for (QComboBox *combo : findChildren<QComboBox *>())
        connect(combo, &QComboBox::currentIndexChanged, this, modified);
    connect(ui->EdtStartTime, &QTimeEdit::timeChanged, this, modified);
    connect(ui->EdtOnce, &QDateEdit::dateChanged, this, modified);
    connect(ui->MemoRemark, &QPlainTextEdit::textChanged, this, modified);
}

void TDlgTask::showEvent(QShowEvent *event)
{
    // A task without a name keeps the title from the form.
    if (m_task != nullptr && !m_task->Name().isEmpty())
        setWindowTitle(QStringLiteral("Geplante Aufgabe - ") + m_task->Name());
    QDialog::showEvent(event);
}

void TDlgTask::SetTask(TTask *task)
{
    m_task = task;
    LoadFromTask();
}

void TDlgTask::LoadFromTask()
{
    m_taskSetting = true;
    // The guard clears the flag on any exit from this method.
    const auto done = qScopeGuard([this] { m_taskSetting = false; });
    TTask &task = *m_task;
    // The default name is written into the task itself, so the task changes even if the dialog is
    // then cancelled.
    if (task.Name().isEmpty())
        task.SetName(QStringLiteral("Neue Aufgabe"));
    ui->EdtName->setText(task.Name());
    ui->EdtCmd->setText(task.Cmd());
    ui->ChkConfirmExecution->setChecked(task.ConfirmExecution());
    ui->EdtConfirmExecution->setText(task.ConfirmExecutionText());
    ui->EdtParams->setText(task.Params());
    ui->EdtWorkDir->setText(task.WorkDir());
    ui->MemoRemark->setPlainText(task.Remark());
    ui->ChkActive->setChecked(task.Active());
    // Setting the index already shows the kind's panel through CbxExecChange. No signal comes when
    // the index is unchanged, which the explicit call below covers.
    ui->CbxExec->setCurrentIndex(task.ExecItv());
    ui->EdtStartTime->setTime(task.StartTime().time());
    ui->ChkDelayed->setChecked(task.ExecDelayed());

    // The panel's defaults are set first, and the switch then overwrites them with the task's
    // values. In the reverse order the defaults would win.
    showKindPanel(task.ExecItv());
    switch (task.ExecItv()) {
    case recurrence::eiMinutely: ui->EdtMinutely->setValue(task.ItvCount()); break;
    case recurrence::eiDaily: ui->EdtDaily->setValue(task.ItvCount()); break;
    case recurrence::eiLogin: ui->EdtLoginDelay->setValue(task.ItvCount()); break;
    case recurrence::eiWeekly: {
        ui->EdtWeekly->setValue(task.ItvCount());
        const auto days = weekdayBoxes();
        // Bit 0 is Monday through bit 6 Sunday, in weekdayBoxes order. DaysOfWeek 21 (1+4+16)
        // checks Monday, Wednesday and Friday.
        for (int bit = 0; bit < 7; ++bit)
            days[size_t(bit)]->setChecked((task.DaysOfWeek() & (1 << bit)) != 0);
        break;
    }
    case recurrence::eiMonthly:
        // ItvCount -1 selects the last-day mode. Any other value below 1 selects the n-th weekday
        // mode, and 1 or more is a day of the month.
        if (task.ItvCount() == -1) {
            ui->RadMonthly3->setChecked(true);
            SelectMonthlyLastDay();
        } else if (task.ItvCount() < 1) {
            ui->RadMonthly2->setChecked(true);
            SelectMonthlyWeekday();
            // WeekCount and DayOfWeek count from 1 and the combo rows from 0. WeekCount 2 with
            // DayOfWeek 3 selects rows 1 and 2, and a stored 0 gives -1, an empty combo.
            ui->CbxMonthly1->setCurrentIndex(task.WeekCount() - 1);
            ui->CbxMonthly2->setCurrentIndex(task.DayOfWeek() - 1);
        } else {
            ui->RadMonthly1->setChecked(true);
            SelectMonthlyDay();
            ui->EdtMonthly->setValue(task.ItvCount());
        }
        break;
    case recurrence::eiOnce: ui->EdtOnce->setDate(task.StartDate().date()); break;
    case recurrence::eiLogoff: break;
    }

    ui->LblDatErst->setText(statisticsMoment(task.DatErst()));
    ui->LblDatAend->setText(statisticsMoment(task.DatAend()));
    ui->LblLastExec->setText(task.LastExecText());
    ui->LblCountExec->setText(QString::number(task.CountExec()));
    ui->EdtLastExecResult->setPlainText(task.LastExecResult());
    // Filling the controls does not count as a user change.
    SetModified(false);
}

void TDlgTask::SaveToTask()
{
    TTask &task = *m_task;
    // An empty name takes the file name last picked with BtnCmdClick. If none was picked, the name
    // stays empty.
    if (ui->EdtName->text().isEmpty())
        ui->EdtName->setText(m_taskName);
    task.SetName(ui->EdtName->text());
    task.SetCmd(ui->EdtCmd->text());
    task.SetConfirmExecution(ui->ChkConfirmExecution->isChecked());
    task.SetConfirmExecutionText(ui->EdtConfirmExecution->text());
    task.SetParams(ui->EdtParams->text());
    task.SetWorkDir(ui->EdtWorkDir->text());
    task.SetRemark(ui->MemoRemark->toPlainText());
    task.SetActive(ui->ChkActive->isChecked());
    // An empty combo (-1) is stored as kind 0.
    const auto kind = static_cast<recurrence::TExecItv>(qMax(0, ui->CbxExec->currentIndex()));
    task.SetExecItv(kind);
    // The edited time is joined to the date the task already holds.
    task.SetStartTime(shared::DateTime::fromDateAndTime(task.StartDate().date(), ui->EdtStartTime->time()));
    task.SetExecDelayed(ui->ChkDelayed->isChecked());
    // All kind values are zeroed first, so a task switched from weekly to daily keeps no old
    // weekday mask.
    task.SetItvCount(0);
    task.SetWeekCount(0);
    task.SetDayOfWeek(0);
    task.SetDaysOfWeek(0);

    switch (kind) {
    // Each fallback matches the panel default: 60 minutes here, 1 for days, weeks and months, 0
    // for the login delay.
    case recurrence::eiMinutely: task.SetItvCount(spinNumber(ui->EdtMinutely, 60)); break;
    case recurrence::eiDaily: task.SetItvCount(spinNumber(ui->EdtDaily, 1)); break;
    case recurrence::eiWeekly: {
        task.SetItvCount(spinNumber(ui->EdtWeekly, 1));
        const auto days = weekdayBoxes();
        int mask = 0;
        for (int bit = 0; bit < 7; ++bit)
            mask |= days[size_t(bit)]->isChecked() ? (1 << bit) : 0;
        task.SetDaysOfWeek(mask);
        break;
    }
    case recurrence::eiMonthly:
        if (ui->RadMonthly1->isChecked()) {
            task.SetItvCount(spinNumber(ui->EdtMonthly, 1));
        } else if (ui->RadMonthly2->isChecked()) {
            task.SetItvCount(0);
            task.SetWeekCount(ui->CbxMonthly1->currentIndex() + 1);
            task.SetDayOfWeek(ui->CbxMonthly2->currentIndex() + 1);
        } else {
            task.SetItvCount(-1);
        }
        break;
    case recurrence::eiOnce: task.SetStartDate(shared::DateTime::fromDate(ui->EdtOnce->date())); break;
    case recurrence::eiLogin: task.SetItvCount(spinNumber(ui->EdtLoginDelay, 0)); break;
    case recurrence::eiLogoff: break;
    }
    // Reset runs only after every value is written, so it works from the new schedule.
    task.Reset();
}

void TDlgTask::BtnOkClick()
{
    // Without a task, OK just closes the dialog.
    if (m_task != nullptr)
        SaveToTask();
    accept();
}

void TDlgTask::BtnCmdClick()
{
    const QString fileName = m_services.dialogs.getOpenFileName(QStringLiteral("Programm auswählen"),
                                                                ui->EdtCmd->text(), ProgramFilter);
    // Cancelling, or a choice that is not an existing file, leaves every field unchanged.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const QFileInfo info(fileName);
    ui->EdtCmd->setText(info.absoluteFilePath());
    // The working directory is set to the program's folder, replacing any typed value.
    ui->EdtWorkDir->setText(info.absolutePath());
    // This name is kept only for SaveToTask's empty-name case. It is not put into the name field.
    m_taskName = info.fileName();
}

void TDlgTask::CbxExecChange(int index)
{
    showKindPanel(index);
}

// Any index outside the known kinds, including -1, shows the logoff layout with no group.
void TDlgTask::showKindPanel(int kind)
{
    switch (kind) {
    case recurrence::eiMinutely: ShowMinutelyPanel(); break;
    case recurrence::eiDaily: ShowDailyPanel(); break;
    case recurrence::eiWeekly: ShowWeeklyPanel(); break;
    case recurrence::eiMonthly: ShowMonthlyPanel(); break;
    case recurrence::eiOnce: ShowOncePanel(); break;
    case recurrence::eiLogin: ShowLoginPanel(); break;
    default: ShowLogoffPanel(); break;
    }
}

std::array<QCheckBox *, 7> TDlgTask::weekdayBoxes() const
{
    return {ui->ChkWeeklyMo, ui->ChkWeeklyTu, ui->ChkWeeklyWe, ui->ChkWeeklyTh,
            ui->ChkWeeklyFr, ui->ChkWeeklySa, ui->ChkWeeklySu};
}

QList<QWidget *> TDlgTask::scheduleGroups() const
{
    return {ui->GrpMinutely, ui->GrpDaily, ui->GrpWeekly, ui->GrpMonthly, ui->GrpOnce, ui->GrpLogin};
}

void TDlgTask::showGroup(QWidget *group, bool withStartTime, bool withDelayed)
{
    // A null group matches none, so every group is hidden.
    for (QWidget *each : scheduleGroups())
        each->setVisible(each == group);
    ui->LblStartTime->setVisible(withStartTime);
    ui->EdtStartTime->setVisible(withStartTime);
    ui->ChkDelayed->setVisible(withDelayed);
}

void TDlgTask::ShowMinutelyPanel()
{
    showGroup(ui->GrpMinutely, false, true);
    // A switch of kind through the combo therefore discards what the group showed before.
    ui->EdtMinutely->setValue(60);
}

void TDlgTask::ShowDailyPanel()
{
    showGroup(ui->GrpDaily, true, true);
    ui->EdtDaily->setValue(1);
}

void TDlgTask::ShowWeeklyPanel()
{
    showGroup(ui->GrpWeekly, true, true);
    ui->EdtWeekly->setValue(1);
    ui->ChkWeeklyMo->setChecked(true);
    for (QCheckBox *box : weekdayBoxes())
        box->setChecked(box == ui->ChkWeeklyMo);
}

void TDlgTask::ShowMonthlyPanel()
{
    showGroup(ui->GrpMonthly, true, true);
    ui->RadMonthly1->setChecked(true);
    SelectMonthlyDay();
}

void TDlgTask::ShowOncePanel()
{
    showGroup(ui->GrpOnce, true, true);
    // A once task starts on today's date, taken from the injected clock.
    ui->EdtOnce->setDate(m_services.clock.now().date());
}

void TDlgTask::ShowLoginPanel()
{
    showGroup(ui->GrpLogin, false, false);
    ui->EdtLoginDelay->setValue(0);
}

void TDlgTask::ShowLogoffPanel()
{
    showGroup(nullptr, false, false);
}

void TDlgTask::RadMonthlyClick()
{
    // The Select* calls reset values, so they must not run while the loaded values are being put
    // into the controls.
    if (m_taskSetting)
        return;
    if (ui->RadMonthly1->isChecked())
        SelectMonthlyDay();
    else if (ui->RadMonthly2->isChecked())
        SelectMonthlyWeekday();
    else
        SelectMonthlyLastDay();
    SetModified(true);
}

void TDlgTask::SelectMonthlyDay()
{
    ui->EdtMonthly->setEnabled(true);
    // A fresh day-of-month choice starts at day 1.
    ui->EdtMonthly->setValue(1);
    ui->CbxMonthly1->setEnabled(false);
    ui->CbxMonthly2->setEnabled(false);
    // Index -1 leaves the combos blank while their mode is not chosen.
    ui->CbxMonthly1->setCurrentIndex(-1);
    ui->CbxMonthly2->setCurrentIndex(-1);
}

void TDlgTask::SelectMonthlyWeekday()
{
    // The editor is left empty, so spinNumber would give its fallback if it were read.
    ui->EdtMonthly->clear();
    ui->EdtMonthly->setEnabled(false);
    ui->CbxMonthly1->setEnabled(true);
    ui->CbxMonthly2->setEnabled(true);
    ui->CbxMonthly1->setCurrentIndex(0);
    ui->CbxMonthly2->setCurrentIndex(0);
}

void TDlgTask::SelectMonthlyLastDay()
{
    ui->EdtMonthly->clear();
    ui->EdtMonthly->setEnabled(false);
    ui->CbxMonthly1->setEnabled(false);
    ui->CbxMonthly2->setEnabled(false);
    ui->CbxMonthly1->setCurrentIndex(-1);
    ui->CbxMonthly2->setCurrentIndex(-1);
}

} // namespace scheduler::tasks::ui
