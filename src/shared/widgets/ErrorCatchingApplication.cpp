/*
 * Every event Qt delivers passes through notify(), so an AppError or std::exception thrown while
 * it is handled is caught there. The message goes to the debug log and then to the installed
 * handler, and the event loop keeps running.
 */
#include "ErrorCatchingApplication.h"

#include "AppError.h"
#include "WindowScreenFit.h"
#include "tbxGlobals.h"

namespace shared::widgets {

ErrorCatchingApplication::ErrorCatchingApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installEventFilter(new WindowScreenFit(this));
}

void ErrorCatchingApplication::setErrorHandler(ErrorHandler handler)
{
    m_errorHandler = std::move(handler);
}

bool ErrorCatchingApplication::notify(QObject *receiver, QEvent *event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    }
    WriteDebugLog(llError, message);
    if (m_errorHandler)
        m_errorHandler(message);
    // The failed event counts as not handled.
    return false;
}

} // namespace shared::widgets
