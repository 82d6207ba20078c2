#include "RunOnOwnThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <thread>

namespace backup::run {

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
        // By name, so that no slot object of this thread is freed on the other
        // (see ProgressModel::offerTexts()); `failure` is read after join().
        if (waitsInLoop)
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    if (waitsInLoop)
        loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace backup::run
