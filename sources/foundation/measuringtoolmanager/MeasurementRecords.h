#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec3.hpp>

// One point of a distance measurement (a poly-line).
struct MeasurementAnchor
{
    glm::vec3 position{0.0f};
    // Distance from the previous anchor; 0 for the first.
    float segmentLength = 0.0f;
    // Sum of the segment lengths up to this anchor; the last one's is the
    // measurement's length.
    float totalLength = 0.0f;
};

// One angle measurement: a vertex and the end points of its two arms.
struct MeasurementAngle
{
    glm::vec3 position{0.0f}; // the vertex
    glm::vec3 ref1{0.0f};
    glm::vec3 ref2{0.0f};
    // Degrees between the arms at the vertex.
    float angle = 0.0f;
};

// The stored and shared forms (the world state carries the same bytes).
namespace TQSerialisation
{
// 20 bytes: x, y, z, segment length, total length (float32 each).
inline void Transfer(Stream& stream, MeasurementAnchor& anchor)
{
    Transfer(stream, anchor.position);
    Transfer(stream, anchor.segmentLength);
    Transfer(stream, anchor.totalLength);
}

// 40 bytes: vertex, ref1, ref2 (three floats each), then the angle.
inline void Transfer(Stream& stream, MeasurementAngle& angle)
{
    Transfer(stream, angle.position);
    Transfer(stream, angle.ref1);
    Transfer(stream, angle.ref2);
    Transfer(stream, angle.angle);
}
} // namespace TQSerialisation
