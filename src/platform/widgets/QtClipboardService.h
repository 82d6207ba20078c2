// Clipboard text of the desktop session (QClipboard).
#pragma once

#include "ClipboardService.h"

namespace platform::widgets {

class QtClipboardService final : public ClipboardService
{
public:
    QString text() const override;
    void setText(const QString &text) override;
};

} // namespace platform::widgets
