#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/Texture.h"

#include <glm/vec3.hpp>

#include <utility>
#include <vector>

// The user-editable colour map: colour and opacity control points along the
// normalised data axis, interpolated piecewise linearly into a 255-row RGBA8
// lookup raster (1 x 255 x 1). Row 0 holds the highest data value. Copies share
// the lookup pixels and the texture they are uploaded into.
class TransferFunction
{
public:
    using ColorPoint = std::pair<float, glm::vec3>;
    using AlphaPoint = std::pair<float, float>;
    static constexpr int kRows = 255;

    TransferFunction();
    TransferFunction(const std::vector<ColorPoint>& colorPoints, const std::vector<AlphaPoint>& alphaPoints);

    // Appends a colour point at position 1.0.
    void AddColorPoint(const glm::vec3& color);
    // The opacity comes first, as the menus call it.
    void AddAlphaPoint(float opacity, float position);
    // The editing operations ignore an index outside the list and rebuild in any case.
    void RemoveColorPoint(int index);
    void RemoveAlphaPoint(int index);
    void SetColorPointColor(int index, const glm::vec3& color);
    void SetColorPointPosition(int index, float position);
    void SetAlphaPointValue(int index, float opacity);
    void SetAlphaPointPosition(int index, float position);
    // Does nothing while the function is locked.
    void SetPoints(const std::vector<ColorPoint>& colorPoints, const std::vector<AlphaPoint>& alphaPoints);

    std::vector<ColorPoint> GetColorPoints() const { return m_colorPoints; }
    std::vector<AlphaPoint> GetAlphaPoints() const { return m_alphaPoints; }
    Raster GetRaster() const { return m_raster; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    // Fills the function's texture from the raster and leaves it bound on unit 5,
    // where the volume shaders read their colour map; unit 0 is active afterwards.
    // Needs a current GL context.
    void UploadTexture();

private:
    void Rebuild();

    bool m_locked = false;
    Raster m_raster;
    std::vector<ColorPoint> m_colorPoints;
    std::vector<AlphaPoint> m_alphaPoints;
    // Created on the first upload and re-filled by every later one.
    TQ::TexturePtr m_texture;
};
