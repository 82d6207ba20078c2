/*
 * Keeps a QTreeWidget in step with a TaskList it only reads. fill rebuilds one row per task and
 * stores the task pointer in column 0's user data, and UpdateTaskItem refreshes a single row.
 * Selection, double clicks, header clicks and caption edits leave as signals, so the owner changes
 * the tasks and then refills or updates the rows. m_filling keeps the view's own text changes from
 * being reported as renames, and an event filter turns plain F2 and Enter into renaming and edit
 * requests while no editor is open.
 */
#include "TaskListView.h"

#include "SchedulerIcons.h"
#include "TTask.h"
#include "TaskColumns.h"
#include "TaskList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace scheduler::app::widgets {

namespace {

// An inactive task shows the inactive picture even if its last run failed. An empty result or
// exactly "OK" counts as no failure and gives an empty icon.
QIcon rowPicture(const tasks::TTask &task)
{
    if (!task.Active())
        return tasks::ui::SchedulerIcons::statePicture(tasks::ui::SchedulerIcons::TaskInactive);
    if (!task.LastExecResult().isEmpty() && task.LastExecResult() != QLatin1String("OK"))
        return tasks::ui::SchedulerIcons::statePicture(tasks::ui::SchedulerIcons::LastRunFailed);
    return QIcon();
}

} // namespace

TaskListView::TaskListView(QTreeWidget *tree, const TaskList &tasks, QObject *parent)
    : QObject(parent), m_tree(tree), m_tasks(tasks)
{
    m_tree->setHeaderLabels(TaskColumns::captions());
    m_tree->setIconSize(QSize(16, 16));
    constexpr int DesignedDateColumn = 105;
    const int dateWidth = m_tree->fontMetrics().horizontalAdvance(QStringLiteral("31.12.2024 23:59")) + 16;
    // For example, if the sample text measures 130 pixels, then (130 + 16) / 105 gives about 1.39.
    // A narrower font is clamped to 1, so columns never shrink below the designed widths.
    m_fontScale = qMax(1.0, double(dateWidth) / DesignedDateColumn);
    QHeaderView *header = m_tree->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The last column takes what the window has left, so no empty strip remains.
    header->setStretchLastSection(true);
    // An all-zero array gives every column its designed width times m_fontScale.
    applyColumnWidths({});
    // Catches F2 and Enter before the tree handles them; see eventFilter.
    m_tree->installEventFilter(this);

    connect(header, &QHeaderView::sectionClicked, this, &TaskListView::LvTasksColumnClick);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { emit LvTasksSelectItem(selectedTask() != nullptr); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { emit editRequested(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &TaskListView::itemChanged);
}

tasks::TTask *TaskListView::taskOf(const QTreeWidgetItem *item)
{
    // The pointer goes in and out as void*, so it stays valid only while the task list owns that
    // task. A null item gives null.
    return item ? static_cast<tasks::TTask *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

void TaskListView::fill()
{
    // The selected task and the focus are taken before clear() deletes the items, so the same task
    // can be selected again at its new row after sorting.
    const tasks::TTask *selected = selectedTask();
    const bool hadFocus = m_tree->hasFocus();
    m_filling = true;
    {
        // The blocker silences itemChanged and selection signals for the whole rebuild, so
        // listeners get one selection signal at the end.
        const QSignalBlocker block(m_tree);
        m_tree->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(m_tasks.size());
        for (const auto &task : m_tasks) {
            auto *item = new QTreeWidgetItem;
            // Editable so that F2 and startRename can edit the caption in column 0.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(task.get())));
            fillItem(item, *task);
            items.append(item);
        }
        m_tree->addTopLevelItems(items);
    }
    m_filling = false;
    // If the task is no longer in the list, selectTask clears the selection.
    selectTask(selected, hadFocus);
    // Emitted by hand because the blocker suppressed the tree's own selection signal.
    emit LvTasksSelectItem(selectedTask() != nullptr);
}

void TaskListView::fillItem(QTreeWidgetItem *item, const tasks::TTask &task) const
{
    // Texts cut off by a narrow column can be read in full as the hint.
    for (int column = 0; column < ColumnCount; ++column) {
        const QString text = TaskColumns::text(task, column);
        item->setText(column, text);
        item->setToolTip(column, text);
    }
    item->setIcon(0, rowPicture(task));
}

void TaskListView::UpdateTaskItem(const tasks::TTask *task)
{
    // A linear search by pointer; a task without a row changes nothing.
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_tree->topLevelItem(row);
        if (taskOf(item) != task)
            continue;
        // Set around fillItem so that its setText calls do not come back through itemChanged as a
        // rename.
        m_filling = true;
        fillItem(item, *task);
        m_filling = false;
        return;
    }
}

tasks::TTask *TaskListView::selectedTask() const
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    // With several items selected, only the first counts.
    return selected.isEmpty() ? nullptr : taskOf(selected.constFirst());
}

int TaskListView::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    return selected.isEmpty() ? -1 : m_tree->indexOfTopLevelItem(selected.constFirst());
}

