// An unexpected error, raised as an exception and caught once by the program's global handler.
#pragma once

#include <QString>

#include <stdexcept>

namespace shared {

class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    // The German text for the "Fehler" box.
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A write to a settings file that the system refused: "In %s kann nicht geschrieben werden: <reason>".
class IniFileError final : public AppError
{
public:
    using AppError::AppError;
};

} // namespace shared
