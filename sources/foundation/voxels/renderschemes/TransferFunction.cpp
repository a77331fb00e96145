#include "foundation/voxels/renderschemes/TransferFunction.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The low eight bits of the value truncated toward zero; values beyond the 32-bit
// range (and NaN) have no meaningful low bits and give 0.
uint8_t LowByte(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value) & 0xFF);
}

// Walks one ramp of control points down the rows. The cursor moves on by at most
// one point per row, so points closer together than a row step lag behind.
template <typename V>
class RampCursor
{
public:
    RampCursor(const std::vector<std::pair<float, V>>& points, const V& missing) : m_points(points)
    {
        m_left = points.size() > 0 ? points[0].second * 255.0f : missing;
        m_right = points.size() > 1 ? points[1].second * 255.0f : missing;
    }

    // The weight of the right value at v.
    float Step(float v)
    {
        if (m_points.size() < 2)
            return 0.0f;
        if (v > m_points[m_cursor].first)
        {
            m_cursor = std::min(m_cursor + 1, m_points.size() - 1);
            m_left = m_right;
            m_right = m_points[m_cursor].second * 255.0f;
        }
        if (!(v > m_points[0].first))
            return 0.0f;
        const float span = m_points[m_cursor].first - m_points[m_cursor - 1].first;
        // Two points at one position: the step is taken at once.
        if (span == 0.0f)
            return 1.0f;
        return (v - m_points[m_cursor - 1].first) / span;
    }

    const V& Left() const { return m_left; }
    const V& Right() const { return m_right; }

private:
    const std::vector<std::pair<float, V>>& m_points;
    size_t m_cursor = 1;
    V m_left;
    V m_right;
};

template <typename P>
std::vector<P> SortedByPosition(const std::vector<P>& points)
{
    std::vector<P> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const P& a, const P& b) { return a.first < b.first; });
    return sorted;
}

template <typename P>
bool InRange(const std::vector<P>& points, int index)
{
    return index >= 0 && static_cast<size_t>(index) < points.size();
}
} // namespace

TransferFunction::TransferFunction() : m_raster(Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(1, kRows, 1))) {}

TransferFunction::TransferFunction(const std::vector<ColorPoint>& colorPoints, const std::vector<AlphaPoint>& alphaPoints)
    : TransferFunction()
{
    m_colorPoints = colorPoints;
    m_alphaPoints = alphaPoints;
    Rebuild();
}

void TransferFunction::AddColorPoint(const glm::vec3& color)
{
    m_colorPoints.emplace_back(1.0f, color);
    Rebuild();
}

void TransferFunction::AddAlphaPoint(float opacity, float position)
{
    m_alphaPoints.emplace_back(position, opacity);
    Rebuild();
}

void TransferFunction::RemoveColorPoint(int index)
{
    if (InRange(m_colorPoints, index))
        m_colorPoints.erase(m_colorPoints.begin() + index);
    Rebuild();
}

void TransferFunction::RemoveAlphaPoint(int index)
{
    if (InRange(m_alphaPoints, index))
        m_alphaPoints.erase(m_alphaPoints.begin() + index);
    Rebuild();
}

void TransferFunction::SetColorPointColor(int index, const glm::vec3& color)
{
    if (InRange(m_colorPoints, index))
        m_colorPoints[index].second = color;
    Rebuild();
}

void TransferFunction::SetColorPointPosition(int index, float position)
{
    if (InRange(m_colorPoints, index))
        m_colorPoints[index].first = position;
    Rebuild();
}

void TransferFunction::SetAlphaPointValue(int index, float opacity)
{
    if (InRange(m_alphaPoints, index))
        m_alphaPoints[index].second = opacity;
    Rebuild();
}

void TransferFunction::SetAlphaPointPosition(int index, float position)
{
    if (InRange(m_alphaPoints, index))
        m_alphaPoints[index].first = position;
    Rebuild();
}

void TransferFunction::SetPoints(const std::vector<ColorPoint>& colorPoints, const std::vector<AlphaPoint>& alphaPoints)
{
    if (m_locked)
        return;
    m_colorPoints = colorPoints;
    m_alphaPoints = alphaPoints;
    Rebuild();
}

void TransferFunction::Rebuild()
{
    const std::vector<ColorPoint> colors = SortedByPosition(m_colorPoints);
    const std::vector<AlphaPoint> alphas = SortedByPosition(m_alphaPoints);
    RampCursor<glm::vec3> color(colors, glm::vec3(255.0f));
    RampCursor<float> alpha(alphas, 255.0f);

    const int rows = m_raster.GetSize().y;
    const float step = 1.0f / static_cast<float>(rows);
    for (int i = 0; i < rows; ++i)
    {
        const float v = static_cast<float>(i) * step;
        const float w = color.Step(v);
        const float u = alpha.Step(v);
        const glm::vec3 rgb = color.Left() * (1.0f - w) + color.Right() * w;
        const float opacity = (1.0f - u) * alpha.Left() + u * alpha.Right();
        uint8_t* row = m_raster.GetScanLinePtr(rows - 1 - i, 0, true);
        row[0] = LowByte(rgb.r);
        row[1] = LowByte(rgb.g);
        row[2] = LowByte(rgb.b);
        row[3] = LowByte(opacity);
    }
}

void TransferFunction::UploadTexture()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!m_texture)
        m_texture = TQ::Texture::Create();
    const glm::ivec3 size = m_raster.GetSize();
    m_texture->Bind(5);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_raster.GetData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_texture->SetSize(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
    glActiveTexture(GL_TEXTURE0);
}
