// The message shown when the desktop has no program to open a web address, help page, manual or folder.
#pragma once

#include "MessageService.h"

#include <QString>

namespace backup::ui {

// Says which kind of program is missing (for web pages, PDF files, folders)
// and names the target, so the user can open it by other means.
platform::MessageRequest noProgramMessage(const QString &target);

} // namespace backup::ui
