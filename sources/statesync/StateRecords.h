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
} // namespace StateSync

namespace TQSerialisation
{
template <typename T, size_t N>
void TransferArray(Stream& stream, T (&values)[N])
{
    for (T& value : values)
        Transfer(stream, value);
}

inline void Transfer(Stream& stream, StateSync::ArrowRecord& arrow)
{
    TransferArray(stream, arrow.a);
    TransferArray(stream, arrow.b);
    TransferArray(stream, arrow.thresholdAlong);
    TransferArray(stream, arrow.color);
    TransferArray(stream, arrow.alternativeColor);
    Transfer(stream, arrow.length);
    Transfer(stream, arrow.aRadius);
    Transfer(stream, arrow.bRadius);
    Transfer(stream, arrow.id);
}

inline void Transfer(Stream& stream, StateSync::BoxRecord& box)
{
    TransferArray(stream, box.min);
    TransferArray(stream, box.max);
    TransferArray(stream, box.color);
    TransferArray(stream, box.alternativeColor);
    Transfer(stream, box.edgeRadius);
    Transfer(stream, box.id);
}

inline void Transfer(Stream& stream, StateSync::WhiteboardStroke& stroke)
{
    TransferArray(stream, stroke.from);
    TransferArray(stream, stroke.to);
    TransferArray(stream, stroke.color);
    Transfer(stream, stroke.radius);
}

inline void Transfer(Stream& stream, StateSync::MaskStroke& stroke)
{
    TransferArray(stream, stroke.values);
    Transfer(stream, stroke.flags);
    TransferArray(stream, stroke.transform);
}

inline void Transfer(Stream& stream, StateSync::PlacedLabel& label)
{
    Transfer(stream, label.position);
    Transfer(stream, label.text);
    Transfer(stream, label.value);
}
} // namespace TQSerialisation
