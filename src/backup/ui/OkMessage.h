// A message box with only an OK button: the form of every error and information message of the entry commands.
#pragma once

#include "MessageService.h"

namespace backup::ui {

void showOkMessage(platform::MessageService &messages, platform::MessageKind kind, const QString &heading,
                   const QString &text);

} // namespace backup::ui
