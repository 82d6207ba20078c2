/*
 * An event filter that turns Page Up and Page Down on one spin box into a jump of a fixed size. It
 * consumes the key, so the box's own page step never runs.
 */
#include "SpinLargeStep.h"

#include <QKeyEvent>
#include <QSpinBox>

namespace scheduler::tasks::ui {

void SpinLargeStep::install(QSpinBox *spin, int largeStep)
{
    // The filter is the box's child and is deleted with it.
    spin->installEventFilter(new SpinLargeStep(spin, largeStep));
}

SpinLargeStep::SpinLargeStep(QSpinBox *spin, int largeStep) : QObject(spin), m_spin(spin), m_largeStep(largeStep) {}

bool SpinLargeStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_spin || event->type() != QEvent::KeyPress || m_spin->isReadOnly())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return false;
    // setValue keeps the value within the box's range, as a step would.
    m_spin->setValue(m_spin->value() + (key == Qt::Key_PageUp ? m_largeStep : -m_largeStep));
    m_spin->selectAll();
    return true;
}

} // namespace scheduler::tasks::ui
