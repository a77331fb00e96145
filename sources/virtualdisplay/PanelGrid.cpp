#include "virtualdisplay/PanelGrid.h"

PanelGrid PanelGrid::Make(int columns, int rows)
{
    PanelGrid grid;
    if (columns < 2 || rows < 2 || columns > kMaxSide || rows > kMaxSide)
        return grid;
    const auto cols = static_cast<uint32_t>(columns);
    grid.vertices.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            grid.vertices.emplace_back(static_cast<float>(i) / static_cast<float>(columns - 1),
                                       static_cast<float>(j) / static_cast<float>(rows - 1));
    grid.indices.reserve(static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1) * 6);
    for (int row = 0; row + 1 < rows; ++row)
    {
        for (int column = 0; column + 1 < columns; ++column)
        {
            const uint32_t k = static_cast<uint32_t>(row) * cols + static_cast<uint32_t>(column) + 1;
            grid.indices.insert(grid.indices.end(), {k - 1, k, k + cols - 1, k, k + cols, k + cols - 1});
        }
    }
    return grid;
}