void TaskListView::selectRow(int row, bool focus)
{
    QTreeWidgetItem *item = m_tree->topLevelItem(row);
    // Any row out of range, -1 included, clears the selection.
    if (item == nullptr) {
        m_tree->clearSelection();
        return;
    }
    if (focus) {
        // With focus, the row becomes the current item. Without focus, the current item is left as
        // it is and only the selection moves.
        m_tree->setCurrentItem(item);
        m_tree->setFocus();
    } else {
        m_tree->clearSelection();
        item->setSelected(true);
    }
    m_tree->scrollToItem(item);
}

void TaskListView::selectTask(const tasks::TTask *task, bool focus)
{
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        if (taskOf(m_tree->topLevelItem(row)) == task) {
            selectRow(row, focus);
            return;
        }
    }
    m_tree->clearSelection();
}

void TaskListView::SetSortIndicator(int column, TSortDirection direction)
{
    // Any direction other than sdDescending shows as ascending.
    m_tree->header()->setSortIndicator(column, direction == sdDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TaskListView::startRename()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (!selected.isEmpty())
        m_tree->editItem(selected.constFirst(), 0);
}

bool TaskListView::isEditing() const
{
    // An editor opened in place is the index widget of its cell while it is open.
    QTreeWidgetItem *item = m_tree->currentItem();
    return item != nullptr && m_tree->itemWidget(item, 0) != nullptr;
}

std::array<int, TaskListView::ColumnCount> TaskListView::columnWidths() const
{
    std::array<int, ColumnCount> widths{};
    for (int column = 0; column < ColumnCount; ++column)
        widths[size_t(column)] = m_tree->columnWidth(column);
    return widths;
}

void TaskListView::applyColumnWidths(const std::array<int, ColumnCount> &widths)
{
    const auto designed = TaskColumns::designedWidths();
    for (int column = 0; column < ColumnCount; ++column) {
        const int width = widths[size_t(column)];
        m_tree->setColumnWidth(column, width > 0 ? width : qRound(designed[size_t(column)] * m_fontScale));
    }
}

void TaskListView::itemChanged(QTreeWidgetItem *item, int column)
{
    tasks::TTask *task = taskOf(item);
    // Ignores changes made during fill, columns other than the caption, rows without a task, and
    // edits that end with the name unchanged.
    if (m_filling || column != 0 || task == nullptr || item->text(0) == task->Name())
        return;
    emit LvTasksEdited(task, item->text(0));
}

bool TaskListView::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys without modifiers count, and keypad keys count as plain. Keys are left alone while
    // an editor is open, so Enter there confirms the edit.
    if (watched == m_tree && event->type() == QEvent::KeyPress && !isEditing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        if (plain && key->key() == Qt::Key_F2 && selectedTask() != nullptr) {
            startRename();
            // Returning true swallows the key, so the tree does not also run its own handling of
            // it.
            return true;
        }
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && selectedTask() != nullptr) {
            emit editRequested();
            return true;
        }
    }
    // All other events and keys take the normal path.
    return QObject::eventFilter(watched, event);
}

} // namespace scheduler::app::widgets
