// The desktop's "open" of documents, folders and web addresses, which tells when no program could open them.
#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Each target goes to its own `xdg-open` as the only argument; the answer
// comes later, as xdg-open learns it: with no program for the target it ends
// with exit code 3 (no method available) or 4 (the desktop's opener failed),
// and a missing xdg-open fails to start. A started xdg-open that outlives
// the opener is ended with it; what it started goes on.
class DesktopOpener final : public QObject
{
    Q_OBJECT
public:
    explicit DesktopOpener(QObject *parent = nullptr);
    ~DesktopOpener() override;

    // A target beginning with "-" is refused, as xdg-open would take it for an option.
    void open(const QString &target);

signals:
    // Nothing on this system could open `target`.
    void noProgram(const QString &target);
};

} // namespace platform
