// A failure of the registry store: unreadable or damaged file, refused write, value of the wrong type.
#pragma once

#include "AppError.h"

namespace platform {

class RegistryStoreError final : public shared::AppError
{
public:
    using shared::AppError::AppError;
};

} // namespace platform
