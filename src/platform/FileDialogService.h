// File and folder dialogs behind an interface; an empty result means the user cancelled.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // filter: Qt name filter such as "Sicherungsprofile (*.kvx)".
    virtual QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    // Several existing files at once; empty when cancelled.
    virtual QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter) = 0;
    // Whether choosing an existing file in a save dialog asks first; a file
    // that is appended to or rewritten as a whole anyway needs no question.
    enum class Overwrite { Ask, DoNotAsk };
    // defaultSuffix (without dot) is appended to a chosen name that has none,
    // before the dialog asks whether to replace an existing file.
    virtual QString getSaveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                                    const QString &defaultSuffix = QString(), Overwrite overwrite = Overwrite::Ask) = 0;
    // The chosen folder ends with "/", as every folder path of a profile does:
    // a destination without it would put a dated folder beside the chosen one.
    QString getExistingFolder(const QString &title, const QString &folder);

protected:
    // The folder as the dialog answers it, with or without a final "/".
    virtual QString chooseExistingFolder(const QString &title, const QString &folder) = 0;
};

} // namespace platform
