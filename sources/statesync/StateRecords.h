#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/vec2.hpp>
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
// An arrow decoration (88 bytes): tip a, tail b, the along-axis range in which a
// point selects it, its colour and highlight colour (RGBA 0..255), length and radii.
struct ArrowRecord
{
    glm::vec4 a{0.0f};
    glm::vec4 b{0.0f};
    glm::vec2 threshold_along{0.0f};
    glm::ivec4 color{0};
    glm::ivec4 alternativeColor{0};
    float length = 0.0f;
    float aRadius = 0.0f;
    float bRadius = 0.0f;
    // Local only; never sent.
    bool isSelected = false;
    int32_t id = 0;
};

// A box decoration (72 bytes): its corners, colours and edge thickness.
struct BoxRecord
{
    glm::vec4 min{0.0f};
    glm::vec4 max{0.0f};
    glm::ivec4 color{0};
    glm::ivec4 alternativeColor{0};
    float edgeRadius = 0.0f;
    // Local only; never sent.
    bool isSelected = false;
    int32_t id = 0;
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
    Transfer(stream, arrow.threshold_along);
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
