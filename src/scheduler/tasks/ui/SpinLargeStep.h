// Page Up and Page Down in a spin box step by a fixed amount instead of ten single steps.
#pragma once

#include <QObject>

class QSpinBox;

namespace scheduler::tasks::ui {

// Lives as a child of the spin box and filters its key presses. Mouse
// wheel and arrow keys keep the single step.
class SpinLargeStep final : public QObject
{
    Q_OBJECT

public:
    static void install(QSpinBox *spin, int largeStep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SpinLargeStep(QSpinBox *spin, int largeStep);

    QSpinBox *m_spin;
    int m_largeStep;
};

} // namespace scheduler::tasks::ui
