/*
 * Adds the final slash to whatever folder the subclass's dialog returns.
 */
#include "FileDialogService.h"

#include "tbxGlobals.h"

namespace platform {

QString FileDialogService::getExistingFolder(const QString &title, const QString &folder)
{
    return shared::withTrailingSlash(chooseExistingFolder(title, folder));
}

} // namespace platform
