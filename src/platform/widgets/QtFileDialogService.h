// File and folder dialogs on screen (QFileDialog); an empty result means the user cancelled.
#pragma once

#include "FileDialogService.h"

class QWidget;

namespace platform::widgets {

class QtFileDialogService final : public FileDialogService
{
public:
    // `parent`: the window the dialogs are modal to (none: the active window).
    explicit QtFileDialogService(QWidget *parent = nullptr);

    QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) override;
    QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter) override;
    // Asks before overwriting an existing file.
    QString getSaveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                            const QString &defaultSuffix = QString(), Overwrite overwrite = Overwrite::Ask) override;

protected:
    QString chooseExistingFolder(const QString &title, const QString &folder) override;

private:
    QWidget *parentWindow() const;

    QWidget *m_parent;
};

} // namespace platform::widgets
