// The application object of both window programs: catches every error that no command caught,
// and keeps every window inside its screen (WindowScreenFit).
#pragma once

#include <QApplication>

#include <functional>

namespace shared::widgets {

class ErrorCatchingApplication final : public QApplication
{
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const QString &message)>;

    ErrorCatchingApplication(int &argc, char **argv);

    // The global error handler; the program goes on after it.
    void setErrorHandler(ErrorHandler handler);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ErrorHandler m_errorHandler;
};

} // namespace shared::widgets
