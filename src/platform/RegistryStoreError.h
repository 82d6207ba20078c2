// A failure of the registry store: unreadable or damaged file, refused write, value of the wrong type.
#pragma once

#include "AppError.h"

class RegistryStoreError final : public AppError
{
public:
    using AppError::AppError;
};
