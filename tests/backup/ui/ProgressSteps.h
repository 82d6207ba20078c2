// Lets a window test act at each file update a run shows, on the window's thread, while the run's thread waits.
#pragma once

#include "BackupRun.h"
#include "ProgressModel.h"

#include <QSemaphore>

#include <functional>
#include <memory>

// The run's thread waits at each shown file update until `step` has run on
// the thread of `context` (the window's): the window has taken over the
// update by then, and what the step does (a click on "Abbrechen", a
// picture) happens at that point of the run, as if the user acted then.
inline void onEachShownUpdate(backup::run::BackupRun &run, QObject &context,
                              std::function<void(backup::run::ProgressModel &)> step)
{
    QObject::connect(&run, &backup::run::BackupRun::progressStarted, &context,
                     [step](backup::run::ProgressModel *model, bool) {
        auto shown = std::make_shared<int>(0);
        model->setUpdateHook([model, step, shown] {
            if (model->displayCount() == *shown)
                return; // bytes of a large file: no new update
            *shown = model->displayCount();
            QSemaphore done;
            QMetaObject::invokeMethod(
                model,
                [&] {
                    step(*model);
                    done.release();
                },
                Qt::QueuedConnection);
            done.acquire();
        });
    });
}
