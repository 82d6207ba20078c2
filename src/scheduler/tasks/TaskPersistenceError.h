// A stored task value whose date or time cannot be converted: the read of the task fails.
#pragma once

#include "AppError.h"

namespace scheduler::tasks {

class TaskPersistenceError final : public shared::AppError
{
public:
    using shared::AppError::AppError;
};

} // namespace scheduler::tasks
