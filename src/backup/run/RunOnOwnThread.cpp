#include "RunOnOwnThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <thread>

void RunOnOwnThread(const std::function<void()> &work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    const bool waitsInLoop = QCoreApplication::instance() != nullptr;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted: it reaches the loop after everything the work posted before.
        if (waitsInLoop)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (waitsInLoop)
        loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
