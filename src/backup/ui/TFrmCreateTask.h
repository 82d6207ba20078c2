// The switch dialog of the desktop shortcut and the scheduler hand-off: which unattended switches the call carries.
#pragma once

#include "UnattendedCall.h"

#include <QDialog>

#include <memory>

namespace backup::ui {

namespace Ui {
class TFrmCreateTask;
}

// Created for each command, so it always opens with its initial ticks.
class TFrmCreateTask final : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCreateTask(QWidget *parent = nullptr);
    ~TFrmCreateTask() override;

    profile::UnattendedCall::Switches switches() const;

private:
    std::unique_ptr<Ui::TFrmCreateTask> ui;
};

} // namespace backup::ui
