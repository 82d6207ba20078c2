/*
 * Shows the platform's file and folder dialogs behind the FileDialogService interface. Every
 * dialog gets its parent from parentWindow(), so the window it is modal to is chosen when the
 * dialog opens, not when the service is built. Open and folder choices use QFileDialog's static
 * helpers. The save dialog is built by hand so that the default suffix and the overwrite prompt
 * can be set.
 */
#include "QtFileDialogService.h"

#include <QApplication>
#include <QFileDialog>

namespace platform::widgets {

QtFileDialogService::QtFileDialogService(QWidget *parent) : m_parent(parent) {}

QWidget *QtFileDialogService::parentWindow() const
{
    // The fallback is taken at each call, so a service made before any window exists still parents
    // its dialogs to whichever window is active at that moment.
    return m_parent ? m_parent : QApplication::activeWindow();
}

QString QtFileDialogService::getOpenFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), title, folder, filter);
}

QStringList QtFileDialogService::getOpenFileNames(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parentWindow(), title, folder, filter);
}

QString QtFileDialogService::getSaveFileName(const QString &title, const QString &suggestedPath,
                                             const QString &filter, const QString &defaultSuffix, Overwrite overwrite)
{
    QFileDialog dialog(parentWindow(), title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Overwrite::DoNotAsk sets DontConfirmOverwrite, so an existing file is accepted silently;
    // Overwrite::Ask leaves Qt's confirmation prompt on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, overwrite == Overwrite::DoNotAsk);
    // A cancelled dialog, or an accepted one with nothing selected, gives an empty string, the
    // same result the static helpers give on cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogService::chooseExistingFolder(const QString &title, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), title, folder);
}

} // namespace platform::widgets
