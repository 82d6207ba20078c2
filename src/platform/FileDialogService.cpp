#include "FileDialogService.h"

#include "tbxGlobals.h"

QString FileDialogService::getExistingFolder(const QString &title, const QString &folder)
{
    return withTrailingSlash(chooseExistingFolder(title, folder));
}
