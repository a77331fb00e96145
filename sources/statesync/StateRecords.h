#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The records that the variable-size state items carry, in their wire form. The
// same bytes are what the dynamic block stores.
namespace StateSync
{
struct ArrowRecord
{
    float a[4] = {};
    float b[4] = {};
    float thresholdAlong[2] = {};
    int32_t color[4] = {};
    int32_t alternativeColor[4] = {};
    float length = 0.0f;
    float aRadius = 0.0f;
    float bRadius = 0.0f;
    int32_t id = 0;
    // Local only; never sent.
    bool isSelected = false;
};

struct BoxRecord
{
    float min[4] = {};
    float max[4] = {};
    int32_t color[4] = {};
    int32_t alternativeColor[4] = {};
    float edgeRadius = 0.0f;
    int32_t id = 0;
    // Local only; never sent.
    bool isSelected = false;
};

// One whiteboard segment in whiteboard pixels, its RGBA colour (0..255) and radius.
struct WhiteboardStroke
{
    int32_t from[2] = {};
    int32_t to[2] = {};
    int32_t color[4] = {};
    float radius = 0.0f;
};

struct MaskStroke
{
    float values[4] = {};
    uint32_t flags = 0;
    float transform[16] = {};
};

struct PlacedLabel
{
    glm::vec3 position{0.0f};
    std::string text;
    float value = 0.0f;
};

// One user's drawing point as the shared state carries it: 50 bytes with no gap
// between the u16 and the first i32.
struct DrawingNodeRecord
{
    float values[10] = {};
    uint16_t flags = 0;
    int32_t first = 0;
    int32_t second = 0;

    bool operator==(const DrawingNodeRecord&) const = default;
};
} // namespace StateSync

namespace TQSerialisation
{
inline void Transfer(Stream& stream, StateSync::ArrowRecord& arrow)
{
    Transfer(stream, arrow.a);
    Transfer(stream, arrow.b);
    Transfer(stream, arrow.thresholdAlong);
    Transfer(stream, arrow.color);
    Transfer(stream, arrow.alternativeColor);
    Transfer(stream, arrow.length);
    Transfer(stream, arrow.aRadius);
    Transfer(stream, arrow.bRadius);
    Transfer(stream, arrow.id);
}

inline void Transfer(Stream& stream, StateSync::BoxRecord& box)
{
    Transfer(stream, box.min);
    Transfer(stream, box.max);
    Transfer(stream, box.color);
    Transfer(stream, box.alternativeColor);
    Transfer(stream, box.edgeRadius);
    Transfer(stream, box.id);
}

inline void Transfer(Stream& stream, StateSync::WhiteboardStroke& stroke)
{
    Transfer(stream, stroke.from);
    Transfer(stream, stroke.to);
    Transfer(stream, stroke.color);
    Transfer(stream, stroke.radius);
}

inline void Transfer(Stream& stream, StateSync::MaskStroke& stroke)
{
    Transfer(stream, stroke.values);
    Transfer(stream, stroke.flags);
    Transfer(stream, stroke.transform);
}

inline void Transfer(Stream& stream, StateSync::PlacedLabel& label)
{
    Transfer(stream, label.position);
    Transfer(stream, label.text);
    Transfer(stream, label.value);
}

inline void Transfer(Stream& stream, StateSync::DrawingNodeRecord& node)
{
    Transfer(stream, node.values);
    Transfer(stream, node.flags);
    Transfer(stream, node.first);
    Transfer(stream, node.second);
}
} // namespace TQSerialisation
