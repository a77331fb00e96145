#pragma once

#include "statesync/StateRecords.h"

#include <glm/vec3.hpp>

#include <cstdint>

// One point of a free-hand stroke. Its byte form (50 bytes, the same in the project
// database and in the shared world state) is StateSync::DrawingNodeRecord's.
struct DrawingNode
{
    // What a node asks of the strokes of its sender.
    enum Command : int32_t
    {
        None = 0,
        Add = 1,
        Erase = 2,
        Clear = 3,
    };

    glm::vec3 position{0.0f};    // project coordinates
    glm::vec3 orientation{0.0f}; // controller z axis in project coordinates; orients the plane brush
    glm::vec3 color{0.0f};       // red, green, blue as 0..255
    float size = 0.0f;           // brush radius (erase radius) in project units
    uint16_t strokeId = 0;       // the sender's running stroke number
    int32_t command = None;
    int32_t brushType = 0; // 0 plane, 1 cube

    StateSync::DrawingNodeRecord ToRecord() const;
    static DrawingNode FromRecord(const StateSync::DrawingNodeRecord& record);
};
