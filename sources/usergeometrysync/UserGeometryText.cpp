#include "usergeometrysync/UserGeometryText.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace
{
struct Record
{
    glm::vec3 position{0.0f};
    float size = 0.0f;
    glm::ivec4 rgba{0};
};

// The whole field must convert: "1.5x" is as bad as "x".
bool ParseFloat(std::string_view field, float& value)
{
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseComponent(std::string_view field, int& value)
{
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = glm::clamp(value, 0, 255);
    return true;
}

bool ParseRecord(std::string_view text, Record& record)
{
    std::array<std::string_view, 8> fields;
    size_t count = 0;
    for (size_t start = 0;;)
    {
        const size_t comma = text.find(',', start);
        if (count == fields.size())
            return false;
        fields[count++] = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count != fields.size())
        return false;
    return ParseFloat(fields[0], record.position.x) && ParseFloat(fields[1], record.position.y) &&
           ParseFloat(fields[2], record.position.z) && ParseFloat(fields[3], record.size) &&
           ParseComponent(fields[4], record.rgba.r) && ParseComponent(fields[5], record.rgba.g) &&
           ParseComponent(fields[6], record.rgba.b) && ParseComponent(fields[7], record.rgba.a);
}

// The commit a kind tag names; null for an unknown tag.
using Commit = void (GeometryRenderer::*)();
Commit CommitFor(std::string_view tag)
{
    if (tag == "l")
        return &GeometryRenderer::CommitLines;
    if (tag == "p")
        return &GeometryRenderer::CommitPoints;
    if (tag == "c")
        return &GeometryRenderer::CommitCylinders;
    if (tag == "s")
        return &GeometryRenderer::CommitSpheres;
    return nullptr;
}
} // namespace

namespace UserGeometryText
{
void AppendPendingVertices(const GeometryRenderer& renderer, std::string& text)
{
    const std::vector<GeometryVertex>& vertices = renderer.GetVertices();
    char record[128];
    for (size_t i = size_t(std::max(renderer.GetCommittedVertexCount(), 0)); i < vertices.size(); ++i)
    {
        const GeometryVertex& v = vertices[i];
        const int length = std::snprintf(record, sizeof(record), "%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d;", v.x, v.y, v.z,
                                         v.size, int(v.r), int(v.g), int(v.b), int(v.a));
        // A coordinate too large for the record cannot be shared faithfully.
        if (length > 0 && size_t(length) < sizeof(record))
            text.append(record, size_t(length));
    }
}

size_t Parse(const std::string& text, GeometryRenderer& renderer)
{
    if (text.size() > kMaxTextLength)
    {
        LogMessage(LogError, "A user's geometry text of %zu bytes is longer than the shared state allows; it is not "
                             "drawn.",
                   text.size());
        return 0;
    }
    size_t added = 0;
    std::vector<Record> records;
    const std::string_view all(text);
    for (size_t groupStart = 0; groupStart < all.size();)
    {
        const size_t colon = all.find(':', groupStart);
        // The piece after the final colon is not a group.
        if (colon == std::string_view::npos)
            break;
        const std::string_view group = all.substr(groupStart, colon - groupStart);
        groupStart = colon + 1;

        const size_t lastSemicolon = group.rfind(';');
        const std::string_view tag = lastSemicolon == std::string_view::npos ? group : group.substr(lastSemicolon + 1);
        const Commit commit = CommitFor(tag);
        if (!commit)
            continue;

        records.clear();
        if (lastSemicolon != std::string_view::npos)
            for (size_t start = 0; start <= lastSemicolon;)
            {
                const size_t semicolon = group.find(';', start);
                Record record;
                if (!ParseRecord(group.substr(start, semicolon - start), record))
                {
                    LogMessage(LogError, "Bad vertex while parsing user geometry string.");
                    break;
                }
                records.push_back(record);
                start = semicolon + 1;
            }

        bool cut = false;
        for (const Record& record : records)
        {
            if (added == kMaxVerticesPerText)
            {
                cut = true;
                break;
            }
            renderer.AddVertex(record.position, record.size, record.rgba);
            ++added;
        }
        (renderer.*commit)();
        if (cut)
        {
            LogMessage(LogError, "A user's geometry text holds more than %zu vertices; the rest is not drawn.",
                       kMaxVerticesPerText);
            break;
        }
    }
    return added;
}
} // namespace UserGeometryText
