/*
 * Keeps a wanted pane size until apply() hands it to the splitter, with the rest of the two panes'
 * total going to the other pane; -1 means nothing is pending.
 */
#include "PendingSplitterSize.h"

#include <QSplitter>

namespace backup::ui {

PendingSplitterSize::PendingSplitterSize(QSplitter *splitter, int pane) : m_splitter(splitter), m_pane(pane)
{
}

int PendingSplitterSize::size() const
{
    return m_pending >= 0 ? m_pending : m_splitter->sizes().value(m_pane);
}

void PendingSplitterSize::set(int size, bool splitterVisible)
{
    m_pending = qMax(0, size);
    if (splitterVisible)
        apply();
}

void PendingSplitterSize::apply()
{
    if (m_pending < 0)
        return;
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // For example, with panes of 100 and 300 and 150 pending, the sizes become 150 and 250.
    const int other = qMax(0, total - m_pending);
    m_splitter->setSizes(m_pane == 0 ? QList<int>{m_pending, other} : QList<int>{other, m_pending});
    m_pending = -1;
}

} // namespace backup::ui
