// A stored task value whose date or time cannot be converted: the read of the task fails.
#pragma once

#include "AppError.h"

class TaskPersistenceError final : public AppError
{
public:
    using AppError::AppError;
};
