// The list view LvTasks over the task list: one row per task in list order, row pictures, sort indicator, renaming in place, keys.
#pragma once

#include "TaskListSort.h"

#include <QObject>

#include <array>

class QTreeWidget;
class QTreeWidgetItem;
namespace scheduler::app { class TaskList; }
namespace scheduler::tasks { class TTask; }

namespace scheduler::app::widgets {

// The rows mirror the task list; sorting reorders the list, and the view
// is then filled anew. Each row carries its task as data.
class TaskListView final : public QObject
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 6;

    TaskListView(QTreeWidget *tree, const TaskList &tasks, QObject *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }

    // Rows for every task in list order; the selected task stays selected.
    void fill();
    // The five texts after the name and the row picture; the caption too,
    // since only the editor and renaming change it.
    void UpdateTaskItem(const tasks::TTask *task);

    tasks::TTask *selectedTask() const;
    int selectedRow() const;
    // Selects a row (-1: none); with `focus` also makes it the current row and focuses the list.
    void selectRow(int row, bool focus);
    void selectTask(const tasks::TTask *task, bool focus);

    // The header shows the sort picture of `direction` on `column` only.
    void SetSortIndicator(int column, TSortDirection direction);
    // Starts renaming the selected row's caption in place.
    void startRename();
    bool isEditing() const;

    // The designed widths fit the texts in the designed font (a date and time
    // just fills column 3); a wider desktop font widens every column and the
    // window in proportion. At least 1.
    double fontScale() const { return m_fontScale; }

    std::array<int, ColumnCount> columnWidths() const;
    // A width of 0 keeps the designed width.
    void applyColumnWidths(const std::array<int, ColumnCount> &widths);

signals:
    void LvTasksSelectItem(bool selected);
    // Enter or a double click on a row.
    void editRequested();
    void LvTasksEdited(tasks::TTask *task, const QString &name);
    void LvTasksColumnClick(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillItem(QTreeWidgetItem *item, const tasks::TTask &task) const;
    void itemChanged(QTreeWidgetItem *item, int column);
    static tasks::TTask *taskOf(const QTreeWidgetItem *item);

    QTreeWidget *m_tree;
    const TaskList &m_tasks;
    bool m_filling = false;
    double m_fontScale = 1.0;
};

} // namespace scheduler::app::widgets
