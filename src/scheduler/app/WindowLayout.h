// Placement of the main window and the layout of its task list, as the store keeps them.
#pragma once

#include <array>

namespace scheduler::app {

// -1 for a placement value and 0 for a column width mean "keep the designed value".
struct WindowLayout
{
    static constexpr int ColumnCount = 6;

    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;
    std::array<int, ColumnCount> ColWidths{};
    int SortColumn = 0;
    int SortDirection = 0; // 0 ascending, 1 descending

    friend bool operator==(const WindowLayout &, const WindowLayout &) = default;
};

} // namespace scheduler::app
