#pragma once

#include "interactiveobject/InteractiveObject.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

namespace MVD
{
// Which table a scatter plot shows; one byte in the shared session.
enum class DataSource : uint8_t
{
    None = 0,
    Annotation = 1,
    MaskStatistics = 2,
    MaskAnnotation = 3,
};

// One plotted row.
struct VisualizationPoint
{
    // Plot coordinates: values inside a column's range map to 0..1.
    glm::vec3 position{0.0f};
    // Red, green, blue and alpha, 0..255 each.
    glm::ivec4 color{0};
    // The point's pick object; null in an empty point.
    InteractiveObjectPtr object;
    // The marked-up text shown beside the point, built on hover and selection.
    std::string label;
    std::string rowId;
    bool valid = false;

    // Points are told apart by their row only.
    bool IsSamePoint(const VisualizationPoint& other) const { return valid == other.valid && rowId == other.rowId; }
};
} // namespace MVD
