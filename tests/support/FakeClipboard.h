// Test double of ClipboardService: an in-memory clipboard text.
#pragma once

#include "ClipboardService.h"

class FakeClipboard final : public platform::ClipboardService
{
public:
    explicit FakeClipboard(QString initialText = {});

    QString text() const override;
    void setText(const QString &text) override;

    // How often setText was called (a copy that finds nothing must not write).
    int writeCount() const { return m_writes; }

private:
    QString m_text;
    int m_writes = 0;
};
