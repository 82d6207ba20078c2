// Clipboard text behind an interface, so copy and paste commands can be tested without a display.
#pragma once

#include <QString>

namespace platform {

class ClipboardService
{
public:
    virtual ~ClipboardService() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

} // namespace platform
